#pragma once

#include <QString>

#include <cstdint>

class TDataSet;
class TField;
class TnbDataset;
class TnbPage;
class TnbView;

// Names of platform datasets and fields as expressions, variables and the editors write them: a
// dataset by its component name on the report's owner window, or window "." component; a field
// by its name (the current band's dataset), dataset "." field, or window "." dataset "." field.
// A field name between double quotes may hold points and blanks. Parts after a point are cut to
// 255 characters. A component found under a name that is not a dataset raises EInvalidCast.

// The platform dataset of a name; none after recording "Non è stato trovato il nbDataset: ".
TDataSet* FindDataSet(const QString& name);
// Dataset and field of a dotted name; a name without a point is a field of the dataset passed in.
// Reports nothing: what is not found stays none.
void FindDataSetField(const QString& name, TDataSet*& dataSet, TField*& field);
// Dataset and field of any field name in an expression. A bare (or quoted) name belongs to the
// dataset of the data band that serves the band being printed, or, while a filter is evaluated,
// to the filter's own dataset. When no dataset is found the field is left as it was.
void FindFieldInCurrentBand(const QString& name, TDataSet*& dataSet, TField*& field);
// Whether FindFieldInCurrentBand looks the name up in the current band's dataset (no point, or
// a quoted name) rather than following its points.
bool IsBareFieldName(const QString& name);
// The dataset a bare field name belongs to now: the filter's while one is evaluated, else that
// of the data band serving the band being printed; none when there is none.
TDataSet* CurrentBandDataSet();
// Removes one enclosing pair of double quotes; a lone double quote becomes empty.
void RemoveQuotes(QString& text);
int32_t GetRecordCount(TDataSet* dataSet);

// The type of the data band whose dataset serves a band of the given type; -1 for none.
int DataBandTypeFor(int bandType);

// How the lookup reaches the dataset of the data band of a type that serves a view on a design
// page (the first band of that type, unless the view belongs to a later list of its chain); the
// band layer installs it, since bands live there. Without it no band gives a dataset.
using TBandDataSetLookup = TnbDataset* (*)(TnbPage* page, const TnbView* view, int bandType);
void SetBandDataSetLookup(TBandDataSetLookup lookup);

// While it lives, bare field names belong to this dataset: a filter is evaluated on its own
// dataset's record, whatever object was drawn last. Scopes nest.
class TFilterScope {
public:
    explicit TFilterScope(TDataSet* dataSet);
    ~TFilterScope();
    TFilterScope(const TFilterScope&) = delete;
    TFilterScope& operator=(const TFilterScope&) = delete;

private:
    TDataSet* FSaved;
};
