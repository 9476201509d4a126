/*
 * Tests the factory that turns a stored type code, plus a class name for add-ins, into a new view
 * object. Built-in codes give their classes, tied to the engine's active report. Add-ins are
 * looked up by exact class name in a registration table of at most kMaxAddInObjects entries. A
 * failed lookup shows an error message and aborts. The factory stamps the add-in type code on
 * whatever it creates.
 */
#include "engine/objects/BandView.h"
#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/objects/MemoView.h"
#include "engine/objects/PictureView.h"
#include "engine/objects/SubReportView.h"
#include "engine/objects/ViewFactory.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"

#include "support/TemplateFixtures.h"

#include <gtest/gtest.h>

namespace {
// An add-in whose own constructor sets another type code.
class TnbOddView : public TnbView {
public:
    // Its constructor sets otPicture on purpose, so the test can show the factory overwrites the
    // code.
    explicit TnbOddView(TnbReport* report) : TnbView(report, QStringLiteral("TnbOddView")) { ObjectType = otPicture; }
    QString ClassName() const override { return QStringLiteral("TnbOddView"); }
    void Draw(TCanvas&) override {}
};
} // namespace

TEST(ViewFactory, TypeCodesCreateTheirClassesForTheActiveReport)
{
    StartEngineUnits();
    ResetEngineState();
    TnbReport report;
    Engine().ActiveReport = &report;
    auto memo = CreateViewByType(otMemo, QString());
    EXPECT_TRUE(dynamic_cast<TnbMemoView*>(memo.get()));
    EXPECT_TRUE(dynamic_cast<TnbPictureView*>(CreateViewByType(otPicture, QString()).get()));
    EXPECT_TRUE(dynamic_cast<TnbBandView*>(CreateViewByType(otBand, QString()).get()));
    auto sub = CreateViewByType(otSubReport, QString());
    ASSERT_TRUE(dynamic_cast<TnbSubReportView*>(sub.get()));
    static_cast<TnbSubReportView*>(sub.get())->Deleting = 1;
    EXPECT_EQ(memo->Report, &report);
    EXPECT_EQ(memo->ObjectType, otMemo);
    // These codes give no view, even when a valid class name is passed.
    for (int code : {4, 5, 9, 11, 200, 255})
        EXPECT_FALSE(CreateViewByType(uint8_t(code), "TnbMemoView")) << code;
    ResetEngineState();
}

TEST(ViewFactory, AddInsAreFoundByTheirExactClassName)
{
    StartEngineUnits();
    ResetEngineState();
    RegisterTestAddIn();
    // The static guard registers the class only once per process, however often this test runs.
    static const bool once = [] {
        RegisterAddInObject(ViewClassOf<TnbOddView>("TnbOddView"), nullptr, "Dispari", nullptr);
        return true;
    }();
    (void)once;
    auto odd = CreateViewByType(otAddIn, "TnbOddView");
    ASSERT_TRUE(dynamic_cast<TnbOddView*>(odd.get()));
    EXPECT_EQ(odd->ObjectType, otAddIn) << "whatever its constructor set";

    TScopedRecordingUserInterface ui;
    // Lookup is case sensitive: the lowercase name is not found. One error message box is shown
    // and EAbort is thrown.
    EXPECT_THROW(CreateViewByType(otAddIn, "tnboddview"), EAbort);
    ASSERT_EQ(ui.Ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Ui.Messages[0].Text, "Oggetto non trovato : tnboddview.\nUn componente avanzato presente nel report, "
                                      "\nnon è stato inserito nel programma che ne fa uso.");
    EXPECT_EQ(ui.Ui.Messages[0].Caption, "Errore");
    EXPECT_EQ(ui.Ui.Messages[0].Flags, MB_ICONERROR);
}

TEST(ViewFactory, TheTableHoldsThirtyTwoEntries)
{
    RegisterTestAddIn();
    while (AddInObjectCount < kMaxAddInObjects)
        RegisterAddInObject(ViewClassOf<TnbOddView>("TnbOddView"), nullptr, "Riempitivo", nullptr);
    // Once the table is full, a further registration throws and the count stays at the maximum.
    // The earlier entries, starting with the test add-in, stay usable.
    EXPECT_THROW(RegisterAddInObject(ViewClassOf<TnbOddView>("TnbOddView"), nullptr, "Di troppo", nullptr), Exception);
    EXPECT_EQ(AddInObjectCount, kMaxAddInObjects);
    EXPECT_EQ(AddInObjects[0].ClassRef.ClassName, "TnbTestAddInView");
    EXPECT_TRUE(dynamic_cast<TnbTestAddInView*>(CreateViewByType(otAddIn, "TnbTestAddInView").get()));
}
