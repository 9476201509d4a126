/*
 * Holds one EMF as raw bytes with its size in pixels, which is taken from the header's frame
 * whenever bytes are set and can otherwise be set directly. Bytes from streams go through SetData,
 * which validates them before anything changes. When no bytes are held, saving writes an empty
 * metafile of the current size.
 */
#include "platform/EmfMetafile.h"

#include "platform/EmfReader.h"
#include "platform/EmfWriter.h"
#include "platform/Streams.h"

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
}

QByteArray TMetafile::StoredData() const
{
    return FData.isEmpty() ? TEmfWriter::EmptyMetafile(FWidth, FHeight) : FData;
}

void TMetafile::TakeSizeFromHeader()
{
    // Reads the frame's left, top, right and bottom, in himetric, at offsets 24 to 36, so FData
    // must already hold at least a full header.
    const auto* h = reinterpret_cast<const uint8_t*>(FData.constData());
    // The size in pixels follows from the frame, as the platform's metafile reports it.
    FWidth = std::max(0, TEmfWriter::HimetricToPixels(Emf::GetI32(h + 32) - Emf::GetI32(h + 24)));
    FHeight = std::max(0, TEmfWriter::HimetricToPixels(Emf::GetI32(h + 36) - Emf::GetI32(h + 28)));
}

void TMetafile::SetData(QByteArray bytes)
{
    TEmfRecords validated(bytes); // throws before anything changes
    FData = std::move(bytes);
    TakeSizeFromHeader();
}

void TMetafile::AssignRecorded(QByteArray bytes)
{
    // Nothing is validated here: the bytes must already be a complete metafile with its header.
    FData = std::move(bytes);
    TakeSizeFromHeader();
}

void TMetafile::LoadFromStream(TStream& stream)
{
    uint8_t header[Emf::HeaderMinSize];
    if (stream.Read(header, sizeof header) != qint64(sizeof header))
        throw EInvalidGraphic(QStringLiteral("Metafile non valido: intestazione incompleta"));
    const uint32_t length = TEmfRecords::ClaimedLength(header, sizeof header);
    // The claimed length includes the header already read, so only the rest must still remain in
    // the stream.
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
    // Loading into a temporary leaves this metafile unchanged if the file cannot be read or fails
    // validation.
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
