#pragma once

#include "platform/locale/DateTime.h"

#include <QString>

#include <cstdint>

// The template file ".nbf": the version the writer produces and the oldest one the reader takes.
constexpr uint8_t kTemplateVersion = 29;
constexpr uint8_t kOldestTemplateVersion = 21;

// The messages of template loading.
QString TemplateDamagedMessage();
QString DatasetNotFoundMessage(const QString& name);

// The file's last-write time in local time, milliseconds included; 0 when there is no such file.
TDateTime GetFileDateTime(const QString& fileName);
