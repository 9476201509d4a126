#pragma once

// Helpers shared by the metafile tests: an independent walk over the records of a metafile, and
// the strict parser emf2svg-conv as an outside judge.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace EmfTest {

// Reads outside the bytes give 0, so a damaged metafile makes a check fail, never a crash.
inline uint32_t U32(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const QByteArrayView bytes = QByteArrayView(b).sliced(at, 4);
    return uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16
        | uint32_t(uint8_t(bytes[3])) << 24;
}
inline int32_t I32(const QByteArray& b, qsizetype at)
{
    return int32_t(U32(b, at));
}
inline void SetU32(QByteArray& b, qsizetype at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

struct Rec {
    uint32_t Type;
    uint32_t Size;
    qsizetype Offset;
};

// Walks the records as the format lays them out, checking what every reader relies on; returns
// an empty text when the metafile is sound, else what is wrong.
inline std::string CheckStructure(const QByteArray& emf, std::vector<Rec>* records = nullptr)
{
    if (emf.size() < 108)
        return "shorter than a header";
    if (U32(emf, 0) != 1 || U32(emf, 40) != 0x464D4520)
        return "no EMF header";
    if (U32(emf, 48) != uint32_t(emf.size()))
        return "header byte count " + std::to_string(U32(emf, 48)) + " != " + std::to_string(emf.size());
    const uint32_t handles = U32(emf, 56) & 0xFFFF;
    qsizetype at = 0;
    uint32_t count = 0;
    uint32_t lastType = 0;
    while (at < emf.size()) {
        if (emf.size() - at < 8)
            return "truncated record";
        const uint32_t type = U32(emf, at), size = U32(emf, at + 4);
        if (size < 8 || size % 4 != 0)
            return "record " + std::to_string(count) + " size " + std::to_string(size);
        if (size > uint32_t(emf.size() - at))
            return "record past the end";
        // Object indexes of creation (ih at 8), selection and deletion records.
        const bool creates = type == 38 || type == 39 || type == 82 || type == 95 || type == 93 || type == 94;
        if (creates && (U32(emf, at + 8) == 0 || U32(emf, at + 8) >= handles))
            return "created object index out of the table";
        if ((type == 37 || type == 40) && !(U32(emf, at + 8) & 0x80000000u) && U32(emf, at + 8) >= handles)
            return "selected object index out of the table";
        if (records)
            records->push_back({type, size, at});
        lastType = type;
        at += size;
        ++count;
    }
    if (count != U32(emf, 52))
        return "record count " + std::to_string(count) + " != header " + std::to_string(U32(emf, 52));
    if (lastType != 14)
        return "last record is not EMR_EOF";
    return {};
}

inline std::map<uint32_t, int> CountTypes(const QByteArray& emf)
{
    std::vector<Rec> records;
    CheckStructure(emf, &records);
    std::map<uint32_t, int> counts;
    for (const Rec& r : records)
        ++counts[r.Type];
    return counts;
}

// Runs the independent converter; empty when it accepted the file, else its complaint.
inline std::string Emf2Svg(const QString& emfPath, QString* svg = nullptr)
{
    const QString out = emfPath + QStringLiteral(".svg");
    QFile::remove(out);
    QProcess p;
    p.start(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), emfPath, QStringLiteral("-o"), out});
    if (!p.waitForFinished(30000))
        return "emf2svg-conv did not finish";
    const QByteArray err = p.readAllStandardError() + p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "emf2svg-conv exit " + std::to_string(p.exitCode()) + ": " + err.toStdString();
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return "no SVG written";
    const QString text = QString::fromUtf8(f.readAll());
    if (!text.contains(QStringLiteral("<svg")))
        return "output is not SVG";
    if (svg)
        *svg = text;
    return {};
}

inline QString OutputPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(NB_TEST_OUTPUT_DIR));
    return QStringLiteral(NB_TEST_OUTPUT_DIR "/") + name;
}

} // namespace EmfTest
