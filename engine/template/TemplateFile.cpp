// The template file: its container, the page header record and the loading rule for files.
// Object records belong to the objects; the variables record to the variables.

#include "engine/template/TemplateFile.h"

#include "engine/objects/BandView.h"
#include "engine/output/EMFPages.h"
#include "engine/output/PrinterSettings.h"
#include "engine/data/ComponentPath.h"
#include "engine/data/Dataset.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/template/StringListBlock.h"
#include "engine/objects/SubReportView.h"
#include "engine/template/TemplateStream.h"
#include "engine/data/Values.h"
#include "engine/objects/View.h"
#include "engine/objects/ViewFactory.h"
#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/data/DataSet.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <functional>

namespace {

constexpr uint8_t kTagNewPage = 0xFF;
constexpr uint8_t kTagVariables = 0xFE;
constexpr uint8_t kLastObjectTag = 0x0A;
constexpr int kMaxObjectPages = 256; // the page index of an object record is one byte

// Smallest dataset entry: kind, an empty name, the two range bytes, padding and the count.
constexpr qint64 kMinDatasetEntrySize = 1 + 1 + 1 + 1 + 2 + 4;

[[noreturn]] void Damaged(const QString& why)
{
    // Never shown: the reader reports every damaged body with one message.
    throw Exception(why);
}

QString QualifiedName(const TnbReport& report)
{
    return report.Owner() ? report.Owner()->Name() + u'.' + report.Name() : report.Name();
}

// "il report 'FormMain.nbReport'", or "il report" alone for a report without a name: its
// owner's name and a point would name nothing the host could recognise.
QString ReportPhrase(const TnbReport& report, QChar quote)
{
    if (report.Name().isEmpty())
        return QStringLiteral("il report");
    return QStringLiteral("il report ") + quote + QualifiedName(report) + quote;
}

void ShowDatasetWarning(const QString& name)
{
    MessageBox(DatasetNotFoundMessage(name), QStringLiteral("Attenzione"), MB_ICONWARNING);
}

// ---- reading ----------------------------------------------------------------------------------

void ReadDatasetList(TnbReport& report, TStream& stream, uint8_t version)
{
    const int32_t count = stream.ReadI32();
    if (count < 0 || count > stream.Remaining() / kMinDatasetEntrySize)
        throw EReadError(QStringLiteral("Numero di dataset impossibile: %1").arg(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t kind = stream.ReadU8();
        QString reference, filter;
        bool filtered = false;
        if (kind != 0) {
            reference = ReadShortString(stream);
            if (version > 26) {
                filtered = stream.ReadU8() == 1;
                filter = ReadShortString(stream);
            }
        }
        const QString name = ReadShortString(stream);
        const uint8_t rangeBegin = stream.ReadU8();
        const uint8_t rangeEnd = stream.ReadU8();
        stream.ReadBytes(2);
        const int32_t rangeEndCount = stream.ReadI32();

        std::unique_ptr<TnbDataset> dataset;
        if (kind == 0) {
            dataset = std::make_unique<TnbDataset>(nullptr);
        } else {
            auto* platformDataSet = dynamic_cast<TDataSet*>(FindComponentByPath(reference));
            if (!platformDataSet) {
                ShowDatasetWarning(reference);
                continue;
            }
            auto db = std::make_unique<TnbDBDataSet>(nullptr);
            db->SetDataSet(platformDataSet);
            if (version > 26) {
                db->Filtered = filtered;
                db->Filter = filter;
            }
            dataset = std::move(db);
        }
        dataset->SetName(name);
        dataset->RangeBegin = TRangeBegin(rangeBegin);
        dataset->RangeEnd = TRangeEnd(rangeEnd);
        dataset->RangeEndCount = rangeEndCount;
        // The list holds each name once: a dataset already listed stays in place of the new one.
        int index;
        if (!report.Datasets.Find(name, index))
            report.Datasets.Insert(index, name, dataset.release());
    }
}

// Every subreport object must show another existing page, and no chain of subreports may come
// back to a page it started from: the build and the page cascades rely on both.
void CheckSubReportLinks(const TnbPages& pages)
{
    const int count = pages.Count();
    std::vector<std::vector<int>> shows(static_cast<size_t>(count));
    for (int p = 0; p < count; ++p) {
        for (TnbView* view : pages.Items[size_t(p)]->Objects) {
            if (view->ObjectType != otSubReport)
                continue;
            const auto* sub = dynamic_cast<const TnbSubReportView*>(view);
            if (!sub)
                continue;
            if (sub->PageIndex < 0 || sub->PageIndex >= count || sub->PageIndex == p)
                Damaged(QStringLiteral("Sottoreport con indice di pagina non valido: %1").arg(sub->PageIndex));
            shows[size_t(p)].push_back(sub->PageIndex);
        }
    }
    // Depth-first walk without recursion: 0 unseen, 1 on the current path, 2 done.
    std::vector<uint8_t> state(size_t(count), 0);
    for (int start = 0; start < count; ++start) {
        if (state[size_t(start)] != 0)
            continue;
        std::vector<std::pair<int, size_t>> path{{start, 0}};
        state[size_t(start)] = 1;
        while (!path.empty()) {
            auto& [page, next] = path.back();
            if (next == shows[size_t(page)].size()) {
                state[size_t(page)] = 2;
                path.pop_back();
                continue;
            }
            const int target = shows[size_t(page)][next++];
            if (state[size_t(target)] == 1)
                Damaged(QStringLiteral("Ciclo di sottoreport sulla pagina %1").arg(target + 1));
            if (state[size_t(target)] == 0) {
                state[size_t(target)] = 1;
                path.emplace_back(target, 0);
            }
        }
    }
}

// Records before version 23 carry no names: each object takes the first free name of its class,
// in page and object order, as it would have when created in that order.
void NameUnnamedObjects(const TnbPages& pages)
{
    QSet<QString> taken;
    QHash<QString, int> next; // class stem -> every lower number is taken
    for (TnbPage* page : pages.Items) {
        for (TnbView* view : page->Objects) {
            const QString className = view->ClassName();
            const QString stem = className.mid(3, std::max<qsizetype>(0, className.size() - 7));
            for (int n = next.value(stem, 1);; ++n) {
                const QString candidate = stem + QString::number(n);
                const QString key = UpperAscii(candidate);
                if (!taken.contains(key)) {
                    view->Name = candidate;
                    taken.insert(key);
                    next.insert(stem, n + 1);
                    break;
                }
            }
        }
    }
}

// Templates before version 23 name datasets that are components of the host.
void CheckOldDataBands(const TnbReport& report)
{
    for (TnbPage* page : report.Pages->Items) {
        for (TnbView* view : page->Objects) {
            if (view->ObjectType != otBand || !IsDataBandType(view->FrameLines & 0xFF))
                continue;
            const QString& name = view->FormatStr;
            TComponent* component = report.Owner() ? report.Owner()->FindComponent(name) : nullptr;
            if (!component)
                component = TScreen::Instance().FindGlobalComponent(name);
            if (!component)
                ShowDatasetWarning(name);
            else if (!dynamic_cast<TnbDataset*>(component))
                throw EInvalidCast();
        }
    }
}

// A file of prepared pages given as a template is named, as a template given as prepared pages
// is: the generic message would leave the user looking for a damaged template.
bool ReportDamagedTemplate(TnbReport& report, TStream& stream, const QString& fileName)
{
    const QString message = !fileName.isEmpty() && HoldsPreparedReport(stream)
        ? QStringLiteral("Il file \"%1\" non è il modello di un report: contiene le pagine di un report preparato.")
              .arg(fileName)
        : TemplateDamagedMessage();
    MessageBox(message, QStringLiteral("Errore"), MB_ICONERROR);
    report.ClearDatasets();
    report.Pages->Clear();
    report.Pages->Add();
    return false;
}

// ---- writing ----------------------------------------------------------------------------------

void WriteDatasetList(const TnbReport& report, TStream& stream)
{
    stream.WriteI32(report.Datasets.Count());
    for (int i = 0; i < report.Datasets.Count(); ++i) {
        const auto* dataset = static_cast<const TnbDataset*>(report.Datasets.Objects(i));
        const auto* db = dynamic_cast<const TnbDBDataSet*>(dataset);
        stream.WriteU8(db ? 1 : 0);
        if (db) {
            // Without a platform dataset or its owner the reference cannot be built; what is
            // written then resolves to nothing, and reading drops the entry with its warning.
            const TDataSet* platformDataSet = db->AssignedDataSet();
            QString reference;
            if (platformDataSet)
                reference = (platformDataSet->Owner() ? platformDataSet->Owner()->Name() : QString()) + u'.' +
                            platformDataSet->Name();
            WriteShortString(stream, reference);
            stream.WriteU8(db->Filtered ? 1 : 0);
            WriteShortString(stream, db->Filter);
        }
        WriteShortString(stream, dataset->Name());
        stream.WriteU8(uint8_t(dataset->RangeBegin));
        stream.WriteU8(uint8_t(dataset->RangeEnd));
        stream.WriteU16(0);
        stream.WriteI32(dataset->RangeEndCount);
    }
}

// The margins and columns the reader checks once it has applied the page's paper, checked on a
// page of the same paper: the document's pages and the settings' current paper stay as they are.
void CheckPageLayout(const TnbPage& page)
{
    TPrinterSettings& settings = PrinterSettings();
    const int32_t code = settings.PaperSize, width = settings.PaperWidth, height = settings.PaperHeight;
    const uint8_t orientation = settings.Orientation;
    QString error;
    {
        TnbPage probe(page.PaperSize, page.PaperWidth, page.PaperHeight, page.Orientation, nullptr);
        probe.Margins = page.Margins;
        probe.ColumnCount = page.ColumnCount;
        error = probe.MarginsError();
        if (error.isEmpty())
            error = probe.ColumnsError();
    }
    try {
        settings.SetPaper(code, width, height, orientation);
    } catch (const Exception&) {
        // The settings held that paper already; it cannot be refused now.
    }
    if (!error.isEmpty())
        throw Exception(error);
}

// What the reader would refuse, refused before anything is written, so that a saved template
// always reads back.
void CheckReadable(const TnbPages& pages)
{
    try {
        for (const TnbPage* page : pages.Items) {
            page->CheckHeader();
            CheckPageLayout(*page);
            for (const TnbView* view : page->Objects)
                view->CheckRecord();
        }
        CheckSubReportLinks(pages);
    } catch (const Exception& error) {
        throw Exception(QStringLiteral("Impossibile salvare il report: ") + error.Message());
    }
}

void CheckWritable(const TnbPages& pages)
{
    CheckReadable(pages);
    for (int p = 0; p < pages.Count(); ++p) {
        for (const TnbView* view : pages.Items[size_t(p)]->Objects) {
            if (p >= kMaxObjectPages)
                throw Exception(QStringLiteral("Impossibile salvare il report: la pagina %1 contiene oggetti, ma il "
                                               "formato li ammette solo nelle prime %2 pagine.")
                                    .arg(p + 1)
                                    .arg(kMaxObjectPages));
            const uint8_t type = view->ObjectType;
            if (type > otSubReport && type != otAddIn)
                throw Exception(QStringLiteral("Impossibile salvare l'oggetto %1: tipo %2 sconosciuto.")
                                    .arg(view->Name)
                                    .arg(type));
        }
    }
}

// ---- the loading rule ----------------------------------------------------------------------

// The folder a path names, with links and ".." resolved where it exists.
QString CanonicalFolder(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool IsFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// The second search: the name taken from the executable's folder, or from PathFromExe taken
// from there when that folder exists. Full paths give the result that changing the working
// folder would, without touching the process's state.
QString SearchFromExe(const QString& name, const QString& pathFromExe)
{
    const QString exeDir = Application::ExeDir();
    if (exeDir.isEmpty() || QDir::isAbsolutePath(name))
        return QString();
    QString base = exeDir;
    if (!pathFromExe.isEmpty()) {
        const QString candidate = QDir::isAbsolutePath(pathFromExe) ? pathFromExe : exeDir + u'/' + pathFromExe;
        if (QFileInfo(candidate).isDir())
            base = candidate;
    }
    const QString path = QDir::cleanPath(base + u'/' + name);
    return IsFile(path) ? path : QString();
}

} // namespace

QString TemplateDamagedMessage()
{
    return QStringLiteral("Non è stato possibile terminare la fase di caricamento del report.\n"
                          "Probabilmente il report è corrotto, o contiene componenti non inseriti all'interno del "
                          "progetto.");
}

QString DatasetNotFoundMessage(const QString& name)
{
    return QStringLiteral("Non è stato trovato il nbDataset: ") + name;
}

TDateTime GetFileDateTime(const QString& fileName)
{
    return DateTime::FileDateTime(fileName);
}

// ---- the page header record ---------------------------------------------------------------------

void TnbPage::LoadFromStream(TStream& stream)
{
    const uint8_t version = Engine().TemplateVersion;
    PaperSize = stream.ReadI32();
    PaperWidth = stream.ReadI32();
    PaperHeight = stream.ReadI32();
    for (int32_t& margin : Margins)
        margin = stream.ReadI32();
    Orientation = stream.ReadU8();
    PageHeaderOnFirst = stream.ReadI16();
    PageFooterOnLast = stream.ReadI16();
    RepeatCrossHeader = stream.ReadI16();
    AppendToPrevious = stream.ReadI16();
    if (version <= 28)
        stream.ReadBytes(2);
    ColumnCount = stream.ReadI32();
    ColumnGap = stream.ReadI32();
    if (version > 24) {
        ScaleX = stream.ReadI32();
        ScaleY = stream.ReadI32();
    }
    CheckHeader();
    ApplyPaper(PaperSize, PaperWidth, PaperHeight, Orientation);
    for (const QString& error : {MarginsError(), ColumnsError()})
        if (!error.isEmpty())
            throw Exception(error);
}

void TnbPage::CheckHeader() const
{
    // Sizes beyond these are no paper: the metrics, the printer's device mode (16-bit paper
    // fields) and the layout would overflow on them.
    auto within = [](int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; };
    bool valid = within(PaperWidth, 0, kMaxPaperTenths) && within(PaperHeight, 0, kMaxPaperTenths) &&
                 within(ColumnCount, 0, kMaxPaperTenths) && within(ColumnGap, -kMaxViewCoordinate, kMaxViewCoordinate) &&
                 within(ScaleX, 0, kMaxPageScale) && within(ScaleY, 0, kMaxPageScale);
    for (int32_t margin : Margins)
        valid = valid && within(margin, -kMaxViewCoordinate, kMaxViewCoordinate);
    if (!valid)
        throw Exception(QStringLiteral("Intestazione di pagina non valida (carta %1 x %2, colonne %3, scala %4 x %5).")
                            .arg(PaperWidth)
                            .arg(PaperHeight)
                            .arg(ColumnCount)
                            .arg(ScaleX)
                            .arg(ScaleY));
}

void TnbPage::SaveToStream(TStream& stream) const
{
    stream.WriteI32(PaperSize);
    stream.WriteI32(PaperWidth);
    stream.WriteI32(PaperHeight);
    for (int32_t margin : Margins)
        stream.WriteI32(margin);
    stream.WriteU8(Orientation);
    stream.WriteI16(PageHeaderOnFirst);
    stream.WriteI16(PageFooterOnLast);
    stream.WriteI16(RepeatCrossHeader);
    stream.WriteI16(AppendToPrevious);
    stream.WriteI32(ColumnCount);
    stream.WriteI32(ColumnGap);
    stream.WriteI32(ScaleX);
    stream.WriteI32(ScaleY);
}

// ---- the body ---------------------------------------------------------------------------------

void TnbPages::LoadFromStream(TStream& stream)
{
    Clear();
    const uint8_t version = Engine().TemplateVersion;
    if (version <= 28)
        stream.ReadBytes(2);
    Report->TwoPass = stream.ReadI16();
    if (version > 22) {
        Report->InterleavePages = stream.ReadI16();
        Report->InterleavedNumbering = stream.ReadI16();
    } else {
        Report->InterleavePages = 0;
        Report->InterleavedNumbering = 0;
    }
    if (version <= 28) {
        TStringList ignored;
        ReadStringList(stream, ignored);
    }

    while (stream.Position() < stream.Size()) {
        const uint8_t tag = stream.ReadU8();
        if (tag == kTagNewPage) {
            Add()->LoadFromStream(stream);
        } else if (tag == kTagVariables) {
            // Read whole before anything is replaced, so a damaged record changes nothing.
            TnbValues values;
            values.ReadDataProperty(stream);
            TStringList catalogue;
            ReadStringList(stream, catalogue);
            std::swap(Report->Values->NameList, values.NameList);
            Report->Variables.Assign(catalogue);
        } else if (tag > kLastObjectTag) {
            break;
        } else {
            QString className;
            if (tag == otAddIn) {
                TStringList names;
                ReadStringList(stream, names);
                if (names.Count() > 0)
                    className = names[0];
            }
            const uint8_t pageIndex = stream.ReadU8();
            if (pageIndex >= Count())
                Damaged(QStringLiteral("Oggetto su una pagina inesistente: %1").arg(pageIndex));
            std::unique_ptr<TnbView> view = CreateViewByType(tag, className);
            if (!view)
                Damaged(QStringLiteral("Tipo di oggetto sconosciuto: %1").arg(tag));
            TnbView* added = view.get();
            Items[pageIndex]->Objects.push_back(view.release());
            added->LoadFromStream(stream);
        }
    }
}

void TnbPages::SaveToStream(TStream& stream)
{
    CheckWritable(*this);
    stream.WriteI16(Report->TwoPass);
    stream.WriteI16(Report->InterleavePages);
    stream.WriteI16(Report->InterleavedNumbering);
    for (TnbPage* page : Items) {
        stream.WriteU8(kTagNewPage);
        page->SaveToStream(stream);
    }
    TStringList className;
    for (int p = 0; p < Count(); ++p) {
        for (TnbView* view : Items[size_t(p)]->Objects) {
            stream.WriteU8(view->ObjectType);
            if (view->ObjectType == otAddIn) {
                className.Clear();
                className.Add(view->ClassName());
                WriteStringList(stream, className);
            }
            stream.WriteU8(uint8_t(p));
            view->SaveToStream(stream);
        }
    }
    stream.WriteU8(kTagVariables);
    Report->Values->WriteDataProperty(stream);
    WriteStringList(stream, Report->Variables);
}

// ---- the report's entry points ----------------------------------------------------------------

namespace {

// The template reader; fileName, when the stream is a file, names it in the message of a file
// that holds prepared pages.
bool LoadTemplate(TnbReport& report, TStream& stream, const QString& fileName)
{
    TnbEngineState& e = Engine();
    e.ActiveReport = &report;
    uint8_t version = 0;
    try {
        version = stream.ReadU8();
    } catch (const EReadError&) {
        return ReportDamagedTemplate(report, stream, fileName);
    }
    if (version < kOldestTemplateVersion) {
        // The oldest form has no version byte: what was read belongs to the body.
        version = kOldestTemplateVersion;
        stream.SetPosition(0);
    }
    e.TemplateVersion = version;
    report.Pages->Clear();

    if (version > 22) {
        try {
            ReadDatasetList(report, stream, version);
        } catch (const EReadError&) {
            return ReportDamagedTemplate(report, stream, fileName);
        }
    }

    // The body is read into a list of its own and takes the report's place only when whole.
    TnbPages body(&report);
    try {
        body.LoadFromStream(stream);
        CheckSubReportLinks(body);
    } catch (...) {
        return ReportDamagedTemplate(report, stream, fileName);
    }
    report.Pages->Items.swap(body.Items);
    report.ViewNames.Invalidate();

    if (version <= 22) {
        NameUnnamedObjects(*report.Pages);
        CheckOldDataBands(report);
    }
    return true;
}

} // namespace

bool TnbReport::LoadFromStream(TStream& stream)
{
    CheckNotWorking(QStringLiteral("LoadFromStream"));
    return LoadTemplate(*this, stream, QString());
}

void TnbReport::SaveToStream(TStream& stream)
{
    // Written whole in memory first: a report the format cannot hold leaves the stream untouched.
    TMemoryStream out;
    Engine().TemplateVersion = kTemplateVersion;
    out.WriteU8(kTemplateVersion);
    WriteDatasetList(*this, out);
    Pages->SaveToStream(out);
    // An empty memory stream, the usual target, takes the bytes without a copy.
    auto* memory = dynamic_cast<TMemoryStream*>(&stream);
    if (memory && memory->Size() == 0) {
        memory->Data() = std::move(out.Data());
        memory->SetPosition(memory->Size());
        return;
    }
    stream.WriteBuffer(out.Memory(), out.Size());
}

bool TnbReport::LoadFromFile(const QString& fileName)
{
    CheckNotWorking(QStringLiteral("LoadFromFile"));
    CheckFileNameGiven(fileName);
    QString name = fileName;
    if (!name.contains(u'.'))
        name += QStringLiteral(".nbf");

    if (!ReportDir.isEmpty()) {
        const qsizetype slash = name.lastIndexOf(u'/');
        const QString folder = slash < 0 ? ReportDir : (slash == 0 ? QStringLiteral("/") : name.left(slash));
        // Canonical folders compared exactly: a folder that differs in case, or that reaches the
        // allowed one only through "..", is another folder on this system.
        if (CanonicalFolder(folder) != CanonicalFolder(ReportDir))
            throw Exception(QStringLiteral("Si è tentato di caricare %1 da una cartella non valida.\n"
                                           "E' possibile caricare il report solo dalla cartella:  \"%2\"")
                                .arg(ReportPhrase(*this, u'"'), ReportDir));
        const QString fileNamePart = name.mid(slash + 1);
        name = folder.endsWith(u'/') ? folder + fileNamePart : folder + u'/' + fileNamePart;
    }

    // A folder named without an extension would otherwise be reported as a missing ".nbf" file.
    for (const QString& given : {fileName, name})
        if (!given.isEmpty() && QFileInfo(given).isDir())
            throw Exception(QStringLiteral("Si è tentato di caricare da disco %1. \nMa '%2' è una cartella, non il file di un report")
                                .arg(ReportPhrase(*this, u'\''), given));
    QString path = IsFile(name) ? name : SearchFromExe(name, PathFromExe);
    if (path.isEmpty())
        throw Exception(QStringLiteral("Si è tentato di caricare da disco %1. \nMa il file '%2' è inesistente")
                            .arg(ReportPhrase(*this, u'\''), name));

    if (!AutoLoad().isEmpty()) {
        AutoLoadFile = path;
        AutoLoadTime = GetFileDateTime(path);
    }
    bool loaded;
    {
        TFileStream file(path, TFileStream::fmOpenRead);
        loaded = LoadTemplate(*this, file, path);
    }
    FileName = QFileInfo(path).fileName();
    if (TnbDesigner* designer = Globals().ActiveDesigner)
        designer->TemplateLoaded();
    return loaded;
}
