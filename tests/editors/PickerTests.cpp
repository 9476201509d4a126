/*
 * Tests for the two picker dialogs. The field picker lists a category's fields after a "[Nessuno]"
 * entry and gives a quoted reference for the entry clicked. It remembers the last category in
 * LastFieldCategory across dialogs, and a table that fails to open is reported without being
 * remembered. The variable picker lists the active report's categories and variables and answers
 * to clicks, Enter and Esc. The fixture clears the remembered category before and after each test,
 * so no test inherits another's choice.
 */
#include "EditorTestSupport.h"

#include "editors/FieldsForm.h"
#include "editors/VarForm.h"
#include "platform/data/DataSet.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Clicks the centre of the item's rectangle on the viewport, so the list's own mouse handling runs
// as it does for a user.
void ClickEntry(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    // ASSERT in a helper only returns from the helper; that is why this function returns void.
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// A table whose opening fails, as a table whose file is gone.
class TBrokenDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;

protected:
    // Opening always throws with this text, so a test can expect that exact message to be shown.
    void InternalOpen() override { throw Exception(QStringLiteral("Tabella non disponibile")); }
    void InternalClose() override {}
    int InternalRecordCount() const override { return 0; }
    QVariant InternalGetValue(int, int) const override { return {}; }
    void InternalSetRecord(int, std::vector<QVariant>) override {}
    void InternalInsertRecord(int, std::vector<QVariant>) override {}
    void InternalDeleteRecord(int) override {}
};

class TFieldsFormTest : public ::testing::Test {
protected:
    void SetUp() override { LastFieldCategory().clear(); }
    void TearDown() override { LastFieldCategory().clear(); }
    TEditorFixture Data;
};
} // namespace

TEST_F(TFieldsFormTest, ChoosingAnEntryGivesItsReference)
{
    // Each row: the category and list position clicked; the result and the text given.
    struct Row {
        const char* Name;
        QString Category;
        int Entry;
        int Result;
        QString Text;
    };
    // A reference is the category, a dot and the field name in double quotes, for example
    // Orders."Order date". "Altro" lists nine entries: "[Nessuno]" at 0, PAGE# at 1 and TOTALPAGES
    // at 8.
    const Row rows[] = {
        {"a field of the report's own window", "Orders", 1, QDialog::Accepted, "Orders.\"Total\""},
        {"a field with a blank", "Orders", 2, QDialog::Accepted, "Orders.\"Order date\""},
        {"a field of another window", "Shop.Clients", 1, QDialog::Accepted, "Shop.Clients.\"Name\""},
        {"[Nessuno] cancels", "Orders", 0, QDialog::Rejected, ""},
        {"the first special variable", "Altro", 1, QDialog::Accepted, "PAGE#"},
        {"the second special variable", "Altro", 2, QDialog::Accepted, "DATE"},
        {"the last special variable", "Altro", 8, QDialog::Accepted, "TOTALPAGES"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TFieldsForm form;
        form.show();
        Choose(form.ValCombo, row.Category);
        ClickEntry(form.ValList, row.Entry);
        // Clicking any entry, including "[Nessuno]", closes the dialog.
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), row.Result);
        EXPECT_EQ(form.FieldText, row.Text);
    }
}

TEST_F(TFieldsFormTest, ListsAndTheRememberedCategory)
{
    {
        TFieldsForm form;
        form.show();
        // With nothing remembered, the combo starts on its entry 0, "Archive.Items".
        EXPECT_EQ(form.ValCombo->currentText(), QStringLiteral("Archive.Items")) << "entry 0 at first";
        EXPECT_EQ(Items(form.ValList), (QStringList{"[Nessuno]", "Code"}));
        Choose(form.ValCombo, "Altro");
        EXPECT_EQ(form.ValList->count(), 9);
        Choose(form.ValCombo, "Orders");
        EXPECT_EQ(Items(form.ValList), (QStringList{"[Nessuno]", "Total", "Order date"}));
        form.ValList->setFocus();
        // Giving the list focus must not select anything, so the dialog stays open.
        EXPECT_TRUE(form.isVisible()) << "the list taking the focus chooses nothing";
        // Rejecting still leaves "Orders" remembered, as the next dialog shows.
        form.reject();
    }
    TFieldsForm again;
    again.show();
    EXPECT_EQ(again.ValCombo->currentText(), QStringLiteral("Orders"));
    EXPECT_EQ(again.ValList->count(), 3);
    again.ValList->setFocus();
    again.ValList->setCurrentRow(2);
    // Enter on the current row chooses it, just as a click does.
    QTest::keyClick(again.ValList, Qt::Key_Return);
    EXPECT_EQ(again.result(), QDialog::Accepted) << "Enter chooses";
    EXPECT_EQ(again.FieldText, QStringLiteral("Orders.\"Order date\""));
}

TEST_F(TFieldsFormTest, ATableThatCannotOpenIsToldAndNotRemembered)
{
    TRecordingUserInterface ui;
    TUserInterface* old = SetUserInterface(&ui);
    auto* broken = new TBrokenDataSet(Data.Form.get());
    broken->SetName(QStringLiteral("Broken"));
    {
        TFieldsForm form;
        form.show();
        Choose(form.ValCombo, "Orders");
        // "Broken" throws when opened: its list keeps only "[Nessuno]" and the exception text is
        // shown once.
        Choose(form.ValCombo, "Broken");
        EXPECT_EQ(Items(form.ValList), QStringList{"[Nessuno]"});
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("Tabella non disponibile"));
        form.reject();
    }
    // The failed category is not remembered; the last one that opened, "Orders", stays.
    EXPECT_EQ(LastFieldCategory(), QStringLiteral("Orders"));
    SetUserInterface(old);
}

TEST(TVarFormTest, CategoriesVariablesAndKeys)
{
    TEditorFixture data;
    // Each row: the category chosen, the key or click, the result and the variable selected.
    struct Row {
        const char* Name;
        QString Category;
        std::function<void(TVarForm&)> Act;
        int Result;
        QString Selected;
    };
    const Row rows[] = {
        {"a click on a variable", "Totali", [](TVarForm& f) { ClickEntry(f.Variables, 0); }, QDialog::Accepted,
         "Somma"},
        {"Enter with none selected", "Cliente",
         [](TVarForm& f) {
             f.Variables->setFocus();
             QTest::keyClick(f.Variables, Qt::Key_Return);
         },
         QDialog::Accepted, ""},
        {"arrow then Enter", "Cliente",
         [](TVarForm& f) {
             f.Variables->setFocus();
             f.Variables->setCurrentRow(1);
             QTest::keyClick(f.Variables, Qt::Key_Return);
         },
         QDialog::Accepted, "Cognome"},
        {"Esc", "Cliente",
         [](TVarForm& f) {
             f.Variables->setFocus();
             QTest::keyClick(f.Variables, Qt::Key_Escape);
         },
         QDialog::Rejected, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TVarForm form;
        form.show();
        // The fixture's active report gives two categories.
        EXPECT_EQ(form.Categories->count(), 2);
        Choose(form.Categories, row.Category);
        row.Act(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), row.Result);
        EXPECT_EQ(form.SelectedVariable(), row.Selected);
    }
    // With no active report, the picker has no catalogue to list, so both lists stay empty.
    Engine().ActiveReport = nullptr;
    TVarForm empty;
    empty.show();
    EXPECT_EQ(empty.Categories->count(), 0) << "no report, no catalogue";
    EXPECT_EQ(empty.Variables->count(), 0);
}
