#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/DataSet.h"

#include <optional>

// A table held in memory, stored as an XML data packet. Opened with a file name, it reads that
// file (a missing file gives the empty table of its field definitions, or the packet stored with
// the form) and writes its records back when it closes. A file that could not be read is never
// written over by closing, so the user's data stays as it was for repair.
class TClientDataSet : public TDataSet {
public:
    explicit TClientDataSet(TComponent* owner = nullptr);
    ~TClientDataSet() override;
    QString ClassName() const override { return QStringLiteral("TClientDataSet"); }
    // Form resource: Active and FileName, then the stored packet as the binary "Data". A form
    // that stores Active opens the dataset once the whole form has been read.
    std::vector<TPropInfo> PublishedProperties() override;
    void DefineProperties(TFiler& filer) override;
    void Loaded() override;

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }

    // Opens an empty table made from FieldDefs, whatever the file holds.
    void CreateDataSet();
    // Reads a packet file (FileName when none is given) into a fresh table that replaces the
    // current one only when the whole file was read; an error names the file.
    void LoadFromFile(const QString& fileName = QString());
    // Writes the open table (to FileName when none is given) through a temporary file that
    // replaces the target only when complete.
    void SaveToFile(const QString& fileName = QString());
    // The open table as a packet; while closed, the stored packet.
    QByteArray XMLData() const;
    // While closed: the packet stored with the form, used when there is no file to read. While
    // open: replaces the table.
    void SetXMLData(const QByteArray& xml);
    // Removes every record.
    void EmptyDataSet();

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void DoBeforeClose() override;
    void DoAfterOpen() override;
    int InternalRecordCount() const override { return int(FRecords.size()); }
    QVariant InternalGetValue(int record, int column) const override;
    const QVariant* InternalValueAt(int record, int column) const override;
    void InternalSetRecord(int record, std::vector<QVariant> values) override;
    void InternalInsertRecord(int record, std::vector<QVariant> values) override;
    void InternalDeleteRecord(int record) override;

private:
    void TakePacket(TDataPacket packet);
    TDataPacket ReadPacketFile(const QString& fileName) const;
    void ReplaceOpenTable(TDataPacket packet);
    bool IsBlocked(const QString& fileName) const;

    QString FFileName;
    std::vector<std::vector<QVariant>> FRecords;
    std::optional<TDataPacket> FStoredPacket;
    std::optional<TDataPacket> FPendingPacket; // the table the next opening takes
    bool FSkipSave = false;
    bool FStreamedActive = false;
    QString FOpeningFile;  // the file the current opening reads
    QString FBlockedFile;  // a file that failed to open: never written back
};
