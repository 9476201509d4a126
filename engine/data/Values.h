#pragma once

#include "platform/core/Persistent.h"
#include "platform/core/StringList.h"

#include <QString>

#include <cstdint>

class TDataSet;
class TField;
class TStream;

// One report variable: where its value comes from.
struct TnbValue {
    uint8_t Kind = 0;     // 0 no source (Null), 1 a dataset field, 2 an expression or a special variable
    int32_t SubKind = 0;  // kind 2: 1 an expression in FieldName, else an index of the special variables
    QString DataSetName;  // as FindDataSet takes it: component, or window "." component
    QString FieldName;    // the field, or the expression's text
    TDataSet* DataSet = nullptr; // bound for one build, not stored
    TField* Field = nullptr;
};

// The report's named variables: the name list's lines are the names, its objects the owned
// entries, in list order. A build keeps the list sorted (lookups are then binary searches);
// otherwise it keeps the order entries were read or added in.
class TnbValues : public TPersistent {
public:
    TnbValues();
    ~TnbValues() override;
    TnbValues(const TnbValues&) = delete;
    TnbValues& operator=(const TnbValues&) = delete;

    int Count() const { return NameList.Count(); }
    TnbValue* Items(int index) const { return static_cast<TnbValue*>(NameList.Objects(index)); }
    // Appends an entry with an empty name and every field zero; returns its position.
    int AddEntry();
    void Clear();
    // The first entry of that name, compared ignoring case; none when there is none.
    TnbValue* FindByName(const QString& name) const;

    // The form resource's binary "Data", stored only when there are variables.
    void DefineProperties(TFiler& filer) override;
    // The variables record: i32 count, then per entry u8 Kind, i32 SubKind and three texts
    // (dataset name, field name, variable name), each a length byte and that many 8-bit
    // characters. A longer text is cut to 255 characters, so what is read is what was written.
    void WriteDataProperty(TStream& stream) const;
    // Replaces the whole list by the record; a record shorter than its count throws EReadError
    // and leaves the list as it was.
    void ReadDataProperty(TStream& stream);

    TStringList NameList;
};

// The variable catalogue (the report's Variables): a line that is not empty and does not begin
// with a blank is a category heading; a line that begins with a blank names a variable (the line
// without its first character) of the heading above it, up to the first empty line or heading.

// The category headings, in catalogue order.
void GetCategories(const TStringList& catalogue, TStringList& list);
// The variables of the heading counted from 0; empty when there is no such heading.
void GetVariablesOfCategory(const TStringList& catalogue, int index, TStringList& list);

// Binds the field variables (kind 1) to their datasets and fields at the start of a build, in
// list order: a dataset that FindDataSet cannot find has recorded its error and ends the
// binding; an entry whose dataset is closed gets no field; a field the
// open dataset lacks records "Non è stato possibile reperire il campo: " and ends the binding.
// hasBlobFields is set when a bound field is of the BLOB family. ActiveView is cleared on error.
void BindFieldVariables(TnbValues& values, bool& hasBlobFields);
