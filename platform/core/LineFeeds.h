#pragma once

#include <QString>

// A message's lines joined by line feeds, as every message of the system is joined on Linux: a
// carriage return, alone or beside a line feed, makes a terminal or a log overwrite the line
// before it.
QString LineFeedLines(QString text);
