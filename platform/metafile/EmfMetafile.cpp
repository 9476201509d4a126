#include "platform/metafile/EmfMetafile.h"

#include "platform/metafile/EmfReader.h"
#include "platform/metafile/EmfWriter.h"
#include "platform/metafile/PageStore.h"
#include "platform/core/Streams.h"

#include <algorithm>
#include <limits>

void TMetafile::SetWidth(int width)
{
    FWidth = std::max(0, width);
}

void TMetafile::SetHeight(int height)
{
    FHeight = std::max(0, height);
}

int TMetafile::MMWidth() const
{
    return TEmfWriter::PixelsToHimetric(FWidth);
}

int TMetafile::MMHeight() const
{
    return TEmfWriter::PixelsToHimetric(FHeight);
}

void TMetafile::Clear()
{
    FData.clear();
    FOwner.reset();
}

QByteArray TMetafile::StoredData() const
{
    return FData.isEmpty() ? TEmfWriter::EmptyMetafile(FWidth, FHeight) : FData;
}

namespace {
// A frame edge to edge, in 64 bits: two 32-bit edges far apart overflow 32.
int FrameExtent(const uint8_t* header, int lowAt, int highAt)
{
    const int64_t extent = int64_t(Emf::GetI32(header + highAt)) - Emf::GetI32(header + lowAt);
    return int(std::clamp<int64_t>(extent, 0, std::numeric_limits<int32_t>::max()));
}
} // namespace

void TMetafile::TakeSizeFromHeader()
{
    const auto* h = reinterpret_cast<const uint8_t*>(FData.constData());
    // The size in pixels follows from the frame, as the platform's metafile reports it.
    FWidth = std::max(0, TEmfWriter::HimetricToPixels(FrameExtent(h, 24, 32)));
    FHeight = std::max(0, TEmfWriter::HimetricToPixels(FrameExtent(h, 28, 36)));
}

namespace {
// Bytes that stand over memory they do not own (a view of another metafile's stored page, made by
// fromRawData) are copied before a metafile keeps them: their owner may go first.
void OwnBytes(QByteArray& bytes)
{
    if (!bytes.isEmpty() && !bytes.data_ptr().d_ptr())
        bytes = QByteArray(bytes.constData(), bytes.size());
}
} // namespace

void TMetafile::SetData(QByteArray bytes)
{
    OwnBytes(bytes);
    TEmfRecords validated(bytes); // throws before anything changes
    FData = std::move(bytes);
    FOwner.reset();
    TakeSizeFromHeader();
}

void TMetafile::AssignRecorded(QByteArray bytes)
{
    OwnBytes(bytes);
    FData = std::move(bytes);
    FOwner.reset();
    TakeSizeFromHeader();
}

void TMetafile::AssignKept(TKeptBytes kept)
{
    // The view is replaced before the owner, so the bytes it shows outlive it.
    FData = std::move(kept.View);
    FOwner = std::move(kept.Owner);
    TakeSizeFromHeader();
}

void TMetafile::LoadFromStream(TStream& stream)
{
    uint8_t header[Emf::HeaderMinSize];
    if (stream.Read(header, sizeof header) != qint64(sizeof header))
        throw EInvalidGraphic(QStringLiteral("Metafile non valido: intestazione incompleta"));
    const uint32_t length = TEmfRecords::ClaimedLength(header, sizeof header);
    if (qint64(length) - qint64(sizeof header) > stream.Remaining())
        throw EInvalidGraphic(QStringLiteral("Metafile non valido: dati troncati"));
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    std::memcpy(bytes.data(), header, sizeof header);
    stream.ReadBuffer(bytes.data() + sizeof header, qint64(length) - qint64(sizeof header));
    SetData(std::move(bytes));
}

void TMetafile::SaveToStream(TStream& stream) const
{
    stream.WriteBytes(StoredData());
}

void TMetafile::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    TMetafile loaded;
    loaded.LoadFromStream(file);
    *this = std::move(loaded);
}

void TMetafile::SaveToFile(const QString& fileName) const
{
    TFileStream file(fileName, TFileStream::fmCreate);
    SaveToStream(file);
    file.Commit();
}
