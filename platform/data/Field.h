#pragma once

#include "platform/locale/DateTime.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TDataSet;

// The kinds of data a field holds.
enum TFieldType {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftAutoInc,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
};

// What the engine does with a field's value: a Null string reads as empty text, a Null number,
// date-time or Boolean as 0, and memo and binary fields stay Null.
enum class TFieldCategory { String, Numeric, DateTime, Boolean, Memo, Binary };

TFieldCategory FieldCategory(TFieldType type);
// The BLOB family: fields whose content a text or picture object can take whole (memo included).
bool IsBlobType(TFieldType type);
QString FieldTypeName(TFieldType type);

// One column of a dataset's table, as the table declares it.
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;       // characters of a string field, digits of a BCD field
    int Precision = 0;  // decimals of a BCD field
    bool Required = false;
};

// A dataset's column declarations in table order; names compare ignoring case.
class TFieldDefs {
public:
    int Count() const { return int(FItems.size()); }
    const TFieldDef& Items(int i) const { return FItems.at(size_t(i)); }
    const TFieldDef& operator[](int i) const { return Items(i); }
    // Adds a column; a name that is empty or already used is an error.
    void Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    void Add(const TFieldDef& def);
    int IndexOf(const QString& name) const;
    const TFieldDef* Find(const QString& name) const;
    void Clear()
    {
        FItems.clear();
        FIndex.clear();
    }
    void Assign(const TFieldDefs& other)
    {
        FItems = other.FItems;
        FIndex = other.FIndex;
    }
    bool operator==(const TFieldDefs& other) const;

private:
    std::vector<TFieldDef> FItems;
    // Position of each name, case-folded: a table of thousands of columns is read in time that
    // grows with their number, not its square.
    QHash<QString, int> FIndex;
};

// A field of an open dataset: reads and writes the column of the current record. The value is a
// QVariant whose invalid (null) state means Null; strings are QString, integers qint64, floats,
// currencies, BCD and date-times double (days from 30 December 1899), Booleans bool, memos
// QString and binary data QByteArray.
class TField {
public:
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, int size);

    TDataSet* DataSet() const { return FDataSet; }
    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    TFieldCategory Category() const { return FCategory; }
    bool IsBlob() const { return IsBlobType(FDataType); }
    int Size() const { return FSize; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }

    // The caption of the field's column; the field name when none was given.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& label) { FDisplayLabel = label; }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { FDisplayWidth = width; }

    // Position among the dataset's fields, and the 1-based column of the table it is bound to
    // (0 while the dataset is closed).
    int Index() const;
    int FieldNo() const { return FFieldNo; }
    // Persistent fields are declared by the host and outlive closing; the others are made from
    // the field definitions when the dataset opens.
    bool Persistent() const { return FPersistent; }

    bool IsNull() const;
    QVariant Value() const;
    // Converts the value to the field's type; needs the dataset in edit or insert state.
    void SetValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }

    QString AsString() const;
    void SetAsString(const QString& text);
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    QByteArray AsBytes() const;

    // A value of any kind converted to what a field of this type stores; throws EConvertError.
    QVariant Convert(const QVariant& value) const;

private:
    friend class TDataSet;

    TDataSet* FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    TFieldCategory FCategory; // of the type, asked for every value a report reads
    int FSize;
    bool FRequired = false;
    QString FDisplayLabel;
    int FDisplayWidth = 0;
    int FFieldNo = 0;
    bool FPersistent = false;
};
