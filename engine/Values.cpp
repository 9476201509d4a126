/*
 * Owns the TnbValue entries stored as NameList's objects: AddEntry allocates one under an empty
 * name, while Clear and the destructor delete them all.
 */
#include "engine/Values.h"

TnbValues::TnbValues() = default;

TnbValues::~TnbValues()
{
    Clear();
}

int TnbValues::AddEntry()
{
    return NameList.Add(QString(), new TnbValue());
}

void TnbValues::Clear()
{
    for (int i = 0; i < NameList.Count(); ++i)
        delete Items(i);
    NameList.Clear();
}

TnbValue* TnbValues::FindByName(const QString& name) const
{
    const int i = NameList.IndexOf(name);
    return i < 0 ? nullptr : Items(i);
}
