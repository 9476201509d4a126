/*
 * Tests for TClientDataSet and its XML data packet. They cover opening a missing file as an empty
 * table, writing records back on Close, and round-tripping every field type and edge values. They
 * also cover refusing values a field cannot hold, reading hand-written and foreign packets, and
 * never overwriting a file that failed to load. Helpers in the anonymous namespaces build the
 * demonstration customer table, add records, and collect a column by walking the cursor from First
 * to Eof. WriteFile and ReadFile move raw bytes, so tests can write packets by hand and compare
 * exact file contents.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/core/FormResource.h"
#include "platform/core/Streams.h"
#include "platform/data/DataPacket.h"
#include "platform/locale/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
QString OutputFile(const char* name)
{
    const QString path = QStringLiteral(NB_TEST_OUTPUT_DIR "/") + QString::fromLatin1(name);
    // Removing the file first means a copy left by an earlier run cannot make a missing-file case
    // pass.
    QFile::remove(path);
    return path;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE needs a function returning void; a failed open ends only this helper, not the
    // calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, which no expected packet equals.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The customer table of the demonstration: four string fields.
void DeclareCustomers(TClientDataSet& ds)
{
    ds.SetName(QStringLiteral("ClientDataSet"));
    ds.FieldDefs().Add(QStringLiteral("Cognome"), ftString, 50);
    ds.FieldDefs().Add(QStringLiteral("Nome"), ftString, 50);
    // AddCustomer never sets CS, so it stays Null in every record that AddCustomer adds.
    ds.FieldDefs().Add(QStringLiteral("CS"), ftString, 16);
    ds.FieldDefs().Add(QStringLiteral("BarCode"), ftString, 12);
}

void AddCustomer(TClientDataSet& ds, const QString& surname, const QString& name, const QString& barcode)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("Cognome"))->SetAsString(surname);
    ds.FieldByName(QStringLiteral("Nome"))->SetAsString(name);
    ds.FieldByName(QStringLiteral("BarCode"))->SetAsString(barcode);
    ds.Post();
}

QStringList Column(TClientDataSet& ds, const char* field)
{
    QStringList values;
    // Leaves the cursor past the last record; a caller that reads a field afterwards must
    // reposition first, as the Last call in the first test does.
    for (ds.First(); !ds.Eof(); ds.Next())
        values << ds.FieldByName(QString::fromLatin1(field))->AsString();
    return values;
}
} // namespace

TEST(ClientDataSet, MissingFileIsAnEmptyTableAndClosingWritesTheRecords)
{
    const QString path = OutputFile("clienti-new.xml");
    {
        TClientDataSet ds;
        DeclareCustomers(ds);
        ds.SetFileName(path);
        ds.Open();
        EXPECT_TRUE(ds.Active());
        EXPECT_EQ(ds.RecordCount(), 0);
        EXPECT_EQ(ds.FieldCount(), 4);
        // Opening a missing file gives an empty table with the four declared fields and writes
        // nothing until Close.
        EXPECT_FALSE(QFile::exists(path)) << "opening writes nothing";
        AddCustomer(ds, QStringLiteral("Rossi"), QStringLiteral("Niccolò"), QStringLiteral("800123456789"));
        // Apostrophe, ampersand, quotes, angle brackets and a tab must all survive the XML
        // escaping; the empty barcode is set explicitly.
        AddCustomer(ds, QStringLiteral("D'Amato & \"figli\" <srl>"), QStringLiteral("Zoë\tTab"), QString());
        ds.Close();
    }
    ASSERT_TRUE(QFile::exists(path));
    const QByteArray bytes = ReadFile(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << bytes.left(60).constData();
    // The bytes C3 B2 are ò in UTF-8.
    EXPECT_TRUE(bytes.contains("Niccol\xC3\xB2")) << "accented text is UTF-8";

    TClientDataSet back;
    DeclareCustomers(back);
    back.SetFileName(path);
    back.Open();
    EXPECT_EQ(Column(back, "Cognome"), (QStringList{QStringLiteral("Rossi"), QStringLiteral("D'Amato & \"figli\" <srl>")}));
    EXPECT_EQ(Column(back, "Nome"), (QStringList{QStringLiteral("Niccolò"), QStringLiteral("Zoë\tTab")}));
    back.Last();
    EXPECT_FALSE(back.FieldByName(QStringLiteral("BarCode"))->IsNull()) << "an empty text is not Null";
    EXPECT_EQ(back.FieldByName(QStringLiteral("BarCode"))->AsString(), QString());
    EXPECT_TRUE(back.FieldByName(QStringLiteral("CS"))->IsNull()) << "a field never set stays Null";
}

TEST(ClientDataSet, EveryFieldTypeRoundTripsThroughTheFile)
{
    const QString path = OutputFile("types.xml");
    TFieldDefs defs;
    const TFieldType types[] = {ftString,  ftFixedChar, ftWideString, ftSmallint, ftInteger, ftWord,   ftAutoInc,
                                ftLargeint, ftBoolean,  ftFloat,      ftCurrency, ftBCD,     ftDate,   ftTime,
                                ftDateTime, ftBytes,    ftVarBytes,   ftBlob,     ftMemo,    ftGraphic, ftFmtMemo,
                                ftParadoxOle, ftDBaseOle, ftTypedBinary};
    TClientDataSet ds;
    for (TFieldType t : types)
        ds.FieldDefs().Add(QStringLiteral("F") + FieldTypeName(t), t, FieldCategory(t) == TFieldCategory::String ? 30 : 0);
    ds.CreateDataSet();
    ds.Append();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the large integer must not pass
    // through a double on its way to the file and back. 0.5 plus one millisecond is noon and 1 ms
    // for the time field.
    const QVariant values[] = {QStringLiteral("testo è"), QStringLiteral("fisso"), QStringLiteral("wide ж"), -12, 123456789,
                               65535, 7, Q_INT64_C(9007199254740993), true, 0.1, 1234.5, 3.25, 45000.0,
                               0.5 + 1.0 / 86400000, 45000.75, QByteArray("\0\1\2", 3), QByteArray("vb"),
                               QByteArray("\xFF\x00 blob", 7), QStringLiteral("memo\r\nè"), QByteArray("\x89PNG"),
                               QStringLiteral("{\\rtf}"), QByteArray("ole"), QByteArray("dbole"), QByteArray("typed")};
    // Values and types are matched by position, so the two arrays must keep the same length and
    // order.
    static_assert(std::size(values) == std::size(types));
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i)->SetValue(values[i]);
    ds.Post();
    ds.Append(); // a record of Nulls
    ds.Post();
    ds.SaveToFile(path);

    TClientDataSet back;
    back.LoadFromFile(path);
    // Reading the file alone must rebuild the same field definitions the writer declared.
    ASSERT_TRUE(back.FieldDefs() == ds.FieldDefs());
    back.First();
    for (int i = 0; i < back.FieldCount(); ++i)
        EXPECT_EQ(back.Fields(i)->Value(), ds.Fields(i)->Convert(values[i])) << FieldTypeName(types[i]).toStdString();
    back.Next();
    for (int i = 0; i < back.FieldCount(); ++i)
        EXPECT_TRUE(back.Fields(i)->IsNull()) << FieldTypeName(types[i]).toStdString();
}

namespace {
// One millisecond as a fraction of a day, since date-time values count days.
constexpr double kMs = 1.0 / 86400000;

// A table of one field with one record holding value.
TClientDataSet& OneValue(TClientDataSet& ds, const TFieldDef& def, const QVariant& value)
{
    ds.FieldDefs().Add(def);
    ds.CreateDataSet();
    ds.Append();
    ds.Fields(0)->SetValue(value);
    // The record is posted, so SaveToFile writes the value.
    ds.Post();
    return ds;
}
} // namespace

TEST(ClientDataSet, ValuesAtTheEdgesComeBackFromTheFile)
{
    struct Row {
        const char* Name;
        TFieldDef Def;
        QVariant Value;
        QVariant Back;    // invalid: the value itself
        const char* Text; // in the file, when given
    };
    // First row: 45000 + 1 - 0.1 ms is 0.1 ms before the midnight that ends 15 March 2023. With
    // whole milliseconds it is written as 23:59:59 and 999 ms of the same day, never 00:00 of the
    // 16th, and Back holds that truncated value. The time and pre-1900 rows follow the same rule.
    const Row rows[] = {
        {"a date-time a tenth of a millisecond before midnight stays on its day",
         {"V", ftDateTime}, 45000 + 1 - 0.1 * kMs, 45000 + 1 - kMs, "V=\"20230315T23:59:59999\""},
        {"a time of 23:59:59.9995 is not midnight", {"V", ftTime}, 1 - 0.5 * kMs, 1 - kMs, "V=\"23:59:59999\""},
        {"before 1900 too", {"V", ftDateTime}, -2 - (1 - 0.1 * kMs), -2 - (1 - kMs), "V=\"18991228T23:59:59999\""},
        {"a millisecond is kept", {"V", ftDateTime}, 45000 + 0.5 + kMs, {}, "V=\"20230315T12:00:00001\""},
        {"the last millisecond of the year 9999", {"V", ftDateTime}, 2958465 + 1 - kMs, {}, "V=\"99991231T23:59:59999\""},
        {"the first day of the year 1", {"V", ftDate}, -693593.0, {}, "V=\"00010101\""},
        {"fixed with two decimals", {"V", ftBCD, 10, 2}, 19.99, {}, "V=\"19.99\""},
        {"fixed written with its decimals", {"V", ftBCD, 10, 2}, 19.9, {}, "V=\"19.90\""},
        {"fixed with more decimals than the field keeps them", {"V", ftBCD, 10, 2}, 19.999, {}, "V=\"19.999\""},
        {"fixed beyond what a double holds comes back the same number", {"V", ftBCD, 19, 4}, 1234567890123.4567, {}, nullptr},
        {"a float", {"V", ftFloat}, 0.1, {}, nullptr},
        {"a memo beginning with U+FEFF", {"V", ftMemo}, QStringLiteral("\uFEFFtesto"), {}, nullptr},
        {"a memo that is only U+FEFF", {"V", ftMemo}, QStringLiteral("\uFEFF"), {}, nullptr},
        {"a string beginning with U+FEFF", {"V", ftString, 20}, QStringLiteral("\uFEFFtesto"), {}, nullptr},
    };
    // BCD rows: 19.9 is written with the field's two decimals as 19.90, while 19.999 keeps its
    // third decimal instead of being cut to the scale.
    const QString path = OutputFile("edges.xml");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TClientDataSet ds;
        OneValue(ds, row.Def, row.Value).SaveToFile(path);
        // Only rows with a Text check the file contents; the others check only the value that
        // comes back.
        if (row.Text) {
            EXPECT_TRUE(ReadFile(path).contains(row.Text)) << ReadFile(path).constData();
        }
        TClientDataSet back;
        back.LoadFromFile(path);
        // The expected value is what the reading field makes of Back when given, and of the
        // original value otherwise.
        const QVariant expected = back.Fields(0)->Convert(row.Back.isValid() ? row.Back : row.Value);
        if (back.Fields(0)->Category() == TFieldCategory::DateTime) {
            // Date-time values are doubles, so they are compared within a hundredth of a
            // millisecond rather than exactly.
            EXPECT_NEAR(back.Fields(0)->AsDateTime(), expected.toDouble(), 0.01 * kMs);
        } else {
            EXPECT_EQ(back.Fields(0)->Value(), expected) << qPrintable(back.Fields(0)->Value().toString());
        }
    }
}

TEST(ClientDataSet, AValueTheFieldCannotKeepIsRefusedAndTheRecordKeepsItsOwn)
{
    struct Row {
        const char* Name;
        TFieldDef Def;
        QVariant Value;
        const char* Message; // nullptr: taken
    };
    // 2958465 is 31 December 9999, so 2958466 is the first day of year 10000; -693594 is the day
    // before 1 January of year 1. Both are refused with a message quoting the range. An ftTime
    // field accepts a day count past 9999. A fixed value of seventeen significant digits is
    // refused with the field's name, while fifteen digits are taken.
    const Row rows[] = {
        {"the year 10000", {"Data", ftDateTime}, 2958466.0, "1 a 9999"},
        {"the year 0", {"Data", ftDate}, -693594.0, "1 a 9999"},
        {"a date no calendar has", {"Data", ftDateTime}, 1e300, "1 a 9999"},
        {"the first and last days are kept", {"Data", ftDate}, 2958465.0, nullptr},
        {"a time of any day is a time", {"Data", ftTime}, 2958466.25, nullptr},
        {"fixed with more digits than a double holds", {"Importo", ftBCD, 19, 4}, QStringLiteral("1234567890123,4567"),
         "'Importo'"},
        {"fixed typed with its decimals", {"Importo", ftBCD, 19, 4}, QStringLiteral("0019,990"), nullptr},
        {"fixed typed with a point", {"Importo", ftBCD, 19, 4}, QStringLiteral("-19.99"), nullptr},
        {"fixed with fifteen digits", {"Importo", ftBCD, 19, 4}, QStringLiteral("12345678901,2345"), nullptr},
    };
    // The Italian settings go with the comma used as decimal separator in the typed fixed values;
    // the row with a point is expected to be taken as well.
    DefaultFormatSettings() = TFormatSettings::Italian();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TClientDataSet ds;
        // The record starts Null, so a refused value must leave it Null.
        OneValue(ds, row.Def, QVariant());
        ds.Edit();
        try {
            ds.Fields(0)->SetValue(row.Value);
            EXPECT_EQ(row.Message, nullptr) << "taken";
        } catch (const EConvertError& e) {
            ASSERT_NE(row.Message, nullptr) << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(row.Message))) << e.what();
            EXPECT_TRUE(ds.Fields(0)->IsNull());
        }
        // Post and save run after either outcome, so a refused value must leave nothing that the
        // writer or the reader rejects.
        ds.Post();
        const QString path = OutputFile("refused.xml");
        ds.SaveToFile(path);
        TClientDataSet back;
        EXPECT_NO_THROW(back.LoadFromFile(path)) << "the file reads back";
    }
    // Nothing else reaches the file past the fields: the writer refuses such a date too, and the
    // file keeps what it held.
    TFieldDefs defs;
    defs.Add(QStringLiteral("Data"), ftDateTime);
    // Writing directly through DataPacket::Write bypasses the field, yet a date in year 10000 must
    // still be refused.
    EXPECT_THROW(DataPacket::Write(defs, {{QVariant(2958466.0)}}), Exception);
}

TEST(ClientDataSet, TimesAndDatesWrittenByHandAreReadAsWrittenOrRefusedWithTheirRow)
{
    struct Row {
        const char* Type;
        const char* Text;
        double Value; // NaN: refused
    };
    const double refused = std::numeric_limits<double>::quiet_NaN();
    // Converts a clock time to a day fraction: total milliseconds times kMs. For example, time(1,
    // 30, 0) is 5400000 ms, which is 0.0625 of a day.
    auto time = [](int h, int m, int s, int ms = 0) { return ((h * 60.0 + m) * 60 + s + ms / 1000.0) * 1000 * kMs; };
    // A run of digits is read as HHMMSS or HHMM, so 123045 is 12:30:45 and 1230 is 12:30, while
    // five digits are refused. Milliseconds follow the seconds directly (45123) or as a decimal
    // (45.5). 45296 is 5 January 2024, and dates must be year first.
    const Row rows[] = {
        {"time", "1:30:00", time(1, 30, 0)},
        {"time", "2:03:04", time(2, 3, 4)},
        {"time", "0:00:05", time(0, 0, 5)},
        {"time", "9:5", time(9, 5, 0)},
        {"time", "13:00:00", time(13, 0, 0)},
        {"time", "12:30:45123", time(12, 30, 45, 123)},
        {"time", "12:30:45.5", time(12, 30, 45, 500)},
        {"time", "123045", time(12, 30, 45)},
        {"time", "1230", time(12, 30, 0)},
        {"time", "1:30:00:00", refused},
        {"time", "24:00:00", refused},
        {"time", "1:60", refused},
        {"time", "13000", refused},
        {"dateTime", "20240105T1:30:00", 45296 + time(1, 30, 0)},
        {"dateTime", "2024-01-05 7:05", 45296 + time(7, 5, 0)},
        {"date", "20240105", 45296},
        {"date", "2024-1-5", 45296},
        {"date", "10/10/1010", refused},
        {"date", "5-1-2024", refused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Type) + " " + row.Text);
        const QString path = OutputFile("byhand.xml");
        WriteFile(path, QByteArray("<?xml version=\"1.0\"?>\n<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"V\" fieldtype=\"") +
                            row.Type + "\"/></FIELDS></METADATA>\n<ROWDATA>\n<ROW/>\n<ROW V=\"" + row.Text +
                            "\"/>\n</ROWDATA></DATAPACKET>");
        TClientDataSet ds;
        try {
            ds.LoadFromFile(path);
            // A row that should be refused but loads fails here.
            ASSERT_FALSE(std::isnan(row.Value)) << "read as " << ds.RecordCount();
            ds.Last();
            // The loaded value must match within a thousandth of a millisecond.
            EXPECT_NEAR(ds.Fields(0)->AsDateTime(), row.Value, 1e-3 * kMs);
        } catch (const Exception& e) {
            ASSERT_TRUE(std::isnan(row.Value)) << e.what();
            // The message must quote the offending text and give its line.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("'%1'").arg(QString::fromUtf8(row.Text)))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("(riga 5)"))) << e.what();
        }
    }
}

TEST(ClientDataSet, ATableOfVeryManyFieldsIsReadAndOpened)
{
    // Read in time that grows with the square of the fields, these took hours.
    constexpr int kFields = 200000;
    QByteArray xml = "<DATAPACKET><METADATA><FIELDS>";
    for (int i = 0; i < kFields; ++i)
        xml += "<FIELD attrname=\"Campo" + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
    // Only the last field gets a value; all the others stay Null.
    xml += "</FIELDS></METADATA><ROWDATA><ROW Campo199999=\"7\"/></ROWDATA></DATAPACKET>";
    const QString path = OutputFile("wide.xml");
    WriteFile(path, xml);
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), kFields);
    // Name lookup ignores case across all 200000 fields.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CAMPO199999"))->AsInteger(), 7);
    EXPECT_EQ(ds.FieldDefs().IndexOf(QStringLiteral("campo123456")), 123456);
    // IndexOf matches whole names only, so "campo", a prefix of every name, is not found.
    EXPECT_EQ(ds.FieldDefs().IndexOf(QStringLiteral("campo")), -1);
    EXPECT_THROW(ds.FieldDefs().Add(QStringLiteral("CAMPO7"), ftInteger), Exception) << "names compare ignoring case";
    // Clearing the file name before the dataset is destroyed leaves closing nowhere to write the
    // wide table.
    ds.SetFileName(QString());
}

namespace {
// A packet whose one row, on line 2, carries more attributes than any table has fields: Qt's
// reader would take time that grows with the square of their number.
QByteArray CrowdedRow(int attributes)
{
    QByteArray xml = "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS></METADATA>"
                     "<ROWDATA>\n<ROW";
    for (int i = 0; i < attributes; ++i)
        xml += " a" + QByteArray::number(i) + "=\"1\"";
    return xml + "/></ROWDATA></DATAPACKET>";
}

// A UTF-8 table, after start, whose row on line 60 was edited in an 8-bit editor: "è" became
// the one byte 0xE8.
QByteArray EightBitLine(const QByteArray& start)
{
    QByteArray xml = start + "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS></METADATA>\n"
                             "<ROWDATA>\n";
    while (xml.count('\n') < 59)
        xml += "<ROW A=\"Citt\xC3\xA0\"/>\n";
    return xml + "<ROW A=\"perch\xE8\"/>\n</ROWDATA></DATAPACKET>";
}
} // namespace

TEST(ClientDataSet, MalformedFileIsAnErrorAndIsNeverWrittenOver)
{
    // Each row: the file's bytes and a piece of the expected message.
    struct Row {
        QByteArray Bytes;
        const char* Message;
    };
    // Row 0 is cut off, row 8 is one attribute over the limit, and rows 9 to 11 carry the same
    // damaged line after a declaration, a BOM or nothing. Row 11 is refused though undeclared,
    // unlike the file read as Windows-1252 further down, and its other rows hold UTF-8 sequences.
    const Row rows[] = {
        /* 0 */ {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS>", "riga"},
        /* 1 */ {"not xml at all", "riga"},
        /* 2 */ {"<OTHER/>", "DATAPACKET"},
        /* 3 */ {"<DATAPACKET><ROWDATA/></DATAPACKET>", "METADATA"},
        /* 4 */ {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                 "<ROWDATA><ROW A=\"x1\"/></ROWDATA></DATAPACKET>", "'A'"},
        /* 5 */ {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"weird\"/></FIELDS></METADATA></DATAPACKET>", "weird"},
        /* 6 */ {"", "pacchetto"},
        /* 7 */ {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"date\"/></FIELDS></METADATA>"
                 "<ROWDATA><ROW A=\"20230231\"/></ROWDATA></DATAPACKET>", "20230231"},
        /* 8 */ {CrowdedRow(10001), "un elemento ha 10001 attributi, più dei 10000 ammessi (riga 2)"},
        /* 9 */ {EightBitLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"), "UTF-8 valido, il byte 0xE8 non vi appartiene (riga 60)"},
        /* 10 */ {EightBitLine("\xEF\xBB\xBF"), "byte 0xE8 non vi appartiene (riga 60)"},
        /* 11 */ {EightBitLine(""), "byte 0xE8 non vi appartiene (riga 60)"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const QString path = OutputFile("corrupt.xml");
        WriteFile(path, rows[i].Bytes);
        TClientDataSet ds;
        // The declared field gives the empty table created after the failure a field to fill.
        ds.FieldDefs().Add(QStringLiteral("A"), ftString, 10);
        ds.SetFileName(path);
        try {
            ds.Open();
            ADD_FAILURE() << "row " << i << ": opened";
        } catch (const Exception& e) {
            // The message must name the file as well as the fault.
            EXPECT_TRUE(e.Message().contains(path)) << "row " << i << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(rows[i].Message))) << "row " << i << ": " << e.what();
        }
        EXPECT_FALSE(ds.Active()) << "row " << i;
        // The host may go on with an empty table; closing it must not replace the user's file.
        ds.CreateDataSet();
        ds.Append();
        ds.Fields(0)->SetAsString(QStringLiteral("x"));
        ds.Post();
        ds.Close();
        EXPECT_EQ(ReadFile(path), rows[i].Bytes) << "row " << i;
    }
}

TEST(ClientDataSet, AFailedLoadLeavesTheOpenTableAsItWas)
{
    const QString good = OutputFile("good.xml");
    const QString bad = OutputFile("bad.xml");
    WriteFile(bad, "<DATAPACKET><METADATA>");
    TClientDataSet ds;
    DeclareCustomers(ds);
    ds.CreateDataSet();
    AddCustomer(ds, QStringLiteral("Bianchi"), QStringLiteral("Anna"), QString());
    // The truncated packet fails, and the table stays active with its one record.
    EXPECT_THROW(ds.LoadFromFile(bad), Exception);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(Column(ds, "Cognome"), QStringList{QStringLiteral("Bianchi")});
    ds.SaveToFile(good);
    // Open on a missing file gives an empty table, but LoadFromFile of a missing file throws, and
    // the record stays.
    EXPECT_THROW(ds.LoadFromFile(OutputFile("absent.xml")), Exception) << "an explicit load needs the file";
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(ClientDataSet, ReadsTheRowStatesAndChangeLogOfOtherWriters)
{
    // Rows 1-3 original; row 4 holds new values of row 2 (modified); row 5 deletes row 3;
    // row 6 was inserted. Without the change log, row 7 modifies the row before it.
    const QByteArray xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Cognome\" fieldtype=\"string\" WIDTH=\"50\"/>"
        "<FIELD attrname=\"Eta\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS CHANGE_LOG=\"4 2 8 5 3 2 6 0 4\" LCID=\"1040\"/></METADATA><ROWDATA>"
        "<ROW Cognome=\"Uno\" Eta=\"1\"/>"
        "<ROW RowState=\"1\" Cognome=\"Due\" Eta=\"2\"/>"
        "<ROW RowState=\"1\" Cognome=\"Tre\" Eta=\"3\"/>"
        "<ROW RowState=\"8\" Eta=\"22\"/>"
        "<ROW RowState=\"2\"/>"
        "<ROW RowState=\"4\" Cognome=\"Sei\" Eta=\"6\"/>"
        "</ROWDATA></DATAPACKET>";
    // CHANGE_LOG reads in threes that match the rows: 4 2 8, 5 3 2 and 6 0 4 name rows 4, 5 and 6,
    // the row each one changes (0 for the inserted one), and the RowState each carries.
    const QString path = OutputFile("changelog.xml");
    WriteFile(path, xml);
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    // Row 3 is gone. Row 2 shows Eta 22 from row 4 but keeps its own surname, which row 4 does not
    // repeat. Row 6 appears as an ordinary record.
    EXPECT_EQ(Column(ds, "Cognome"), (QStringList{QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Sei")}));
    EXPECT_EQ(Column(ds, "Eta"), (QStringList{QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("6")}));
    ds.Close();
    // Closing writes the merged table with no RowState attributes.
    EXPECT_FALSE(ReadFile(path).contains("RowState")) << "written back merged";
}

TEST(ClientDataSet, UnusualNamesAndCharactersSurviveTheFile)
{
    const QString path = OutputFile("names.xml");
    TClientDataSet ds;
    // The names include a space, a leading digit, a colon, a name spelled like an escaped space
    // next to the real "a b", RowState (the row attribute of packets) and an accented letter. Each
    // must come back as itself and stay distinct.
    const QString names[] = {QStringLiteral("Codice sanitario"), QStringLiteral("1st"), QStringLiteral("a:b"),
                             QStringLiteral("a_x0020_b"), QStringLiteral("a b"), QStringLiteral("RowState"),
                             QStringLiteral("Città")};
    for (const QString& n : names)
        ds.FieldDefs().Add(n, ftString, 40);
    ds.CreateDataSet();
    ds.Append();
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i)->SetAsString(QStringLiteral("v%1").arg(i));
    ds.Post();
    ds.Append();
    // U+0001 and U+001F may not appear in XML 1.0 at all, while CR and LF may.
    ds.Fields(0)->SetAsString(QStringLiteral("ctrl\x01\x1F end\r\n"));
    ds.Post();
    ds.SaveToFile(path);

    // A standard XML reader must parse the written file without error.
    QXmlStreamReader xml(ReadFile(path));
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    TClientDataSet back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.FieldCount(), int(std::size(names)));
    back.First();
    for (int i = 0; i < back.FieldCount(); ++i) {
        EXPECT_EQ(back.Fields(i)->FieldName(), names[i]);
        EXPECT_EQ(back.Fields(i)->AsString(), QStringLiteral("v%1").arg(i)) << names[i].toStdString();
    }
    back.Next();
    EXPECT_EQ(back.Fields(0)->AsString(), QStringLiteral("ctrl?? end\r\n")) << "what XML cannot carry becomes ?";
}

TEST(ClientDataSet, UndeclaredEightBitTextIsReadAsWindows1252)
{
    const QString path = OutputFile("ansi.xml");
    WriteFile(path, "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Nome\" fieldtype=\"string\" WIDTH=\"20\"/>"
                    "</FIELDS></METADATA><ROWDATA><ROW Nome=\"Niccol\xF2 \x80\"/></ROWDATA></DATAPACKET>");
    TClientDataSet ds;
    // Bytes F2 and 80 are ò and € in Windows-1252, as the expectation shows.
    ds.LoadFromFile(path);
    EXPECT_EQ(ds.Fields(0)->AsString(), QStringLiteral("Niccolò €"));
}

TEST(ClientDataSet, StoredPacketServesWhenTheFileIsMissing)
{
    TClientDataSet form;
    DeclareCustomers(form);
    // XMLData of a declared but never opened table holds the field definitions and no records.
    const QByteArray stored = form.XMLData();
    TClientDataSet ds;
    ds.SetXMLData(stored);
    ds.SetFileName(OutputFile("absent-again.xml"));
    // The named file is missing, so Open falls back to the stored packet, keeping field sizes such
    // as CS's 16.
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 4);
    EXPECT_EQ(ds.Fields(2)->FieldName(), QStringLiteral("CS"));
    EXPECT_EQ(ds.Fields(2)->Size(), 16);
    EXPECT_TRUE(ds.IsEmpty());
}

TEST(ClientDataSet, AFormOpensItsTableOnceReadWhole)
{
    // A bare component that acts as the form owning the dataset.
    class TWindow : public TComponent {
    public:
        QString ClassName() const override { return QStringLiteral("TWindow"); }
    };
    const QString path = OutputFile("form-table.xml");
    TMemoryStream resource;
    {
        TWindow form;
        auto* ds = new TClientDataSet(&form);
        DeclareCustomers(*ds);
        ds->SetFileName(path);
        ds->CreateDataSet(); // stored open: the form holds the empty four-field packet
        WriteComponentResource(resource, form);
        ds->SetFileName(QString()); // nothing to write back from this copy
    }
    auto readForm = [&](TWindow& form) {
        // The dataset is created and given the name DeclareCustomers uses before reading, as the
        // resource tests also do, so the resource's properties reach this child.
        auto* ds = new TClientDataSet(&form);
        ds->SetName(QStringLiteral("ClientDataSet"));
        // Each read consumes the resource stream, so it is rewound first.
        resource.SetPosition(0);
        ReadComponentResource(resource, form);
        return ds;
    };
    {
        TWindow form;
        TClientDataSet* ds = readForm(form);
        EXPECT_TRUE(ds->Active()) << "no file: the stored empty table";
        EXPECT_EQ(ds->FieldCount(), 4);
        EXPECT_EQ(ds->FileName(), path);
        AddCustomer(*ds, QStringLiteral("Verdi"), QStringLiteral("Giò"), QStringLiteral("123"));
    } // the window closes: the table is written back
    TWindow form;
    TClientDataSet* ds = readForm(form);
    EXPECT_EQ(Column(*ds, "Nome"), QStringList{QStringLiteral("Giò")}) << "the file is read when it exists";
}
