#pragma once

#include "platform/data/Field.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

// A table as the client-dataset XML data packet holds it: a DATAPACKET with METADATA/FIELDS and
// ROWDATA/ROW, one attribute per non-null value. Values are held as the fields store them.
struct TDataPacket {
    TFieldDefs FieldDefs;
    std::vector<std::vector<QVariant>> Rows;
};

namespace DataPacket {
// Reads a packet. Rows that other writers keep in a change log (RowState, CHANGE_LOG) are merged
// into the records they change. A packet that is not well formed, or holds a value its field
// cannot take, throws an Exception naming sourceName and the place.
TDataPacket Read(const QByteArray& xml, const QString& sourceName);
// Writes UTF-8 with merged rows. A character that XML cannot carry is written as "?".
QByteArray Write(const TFieldDefs& fieldDefs, const std::vector<std::vector<QVariant>>& rows);
// The ROW attribute that carries a field: the field name, with characters that an XML name cannot
// hold written as _xHHHH_.
QString AttributeName(const QString& fieldName);
} // namespace DataPacket
