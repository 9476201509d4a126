#pragma once

#include <QString>

// Records the first error of a preparation with its object, band and page lines, and stops the
// build; later errors are ignored until the next preparation.
void SetPreparationError(const QString& detail);

// Installs how prepared pages are shown (the preview window's library does it at start-up).
class TnbReport;
using TShowPreparedReportHook = void (*)(TnbReport& report);
void SetShowPreparedReportHook(TShowPreparedReportHook hook);
