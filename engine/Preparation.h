#pragma once

#include <QString>

// Records the first error of a preparation with its object, band and page lines, and stops the
// build; later errors are ignored until the next preparation.
void SetPreparationError(const QString& detail);
