#pragma once

#include "platform/metafile/EmfFormat.h"
#include "platform/metafile/EmfWriter.h"
#include "platform/core/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <iterator>

// A picture (here: a metafile) whose bytes are not what they claim to be.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// One record of a validated metafile: a view into the metafile's bytes.
struct TEmfRecord {
    const uint8_t* Data = nullptr; // the record's first byte (its type)
    uint32_t Type = 0;
    uint32_t Size = 0;
    uint32_t Offset = 0; // from the metafile's start
    int Index = 0;       // 0 for the header, then 1, 2, ...

    uint32_t U32(uint32_t offset) const { return Emf::Get32(Data + offset); }
    int32_t I32(uint32_t offset) const { return Emf::GetI32(Data + offset); }
    // Four signed values at offset (left, top, right, bottom), both edges included.
    QRect RectAt(uint32_t offset) const
    {
        return QRect(QPoint(I32(offset), I32(offset + 4)), QPoint(I32(offset + 8), I32(offset + 12)));
    }
    // The four values that follow the 8-byte record header: the bounds of a drawing record, the
    // box of a figure record.
    QRect Bounds() const { return Size >= 24 ? RectAt(8) : QRect(); }
};

struct TEmfHeader {
    QRect Bounds; // device pixels, both edges included
    int32_t FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0; // 0.01 mm
    uint32_t Bytes = 0;
    uint32_t Records = 0;
    uint16_t Handles = 0;
    int32_t DevicePixelsX = 0, DevicePixelsY = 0;
    int32_t DeviceMillimetresX = 0, DeviceMillimetresY = 0;
    QString Description;
};

// A text-output record (EMR_EXTTEXTOUTA or EMR_EXTTEXTOUTW) with its parts located.
struct TEmfTextRun {
    QRect Bounds;
    uint32_t GraphicsMode = Emf::GM_COMPATIBLE;
    QPoint Reference;
    uint32_t Chars = 0;
    uint32_t Options = 0;
    // The clipping and opaque rectangle, right and bottom excluded; null without one.
    QRect Rectangle;
    bool Wide = true;
    const uint8_t* String = nullptr;
    const uint8_t* Dx = nullptr; // none when the record stores no spacing
    bool PairedDx = false;       // ETO_PDY: an x and a y advance per character

    QString Text() const; // ANSI records are Windows-1252
    int32_t AdvanceX(uint32_t i) const { return Dx ? Emf::GetI32(Dx + i * (PairedDx ? 8 : 4)) : 0; }
    int32_t AdvanceY(uint32_t i) const { return Dx && PairedDx ? Emf::GetI32(Dx + i * 8 + 4) : 0; }
};

// The records of a metafile, validated as a whole on construction: the header against the
// bytes, every record's size and place, the record count, EMR_EOF last, every object index
// against the handle table and every offset, count and bitmap inside its own record. A metafile
// that fails any check raises EInvalidGraphic; one that passes can be enumerated and played
// without any read outside its bytes.
class TEmfRecords {
public:
    explicit TEmfRecords(QByteArray data);
    // Bytes already validated, or written by this system's recorder: only the header is read.
    struct TrustedTag {};
    TEmfRecords(QByteArray data, TrustedTag);

    const TEmfHeader& Header() const { return FHeader; }
    const QByteArray& Data() const { return FData; }
    int Count() const { return int(FHeader.Records); }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TEmfRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const TEmfRecord*;
        using reference = const TEmfRecord&;

        Iterator() = default;
        Iterator(const uint8_t* base, uint32_t offset, uint32_t end, int index);
        reference operator*() const { return FRecord; }
        pointer operator->() const { return &FRecord; }
        Iterator& operator++();
        bool operator==(const Iterator& o) const { return FRecord.Offset == o.FRecord.Offset; }

    private:
        void Load();
        const uint8_t* FBase = nullptr;
        uint32_t FEnd = 0;
        TEmfRecord FRecord;
    };
    Iterator begin() const;
    Iterator end() const;

    // The length a metafile's first bytes claim (its header's byte count), after checking that
    // they begin an enhanced metafile; throws EInvalidGraphic otherwise.
    static uint32_t ClaimedLength(const uint8_t* header, size_t available);

    // The parts of a text record; the record must be EMR_EXTTEXTOUTA or EMR_EXTTEXTOUTW of a
    // validated metafile.
    static TEmfTextRun TextRun(const TEmfRecord& record);
    // A device-independent bitmap stored in a record, decoded; a null image when the record
    // holds none or a form this reader does not draw (run-length compression).
    static QImage DecodeBitmap(const TEmfRecord& record, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                               uint32_t cbBits, uint32_t usage);
    // A font creation record's logical font.
    static TLogFont LogFontOf(const TEmfRecord& record);

private:
    void Validate();
    void ReadHeader();
    void ValidateRecord(const TEmfRecord& r, bool last);

    QByteArray FData;
    TEmfHeader FHeader;
};
