#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <bit>
#include <memory>
#include <type_traits>

class QSaveFile;

// Byte streams with little-endian primitives. Every read is checked: a read that cannot be
// satisfied whole throws EReadError, so no caller ever keeps a stale value by accident.
class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; returns how many were read.
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    virtual qint64 Position() const = 0;
    virtual void SetPosition(qint64 position) = 0;
    virtual qint64 Size() const = 0;

    qint64 Remaining() const { return Size() - Position(); }
    void Seek(qint64 position) { SetPosition(position); }

    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);
    QByteArray ReadBytes(qint64 count);
    void WriteBytes(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    // Copies count bytes from source at its position; count 0 copies the whole of source.
    void CopyFrom(TStream& source, qint64 count);

    template <class T> T ReadLE()
    {
        static_assert(std::is_arithmetic_v<T>);
        T value;
        ReadBuffer(&value, sizeof value); // the project only builds for little-endian hosts
        return value;
    }
    template <class T> void WriteLE(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        WriteBuffer(&value, sizeof value);
    }
    uint8_t ReadU8() { return ReadLE<uint8_t>(); }
    int16_t ReadI16() { return ReadLE<int16_t>(); }
    uint16_t ReadU16() { return ReadLE<uint16_t>(); }
    int32_t ReadI32() { return ReadLE<int32_t>(); }
    uint32_t ReadU32() { return ReadLE<uint32_t>(); }
    double ReadF64() { return ReadLE<double>(); }
    void WriteU8(uint8_t v) { WriteLE(v); }
    void WriteI16(int16_t v) { WriteLE(v); }
    void WriteU16(uint16_t v) { WriteLE(v); }
    void WriteI32(int32_t v) { WriteLE(v); }
    void WriteU32(uint32_t v) { WriteLE(v); }
    void WriteF64(double v) { WriteLE(v); }
};

static_assert(std::endian::native == std::endian::little, "stored formats are little-endian");

// A growable stream in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : FData(std::move(bytes)) {}

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Position() const override { return FPosition; }
    void SetPosition(qint64 position) override;
    qint64 Size() const override { return FData.size(); }

    void SetSize(qint64 size);
    void Clear();
    const QByteArray& Data() const { return FData; }
    QByteArray& Data() { return FData; }
    const char* Memory() const { return FData.constData(); }

private:
    QByteArray FData;
    qint64 FPosition = 0;
};

// A read-only stream over bytes the caller keeps alive.
class TBufferStream : public TStream {
public:
    TBufferStream(const char* data, qint64 size) : FData(data), FSize(size) {}
    explicit TBufferStream(const QByteArray& bytes) : FData(bytes.constData()), FSize(bytes.size()) {}
    // The stream reads the bytes where they are: a temporary would be gone before the first read.
    explicit TBufferStream(QByteArray&&) = delete;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Position() const override { return FPosition; }
    void SetPosition(qint64 position) override;
    qint64 Size() const override { return FSize; }

private:
    const char* FData;
    qint64 FSize;
    qint64 FPosition = 0;
};

// Refuses an empty file name, the answer of a cancelled file dialog, before any file is touched:
// opened as it stands it would name a hidden file in the working folder.
void CheckFileNameGiven(const QString& fileName);

// Refuses, naming it, a file that exists and is read-only: one this user may not write, or one
// without any write permission, which root could write but which its owner marked read-only.
// Every writer asks first, since a temporary file renamed over the target would replace it.
void CheckWritableTarget(const QString& fileName);

// A file opened for reading, or written through a temporary file that replaces the target only
// when Commit succeeds, so a failed save never destroys the old file. Both refuse an empty name,
// and writing refuses a read-only target.
class TFileStream : public TStream {
public:
    enum Mode { fmOpenRead, fmCreate };
    TFileStream(const QString& fileName, Mode mode);
    ~TFileStream() override;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Position() const override;
    void SetPosition(qint64 position) override;
    qint64 Size() const override;

    // Makes a written file final; without it the target keeps its old contents.
    void Commit();

private:
    QString FFileName;
    std::unique_ptr<QFile> FReadFile;
    std::unique_ptr<QSaveFile> FSaveFile;
};
