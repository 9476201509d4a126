#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/template/TemplateFile.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"

#include "support/TemplateBuilder.h"
#include "support/TemplateFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class TTemplateDamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineUnits();
        ResetEngineState();
        RegisterTestAddIn();
    }
    void TearDown() override { ResetEngineState(); }

    // A report with datasets, variables and several pages, so that a damaged load has plenty to
    // leave half-read.
    void Prefill(TnbReport& report)
    {
        report.Clear();
        report.Pages->Add();
        AddView<TnbMemoView>(report, 1);
        auto* dataset = new TnbDataset(nullptr);
        dataset->SetName("Prima");
        report.Datasets.Add("Prima", dataset);
        report.Values->NameList.SetString(report.Values->AddEntry(), "Prima");
        report.Variables.Add("Prima");
    }

    // What every damaged body leaves: its message, one empty page, no datasets.
    void ExpectDamaged(const TnbReport& report, const std::string& row)
    {
        ASSERT_FALSE(Ui.Ui.Messages.empty()) << row;
        const auto& last = Ui.Ui.Messages.back();
        EXPECT_EQ(last.Text, TemplateDamagedMessage()) << row;
        EXPECT_EQ(last.Caption, "Errore") << row;
        EXPECT_EQ(last.Flags, MB_ICONERROR) << row;
        ASSERT_EQ(report.Pages->Count(), 1) << row;
        EXPECT_TRUE(report.Pages->Pages(0)->Objects.empty()) << row;
        EXPECT_EQ(report.Pages->Pages(0)->PaperSize, 9) << row;
        EXPECT_EQ(report.Datasets.Count(), 0) << row;
    }

    THostForm Host;
    TScopedRecordingUserInterface Ui;
};

TTemplateBuilder Start(int version = 29)
{
    TTemplateBuilder t(version);
    if (version > 22)
        t.DatasetCount(0);
    t.Preamble().Page({});
    return t;
}

TTemplateBuilder::TObject Picture()
{
    TTemplateBuilder::TObject o;
    o.Flags = 5;
    return o;
}

TTemplateBuilder SubReports(std::initializer_list<std::pair<uint8_t, int32_t>> links)
{
    TTemplateBuilder t = Start();
    t.Page({}).Page({});
    for (auto [page, shows] : links)
        t.Object(otSubReport, page, {}).I32(shows);
    return t;
}

} // namespace

TEST_F(TTemplateDamageTest, DamagedBodiesLeaveOneEmptyPageAndATestableFailure)
{
    const QString unknownAddIn = QStringLiteral("Oggetto non trovato : %1.\nUn componente avanzato presente nel report, "
                                                "\nnon è stato inserito nel programma che ne fa uso.");
    struct Row {
        QByteArray Bytes;
        QString FirstMessage; // shown before the damage message, when any
    };
    const Row rows[] = {
        /* 0 */ {QByteArray()},
        /* 1 */ {QByteArray(1, char(29))},                                            // no dataset count
        /* 2 */ {TTemplateBuilder(29).DatasetCount(0x7FFFFFFF).Bytes},                 // a huge count
        /* 3 */ {TTemplateBuilder(29).DatasetCount(-1).Bytes},
        /* 4 */ {TTemplateBuilder(29).DatasetCount(2).PlainDataset("A").Bytes},        // one entry of two
        /* 5 */ {Start().Object(otBand, 1, {}).Bytes},                                // no page 1
        /* 6 */ {Start().Object(5, 0, {}).Bytes},                                     // no class for code 5
        /* 7 */ {Start().Object(otAddIn, 0, {}, "TnbNessuno").Bytes, unknownAddIn.arg("TnbNessuno")},
        /* 8 */ {Start().Object(otAddIn, 0, {}, "tnbtestaddinview").I32(0).Bytes, unknownAddIn.arg("tnbtestaddinview")},
        /* 9 */ {SubReports({{0, 0}}).Bytes},                                         // shows its own page
        /* 10 */ {SubReports({{0, 1}, {1, 2}, {2, 0}}).Bytes},                        // a cycle
        /* 11 */ {SubReports({{0, 3}}).Bytes},                                        // no such page
        /* 12 */ {SubReports({{0, -1}}).Bytes},
        /* 13 */ {Start().Object(otPicture, 0, Picture()).U8(1).I32(3).Bytes},       // end before the data
        /* 14 */ {Start().Object(otPicture, 0, Picture()).U8(1).I32(100000).Bytes},  // end past the stream
        /* 15 */ {Start().Object(otPicture, 0, Picture()).PictureData(5, "BM").Bytes}, // no such format
        /* 16 */ {Start().Object(otPicture, 0, Picture()).PictureData(1, QByteArray(40, 'x')).Bytes},
        /* 17 */ {Start().Object(otPicture, 0, Picture()).PictureData(4, QByteArray("\xFF\xD8", 2)).Bytes},
        /* 18 */ {Start().U8(otBand).U8(0).I32(1).I32(2).Bytes},                     // a record cut short
        /* 19 */ {Start().U8(0xFF).I32(9).Bytes},                                     // a page header cut short
        /* 20 */ {Start().U8(0xFE).I32(3).U8(0).I32(0).Bytes},                       // variables cut short
        /* 21 */ {Start().U8(0xFE).I32(0).U16(500).Bytes},                           // a catalogue of 500 lines
        /* 22 */ {Start().U8(otBand).U8(0).I32(0).I32(0).I32(0).I32(0).U16(0).U16(0).I32(1).I32(0).U16(0).I32(0)
                       .U32(0).U16(0xFFFF).Bytes},                                    // a block of 65535 lines
        /* 23 */ {[] {
                      TTemplateBuilder::TObject huge;
                      huge.DX = 2000000000;
                      return Start().Object(otBand, 0, huge).Bytes;
                  }()},
        /* 24 */ {[] {
                      TTemplateBuilder::TPage page;
                      page.PaperWidth = 1627391452; // no paper is 160 km wide
                      return Start().Page(page).Bytes;
                  }()},
        /* 25 */ {[] {
                      TTemplateBuilder::TPage page;
                      page.ColumnCount = -3;
                      return Start().Page(page).Bytes;
                  }()},
        /* 26 */ {[] {
                      TTemplateBuilder::TPage page;
                      page.Margins = {38, 1200, 38, 57}; // the top margin below the A4 sheet's foot
                      return Start().Page(page).Bytes;
                  }()},
        /* 27 */ {[] {
                      TTemplateBuilder::TPage page;
                      page.Margins = {400, 38, 400, 57}; // the side margins meet
                      return Start().Page(page).Bytes;
                  }()},
        /* 28 */ {[] {
                      TTemplateBuilder::TPage page;
                      page.ColumnCount = 718; // one more than the pixels between A4's margins
                      return Start().Page(page).Bytes;
                  }()},
        /* 29 */ {[] {
                      TTemplateBuilder::TPage page;
                      page.ColumnCount = 5753; // each 0 pixels wide
                      return Start().Page(page).Bytes;
                  }()},
    };
    TnbReport report;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::string row = "row " + std::to_string(i);
        Prefill(report);
        Ui.Ui.Messages.clear();
        EXPECT_FALSE(LoadTemplate(report, rows[i].Bytes)) << row;
        ExpectDamaged(report, row);
        EXPECT_EQ(Ui.Ui.Messages.size(), rows[i].FirstMessage.isEmpty() ? 1u : 2u) << row;
        if (!rows[i].FirstMessage.isEmpty()) {
            EXPECT_EQ(Ui.Ui.Messages.front().Text, rows[i].FirstMessage) << row;
            EXPECT_EQ(Ui.Ui.Messages.front().Caption, "Errore") << row;
        }
        // Nothing half-read: the variables and the catalogue are those from before.
        EXPECT_EQ(report.Values->Count(), 1) << row;
        EXPECT_EQ(report.Variables.ToQStringList(), QStringList{"Prima"}) << row;
    }
}

TEST_F(TTemplateDamageTest, AWholeVariablesRecordBeforeTheDamageStays)
{
    TTemplateBuilder t = Start();
    t.Variables({{0, 0, "", "", "Nuova"}}, {"Nuova"}).Object(7, 0, {});
    TnbReport report;
    Prefill(report);
    EXPECT_FALSE(LoadTemplate(report, t.Bytes));
    ExpectDamaged(report, "variables then a bad record");
    ASSERT_EQ(report.Values->Count(), 1);
    EXPECT_EQ(report.Values->NameList[0], "Nuova");
    EXPECT_EQ(report.Variables.ToQStringList(), QStringList{"Nuova"});
}

TEST_F(TTemplateDamageTest, EveryPrefixOfAValidTemplateLoadsOrFailsCleanly)
{
    TnbReport original;
    FillDocument(original, Host);
    const QByteArray bytes = SavedTemplate(original);
    TnbReport report(&Host);
    int damaged = 0;
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Ui.Ui.Messages.clear();
        const bool loaded = LoadTemplate(report, bytes.left(n));
        if (!loaded) {
            ++damaged;
            ExpectDamaged(report, "prefix " + std::to_string(n));
        } else {
            // Only a cut at a record boundary reads as a shorter template.
            EXPECT_TRUE(Ui.Ui.Messages.empty()) << "prefix " << n;
        }
    }
    EXPECT_GT(damaged, bytes.size() / 2);
    Ui.Ui.Messages.clear();
    EXPECT_TRUE(LoadTemplate(report, bytes));
    EXPECT_EQ(SavedTemplate(report), bytes) << "the report works after all those failures";
}

TEST_F(TTemplateDamageTest, OnlyCorruptedPicturesBeyondTheirRecordAreRefused)
{
    // A picture record of format 1 to 4 without image bytes reads nothing outside its record
    // and writes back the same.
    for (uint8_t format : {1, 2, 3, 4}) {
        TTemplateBuilder t = Start();
        t.Object(otPicture, 0, Picture()).PictureData(format, QByteArray());
        TnbReport report;
        ASSERT_TRUE(LoadTemplate(report, t.Bytes)) << int(format);
        const auto* picture = dynamic_cast<TnbPictureView*>(report.Pages->Pages(0)->Objects.at(0));
        ASSERT_TRUE(picture && picture->Picture) << int(format);
        EXPECT_TRUE(picture->Picture->Empty());
        EXPECT_EQ(SavedTemplate(report).mid(4), t.Bytes.mid(4).append(char(0xFE)).append(QByteArray(6, '\0')))
            << int(format);
    }
}

TEST_F(TTemplateDamageTest, RandomlyCorruptedTemplatesNeverHurtTheReader)
{
    TnbReport original;
    FillDocument(original, Host);
    const QByteArray bytes = SavedTemplate(original);
    TnbReport report(&Host);
    std::mt19937 random(20261214);
    for (int round = 0; round < 1500; ++round) {
        QByteArray damaged = bytes;
        const int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c)
            damaged[qsizetype(random() % quint32(damaged.size()))] = char(random() & 0xFF);
        Ui.Ui.Messages.clear();
        try {
            if (!LoadTemplate(report, damaged))
                ExpectDamaged(report, "round " + std::to_string(round));
        } catch (const Exception&) {
            // The failures the format lets reach the caller (an old template naming a component
            // that is no dataset): the report stays usable.
        }
        // Whatever was read can be written and read back.
        const QByteArray again = SavedTemplate(report);
        Ui.Ui.Messages.clear();
        EXPECT_TRUE(LoadTemplate(report, again)) << "round " << round;
    }
}
