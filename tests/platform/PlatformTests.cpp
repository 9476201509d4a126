/*
 * Tests for the platform layer's binary and file streams, Windows-1252 text, case-insensitive
 * sorted string lists, owned components, form resources and day-count dates. Each test builds its
 * objects locally and checks them with GoogleTest expectations. The component and resource tests
 * share TTestComponent. Its published properties and its defined properties are what
 * WriteComponentResource writes and ReadComponentResource reads back. The resource test reads into
 * a second tree that already holds a child with the same name.
 */
#include "platform/Component.h"
#include "platform/DateTime.h"
#include "platform/FormResource.h"
#include "platform/StringList.h"
#include "platform/Streams.h"
#include "platform/Win1252.h"

#include <gtest/gtest.h>

TEST(Streams, ShortReadThrowsAndLittleEndianRoundTrips)
{
    TMemoryStream s;
    s.WriteI32(-2);
    s.WriteU16(0xBEEF);
    s.WriteF64(1.5);
    // Little-endian: -2 as a 32-bit two's-complement value is the bytes FE FF FF FF, lowest byte
    // first.
    EXPECT_EQ(s.Data().left(4), QByteArray::fromHex("feffffff"));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadI32(), -2);
    EXPECT_EQ(s.ReadU16(), 0xBEEF);
    EXPECT_EQ(s.ReadF64(), 1.5);
    // 4 + 2 + 8 = 14 bytes were written and all of them read, so even one more byte is a short
    // read that must throw rather than return zero.
    EXPECT_THROW(s.ReadU8(), EReadError);
    s.SetPosition(12);
    EXPECT_THROW(s.ReadI32(), EReadError) << "two bytes left, four asked";
    // A negative byte count is refused with the same error as a read past the end.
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
        // Reopening with fmCreate and dropping the stream without Commit must leave the committed
        // "old" contents on disk, as the final read expects.
        TFileStream f(name, TFileStream::fmCreate);
        f.WriteBytes("new, never committed");
    }
    TFileStream f(name, TFileStream::fmOpenRead);
    EXPECT_EQ(f.ReadBytes(f.Size()), QByteArray("old"));
}

TEST(Win1252, RoundTripsTheCodePageAndReplacesTheRest)
{
    const QString text = QStringLiteral("Perché € 10 – “sì” \u0080");
    // The last character, U+0080, is cut from both sides, so only the characters before it must
    // survive encoding and decoding.
    EXPECT_EQ(Win1252::Decode(Win1252::Encode(text)).left(text.size() - 1), text.left(text.size() - 1));
    EXPECT_EQ(Win1252::Encode(QStringLiteral("€")), QByteArray("\x80"));
    // A character outside the code page encodes as a single question mark.
    EXPECT_EQ(Win1252::Encode(QStringLiteral("ж")), QByteArray("?"));
    // Each of the 256 byte values must decode and encode back to the same byte.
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
    // "Alpha" and "ALPHA" compare equal ignoring case, so they take places 0 and 1 in an order the
    // test leaves open, and only their lower-case form is checked.
    EXPECT_EQ(list[0].toLower(), "alpha");
    EXPECT_EQ(list[2], "beta");
    // Lookup in a sorted list ignores case too.
    EXPECT_EQ(list.IndexOf("BETA"), 2);
    EXPECT_EQ(list.IndexOf("delta"), -1);
    // A CRLF and a lone LF both end a line, and the text replaces the four items, which leaves
    // three lines.
    list.SetText("a\r\nb\nc");
    EXPECT_EQ(list.Count(), 3);
}

namespace {
// A component with three published properties and two defined properties, used by the component
// and resource tests; Destroyed, when set, points at a counter that the destructor increments, so
// a test can see that an owner freed it.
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
        // Data takes part in the resource only when it is non-empty, so the round trip below
        // expects it to stay empty.
        filer.DefineBinaryProperty(
            "Data", [this](TStream& s) { Data = s.ReadBytes(s.Size()); }, [this](TStream& s) { s.WriteBytes(Data); },
            !Data.isEmpty());
        // "Ppi" has a writer but no reader (nullptr); the resource test expects the written
        // integer still to reach the published Ppi on reading.
        filer.DefineProperty("Ppi", nullptr, [this](TWriter& w) { w.WriteInteger(Ppi); }, true);
    }
    bool Flag = true;
    QString Title;
    int Ppi = 96;
    QByteArray Data;
    int* Destroyed = nullptr;
};
} // namespace

TEST(Components, OwnerFreesOwnedAndNamesIgnoreAsciiCase)
{
    int destroyed = 0;
    auto* owner = new TTestComponent();
    auto* child = new TTestComponent(owner);
    child->SetName("nbReport");
    // Only the child counts its destruction, because the owner's own Destroyed stays null.
    child->Destroyed = &destroyed;
    // The lookup in capitals still finds "nbReport".
    EXPECT_EQ(owner->FindComponent("NBREPORT"), child);
    auto* other = new TTestComponent(owner);
    // A second component of the same owner may not take a name that differs only in case.
    EXPECT_THROW(other->SetName("NbReport"), Exception);
    delete owner;
    // Deleting the owner frees the child; other is freed too, but it has no counter.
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
        // Each prefix is read into a fresh tree with the same named child, so the cut itself is
        // the only cause of failure.
        TTestComponent r;
        (new TTestComponent(&r))->SetName("Child");
        // The view covers the first n bytes of the written resource, from empty up to one byte
        // short.
        TBufferStream part(s.Memory(), n);
        EXPECT_THROW(ReadComponentResource(part, r), EReadError) << "prefix " << n;
    }
}

TEST(DateTime, DaysCountFromTheEpoch)
{
    TDateTime d;
    ASSERT_TRUE(DateTime::TryEncodeDate(2000, 1, 1, d));
    // 1 January 2000 is 36526 days after the origin of the day count.
    EXPECT_EQ(d, 36526.0);
    // 2001 is not a leap year, so it has no 29 February.
    EXPECT_FALSE(DateTime::TryEncodeDate(2001, 2, 29, d));
    // Days are numbered with Sunday as 1, so Saturday is 7.
    EXPECT_EQ(DateTime::DayOfWeek(36526.0), 7) << "1 January 2000 was a Saturday";
    const QDateTime back = DateTime::ToQDateTime(36526.75);
    // The fraction .75 of a day is 18 hours.
    EXPECT_EQ(back.time(), QTime(18, 0));
}
