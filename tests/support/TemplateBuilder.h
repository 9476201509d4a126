/*
 * Appends template bytes in the order that a reader of the given Version expects. Each method
 * writes one part and returns the builder, so parts can be chained. Version decides the layout:
 * Block writes counted lines above 25 and CR-terminated lines before a zero byte at 25 and below;
 * a dataset's filter comes only above 26, the page scale only above 24, and an object's visibility
 * and name only above 22. Numbers go in the host's byte order through Raw, and strings are encoded
 * with Win1252. The builder never checks which parts were written or in what order, so tests can
 * produce truncated or inconsistent input as well as good input.
 */
#pragma once

// Writes template bytes field by field in the layout of a chosen version, so that tests can make
// small fixtures of every version and damaged ones.

#include "platform/locale/Win1252.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class TTemplateBuilder {
public:
    // oldest: the form without a version byte (read as version 21).
    explicit TTemplateBuilder(int version, bool oldest = false) : Version(oldest ? 21 : version)
    {
        if (!oldest)
            U8(uint8_t(version));
    }

    // The layout version that the methods check, which is not always the first byte written.
    int Version;
    QByteArray Bytes;

    TTemplateBuilder& U8(uint8_t v)
    {
        Bytes.append(char(v));
        return *this;
    }
    // Raw copies the value's memory, so the byte order is the host's.
    TTemplateBuilder& I16(int16_t v) { return Raw(&v, 2); }
    TTemplateBuilder& U16(uint16_t v) { return Raw(&v, 2); }
    TTemplateBuilder& I32(int32_t v) { return Raw(&v, 4); }
    TTemplateBuilder& U32(uint32_t v) { return Raw(&v, 4); }
    TTemplateBuilder& ShortString(const QString& s)
    {
        const QByteArray b = Win1252::Encode(s);
        // The length byte is the encoded byte count, so s must encode to fewer than 256 bytes.
        U8(uint8_t(b.size()));
        Bytes.append(b);
        return *this;
    }
    // A string-list block in the form of the version.
    TTemplateBuilder& Block(const QStringList& lines)
    {
        // Above 25, {"a","bc"} is written as 02 00, 01 00 'a', 02 00 'b' 'c'; at 25 and below it
        // is written as 'a' 0D 'b' 'c' 0D 00.
        if (Version > 25) {
            U16(uint16_t(lines.size()));
            for (const QString& line : lines) {
                const QByteArray b = Win1252::Encode(line);
                U16(uint16_t(b.size()));
                Bytes.append(b);
            }
        } else {
            for (const QString& line : lines) {
                Bytes.append(Win1252::Encode(line));
                U8(13);
            }
            U8(0);
        }
        return *this;
    }

    // The dataset list (versions above 22).
    TTemplateBuilder& DatasetCount(int32_t count) { return I32(count); }
    TTemplateBuilder& PlainDataset(const QString& name, uint8_t rangeBegin = 0, uint8_t rangeEnd = 0, int32_t count = 0)
    {
        // Byte 0 stands where DbDataset writes its kind, then come the name, the range bytes, a
        // zero word and the count.
        U8(0).ShortString(name).U8(rangeBegin).U8(rangeEnd).U16(0).I32(count);
        return *this;
    }
    TTemplateBuilder& DbDataset(uint8_t kind, const QString& reference, uint8_t filtered, const QString& filter,
                                const QString& name, uint8_t rangeBegin = 0, uint8_t rangeEnd = 0, int32_t count = 0)
    {
        U8(kind).ShortString(reference);
        // The filtered flag and the filter string exist only above version 26.
        if (Version > 26)
            U8(filtered).ShortString(filter);
        ShortString(name).U8(rangeBegin).U8(rangeEnd).U16(0).I32(count);
        return *this;
    }

    TTemplateBuilder& Preamble(int16_t twoPass = 0, int16_t interleavePages = 0, int16_t interleavedNumbering = 0,
                               const QStringList& oldBlock = {})
    {
        if (Version <= 28)
            U16(0x1400); // first byte 0: an oldest-form template starts here
        I16(twoPass);
        // A two-pass flag alone is written at 22 and below, and the two interleave words are added
        // above that.
        if (Version > 22)
            I16(interleavePages).I16(interleavedNumbering);
        if (Version <= 28)
            Block(oldBlock);
        return *this;
    }

    struct TPage {
        // Defaults used when a test does not set a field; PaperSize 9 and the margins are written
        // exactly as they stand.
        int32_t PaperSize = 9, PaperWidth = 2100, PaperHeight = 2970;
        std::array<int32_t, 4> Margins{38, 38, 38, 57};
        uint8_t Orientation = 0;
        int16_t HeaderOnFirst = -1, FooterOnLast = -1, RepeatCrossHeader = 0, AppendToPrevious = 0;
        int32_t ColumnCount = 1, ColumnGap = 0, ScaleX = 100, ScaleY = 100;
    };
    TTemplateBuilder& Page(const TPage& p)
    {
        // Each page record starts with the byte 0xFF.
        U8(0xFF).I32(p.PaperSize).I32(p.PaperWidth).I32(p.PaperHeight);
        for (int32_t m : p.Margins)
            I32(m);
        U8(p.Orientation).I16(p.HeaderOnFirst).I16(p.FooterOnLast).I16(p.RepeatCrossHeader).I16(p.AppendToPrevious);
        // At 28 and below an extra zero word sits between the page flags and the column count.
        if (Version <= 28)
            U16(0);
        I32(p.ColumnCount).I32(p.ColumnGap);
        if (Version > 24)
            I32(p.ScaleX).I32(p.ScaleY);
        return *this;
    }

    struct TObject {
        int32_t X = 10, Y = 20, DX = 100, DY = 30;
        uint16_t Flags = 0, FrameLines = 0;
        int32_t FrameWidth = 1, FrameColor = 0;
        uint16_t FrameStyle = 0;
        int32_t FillColor = 0x1FFFFFFF;
        uint32_t Format = 0;
        QString FormatStr;
        QStringList Memo;
        uint8_t Visible = 1;
        QString Name;
    };
    // The tag, the add-in class block, the page index and the common record.
    TTemplateBuilder& Object(uint8_t tag, uint8_t page, const TObject& o, const QString& className = {})
    {
        U8(tag);
        // Tag 10 carries a one-line Block holding the class name ahead of the page byte; other
        // tags go straight to the page index.
        if (tag == 10)
            Block({className});
        U8(page);
        I32(o.X).I32(o.Y).I32(o.DX).I32(o.DY).U16(o.Flags).U16(o.FrameLines).I32(o.FrameWidth).I32(o.FrameColor);
        // FormatStr is written as a one-line Block, and Memo as a Block of its lines.
        U16(o.FrameStyle).I32(o.FillColor).U32(o.Format).Block({o.FormatStr}).Block(o.Memo);
        if (Version > 22)
            U8(o.Visible).ShortString(o.Name);
        return *this;
    }
    // A picture's part of its record: format, end offset and the image bytes.
    TTemplateBuilder& PictureData(uint8_t format, const QByteArray& data)
    {
        U8(format);
        // The offset is where the image ends, measured from the start of Bytes: with 50 bytes
        // before the call, the format byte makes 51, and 4 for the offset plus 100 data bytes
        // gives 155, which equals the size after the append.
        I32(int32_t(Bytes.size() + 4 + data.size()));
        Bytes.append(data);
        return *this;
    }

    struct TVariable {
        uint8_t Kind;
        int32_t SubKind;
        QString DataSetName, FieldName, Name;
    };
    TTemplateBuilder& Variables(const std::vector<TVariable>& variables, const QStringList& catalogue)
    {
        // The 0xFE byte and the entry count come first; the count is taken from the vector, so it
        // always matches the entries that follow.
        U8(0xFE).I32(int32_t(variables.size()));
        for (const TVariable& v : variables)
            U8(v.Kind).I32(v.SubKind).ShortString(v.DataSetName).ShortString(v.FieldName).ShortString(v.Name);
        // The catalogue block follows the entries, in the version's block form.
        return Block(catalogue);
    }

private:
    TTemplateBuilder& Raw(const void* p, int n)
    {
        Bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
};
