#pragma once

#include <QString>

class TnbReport;
class TnbView;
class TStringList;

// The report's routines behind a text object's expressions and BLOB text (TnbReport exposes
// them as GetFieldText and AssignBlobField).

// The text of one bracketed expression of the object being drawn (ActiveView): the value of the
// name or expression, kept as LastMemoValue and formatted with the object's display format.
// After a recorded preparation error, and when the evaluation fails (which records one), the
// text is empty. Not formatted, the value is evaluated all the same (with its events, errors and
// LastMemoValue), but its text is left empty where formatting it could not give a line break:
// the text object then knows all it keeps of the expansion.
QString GetFieldText(TnbReport& report, const QString& expression, bool formatted = true);

// When the report has variables bound to BLOB fields and the first of lines is a bracketed name
// of a variable or field bound to a BLOB field, view takes the field's content
// (TnbView::LoadBlobField).
void AssignBlobField(TnbReport& report, TStringList& lines, TnbView& view);
// The same without the gate on the report's variables: the field a first line "[Name]" names,
// a variable's or the current band's, is loaded into the object when it is a BLOB.
void AssignNamedBlobField(TnbReport& report, TStringList& lines, TnbView& view);

// Whether the value of a condition equals the Integer 1 under the comparison rules of values
// (a text object's highlight). Errors of the evaluation are thrown.
bool ConditionHolds(const QString& condition);
