#pragma once

#include <QString>

class TComponent;

// Resolves "Owner.Component" among the application's windows and data modules, ignoring the case
// of ASCII letters; none when nothing matches. A path without "." looks in a container with an
// empty name.
TComponent* FindComponentByPath(const QString& path);
