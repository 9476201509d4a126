// Each symbology that an independent reader knows is recorded on a metafile page, played into an
// image, read back by ZXingReader and compared with its data.

#include "RecordingCanvas.h"
#include "barcode/Barcode.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/gui/PainterCanvas.h"

#include <QDir>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct TDecoderRow {
    TBarcodeType Typ;
    const char* Text;
    const char* Format;  // as ZXingReader names it
    const char* Decoded; // what the reader returns
    bool Checksum = false;
    int Modul = 2;
    double Ratio = 2.0;
    bool FullAscii = false; // the reader returns Code 39 characters; read them as full ASCII
};

// Where a row's Decoded differs from its Text, the comment says why.
const TDecoderRow DecoderRows[] = {
    /* 0 */ {bcCode128A, "HELLO 123", "Code128", "HELLO 123"},
    /* 1 */ {bcCode128A, "Hello", "Code128", "H    "}, // set A has no lower case: encoded as spaces
    /* 2 */ {bcCode128B, "Hi there! {~}", "Code128", "Hi there! {~}"},
    /* 3 */ {bcCode128C, "12345", "Code128", "012345"}, // odd length: filled with a leading zero
    /* 4 */ {bcCode128C, "9876543210", "Code128", "9876543210", false, 3},
    /* 5 */ {bcCodeEAN128A, "0123", "Code128", "0123"},
    /* 6 */ {bcCodeEAN128B, "10ab12", "Code128", "10ab12"},
    /* 7 */ {bcCodeEAN128C, "1234", "Code128", "012348", true}, // modulo-10 digit appended to the data
    /* 8 */ {bcCode39, "CODE 39-$/+%.", "Code39", "CODE 39-$/+%."},
    /* 9 */ {bcCode39, "CODE39", "Code39", "CODE39W", true}, // the reader keeps the optional check character
    /* 10 */ {bcCode39, "abc-12", "Code39", "-12"},          // what the table lacks is skipped
    /* 11 */ {bcCode39, "WIDE 3", "Code39", "WIDE 3", false, 2, 3.0},
    /* 12 */ {bcCode39Extended, "Hello, World!", "Code39", "Hello, World!", false, 2, 2.0, true},
    /* 13 */ {bcCode39Extended, "a-.:@`[\\]^_{|}~\x7f", "Code39", "a-.:@`[\\]^_{|}~\x7f", false, 2, 2.0, true},
    /* 14 */ {bcCode39Extended, "\x01\x1b\x1f#", "Code39", "\x01\x1b\x1f#.", true, 2, 2.0, true}, // and the check character
    /* 15 */ {bcCode93, "TEST93", "Code93", "TEST93"},
    /* 16 */ {bcCode93, "CODE 93 WEIGHTS WRAP AROUND", "Code93", "CODE 93 WEIGHTS WRAP AROUND"},
    /* 17 */ {bcCode93, "$/+%-. 0123456789", "Code93", "$/+%-. 0123456789"},
    /* 18 */ {bcCode93Extended, "test-. a@{|}~!", "Code93", "test-. a@{|}~!"},
    /* 19 */ {bcCode93Extended, "The quick brown fox jumps over the lazy dog", "Code93",
              "The quick brown fox jumps over the lazy dog"},
    /* 20 */ {bcCodeCodabar, "12345", "Codabar", "12345"}, // the reader drops the start "A" and stop "B"
    /* 21 */ {bcCodeCodabar, "-$:/.+67890", "Codabar", "-$:/.+67890", false, 2, 3.0},
    /* 22 */ {bcCode_2_5_interleaved, "123456", "ITF", "123456"},
    /* 23 */ {bcCode_2_5_interleaved, "1234567", "ITF", "01234567"}, // odd length: leading zero
    /* 24 */ {bcCode_2_5_interleaved, "0987654321", "ITF", "0987654321", false, 3, 3.0},
    /* 25 */ {bcCodeEAN8, "1234567", "EAN-8", "12345670", true},
    /* 26 */ {bcCodeEAN8, "96385074", "EAN-8", "96385074"},
    /* 27 */ {bcCodeEAN13, "400638133393", "EAN-13", "4006381333931", true},
    /* 28 */ {bcCodeEAN13, "012345678901", "EAN-13", "0123456789012", true}, // one row per leading digit
    /* 29 */ {bcCodeEAN13, "112345678901", "EAN-13", "1123456789011", true},
    /* 30 */ {bcCodeEAN13, "212345678901", "EAN-13", "2123456789010", true},
    /* 31 */ {bcCodeEAN13, "312345678901", "EAN-13", "3123456789019", true},
    /* 32 */ {bcCodeEAN13, "412345678901", "EAN-13", "4123456789018", true},
    /* 33 */ {bcCodeEAN13, "512345678901", "EAN-13", "5123456789017", true},
    /* 34 */ {bcCodeEAN13, "612345678901", "EAN-13", "6123456789016", true},
    /* 35 */ {bcCodeEAN13, "712345678901", "EAN-13", "7123456789015", true},
    /* 36 */ {bcCodeEAN13, "812345678901", "EAN-13", "8123456789014", true},
    /* 37 */ {bcCodeEAN13, "9123456789013", "EAN-13", "9123456789013", false, 3, 3.0},
    /* 38 */ {bcCodeUPC_A, "036000291450", "UPC-A", "036000291452", true}, // the twelfth digit is replaced
    /* 39 */ {bcCodeUPC_A, "12345", "UPC-A", "000000012348", true, 3}, // filled to twelve, then checked
    // UPC-E: the reader gives the number system, the six data digits and the check digit. One row
    // per check digit, so every parity row is read.
    /* 40 */ {bcCodeUPC_E0, "0000000", "UPC-E", "00000000", true},
    /* 41 */ {bcCodeUPC_E0, "0158380", "UPC-E", "00158381", true},
    /* 42 */ {bcCodeUPC_E0, "0712710", "UPC-E", "00712712", true},
    /* 43 */ {bcCodeUPC_E0, "0395950", "UPC-E", "00395953", true},
    /* 44 */ {bcCodeUPC_E0, "0237570", "UPC-E", "00237574", true},
    /* 45 */ {bcCodeUPC_E0, "1029470", "UPC-E", "01029475", true},
    /* 46 */ {bcCodeUPC_E0, "1267040", "UPC-E", "01267046", true},
    /* 47 */ {bcCodeUPC_E0, "0316760", "UPC-E", "00316767", true},
    /* 48 */ {bcCodeUPC_E0, "0079190", "UPC-E", "00079198", true},
    /* 49 */ {bcCodeUPC_E0, "0871090", "UPC-E", "00871099", true},
    /* 50 */ {bcCodeUPC_E0, "123456", "UPC-E", "00123457"}, // without Checksum the seventh digit is not drawn
    /* 51 */ {bcCodeUPC_E1, "0000005", "UPC-E", "10000007", true},
    /* 52 */ {bcCodeUPC_E1, "6543210", "UPC-E", "16543214", true},
    /* 53 */ {bcCodeUPC_E1, "0158380", "UPC-E", "10158388", true},
};

// The full ASCII reading of Code 39 characters: a shift character and a letter stand for one
// character of the full set.
QString ReadFullAscii(const QString& raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar shift = raw[i];
        if (i + 1 >= raw.size() || !QStringLiteral("$%/+").contains(shift)) {
            out += shift;
            continue;
        }
        const char16_t c = raw[++i].unicode();
        char16_t r = c;
        if (shift == u'+')
            r = c + 32; // lower case
        else if (shift == u'$')
            r = c - 64; // control characters 1 to 26
        else if (shift == u'/')
            r = c == u'Z' ? u':' : char16_t(c - 32);
        else if (c >= u'A' && c <= u'E')
            r = c - 38; // 27 to 31
        else if (c >= u'F' && c <= u'J')
            r = c - 11; // ; < = > ?
        else if (c >= u'K' && c <= u'O')
            r = c + 16; // [ \ ] ^ _
        else if (c >= u'P' && c <= u'T')
            r = c + 43; // { | } ~ DEL
        else
            r = c == u'U' ? 0 : c == u'V' ? u'@' : c == u'W' ? u'`' : 127;
        out += QChar(r);
    }
    return out;
}

struct TReading {
    bool Found = false;
    QString Text;
    QString Format;
    QString Output;
};

// ZXingReader prints "Text:", "Format:" and more lines per symbol, or "None" when it finds
// nothing; it exits 0 either way. Text is quoted, with characters outside printable ASCII
// written as "<U+XX>" or by name in angle brackets.
TReading Read(const QString& file, const char* format)
{
    QProcess reader;
    reader.start(QStringLiteral("ZXingReader"), {QStringLiteral("-format"), QString::fromLatin1(format), file});
    TReading reading;
    if (!reader.waitForFinished(30000)) {
        reading.Output = QStringLiteral("ZXingReader did not run: ") + reader.errorString();
        return reading;
    }
    reading.Output = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QString& line : reading.Output.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Text:"))) {
            const qsizetype first = line.indexOf(u'"');
            const qsizetype last = line.lastIndexOf(u'"');
            if (first >= 0 && last > first) {
                reading.Text = line.mid(first + 1, last - first - 1);
                reading.Found = true;
            }
        } else if (line.startsWith(QStringLiteral("Format:"))) {
            reading.Format = line.mid(7).trimmed();
        }
    }
    return reading;
}

QImage BlankImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The barcode as a prepared page holds it: recorded into a metafile, then played onto an image.
QImage RecordAndPlay(TBarcode& barcode, QSize size)
{
    TMetafile page;
    page.SetWidth(size.width());
    page.SetHeight(size.height());
    {
        TMetafileCanvas canvas(page);
        barcode.DrawBarcode(canvas);
    }
    QImage image = BlankImage(size);
    QPainter painter(&image);
    PlayMetafile(page, painter, QRectF(QPointF(0, 0), size));
    return image;
}

QImage PaintDirectly(TBarcode& barcode, QSize size)
{
    QImage image = BlankImage(size);
    QPainter painter(&image);
    TPainterCanvas canvas(painter);
    barcode.DrawBarcode(canvas);
    return image;
}

// Writes the barcode, with a quiet zone of twelve modules around it, to a PNG file.
QString RenderToPng(TBarcode& barcode, const QString& name)
{
    const int quietZone = 12 * barcode.Modul();
    barcode.SetLeft(quietZone);
    barcode.SetTop(quietZone);
    barcode.SetHeight(40 * barcode.Modul());
    const QSize size(barcode.Width() + 2 * quietZone, barcode.Height() + 2 * quietZone + 1);
    const QImage played = RecordAndPlay(barcode, size);
    EXPECT_EQ(played, PaintDirectly(barcode, size)) << "the metafile plays back as the direct painting";

    const QString folder = QStringLiteral(NB_TEST_OUTPUT_DIR "/barcode");
    QDir().mkpath(folder);
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(played.save(file));
    return file;
}

// How ZXingReader escapes what it cannot print, so that expected texts can be compared.
QString Escaped(const QString& text)
{
    static const char* const names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                          "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                          "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 32)
            out += u'<' + QString::fromLatin1(names[c.unicode()]) + u'>';
        else if (c.unicode() == 127)
            out += QStringLiteral("<DEL>");
        else
            out += c;
    }
    return out;
}

} // namespace

TEST(BarcodeDecoder, ReaderAgreesOnEverySymbologyItKnows)
{
    int i = 0;
    for (const TDecoderRow& row : DecoderRows) {
        const int index = i++;
        SCOPED_TRACE(testing::Message() << "row " << index << ": " << BarcodeTypeInfo[row.Typ].Name << " \""
                                        << row.Text << "\"");
        TBarcode barcode;
        barcode.SetTyp(row.Typ);
        barcode.SetText(QString::fromLatin1(row.Text));
        barcode.SetChecksum(row.Checksum);
        barcode.SetModul(row.Modul);
        barcode.SetRatio(row.Ratio);
        const QString file = RenderToPng(barcode, QStringLiteral("decoder-%1").arg(index, 2, 10, QChar(u'0')));

        const TReading reading = Read(file, row.Format);
        ASSERT_TRUE(reading.Found) << "nothing read from " << qPrintable(file) << ":\n" << qPrintable(reading.Output);
        EXPECT_EQ(reading.Format, QString::fromLatin1(row.Format));
        const QString expected = QString::fromLatin1(row.Decoded);
        const QString decoded = row.FullAscii ? ReadFullAscii(reading.Text) : reading.Text;
        EXPECT_EQ(decoded, row.FullAscii ? expected : Escaped(expected)) << qPrintable(reading.Output);
    }
}
