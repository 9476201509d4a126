#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct TKeptBytes;

class TStream;

// An enhanced metafile held as its bytes, with its size in pixels at 96 per inch as the frame
// gives it. Bytes that come from outside (a stream, a file, SetData) are validated completely
// before they replace what the metafile held; a metafile that was never recorded is empty and is
// stored as a valid metafile without drawing.
class TMetafile {
public:
    TMetafile() = default;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The size a recorder gives the frame; the recorded bytes keep the size they were made with.
    void SetWidth(int width);
    void SetHeight(int height);
    // The frame in 0.01 mm.
    int MMWidth() const;
    int MMHeight() const;

    bool Empty() const { return FData.isEmpty(); }
    // The complete metafile; empty when nothing was recorded or loaded. Bytes in the page store
    // are a view, valid while this metafile (or a copy of it) lives.
    const QByteArray& Data() const { return FData; }
    // The bytes as stored: Data(), or an empty metafile of this size.
    QByteArray StoredData() const;
    void Clear();

    // Validates bytes that hold exactly one metafile and takes them; throws EInvalidGraphic.
    void SetData(QByteArray bytes);
    // Reads one metafile from the stream's position: the header gives its length. The stream is
    // left just after it.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const QString& fileName);
    // Written through a temporary file, so a failed save leaves an existing file as it was.
    void SaveToFile(const QString& fileName) const;

    // Takes the bytes a recorder has just written, without validating them again.
    void AssignRecorded(QByteArray bytes);
    // The same for bytes placed in the page store: Data() views them, and the metafile and its
    // copies keep them in place.
    void AssignKept(TKeptBytes kept);

    bool operator==(const TMetafile& other) const
    {
        return FWidth == other.FWidth && FHeight == other.FHeight && FData == other.FData;
    }

private:
    void TakeSizeFromHeader();

    QByteArray FData;
    // What keeps FData's bytes where they are when they are a view (see AssignKept).
    std::shared_ptr<const void> FOwner;
    int FWidth = 0;
    int FHeight = 0;
};
