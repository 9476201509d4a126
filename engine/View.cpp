/*
 * The constructor only records the report; every other member keeps its declared default.
 */
#include "engine/View.h"

TnbView::TnbView(TnbReport* report) : Report(report) {}

TnbView::~TnbView() = default;
