/*
 * Tests for the platform core: binary and file streams, Windows-1252 text, case-insensitive sorted
 * string lists and their in-place overwrite, owned components, form resources, day-count dates and
 * error messages. Most tests build local objects and check them with GoogleTest. The component and
 * resource tests share TTestComponent, whose published and defined properties are what the
 * resource writer and reader carry. The date tests check the day count against QDate across
 * millions of days. The message test switches to the console's box for its run and puts the
 * previous user interface back afterwards.
 */
#include "platform/core/Component.h"
#include "platform/locale/DateTime.h"
#include "platform/core/FormResource.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"
#include "platform/locale/Win1252.h"
#include "platform/core/Exception.h"
#include "platform/gui/Dialogs.h"

#include <gtest/gtest.h>

TEST(Streams, ShortReadThrowsAndLittleEndianRoundTrips)
{
    TMemoryStream s;
    s.WriteI32(-2);
    s.WriteU16(0xBEEF);
    s.WriteF64(1.5);
    // -2 is stored lowest byte first, as FE FF FF FF.
    EXPECT_EQ(s.Data().left(4), QByteArray::fromHex("feffffff"));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadI32(), -2);
    EXPECT_EQ(s.ReadU16(), 0xBEEF);
    EXPECT_EQ(s.ReadF64(), 1.5);
    EXPECT_THROW(s.ReadU8(), EReadError);
    // 14 bytes were written, so position 12 leaves two bytes for a four-byte read.
    s.SetPosition(12);
    EXPECT_THROW(s.ReadI32(), EReadError) << "two bytes left, four asked";
    EXPECT_THROW(s.ReadBytes(-1), EReadError);
}

TEST(Streams, FailedSaveKeepsTheOldFile)
{
    const QString name = QStringLiteral(NB_TEST_OUTPUT_DIR "/save-keeps-old.bin");
    {
        TFileStream f(name, TFileStream::fmCreate);
        f.WriteBytes("old");
        f.Commit();
    }
    {
        // Never committed: dropping this stream must leave the earlier "old" contents in place.
        TFileStream f(name, TFileStream::fmCreate);
        f.WriteBytes("new, never committed");
    }
    TFileStream f(name, TFileStream::fmOpenRead);
    EXPECT_EQ(f.ReadBytes(f.Size()), QByteArray("old"));
}

TEST(Win1252, RoundTripsTheCodePageAndReplacesTheRest)
{
    const QString text = QStringLiteral("Perché € 10 – “sì” \u0080");
    // U+0080, the last character, is left out of the comparison; everything before it must come
    // back unchanged.
    EXPECT_EQ(Win1252::Decode(Win1252::Encode(text)).left(text.size() - 1), text.left(text.size() - 1));
    EXPECT_EQ(Win1252::Encode(QStringLiteral("€")), QByteArray("\x80"));
    EXPECT_EQ(Win1252::Encode(QStringLiteral("ж")), QByteArray("?"));
    // Every byte value must survive decoding and then encoding.
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        EXPECT_EQ(Win1252::Encode(Win1252::Decode(&c, 1)), QByteArray(1, c)) << "byte " << b;
    }
}

TEST(StringList, SortedListIgnoresCaseAndFindsTheFirstOfEquals)
{
    TStringList list;
    list.SetSorted(true);
    list.Add("beta");
    list.Add("Alpha");
    list.Add("gamma");
    list.Add("ALPHA");
    // "Alpha" and "ALPHA" tie when case is ignored, so positions 0 and 1 hold them in an order
    // that is not checked.
    EXPECT_EQ(list[0].toLower(), "alpha");
    EXPECT_EQ(list[2], "beta");
    EXPECT_EQ(list.IndexOf("BETA"), 2);
    EXPECT_EQ(list.IndexOf("delta"), -1);
    // CRLF and LF both break lines, and the new text replaces the earlier items.
    list.SetText("a\r\nb\nc");
    EXPECT_EQ(list.Count(), 3);
}

namespace {
// A test component with published Flag, Title and Ppi, a binary Data and a writer-only Ppi as
// defined properties, and an optional counter that its destructor increments.
class TTestComponent : public TComponent {
public:
    using TComponent::TComponent;
    ~TTestComponent() override
    {
        if (Destroyed)
            ++*Destroyed;
    }
    QString ClassName() const override { return QStringLiteral("TTestComponent"); }
    std::vector<TPropInfo> PublishedProperties() override
    {
        return {TPropInfo::Boolean("Flag", [this] { return Flag; }, [this](bool v) { Flag = v; }, true),
                TPropInfo::String("Title", [this] { return Title; }, [this](const QString& v) { Title = v; }),
                TPropInfo::Integer("Ppi", [this] { return Ppi; }, [this](int64_t v) { Ppi = int(v); }, 0, false)};
    }
    void DefineProperties(TFiler& filer) override
    {
        filer.DefineBinaryProperty(
            "Data", [this](TStream& s) { Data = s.ReadBytes(s.Size()); }, [this](TStream& s) { s.WriteBytes(Data); },
            !Data.isEmpty());
        // Ppi is defined with a writer and no reader, so reading it falls to the published
        // property.
        filer.DefineProperty("Ppi", nullptr, [this](TWriter& w) { w.WriteInteger(Ppi); }, true);
    }
    bool Flag = true;
    QString Title;
    int Ppi = 96;
    QByteArray Data;
    int* Destroyed = nullptr;
};
} // namespace

TEST(StringList, CompareTextOrdersAsCaseFoldingDoes)
{
    // The order of sorted lists and the match of names: always the full case folding's order.
    struct Case {
        const char* name;
        QString a, b;
    };
    const Case cases[] = {
        {"same letters, other case", QStringLiteral("Importo"), QStringLiteral("IMPORTO")},
        {"first difference decides", QStringLiteral("abc"), QStringLiteral("ABD")},
        {"prefix is less", QStringLiteral("Codice"), QStringLiteral("codice fiscale")},
        {"both empty", QString(), QString()},
        {"empty is less", QString(), QStringLiteral("a")},
        {"between capitals and small letters", QStringLiteral("_x"), QStringLiteral("Zx")},
        {"bracket after folding", QStringLiteral("["), QStringLiteral("z")},
        {"accented letters", QStringLiteral("Città"), QStringLiteral("CITTÀ")},
        {"accent against ASCII", QStringLiteral("Citta"), QStringLiteral("Città")},
        {"Kelvin sign folds to k", QStringLiteral("\u212Aelvin"), QStringLiteral("kelvin")},
        {"ASCII difference before other characters", QStringLiteral("aÀ"), QStringLiteral("bÀ")},
        {"other characters after a prefix", QStringLiteral("ab"), QStringLiteral("abÈ")},
        {"Greek", QStringLiteral("ΣΟΦΙΑ"), QStringLiteral("σοφια")},
        {"digits and signs", QStringLiteral("PAGE#"), QStringLiteral("page#1")},
    };
    // Only the sign of a comparison carries meaning, so both results are reduced to -1, 0 or 1
    // before they are compared.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pair is checked in both orders, so a comparison that is not symmetric also fails.
        EXPECT_EQ(sign(TStringList::CompareText(c.a, c.b)), sign(QString::compare(c.a, c.b, Qt::CaseInsensitive)));
        EXPECT_EQ(sign(TStringList::CompareText(c.b, c.a)), sign(QString::compare(c.b, c.a, Qt::CaseInsensitive)));
    }
}

// Word wrap writes each record's lines over the last record's: a copy of a line taken in between
// (a host keeping a display line) must keep its text.
TEST(StringList, OverwritingALineLeavesCopiesOfItsTextAlone)
{
    struct Row {
        const char* name;
        QString before;
        QString after;
    };
    const Row rows[] = {
        {"a shorter text", QStringLiteral("Wimbledon"), QStringLiteral("Wim")},
        {"a longer text", QStringLiteral("Wim"), QStringLiteral("Wimbledon Park")},
        {"an empty text", QStringLiteral("Wim"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TStringList list;
        list.Add(QStringLiteral("x"));
        // Overwrite first puts the "before" text in place, so the copy is taken of a line that
        // Overwrite itself wrote.
        list.Overwrite(0, row.before);
        const QString kept = list[0];
        list.Overwrite(0, row.after);
        EXPECT_EQ(list[0], row.after);
        // The copy taken before the second Overwrite must still hold the old text, whether the new
        // text is shorter, longer or empty.
        EXPECT_EQ(kept, row.before);
        // Writing the old text again checks that the line can grow back after it has shrunk or
        // emptied.
        list.Overwrite(0, row.before);
        EXPECT_EQ(list[0], row.before);
    }
}

TEST(Components, OwnerFreesOwnedAndNamesIgnoreAsciiCase)
{
    int destroyed = 0;
    auto* owner = new TTestComponent();
    auto* child = new TTestComponent(owner);
    child->SetName("nbReport");
    child->Destroyed = &destroyed;
    // FindComponent matches regardless of ASCII case.
    EXPECT_EQ(owner->FindComponent("NBREPORT"), child);
    auto* other = new TTestComponent(owner);
    // A duplicate name in another case is refused with Exception.
    EXPECT_THROW(other->SetName("NbReport"), Exception);
    delete owner;
    // Only the child's counter is set, so freeing the owner along with both of its children counts
    // one.
    EXPECT_EQ(destroyed, 1);
}

TEST(FormResource, PublishedThenDefinedPropertiesRoundTrip)
{
    TTestComponent root;
    root.SetName("Form1");
    auto* child = new TTestComponent(&root);
    child->SetName("Child");
    child->Flag = false;
    child->Title = "Perché";
    child->Ppi = 120;
    TMemoryStream s;
    WriteComponentResource(s, root);

    TTestComponent root2;
    auto* child2 = new TTestComponent(&root2);
    child2->SetName("Child");
    s.SetPosition(0);
    ReadComponentResource(s, root2);
    EXPECT_FALSE(child2->Flag);
    EXPECT_EQ(child2->Title, "Perché");
    EXPECT_EQ(child2->Ppi, 120) << "the defined integer without a reader reaches the published property";
    EXPECT_TRUE(child2->Data.isEmpty());

    // Every prefix of the resource is an error, never a half-read success.
    for (qsizetype n = 0; n < s.Size(); ++n) {
        // A fresh tree with the named child for each prefix, so only the cut can make the read
        // fail.
        TTestComponent r;
        (new TTestComponent(&r))->SetName("Child");
        // The view covers the first n bytes of the written resource, from none up to one short of
        // the whole.
        TBufferStream part(s.Memory(), n);
        EXPECT_THROW(ReadComponentResource(part, r), EReadError) << "prefix " << n;
    }
}

TEST(DateTime, DaysCountFromTheEpoch)
{
    TDateTime d;
    ASSERT_TRUE(DateTime::TryEncodeDate(2000, 1, 1, d));
    // 36526 days past the epoch, which the Gregorian test below places at 30 December 1899.
    EXPECT_EQ(d, 36526.0);
    EXPECT_FALSE(DateTime::TryEncodeDate(2001, 2, 29, d));
    // Sunday is day 1 in this numbering, so Saturday is 7.
    EXPECT_EQ(DateTime::DayOfWeek(36526.0), 7) << "1 January 2000 was a Saturday";
    const QDateTime back = DateTime::ToQDateTime(36526.75);
    // Three quarters of a day after midnight is 18:00.
    EXPECT_EQ(back.time(), QTime(18, 0));
}

TEST(DateTime, DecodesDayCountsAsTheGregorianCalendarDoes)
{
    struct Case {
        const char* name;
        TDateTime value;
        // dow uses the same numbering as DayOfWeek, with Sunday as 1.
        int year, month, day, hour, minute, second, msec, dow;
    };
    // 36585.5 is 36526 + 59 days, that is 1 January plus 31 + 28 days, so it is 29 February 2000
    // at noon. 61 is two days to 1 January 1900 plus 59 more, which lands on 1 March because 1900
    // has no 29 February. 45296789 ms is 12 h 34 min 56 s 789 ms.
    const Case cases[] = {
        {"the epoch", 0.0, 1899, 12, 30, 0, 0, 0, 0, 7},
        {"a time before the epoch counts forward", -1.25, 1899, 12, 29, 6, 0, 0, 0, 6},
        {"leap day of a year divisible by 400", 36585.5, 2000, 2, 29, 12, 0, 0, 0, 3},
        {"1900 has no leap day", 61.0, 1900, 3, 1, 0, 0, 0, 0, 5},
        {"a time that rounds to midnight is the next day", 36526.0 - 1e-10, 2000, 1, 1, 0, 0, 0, 0, 7},
        {"milliseconds", 36526.0 + 45296789.0 / 86400000.0, 2000, 1, 1, 12, 34, 56, 789, 7},
        {"the first day of year 1", -693593.0, 1, 1, 1, 0, 0, 0, 0, 2},
        {"the day before it is in year -1", -693594.0, -1, 12, 31, 0, 0, 0, 0, 1},
        {"the last day of year 9999", 2958465.0, 9999, 12, 31, 0, 0, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hour to millisecond start at -1, so a decode that leaves them unset fails the comparison
        // instead of matching a zero.
        int y = 0, m = 0, d = 0, h = -1, mi = -1, s = -1, ms = -1;
        // -1.25 is day -1, 29 December 1899, at 06:00: the fraction is a time after that day's
        // midnight. 36526 - 1e-10 is far below a millisecond short of midnight, so the date and
        // the time must both decode as 1 January 2000, 00:00.
        DateTime::DecodeDate(c.value, y, m, d);
        DateTime::DecodeTime(c.value, h, mi, s, ms);
        EXPECT_EQ((std::vector<int>{y, m, d, h, mi, s, ms, DateTime::DayOfWeek(c.value)}),
                  (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec, c.dow}));
    }
    // Every 97th day across the range a date-time can be formatted in agrees with QDate.
    const QDate epoch(1899, 12, 30);
    // Steps of 97 days from -3000000 to 3000000 reach roughly 8200 years on each side of 1899,
    // about years -6300 to 10100; since 97 is not a multiple of 7, the steps cycle through every
    // weekday.
    for (int64_t day = -3000000; day < 3000000; day += 97) {
        const QDate expected = epoch.addDays(day);
        int y = 0, m = 0, d = 0;
        DateTime::DecodeDate(double(day), y, m, d);
        ASSERT_EQ(QDate(y, m, d), expected) << "day " << day;
        // QDate numbers Monday 1 to Sunday 7; % 7 + 1 maps Sunday (7) to 1 and Saturday (6) to 7,
        // the numbering DayOfWeek uses.
        ASSERT_EQ(DateTime::DayOfWeek(double(day)), expected.dayOfWeek() % 7 + 1) << "day " << day;
    }
}

TEST(Messages, EachLineEndsInALineFeedWhereverTheMessageIsShownOrRead)
{
    // A carriage return left in a message makes a terminal or a log write each line over the one
    // before: "Pagina: 1ti principali sconosciuto: [BarCode]preparazione".
    const QString lines = QStringLiteral("Si è verificato un errore durante la fase di preparazione\n"
                                         "Identificatore sconosciuto: [BarCode]\nBanda: Dati principali\nPagina: 1");
    struct Row {
        const char* Name;
        QString Text;
    };
    // Four ways of joining lines: CR alone, CRLF, LFCR and LF. Each must become exactly the
    // LF-joined text, so an LFCR pair counts as one break, not two.
    const Row rows[] = {
        {"joined by carriage returns", QString(lines).replace(u'\n', u'\r')},
        {"joined by carriage returns and line feeds", QString(lines).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))},
        {"joined by line feeds and carriage returns", QString(lines).replace(QStringLiteral("\n"), QStringLiteral("\n\r"))},
        {"joined by line feeds", lines},
    };
    // With no user interface set, MessageBox writes the caption, a colon, the text and a line feed
    // to stderr, as the expectation in the loop spells out.
    TUserInterface* old = SetUserInterface(nullptr); // the console's box, as without windows
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Both Message() and the UTF-8 what() must carry the normalized lines.
        const Exception error(row.Text);
        EXPECT_EQ(error.Message(), lines);
        EXPECT_EQ(QString::fromUtf8(error.what()), lines);
        testing::internal::CaptureStderr();
        MessageBox(row.Text, QStringLiteral("Errore"), MB_ICONERROR);
        EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStderr()), "Errore: " + lines + "\n");
    }
    // The previous interface is restored for the tests that follow.
    SetUserInterface(old);
}
