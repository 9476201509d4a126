#pragma once

#include "platform/Persistent.h"
#include "platform/StringList.h"

#include <QString>

#include <cstdint>

class TDataSet;
class TField;

// One report variable: where its value comes from.
struct TnbValue {
    uint8_t Kind = 0;     // 0 no source, 1 a dataset field, 2 an expression or a special variable
    int32_t SubKind = 0;  // kind 2: 1 an expression in FieldName, else a special variable index
    QString DataSetName;
    QString FieldName;
    TDataSet* DataSet = nullptr; // bound for one build
    TField* Field = nullptr;
};

// The report's named variables; the names are the list's lines, the entries its objects.
class TnbValues : public TPersistent {
public:
    TnbValues();
    ~TnbValues() override;
    TnbValues(const TnbValues&) = delete;
    TnbValues& operator=(const TnbValues&) = delete;

    int Count() const { return NameList.Count(); }
    TnbValue* Items(int index) const { return static_cast<TnbValue*>(NameList.Objects(index)); }
    int AddEntry();
    void Clear();
    TnbValue* FindByName(const QString& name) const;

    TStringList NameList;
};
