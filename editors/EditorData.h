#pragma once

#include <QString>
#include <QStringList>

class TDataSet;

// What the expression editor and the field picker offer from the application's data.

// The category that lists the special variables; always the last dataset category.
QString OtherCategory();

// The datasets of every window, every data module and every data module a window owns: named
// alone when their container owns the active report, else as container "." dataset; sorted
// without regard to case, then "Altro".
QStringList DataSetCategories();

// The names of the dataset's fields in field order, or of its field definitions when it has no
// fields, added to names as they come; an error leaves what was added.
void AddFieldNames(const TDataSet& dataSet, QStringList& names);

// The field names of the dataset of that name (FindDataSet), opened for listing meanwhile; none
// when there is no such dataset. Finding or opening it throws; a listing error keeps the names
// got so far.
QStringList DataSetFieldNames(const QString& dataSetName);

// The active report's variable categories, and the variables of one of them; none without a
// report or category.
QStringList ReportCategories();
QStringList ReportVariables(int category);

// Sorts names without regard to case, names equal that way keeping their order.
void SortIgnoringCase(QStringList& names);

// Opens a dataset for listing and puts it back to its open state when it ends.
class TOpenForListing {
public:
    explicit TOpenForListing(TDataSet& dataSet);
    ~TOpenForListing();
    TOpenForListing(const TOpenForListing&) = delete;
    TOpenForListing& operator=(const TOpenForListing&) = delete;

private:
    TDataSet& FDataSet;
    bool FWasActive;
};

// The display names of the special variables without the expression entry (eight names).
QStringList SpecialVariableNames();
// The expression token of the name at position i of SpecialVariableNames; empty outside it.
QString SpecialVariableToken(int i);

// A field reference as expressions write it: dataset "." and the field in double quotes.
QString FieldReference(const QString& dataSetName, const QString& fieldName);
