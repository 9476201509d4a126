/*
 * Holds a table as rows of QVariant values, filled from a data packet by InternalOpen. That packet
 * is a pending one set by CreateDataSet, LoadFromFile or ReplaceOpenTable, else the file named by
 * FileName, else the packet stored with the form. Closing saves to FileName through DoBeforeClose,
 * unless FSkipSave is set or the file is the one in FBlockedFile. FBlockedFile is set before a
 * file is read, and is cleared only by DoAfterOpen, a successful LoadFromFile or a SaveToFile.
 */
#include "platform/data/ClientDataSet.h"

#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace {
QString AbsolutePath(const QString& fileName)
{
    // An absolute path makes two spellings of the same relative name compare equal against
    // FBlockedFile.
    return QFileInfo(fileName).absoluteFilePath();
}
} // namespace

TClientDataSet::TClientDataSet(TComponent* owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet()
{
    try {
        // Close may save to the file and throw, and an exception must not leave a destructor.
        Close();
    } catch (const Exception& e) {
        // Nobody is left to tell; the file keeps what it held, since saving replaces it whole.
        qWarning("%s", e.what());
    }
}

std::vector<TPropInfo> TClientDataSet::PublishedProperties()
{
    return {
        TPropInfo::Boolean(
            QStringLiteral("Active"), [this] { return Active(); },
            [this](bool v) {
                // While the form is loading, Active is only noted; Loaded opens the dataset once
                // FileName and Data have been read.
                if (Loading())
                    FStreamedActive = v;
                else
                    SetActive(v);
            },
            false),
        TPropInfo::String(QStringLiteral("FileName"), [this] { return FFileName; },
                          [this](const QString& v) { FFileName = v; }),
    };
}

void TClientDataSet::DefineProperties(TFiler& filer)
{
    TDataSet::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QStringLiteral("Data"),
        [this](TStream& s) {
            // The whole stream is read from its start, whatever position it was left at.
            s.SetPosition(0);
            SetXMLData(s.ReadBytes(s.Size()));
        },
        [this](TStream& s) { s.WriteBytes(XMLData()); }, Active() || FStoredPacket || FieldDefs().Count() > 0);
}

void TClientDataSet::Loaded()
{
    TDataSet::Loaded();
    if (FStreamedActive) {
        // Cleared before Open, so it takes effect only once.
        FStreamedActive = false;
        Open();
    }
}

bool TClientDataSet::IsBlocked(const QString& fileName) const
{
    // An empty FBlockedFile blocks nothing.
    return !FBlockedFile.isEmpty() && AbsolutePath(fileName) == FBlockedFile;
}

TDataPacket TClientDataSet::ReadPacketFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Impossibile aprire il file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(fileName, file.errorString()));
    return DataPacket::Read(bytes, fileName);
}

void TClientDataSet::TakePacket(TDataPacket packet)
{
    FieldDefs().Assign(packet.FieldDefs);
    FRecords = std::move(packet.Rows);
    // Each row is made as wide as the field list: with three fields, a row of two values gains a
    // null third, and extra values are dropped.
    for (auto& row : FRecords)
        row.resize(size_t(FieldDefs().Count()));
}

void TClientDataSet::InternalOpen()
{
    // Cleared first, so DoAfterOpen unblocks only a file that this opening read.
    FOpeningFile.clear();
    if (FPendingPacket) {
        TDataPacket packet = std::move(*FPendingPacket);
        FPendingPacket.reset();
        TakePacket(std::move(packet));
        return;
    }
    if (!FFileName.isEmpty() && QFileInfo::exists(FFileName)) {
        // Until this opening succeeds whole, closing must not write over the file.
        FOpeningFile = AbsolutePath(FFileName);
        // If ReadPacketFile throws, FBlockedFile stays set, so a later close will not write over
        // the unreadable file.
        FBlockedFile = FOpeningFile;
        TakePacket(ReadPacketFile(FFileName));
        return;
    }
    if (FStoredPacket)
        TakePacket(*FStoredPacket);
    else
        FRecords.clear();
}

void TClientDataSet::DoAfterOpen()
{
    // Only the block set by this opening is lifted; a different file blocked earlier stays
    // blocked.
    if (!FOpeningFile.isEmpty() && FBlockedFile == FOpeningFile)
        FBlockedFile.clear();
    FOpeningFile.clear();
}

void TClientDataSet::InternalClose()
{
    FRecords.clear();
}

void TClientDataSet::DoBeforeClose()
{
    // ReplaceOpenTable sets FSkipSave so that the table it replaces is not written to the file.
    if (!FSkipSave && !FFileName.isEmpty() && !IsBlocked(FFileName))
        SaveToFile(FFileName);
}

void TClientDataSet::CreateDataSet()
{
    if (Active())
        throw Exception(QStringLiteral("%1: CreateDataSet richiede il dataset chiuso").arg(Name()));
    if (FieldDefs().Count() == 0)
        throw Exception(QStringLiteral("%1: nessuna definizione di campo per creare la tabella").arg(Name()));
    // The pending packet makes InternalOpen skip the file, so the new table is empty.
    FPendingPacket = TDataPacket{FieldDefs(), {}};
    Open();
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? FFileName : fileName;
    if (name.isEmpty())
        throw Exception(QStringLiteral("%1: nessun file da leggere").arg(Name()));
    // The packet is read and checked in full before the open table or the pending state changes,
    // so a failing file leaves the table as it was.
    TDataPacket packet = ReadPacketFile(name);
    CheckFieldsFit(packet.FieldDefs);
    if (Active())
        ReplaceOpenTable(std::move(packet));
    else {
        FPendingPacket = std::move(packet);
        Open();
    }
    // The file was just read without error, so it no longer needs protecting from a save.
    if (IsBlocked(name))
        FBlockedFile.clear();
}

void TClientDataSet::ReplaceOpenTable(TDataPacket packet)
{
    CheckBrowseMode();
    // With the same fields the rows are swapped in place: nothing is reopened or saved.
    if (packet.FieldDefs == FieldDefs()) {
        TakePacket(std::move(packet));
        Resync();
        First();
        return;
    }
    // New columns: the fields are made again by reopening, and what is replaced is not saved.
    DisableControls();
    FPendingPacket = std::move(packet);
    FSkipSave = true;
    try {
        Close();
        // Reset before Open, so later closes save again; on failure every flag and the pending
        // packet are undone before rethrowing.
        FSkipSave = false;
        Open();
    } catch (...) {
        FSkipSave = false;
        FPendingPacket.reset();
        EnableControls();
        throw;
    }
    EnableControls();
}

void TClientDataSet::SaveToFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? FFileName : fileName;
    if (name.isEmpty())
        throw Exception(QStringLiteral("%1: nessun file in cui salvare").arg(Name()));
    if (!Active())
        throw Exception(QStringLiteral("%1: il dataset è chiuso, non c'è nulla da salvare").arg(Name()));
    CheckBrowseMode();
    // The packet is built before the file is opened, so an error in a value leaves the target
    // untouched.
    const QByteArray bytes = DataPacket::Write(FieldDefs(), FRecords);
    TFileStream file(name, TFileStream::fmCreate);
    file.WriteBytes(bytes);
    file.Commit();
    if (IsBlocked(name))
        FBlockedFile.clear(); // written on purpose: what it holds now is ours
}

QByteArray TClientDataSet::XMLData() const
{
    if (Active())
        return DataPacket::Write(FieldDefs(), FRecords);
    if (FStoredPacket)
        return DataPacket::Write(FStoredPacket->FieldDefs, FStoredPacket->Rows);
    return DataPacket::Write(FieldDefs(), {});
}

void TClientDataSet::SetXMLData(const QByteArray& xml)
{
    // The name given to DataPacket::Read appears in its error messages.
    TDataPacket packet = DataPacket::Read(xml, Name().isEmpty() ? QStringLiteral("XMLData") : Name());
    if (Active()) {
        CheckFieldsFit(packet.FieldDefs);
        ReplaceOpenTable(std::move(packet));
    } else {
        // While closed, the new packet becomes the one InternalOpen uses when there is no file to
        // read.
        FieldDefs().Assign(packet.FieldDefs);
        FStoredPacket = std::move(packet);
    }
}

void TClientDataSet::EmptyDataSet()
{
    CheckBrowseMode();
    FRecords.clear();
    Resync();
}

QVariant TClientDataSet::InternalGetValue(int record, int column) const
{
    return *InternalValueAt(record, column);
}

const QVariant* TClientDataSet::InternalValueAt(int record, int column) const
{
    // at() throws on a record or column out of range instead of reading past the rows.
    return &FRecords.at(size_t(record)).at(size_t(column));
}

void TClientDataSet::InternalSetRecord(int record, std::vector<QVariant> values)
{
    FRecords.at(size_t(record)) = std::move(values);
}

void TClientDataSet::InternalInsertRecord(int record, std::vector<QVariant> values)
{
    FRecords.insert(FRecords.begin() + record, std::move(values));
}

void TClientDataSet::InternalDeleteRecord(int record)
{
    FRecords.erase(FRecords.begin() + record);
}
