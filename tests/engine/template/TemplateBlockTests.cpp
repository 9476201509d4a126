/*
 * Tests the string-list blocks of templates and their short strings. The terminated form ends each
 * line at byte 13 and the block at byte 0. The counted form has a 16-bit little-endian line count,
 * then each line as a 16-bit length and its bytes. Text is one byte per character in Windows-1252,
 * and the template version picks the form when none is given.
 */
#include "engine/EngineState.h"
#include "engine/template/StringListBlock.h"
#include "engine/template/TemplateStream.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>

namespace {
// Each int is truncated to one byte, so 0xE8 stays 0xE8.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

TStringList Lines(const QStringList& lines)
{
    TStringList list;
    for (const QString& line : lines)
        list.Add(line);
    return list;
}
} // namespace

TEST(TemplateBlocks, TerminatedFormEndsLinesAtCarriageReturnsAndTheBlockAtZero)
{
    struct Row {
        QByteArray Bytes;
        QStringList Lines;
        // The reader consumes the 0 but nothing past it, e.g. row 0 stops at 5 with 99 unread.
        qint64 End; // position after the block
    };
    // Two 13s give an empty line, a leading 0 gives no lines, and a stream end stands in for the
    // 0. Lines have no length limit here (row 7).
    const Row rows[] = {
        /* 0 */ {Bytes({65, 13, 66, 13, 0, 99}), {"A", "B"}, 5},
        /* 1 */ {Bytes({65, 13, 13, 0}), {"A", ""}, 4},
        /* 2 */ {Bytes({65, 0}), {"A"}, 2},
        /* 3 */ {Bytes({0, 65}), {}, 1},
        /* 4 */ {Bytes({65, 10, 66, 13, 0}), {"A\nB"}, 5},         // a line feed belongs to the line
        /* 5 */ {Bytes({65, 13, 66}), {"A", "B"}, 3},              // the stream ends before the 0 byte
        /* 6 */ {QByteArray(), {}, 0},
        /* 7 */ {QByteArray(300, 'x') + Bytes({0}), {QString(300, u'x')}, 301},
        /* 8 */ {Bytes({0xE8, 0x80, 13, 0}), {QStringLiteral("è€")}, 4}, // Windows-1252
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TMemoryStream s(rows[i].Bytes);
        // Preloaded to show that reading replaces the list rather than appending.
        TStringList list = Lines({"old"});
        ReadStringList(s, list, TBlockForm::Terminated);
        EXPECT_EQ(list.ToQStringList(), rows[i].Lines) << "row " << i;
        EXPECT_EQ(s.Position(), rows[i].End) << "row " << i;
    }
}

TEST(TemplateBlocks, CountedFormRoundTripsAndCutsLongLines)
{
    struct Row {
        QStringList Lines;
        QStringList ReadBack;
        qint64 Size;
    };
    const QString l1024(1024, u'a'), l1025(1025, u'b');
    // The size is 2 plus, per line, 2 plus its bytes: row 1 is 2 + (2 + 1) + (2 + 0) = 7. A
    // 1025-character line is cut to 1024.
    const Row rows[] = {
        /* 0 */ {{}, {}, 2},
        /* 1 */ {{"A", ""}, {"A", ""}, 2 + 3 + 2},
        /* 2 */ {{l1024}, {l1024}, 2 + 2 + 1024},
        /* 3 */ {{l1025}, {l1025.left(1024)}, 2 + 2 + 1024},
        /* 4 */ {{QStringLiteral("è€\r\n")}, {QStringLiteral("è€\r\n")}, 2 + 2 + 4},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TMemoryStream s;
        WriteStringList(s, Lines(rows[i].Lines));
        EXPECT_EQ(s.Size(), rows[i].Size) << "row " << i;
        s.SetPosition(0);
        TStringList list;
        ReadStringList(s, list, TBlockForm::Counted);
        EXPECT_EQ(list.ToQStringList(), rows[i].ReadBack) << "row " << i;
        EXPECT_EQ(s.Position(), s.Size()) << "row " << i;
    }
    TMemoryStream empty;
    WriteStringList(empty, TStringList());
    EXPECT_EQ(empty.Data(), Bytes({0, 0}));
}

TEST(TemplateBlocks, ReadingFollowsTheTemplateVersion)
{
    ResetEngineState();
    TStringList list;
    // Version 25 reads the terminated form and 26 the counted one.
    Engine().TemplateVersion = 25;
    TMemoryStream terminated(Bytes({65, 0}));
    ReadStringList(terminated, list);
    EXPECT_EQ(list.ToQStringList(), QStringList{"A"});
    Engine().TemplateVersion = 26;
    TMemoryStream counted(Bytes({1, 0, 1, 0, 66}));
    ReadStringList(counted, list);
    EXPECT_EQ(list.ToQStringList(), QStringList{"B"});
    ResetEngineState();
}

TEST(TemplateBlocks, DamagedCountedBlocksAreReadErrors)
{
    // Each row promises more than the bytes hold, and the reader throws EReadError.
    const QByteArray rows[] = {
        /* 0 */ Bytes({1}),                    // the count itself is cut
        /* 1 */ Bytes({2, 0, 1, 0, 65}),       // two lines promised, one present
        /* 2 */ Bytes({1, 0, 5, 0, 65, 66}),   // a line longer than what follows
        /* 3 */ Bytes({0xFF, 0xFF, 0, 0}),     // 65535 lines in four bytes
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        TMemoryStream s(rows[i]);
        TStringList list;
        EXPECT_THROW(ReadStringList(s, list, TBlockForm::Counted), EReadError) << "row " << i;
    }
}

TEST(TemplateBlocks, TheWriterRefusesMoreLinesThanTheCountHolds)
{
    TStringList list;
    // The write is checked before any byte goes out: one line past kMaxBlockLines throws and
    // leaves the stream empty.
    for (int i = 0; i < kMaxBlockLines; ++i)
        list.Add(QString());
    TMemoryStream fits;
    WriteStringList(fits, list);
    EXPECT_EQ(fits.Size(), 2 + 2 * kMaxBlockLines);
    list.Add(QString());
    TMemoryStream s;
    EXPECT_THROW(WriteStringList(s, list), Exception);
    EXPECT_EQ(s.Size(), 0) << "nothing written";
}

TEST(TemplateBlocks, ShortStringsAreCutTo255Characters)
{
    TMemoryStream s;
    // A short string is one length byte and up to 255 characters, so this write and the empty
    // string total 257 bytes. A third read runs past the end and throws.
    WriteShortString(s, QString(300, u'é'));
    WriteShortString(s, QString());
    EXPECT_EQ(s.Size(), 1 + 255 + 1);
    s.SetPosition(0);
    EXPECT_EQ(ReadShortString(s), QString(255, u'é'));
    EXPECT_EQ(ReadShortString(s), QString());
    EXPECT_THROW(ReadShortString(s), EReadError);
}
