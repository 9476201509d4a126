/*
 * Provides the streams: an abstract TStream whose Read and Write may move fewer bytes than asked,
 * helpers that turn a short transfer into an exception, a growable memory stream, a read-only view
 * over a byte buffer, and a file stream. The file stream reads a file directly or writes through
 * QSaveFile, so the target changes only on Commit. Read failures raise EReadError and write
 * failures a plain Exception, each with its fixed text.
 */
#include "platform/core/Streams.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {
const QString kReadError = QStringLiteral("Errore di lettura dello stream");
const QString kWriteError = QStringLiteral("Errore di scrittura dello stream");
} // namespace

// A zero count succeeds without calling Read. A negative count or any short read throws, so
// callers get every byte or an exception.
void TStream::ReadBuffer(void* buffer, qint64 count)
{
    if (count < 0 || (count > 0 && Read(buffer, count) != count))
        throw EReadError(kReadError);
}

void TStream::WriteBuffer(const void* buffer, qint64 count)
{
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw Exception(kWriteError);
}

// The count is checked against Remaining before the buffer is allocated, so a huge length read
// from damaged data fails at once.
QByteArray TStream::ReadBytes(qint64 count)
{
    if (count < 0 || count > Remaining())
        throw EReadError(kReadError);
    QByteArray bytes(count, Qt::Uninitialized);
    ReadBuffer(bytes.data(), count);
    return bytes;
}

// A count of 0 means the whole source: it rewinds and copies Size bytes, so a 10-byte source left
// at position 4 still gives all 10. It copies in 64 KiB chunks, and a short transfer throws after
// earlier chunks are already written.
void TStream::CopyFrom(TStream& source, qint64 count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    char chunk[65536];
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, sizeof chunk);
        source.ReadBuffer(chunk, n);
        WriteBuffer(chunk, n);
        count -= n;
    }
}

qint64 TMemoryStream::Read(void* buffer, qint64 count)
{
    // Past the end the clamp gives 0: at position 12 of 10 bytes nothing is read and the position
    // stays.
    const qint64 n = std::clamp<qint64>(FData.size() - FPosition, 0, count);
    if (n > 0)
        std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 end = FPosition + count;
    // Writing past the end grows the buffer to position plus count; a position set beyond the end
    // leaves a gap before the new bytes.
    if (end > FData.size())
        FData.resize(end);
    std::memcpy(FData.data() + FPosition, buffer, size_t(count));
    FPosition = end;
    return count;
}

void TMemoryStream::SetPosition(qint64 position)
{
    // Positions beyond the end are accepted; only negative ones throw.
    if (position < 0)
        throw EReadError(kReadError);
    FPosition = position;
}

void TMemoryStream::SetSize(qint64 size)
{
    FData.resize(size);
    // Shrinking below the position pulls the position back to the new end.
    FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

qint64 TBufferStream::Read(void* buffer, qint64 count)
{
    const qint64 n = std::clamp<qint64>(FSize - FPosition, 0, count);
    if (n > 0)
        std::memcpy(buffer, FData + FPosition, size_t(n));
    FPosition += n;
    return n;
}

// Writes nothing, so WriteBuffer on this stream always throws the write error.
qint64 TBufferStream::Write(const void*, qint64)
{
    return 0;
}

void TBufferStream::SetPosition(qint64 position)
{
    if (position < 0)
        throw EReadError(kReadError);
    FPosition = position;
}

void CheckFileNameGiven(const QString& fileName)
{
    if (fileName.isEmpty())
        throw Exception(QStringLiteral("Nessun file indicato: il nome del file è vuoto."));
}

// Only an existing file that is not a folder is checked; a missing file or a folder is left to
// QSaveFile's open. It throws when this process cannot write the file or no write permission bit
// is set.
void CheckWritableTarget(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return;
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!info.isWritable() || !(info.permissions() & anyWrite))
        throw Exception(QStringLiteral("Impossibile creare il file \"%1\": il file è di sola lettura.").arg(fileName));
}

TFileStream::TFileStream(const QString& fileName, Mode mode) : FFileName(fileName)
{
    CheckFileNameGiven(fileName);
    // Read mode opens the file itself. Every other mode writes through a QSaveFile, so the
    // existing file stays as it was until Commit.
    if (mode == fmOpenRead) {
        FReadFile = std::make_unique<QFile>(fileName);
        if (!FReadFile->open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Impossibile aprire il file \"%1\"").arg(fileName));
    } else {
        CheckWritableTarget(fileName);
        FSaveFile = std::make_unique<QSaveFile>(fileName);
        if (!FSaveFile->open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Impossibile creare il file \"%1\"").arg(fileName));
    }
}

TFileStream::~TFileStream()
{
    // An uncommitted save is discarded, so destroying the stream after an exception leaves the
    // target file untouched.
    if (FSaveFile)
        FSaveFile->cancelWriting();
}

qint64 TFileStream::Read(void* buffer, qint64 count)
{
    // In the other mode this returns 0 bytes, which ReadBuffer turns into an exception.
    return FReadFile ? FReadFile->read(static_cast<char*>(buffer), count) : 0;
}

qint64 TFileStream::Write(const void* buffer, qint64 count)
{
    return FSaveFile ? FSaveFile->write(static_cast<const char*>(buffer), count) : 0;
}

qint64 TFileStream::Position() const
{
    return FReadFile ? FReadFile->pos() : FSaveFile->pos();
}

void TFileStream::SetPosition(qint64 position)
{
    // A failed seek raises EReadError, in write mode too.
    const bool ok = FReadFile ? FReadFile->seek(position) : FSaveFile->seek(position);
    if (!ok)
        throw EReadError(kReadError);
}

qint64 TFileStream::Size() const
{
    return FReadFile ? FReadFile->size() : FSaveFile->size();
}

void TFileStream::Commit()
{
    // A failed commit throws and keeps the save file, which the destructor then cancels. On
    // success the save file is released, so a second Commit does nothing.
    if (FSaveFile && !FSaveFile->commit())
        throw Exception(QStringLiteral("Impossibile scrivere il file \"%1\"").arg(FFileName));
    FSaveFile.reset();
}
