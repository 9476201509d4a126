#include "platform/metafile/EmfReader.h"

#include "platform/locale/Win1252.h"

#include <bit>
#include <limits>

using namespace Emf;

namespace {

const QString kInvalid = QStringLiteral("Metafile non valido");

[[noreturn]] void Fail(const QString& detail)
{
    throw EInvalidGraphic(kInvalid + QStringLiteral(": ") + detail);
}

[[noreturn]] void FailRecord(const TEmfRecord& r, const QString& detail)
{
    Fail(QStringLiteral("record %1 (tipo %2): %3").arg(r.Index).arg(r.Type).arg(detail));
}

// The largest bitmap side accepted; far beyond any page.
constexpr int64_t kMaxBitmapSide = 1 << 16;

struct DibInfo {
    uint32_t HeaderSize = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = BI_RGB;
    uint32_t ColorsUsed = 0;
    uint32_t PaletteOffset = 0; // from the start of the bitmap information
    uint32_t PaletteEntries = 0;
    uint32_t Masks[3] = {0, 0, 0};
    uint64_t Stride = 0;
};

// Reads and checks the bitmap information and the size of its bits; the detail of the first
// fault is returned through error.
bool ParseDib(const uint8_t* bmi, uint32_t cbBmi, uint32_t cbBits, uint32_t usage, DibInfo& d, QString& error)
{
    if (cbBmi < 12) {
        error = QStringLiteral("intestazione della bitmap troppo corta");
        return false;
    }
    d.HeaderSize = Get32(bmi);
    if (d.HeaderSize == 12) {
        d.Width = Get16(bmi + 4);
        d.Height = Get16(bmi + 6);
        d.BitCount = Get16(bmi + 10);
    } else {
        if (d.HeaderSize < 40 || d.HeaderSize > cbBmi) {
            error = QStringLiteral("intestazione della bitmap non valida");
            return false;
        }
        d.Width = GetI32(bmi + 4);
        d.Height = GetI32(bmi + 8);
        d.BitCount = Get16(bmi + 14);
        d.Compression = Get32(bmi + 16);
        d.ColorsUsed = Get32(bmi + 32);
    }
    const int64_t h = d.Height < 0 ? -int64_t(d.Height) : d.Height;
    if (d.Width <= 0 || h == 0 || d.Width > kMaxBitmapSide || h > kMaxBitmapSide) {
        error = QStringLiteral("dimensioni della bitmap non valide");
        return false;
    }
    if (d.Compression == BI_JPEG || d.Compression == BI_PNG) {
        if (cbBits == 0) {
            error = QStringLiteral("bitmap compressa senza dati");
            return false;
        }
        return true;
    }
    switch (d.BitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default:
        error = QStringLiteral("profondità di colore della bitmap non valida");
        return false;
    }
    uint32_t tableAt = d.HeaderSize;
    if (d.Compression == BI_BITFIELDS) {
        if (d.BitCount != 16 && d.BitCount != 32) {
            error = QStringLiteral("maschere di colore su una bitmap che non le ammette");
            return false;
        }
        // The masks follow a plain 40-byte header; larger headers hold them at the same place.
        const uint32_t masksAt = 40;
        if (uint64_t(masksAt) + 12 > cbBmi) {
            error = QStringLiteral("maschere di colore fuori dal record");
            return false;
        }
        for (int i = 0; i < 3; ++i)
            d.Masks[i] = Get32(bmi + masksAt + 4 * i);
        if (d.HeaderSize == 40)
            tableAt += 12;
    } else if (d.Compression != BI_RGB && d.Compression != BI_RLE8 && d.Compression != BI_RLE4) {
        error = QStringLiteral("compressione della bitmap sconosciuta");
        return false;
    }
    if (d.BitCount <= 8) {
        const uint32_t maxEntries = 1u << d.BitCount;
        d.PaletteEntries = d.ColorsUsed == 0 ? maxEntries : std::min(d.ColorsUsed, maxEntries);
        if (d.ColorsUsed > 256) {
            error = QStringLiteral("tavolozza della bitmap troppo grande");
            return false;
        }
        const uint32_t entrySize = d.HeaderSize == 12 ? 3 : (usage == DIB_PAL_COLORS ? 2 : 4);
        if (uint64_t(tableAt) + uint64_t(d.PaletteEntries) * entrySize > cbBmi) {
            error = QStringLiteral("tavolozza della bitmap fuori dal record");
            return false;
        }
    }
    d.PaletteOffset = tableAt;
    d.Stride = ((uint64_t(d.Width) * d.BitCount + 31) / 32) * 4;
    if ((d.Compression == BI_RGB || d.Compression == BI_BITFIELDS) && d.Stride * uint64_t(h) > cbBits) {
        error = QStringLiteral("dati della bitmap più corti delle sue dimensioni");
        return false;
    }
    return true;
}

// The largest reference device accepted, in pixels and in millimetres: a kilometre-wide sheet.
constexpr int64_t kMaxDeviceExtent = 1 << 20;

bool FitsInt32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The sizes a player and the metafile's own size derive from the header: a frame and bounds
// whose extent is negative or does not fit 32 bits, or a reference device of no or absurd size,
// would give an infinite or negative scale.
void CheckHeaderGeometry(const TEmfHeader& h)
{
    if (h.DevicePixelsX <= 0 || h.DevicePixelsY <= 0 || h.DeviceMillimetresX <= 0 || h.DeviceMillimetresY <= 0
        || h.DevicePixelsX > kMaxDeviceExtent || h.DevicePixelsY > kMaxDeviceExtent
        || h.DeviceMillimetresX > kMaxDeviceExtent || h.DeviceMillimetresY > kMaxDeviceExtent)
        Fail(QStringLiteral("dispositivo di riferimento non valido"));
    const int64_t frameWidth = int64_t(h.FrameRight) - h.FrameLeft;
    const int64_t frameHeight = int64_t(h.FrameBottom) - h.FrameTop;
    if (frameWidth < 0 || frameHeight < 0 || !FitsInt32(frameWidth) || !FitsInt32(frameHeight))
        Fail(QStringLiteral("cornice non valida"));
    // Bounds include both edges; an empty picture has its right and bottom one before its left and top.
    const int64_t boundsWidth = int64_t(h.Bounds.right()) - h.Bounds.left() + 1;
    const int64_t boundsHeight = int64_t(h.Bounds.bottom()) - h.Bounds.top() + 1;
    if (boundsWidth < 0 || boundsHeight < 0 || !FitsInt32(boundsWidth) || !FitsInt32(boundsHeight))
        Fail(QStringLiteral("limiti non validi"));
}

void CheckWithin(const TEmfRecord& r, uint64_t offset, uint64_t length, const char* what)
{
    if (length == 0)
        return;
    if (offset < 8 || offset > r.Size || length > r.Size - offset)
        FailRecord(r, QStringLiteral("%1 fuori dal record").arg(QLatin1StringView(what)));
}

void CheckDib(const TEmfRecord& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, uint32_t usage)
{
    CheckWithin(r, offBmi, cbBmi, "intestazione della bitmap");
    CheckWithin(r, offBits, cbBits, "dati della bitmap");
    if (cbBmi == 0) {
        if (cbBits != 0)
            FailRecord(r, QStringLiteral("dati di una bitmap senza intestazione"));
        return;
    }
    DibInfo d;
    QString error;
    if (!ParseDib(r.Data + offBmi, cbBmi, cbBits, usage, d, error))
        FailRecord(r, error);
}

// Region data: an RGNDATAHEADER of 32 bytes and its rectangles.
void CheckRegion(const TEmfRecord& r, uint32_t offset, uint32_t cb)
{
    CheckWithin(r, offset, cb, "regione");
    if (cb == 0)
        return;
    if (cb < 32 || Get32(r.Data + offset) != 32)
        FailRecord(r, QStringLiteral("intestazione della regione non valida"));
    const uint64_t count = Get32(r.Data + offset + 8);
    if (32 + count * 16 > cb)
        FailRecord(r, QStringLiteral("rettangoli della regione fuori dal record"));
}

} // namespace

QString TEmfTextRun::Text() const
{
    if (!String || Chars == 0)
        return QString();
    if (!Wide)
        return Win1252::Decode(reinterpret_cast<const char*>(String), qsizetype(Chars));
    QString s(qsizetype(Chars), Qt::Uninitialized);
    std::memcpy(s.data(), String, size_t(Chars) * 2);
    return s;
}

TEmfRecords::Iterator::Iterator(const uint8_t* base, uint32_t offset, uint32_t end, int index)
    : FBase(base)
    , FEnd(end)
{
    FRecord.Offset = offset;
    FRecord.Index = index;
    Load();
}

void TEmfRecords::Iterator::Load()
{
    if (FRecord.Offset >= FEnd) {
        FRecord.Data = nullptr;
        FRecord.Type = 0;
        FRecord.Size = 0;
        return;
    }
    FRecord.Data = FBase + FRecord.Offset;
    FRecord.Type = Get32(FRecord.Data);
    FRecord.Size = Get32(FRecord.Data + 4);
}

TEmfRecords::Iterator& TEmfRecords::Iterator::operator++()
{
    FRecord.Offset += FRecord.Size;
    ++FRecord.Index;
    Load();
    return *this;
}

TEmfRecords::Iterator TEmfRecords::begin() const
{
    return Iterator(reinterpret_cast<const uint8_t*>(FData.constData()), 0, uint32_t(FData.size()), 0);
}

TEmfRecords::Iterator TEmfRecords::end() const
{
    return Iterator(reinterpret_cast<const uint8_t*>(FData.constData()), uint32_t(FData.size()),
                    uint32_t(FData.size()), int(FHeader.Records));
}

uint32_t TEmfRecords::ClaimedLength(const uint8_t* h, size_t available)
{
    if (available < HeaderMinSize)
        Fail(QStringLiteral("intestazione incompleta"));
    if (Get32(h) != EMR_HEADER || Get32(h + 40) != ENHMETA_SIGNATURE)
        Fail(QStringLiteral("non è un metafile avanzato"));
    const uint32_t headerSize = Get32(h + 4);
    const uint32_t bytes = Get32(h + 48);
    if (headerSize < HeaderMinSize || headerSize % 4 != 0 || bytes < headerSize + EofSize || bytes % 4 != 0
        || bytes > uint32_t(std::numeric_limits<int32_t>::max()))
        Fail(QStringLiteral("intestazione con dimensioni non valide"));
    return bytes;
}

TEmfRecords::TEmfRecords(QByteArray data)
    : FData(std::move(data))
{
    Validate();
}

TEmfRecords::TEmfRecords(QByteArray data, TrustedTag)
    : FData(std::move(data))
{
    ReadHeader();
}

void TEmfRecords::ReadHeader()
{
    const auto* base = reinterpret_cast<const uint8_t*>(FData.constData());
    const size_t size = size_t(FData.size());
    const uint32_t bytes = ClaimedLength(base, size);
    if (bytes != size)
        Fail(QStringLiteral("la lunghezza dichiarata (%1) differisce dai byte presenti (%2)").arg(bytes).arg(size));
    FHeader.Bounds = QRect(QPoint(GetI32(base + 8), GetI32(base + 12)), QPoint(GetI32(base + 16), GetI32(base + 20)));
    FHeader.FrameLeft = GetI32(base + 24);
    FHeader.FrameTop = GetI32(base + 28);
    FHeader.FrameRight = GetI32(base + 32);
    FHeader.FrameBottom = GetI32(base + 36);
    FHeader.Bytes = bytes;
    FHeader.Records = Get32(base + 52);
    FHeader.Handles = Get16(base + 56);
    FHeader.DevicePixelsX = GetI32(base + 72);
    FHeader.DevicePixelsY = GetI32(base + 76);
    FHeader.DeviceMillimetresX = GetI32(base + 80);
    FHeader.DeviceMillimetresY = GetI32(base + 84);
}

void TEmfRecords::Validate()
{
    ReadHeader();
    const auto* base = reinterpret_cast<const uint8_t*>(FData.constData());
    const uint32_t bytes = FHeader.Bytes;
    const uint32_t headerSize = Get32(base + 4);
    const uint32_t nDescription = Get32(base + 60);
    const uint32_t offDescription = Get32(base + 64);
    if (FHeader.Handles == 0)
        Fail(QStringLiteral("tabella degli oggetti vuota"));
    if (FHeader.Records < 2)
        Fail(QStringLiteral("numero di record non valido"));
    if (nDescription > 0) {
        if (offDescription < HeaderMinSize || uint64_t(offDescription) + uint64_t(nDescription) * 2 > headerSize)
            Fail(QStringLiteral("descrizione fuori dall'intestazione"));
        FHeader.Description = QString(qsizetype(nDescription), Qt::Uninitialized);
        std::memcpy(FHeader.Description.data(), base + offDescription, size_t(nDescription) * 2);
    }
    if (headerSize >= 100) {
        const uint32_t cbPixelFormat = Get32(base + 88);
        const uint32_t offPixelFormat = Get32(base + 92);
        if (cbPixelFormat > 0 && (offPixelFormat < HeaderMinSize || uint64_t(offPixelFormat) + cbPixelFormat > headerSize))
            Fail(QStringLiteral("formato dei pixel fuori dall'intestazione"));
    }
    CheckHeaderGeometry(FHeader);

    uint32_t offset = 0;
    uint32_t index = 0;
    while (offset < bytes) {
        if (bytes - offset < 8)
            Fail(QStringLiteral("record %1 troncato").arg(index));
        TEmfRecord r;
        r.Data = base + offset;
        r.Type = Get32(r.Data);
        r.Size = Get32(r.Data + 4);
        r.Offset = offset;
        r.Index = int(index);
        if (r.Size < 8 || r.Size % 4 != 0)
            FailRecord(r, QStringLiteral("dimensione %1 non valida").arg(r.Size));
        if (r.Size > bytes - offset)
            FailRecord(r, QStringLiteral("oltre la fine del metafile"));
        if (index >= FHeader.Records)
            Fail(QStringLiteral("più record di quanti dichiarati (%1)").arg(FHeader.Records));
        const bool last = offset + r.Size == bytes;
        ValidateRecord(r, last);
        offset += r.Size;
        ++index;
    }
    if (index != FHeader.Records)
        Fail(QStringLiteral("%1 record presenti, %2 dichiarati").arg(index).arg(FHeader.Records));
}

void TEmfRecords::ValidateRecord(const TEmfRecord& r, bool last)
{
    const uint32_t handles = FHeader.Handles;
    auto need = [&](uint32_t n) {
        if (r.Size < n)
            FailRecord(r, QStringLiteral("troppo corto"));
    };
    auto newObject = [&](uint32_t offset) {
        const uint32_t ih = r.U32(offset);
        if (ih == 0 || ih >= handles)
            FailRecord(r, QStringLiteral("indice di oggetto %1 fuori dalla tabella di %2").arg(ih).arg(handles));
    };
    auto objectRef = [&](uint32_t offset, bool stockAllowed) {
        const uint32_t ih = r.U32(offset);
        if (ih & STOCK_OBJECT) {
            if (!stockAllowed || (ih & ~STOCK_OBJECT) > StockObjectLast)
                FailRecord(r, QStringLiteral("oggetto di sistema %1 non valido").arg(ih & ~STOCK_OBJECT));
        } else if (ih == 0 || ih >= handles) {
            FailRecord(r, QStringLiteral("indice di oggetto %1 fuori dalla tabella di %2").arg(ih).arg(handles));
        }
    };
    auto points = [&](uint32_t countAt, uint32_t pointsAt, uint32_t pointSize, uint32_t extraPerPoint) {
        need(countAt + 4);
        const uint64_t n = r.U32(countAt);
        if (uint64_t(pointsAt) + n * (pointSize + extraPerPoint) > r.Size)
            FailRecord(r, QStringLiteral("punti fuori dal record"));
    };
    auto polyPoly = [&](uint32_t pointSize) {
        need(32);
        const uint64_t polys = r.U32(24);
        const uint64_t count = r.U32(28);
        if (32 + polys * 4 + count * pointSize > r.Size)
            FailRecord(r, QStringLiteral("punti fuori dal record"));
        uint64_t sum = 0;
        for (uint64_t i = 0; i < polys; ++i)
            sum += r.U32(uint32_t(32 + i * 4));
        if (sum != count)
            FailRecord(r, QStringLiteral("conteggi dei punti incoerenti"));
    };

    if (r.Index == 0) {
        if (r.Type != EMR_HEADER)
            FailRecord(r, QStringLiteral("il primo record non è l'intestazione"));
        return;
    }
    if (last != (r.Type == EMR_EOF))
        FailRecord(r, last ? QStringLiteral("l'ultimo record non è EMR_EOF") : QStringLiteral("EMR_EOF prima della fine"));

    switch (r.Type) {
    case EMR_HEADER:
        FailRecord(r, QStringLiteral("intestazione ripetuta"));
    case EMR_EOF: {
        need(20);
        const uint64_t nPal = r.U32(8);
        const uint32_t offPal = r.U32(12);
        if (nPal > 0)
            CheckWithin(r, offPal, nPal * 4, "tavolozza");
        if (r.U32(r.Size - 4) != r.Size)
            FailRecord(r, QStringLiteral("dimensione finale incoerente"));
        break;
    }
    case EMR_SAVEDC: case EMR_REALIZEPALETTE: case EMR_BEGINPATH: case EMR_ENDPATH: case EMR_CLOSEFIGURE:
    case EMR_FLATTENPATH: case EMR_WIDENPATH: case EMR_ABORTPATH: case EMR_SETMETARGN:
        break;
    case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2: case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN: case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR: case EMR_SETMAPMODE:
    case EMR_SETMAPPERFLAGS: case EMR_SETICMMODE: case EMR_SETLAYOUT: case EMR_SETARCDIRECTION:
    case EMR_SETMITERLIMIT: case EMR_SELECTCLIPPATH:
        need(12);
        break;
    case EMR_RESTOREDC:
        need(12);
        if (r.I32(8) >= 0)
            FailRecord(r, QStringLiteral("stato salvato non relativo"));
        break;
    case EMR_SELECTOBJECT:
        need(12);
        objectRef(8, true);
        break;
    case EMR_DELETEOBJECT:
        need(12);
        objectRef(8, false);
        break;
    case EMR_SELECTPALETTE:
        need(12);
        objectRef(8, true);
        break;
    case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX:
    case EMR_SETBRUSHORGEX: case EMR_MOVETOEX: case EMR_LINETO: case EMR_OFFSETCLIPRGN:
        need(16);
        break;
    case EMR_SETPIXELV:
        need(20);
        break;
    case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT: case EMR_ELLIPSE: case EMR_RECTANGLE:
    case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: case EMR_EXTFLOODFILL:
    case EMR_FILLPATH: case EMR_STROKEANDFILLPATH: case EMR_STROKEPATH:
        need(24);
        break;
    case EMR_ANGLEARC:
        need(28);
        break;
    case EMR_ROUNDRECT: case EMR_SETWORLDTRANSFORM:
        need(32);
        break;
    case EMR_MODIFYWORLDTRANSFORM:
        need(36);
        break;
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO:
        need(40);
        break;
    case EMR_CREATEPEN:
        need(28);
        newObject(8);
        break;
    case EMR_CREATEBRUSHINDIRECT:
        need(24);
        newObject(8);
        break;
    case EMR_EXTCREATEFONTINDIRECTW:
        need(12 + LogFontSize);
        newObject(8);
        break;
    case EMR_CREATEPALETTE: {
        need(16);
        newObject(8);
        const uint64_t entries = Get16(r.Data + 14);
        if (16 + entries * 4 > r.Size)
            FailRecord(r, QStringLiteral("tavolozza fuori dal record"));
        break;
    }
    case EMR_SETPALETTEENTRIES: {
        need(20);
        objectRef(8, false);
        const uint64_t entries = r.U32(16);
        if (20 + entries * 4 > r.Size)
            FailRecord(r, QStringLiteral("tavolozza fuori dal record"));
        break;
    }
    case EMR_RESIZEPALETTE:
        need(16);
        objectRef(8, false);
        break;
    case EMR_EXTCREATEPEN: {
        need(52);
        newObject(8);
        const uint64_t styles = r.U32(48);
        if (52 + styles * 4 > r.Size)
            FailRecord(r, QStringLiteral("stile della penna fuori dal record"));
        if (r.U32(16) > 0)
            CheckDib(r, r.U32(12), r.U32(16), r.U32(20), r.U32(24), DIB_RGB_COLORS);
        break;
    }
    case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT:
        need(32);
        newObject(8);
        CheckDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12));
        break;
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
        points(24, 28, 8, 0);
        break;
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
        points(24, 28, 4, 0);
        break;
    case EMR_POLYDRAW:
        points(24, 28, 8, 1);
        break;
    case EMR_POLYDRAW16:
        points(24, 28, 4, 1);
        break;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON:
        polyPoly(8);
        break;
    case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
        polyPoly(4);
        break;
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW:
        TextRun(r);
        break;
    case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: {
        need(40);
        const uint64_t strings = r.U32(36);
        if (40 + strings * 40 > r.Size)
            FailRecord(r, QStringLiteral("testi fuori dal record"));
        const uint32_t unit = r.Type == EMR_POLYTEXTOUTW ? 2 : 1;
        for (uint64_t i = 0; i < strings; ++i) {
            const uint32_t at = uint32_t(40 + i * 40);
            const uint64_t chars = r.U32(at + 8);
            CheckWithin(r, r.U32(at + 12), chars * unit, "testo");
            if (r.U32(at + 36) != 0)
                CheckWithin(r, r.U32(at + 36), chars * 4, "spaziature");
        }
        break;
    }
    case EMR_BITBLT:
        need(BitBltFixedSize);
        CheckDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80));
        break;
    case EMR_STRETCHBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
        need(StretchBltFixedSize);
        CheckDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80));
        break;
    case EMR_MASKBLT:
        need(128);
        CheckDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80));
        CheckDib(r, r.U32(112), r.U32(116), r.U32(120), r.U32(124), r.U32(108));
        break;
    case EMR_PLGBLT:
        need(140);
        CheckDib(r, r.U32(96), r.U32(100), r.U32(104), r.U32(108), r.U32(92));
        CheckDib(r, r.U32(124), r.U32(128), r.U32(132), r.U32(136), r.U32(120));
        break;
    case EMR_SETDIBITSTODEVICE:
        need(76);
        CheckDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64));
        break;
    case EMR_STRETCHDIBITS:
        need(StretchDIBitsFixedSize);
        CheckDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64));
        break;
    case EMR_EXTSELECTCLIPRGN:
        need(16);
        CheckRegion(r, 16, r.U32(8));
        if (r.U32(8) == 0 && r.U32(12) != RGN_COPY)
            FailRecord(r, QStringLiteral("regione mancante"));
        break;
    case EMR_FILLRGN:
        need(32);
        objectRef(28, true);
        CheckRegion(r, 32, r.U32(24));
        break;
    case EMR_FRAMERGN:
        need(40);
        objectRef(28, true);
        CheckRegion(r, 40, r.U32(24));
        break;
    case EMR_INVERTRGN: case EMR_PAINTRGN:
        need(28);
        CheckRegion(r, 28, r.U32(24));
        break;
    case EMR_GDICOMMENT:
        need(12);
        CheckWithin(r, 12, r.U32(8), "commento");
        break;
    case EMR_GRADIENTFILL: {
        need(36);
        const uint64_t vertices = r.U32(24);
        const uint64_t shapes = r.U32(28);
        const uint64_t shapeSize = r.U32(32) == 2 ? 12 : 8;
        if (36 + vertices * 16 + shapes * shapeSize > r.Size)
            FailRecord(r, QStringLiteral("vertici fuori dal record"));
        break;
    }
    default:
        // Records this system neither writes nor plays keep only their frame checked.
        break;
    }
}

TEmfTextRun TEmfRecords::TextRun(const TEmfRecord& r)
{
    TEmfTextRun t;
    t.Wide = r.Type == EMR_EXTTEXTOUTW;
    if (r.Size < 36 + 20)
        FailRecord(r, QStringLiteral("troppo corto"));
    t.Bounds = r.RectAt(8);
    t.GraphicsMode = r.U32(24);
    t.Reference = QPoint(r.I32(36), r.I32(40));
    t.Chars = r.U32(44);
    const uint32_t offString = r.U32(48);
    t.Options = r.U32(52);
    uint32_t offDx;
    if (t.Options & ETO_NO_RECT) {
        offDx = r.U32(56);
    } else {
        if (r.Size < ExtTextOutFixedSize)
            FailRecord(r, QStringLiteral("troppo corto"));
        const int64_t l = r.I32(56), tp = r.I32(60), rt = r.I32(64), b = r.I32(68);
        if (t.Options & (ETO_CLIPPED | ETO_OPAQUE)) {
            // Right and bottom are excluded: the last column and row included are one before.
            if (!FitsInt32(rt - l) || !FitsInt32(b - tp) || !FitsInt32(rt - 1) || !FitsInt32(b - 1))
                FailRecord(r, QStringLiteral("rettangolo del testo non valido"));
            t.Rectangle = QRect(QPoint(int(l), int(tp)), QPoint(int(rt - 1), int(b - 1)));
        }
        offDx = r.U32(72);
    }
    const uint64_t unit = t.Wide ? 2 : 1;
    if (t.Chars > 0) {
        CheckWithin(r, offString, t.Chars * unit, "testo");
        t.String = r.Data + offString;
    }
    t.PairedDx = (t.Options & ETO_PDY) != 0;
    if (offDx != 0 && t.Chars > 0) {
        CheckWithin(r, offDx, uint64_t(t.Chars) * (t.PairedDx ? 8 : 4), "spaziature");
        t.Dx = r.Data + offDx;
    }
    return t;
}

TLogFont TEmfRecords::LogFontOf(const TEmfRecord& r)
{
    TLogFont f;
    const uint8_t* p = r.Data + 12;
    f.Height = GetI32(p);
    f.Width = GetI32(p + 4);
    f.Escapement = GetI32(p + 8);
    f.Orientation = GetI32(p + 12);
    f.Weight = GetI32(p + 16);
    f.Italic = p[20];
    f.Underline = p[21];
    f.StrikeOut = p[22];
    f.CharSet = p[23];
    f.OutPrecision = p[24];
    f.ClipPrecision = p[25];
    f.Quality = p[26];
    f.PitchAndFamily = p[27];
    int n = 0;
    while (n < 32 && Get16(p + 28 + n * 2) != 0)
        ++n;
    f.FaceName = QString(qsizetype(n), Qt::Uninitialized);
    std::memcpy(f.FaceName.data(), p + 28, size_t(n) * 2);
    return f;
}

namespace {

int MaskShift(uint32_t mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

int MaskChannel(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    const uint32_t v = (value & mask) >> MaskShift(mask);
    const uint32_t max = mask >> MaskShift(mask);
    return max ? int(v * 255u / max) : 0;
}

} // namespace

QImage TEmfRecords::DecodeBitmap(const TEmfRecord& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                                 uint32_t cbBits, uint32_t usage)
{
    if (cbBmi == 0 || offBmi < 8 || uint64_t(offBmi) + cbBmi > r.Size || uint64_t(offBits) + cbBits > r.Size)
        return QImage();
    const uint8_t* bmi = r.Data + offBmi;
    const uint8_t* bits = r.Data + offBits;
    DibInfo d;
    QString error;
    if (!ParseDib(bmi, cbBmi, cbBits, usage, d, error))
        return QImage();
    if (d.Compression == BI_JPEG || d.Compression == BI_PNG) {
        QImage image;
        image.loadFromData(bits, int(std::min<uint32_t>(cbBits, uint32_t(std::numeric_limits<int>::max()))));
        return image;
    }
    if (d.Compression == BI_RLE4 || d.Compression == BI_RLE8)
        return QImage();
    const int w = d.Width;
    const bool topDown = d.Height < 0;
    const int h = topDown ? -d.Height : d.Height;
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    QRgb palette[256];
    if (d.BitCount <= 8) {
        const uint32_t entrySize = d.HeaderSize == 12 ? 3 : 4;
        for (uint32_t i = 0; i < 256; ++i) {
            if (i < d.PaletteEntries && usage != DIB_PAL_COLORS) {
                const uint8_t* e = bmi + d.PaletteOffset + i * entrySize;
                palette[i] = qRgb(e[2], e[1], e[0]);
            } else {
                // Palette indexes into a logical palette are drawn as grey levels.
                const int g = d.PaletteEntries > 1 ? int(std::min<uint32_t>(i, d.PaletteEntries - 1) * 255 / (d.PaletteEntries - 1)) : 0;
                palette[i] = qRgb(g, g, g);
            }
        }
    }
    uint32_t masks[3] = {d.Masks[0], d.Masks[1], d.Masks[2]};
    if (d.Compression == BI_RGB && d.BitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (d.Compression == BI_RGB && d.BitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bits + uint64_t(topDown ? y : h - 1 - y) * d.Stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (d.BitCount) {
            case 1: out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: out[x] = palette[row[x]]; break;
            case 16: {
                const uint32_t v = Get16(row + x * 2);
                out[x] = qRgb(MaskChannel(v, masks[0]), MaskChannel(v, masks[1]), MaskChannel(v, masks[2]));
                break;
            }
            case 24: out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            case 32: {
                const uint32_t v = Get32(row + x * 4);
                out[x] = qRgb(MaskChannel(v, masks[0]), MaskChannel(v, masks[1]), MaskChannel(v, masks[2]));
                break;
            }
            }
        }
    }
    return image;
}
