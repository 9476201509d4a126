#pragma once

#include "engine/expr/Variant.h"

class TField;

// A field's current value as expressions see it: a missing number, date-time or Boolean is the
// Integer 0, a missing string the empty Text, a Boolean 1 or 0; memo and binary fields stay Null
// when missing.
Variant FieldValue(const TField& field);

// LastMemoValue, read from the field a text of fields left in its place first.
const Variant& ReadLastMemoValue();

// The 1-based position of an output page in the interleaved printing order; the page's own
// number when the order does not hold it.
int PrintedPageNumber(int pageIndex);
