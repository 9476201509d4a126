#pragma once

// Template record bytes written by hand, for the forms of older templates that no writer of
// ours produces.

#include "platform/locale/Win1252.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

struct TRecordBytes {
    QByteArray Bytes;
    void U32(uint32_t v) { Bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void I32(int32_t v) { Bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void U16(uint16_t v) { Bytes.append(reinterpret_cast<const char*>(&v), 2); }
    void U8(uint8_t v) { Bytes.append(char(v)); }
    // The terminated block form of templates before version 26.
    void OldBlock(const QStringList& lines)
    {
        for (const QString& line : lines)
            Bytes.append(Win1252::Encode(line)).append('\r');
        Bytes.append('\0');
    }
    void ShortString(const QString& s)
    {
        const QByteArray b = Win1252::Encode(s);
        U8(uint8_t(b.size()));
        Bytes.append(b);
    }
    // The base record with the given geometry; Visible and Name only when withName.
    void Base(int x, int y, int dx, int dy, bool withName, const QString& name = {})
    {
        I32(x);
        I32(y);
        I32(dx);
        I32(dy);
        U16(3);          // Flags
        U16(15);         // FrameLines
        I32(2);          // FrameWidth
        I32(0xFF);       // FrameColor
        U16(7);          // FrameStyle
        I32(0xABCDEF);   // FillColor
        U32(0x01020300); // Format
        OldBlock({"#,##0"});
        OldBlock({"[Cognome]", "riga 2"});
        if (withName) {
            U8(0);
            ShortString(name);
        }
    }
};

