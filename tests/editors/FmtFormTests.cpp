/*
 * Tests that drive the format dialog the way a user would. Combo entries are chosen with an
 * explicit activated signal, text is typed through key events, and the dialog is confirmed or
 * cancelled with its buttons. The fixture installs a recording user interface, so any message the
 * dialog shows is captured in Ui.Messages; TearDown restores the previous interface. Open sets the
 * word and the pattern before show(), and the tests expect the selection shown to follow that
 * word. The cases cover opening on each kind of word, writing every category and kind, editing
 * decimals, separator and pattern, and the text objects' popup command applying the dialog to
 * every selected object.
 */
#include "EditorTestSupport.h"

#include "editors/FmtForm.h"
#include "engine/expr/FormatTables.h"
#include "engine/expr/FormatValue.h"
#include "engine/objects/MemoView.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "platform/gui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Chooses an entry of a combo box as the user does.
void Choose(QComboBox* box, int index)
{
    // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand.
    // Without it, the dialog's handlers for a user's choice would never run.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Replaces the edit's whole text by typing it one key at a time, so the edit's handlers see every
// intermediate text, for example "2", then "25", then "256".
void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // Selecting all makes the first key replace the old text instead of appending to it.
    edit->selectAll();
    // An empty text still needs one key: Backspace deletes the selection, which leaves the edit
    // empty.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        // ASCII characters are sent as ordinary key clicks; anything else cannot be expressed by
        // toLatin1 as a key.
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            // A character of another keyboard layout comes as a key event carrying its text.
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Each test gets a fresh recording interface; the previous interface is kept so it can be put back
// after the test.
class TFmtFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUserInterface returns the interface it replaces, which TearDown reinstates.
        FOldUi = SetUserInterface(&Ui);
    }
    void TearDown() override { SetUserInterface(FOldUi); }

    // A dialog opened on a word and pattern, as the caller opens it.
    std::unique_ptr<TFmtForm> Open(TnbFormat word, const QString& pattern = {})
    {
        auto form = std::make_unique<TFmtForm>();
        form->Format = word;
        // The pattern goes into Edit1 before show(), as it would when a caller opens the dialog on
        // an object's existing pattern.
        form->Edit1->setText(pattern);
        form->show();
        return form;
    }

    TRecordingUserInterface Ui;

private:
    TUserInterface* FOldUi = nullptr;
};
} // namespace

TEST_F(TFmtFormTest, OpeningShowsTheWordsCategoryKindAndPanel)
{
    // Each row: the word opened; the category and kind selected (-1 none); which panel shows.
    struct Row {
        const char* Name;
        TnbFormat Word;
        int Category, Kind;
        bool Panel1, Panel2;
        const char* Decimals;
        const char* Separator;
    };
    // For example, MakeFormat(fcNumber, 1, 2, ',') selects category 1 and kind 1, shows the number
    // panel Panel1, and fills Edit3 with "2" and SplEdit with ",". Kind 4 shows Panel2 instead,
    // and leaves the decimals at "0" and the separator empty.
    const Row rows[] = {
        {"default word of a new object", MakeFormat(fcText, 0, 2, ','), 0, 0, false, false, "0", ""},
        {"number kind 1, 2 decimals, comma", MakeFormat(fcNumber, 1, 2, ','), 1, 1, true, false, "2", ","},
        {"number kind 3, 12 decimals, point", MakeFormat(fcNumber, 3, 12, '.'), 1, 3, true, false, "12", "."},
        {"number custom pattern", MakeFormat(fcNumber, 4, 2, ','), 1, 4, false, true, "0", ""},
        {"date custom pattern", MakeFormat(fcDate, 4, 0, ','), 2, 4, false, true, "0", ""},
        {"boolean kind 3 has no item", MakeFormat(fcBoolean, 3, 0, ','), 4, -1, false, false, "0", ""},
        {"category above the table selects nothing", 0x07000000u, -1, -1, false, false, "0", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        auto form = Open(row.Word);
        // -1 means the combo has no current item, which is what an out-of-range category or kind
        // must produce.
        EXPECT_EQ(form->ComboBox1->currentIndex(), row.Category);
        EXPECT_EQ(form->ComboBox2->currentIndex(), row.Kind);
        EXPECT_EQ(form->Panel1->isVisible(), row.Panel1);
        EXPECT_EQ(form->Panel2->isVisible(), row.Panel2);
        EXPECT_EQ(form->Edit3->text(), QString::fromLatin1(row.Decimals));
        EXPECT_EQ(form->SplEdit->text(), QString::fromLatin1(row.Separator));
        // The dialog only reads the word while opening; Format changes only through later edits.
        EXPECT_EQ(form->Format, row.Word) << "opening changes nothing";
    }
}

TEST_F(TFmtFormTest, ChoosingEveryCategoryAndKindWritesTheWord)
{
    // Checked against the word's layout: category in bits 24-27, kind in 16-23; the decimals and
    // the separator of the word opened stay.
    for (int category = 0; category < 5; ++category) {
        for (int kind = 0; kind < 5; ++kind) {
            // Pairs whose kind name is an empty string are skipped, because they have no entry to
            // choose.
            if (!*FormatTables::KindNames[category][kind])
                continue;
            SCOPED_TRACE(QStringLiteral("category %1 kind %2").arg(category).arg(kind).toStdString());
            auto form = Open(MakeFormat(fcText, 0, 3, '.'), QStringLiteral("#,##0"));
            Choose(form->ComboBox1, category);
            // Choosing a category resets the kind combo to its first entry.
            EXPECT_EQ(form->ComboBox2->currentIndex(), 0);
            EXPECT_TRUE(form->Edit1->text().isEmpty()) << "a change of category empties the pattern";
            Choose(form->ComboBox2, kind);
            // Only category and kind change; with category 2 and kind 1 the expected word is
            // MakeFormat(2, 1, 3, '.').
            EXPECT_EQ(form->Format, MakeFormat(category, kind, 3, '.'));
            EXPECT_EQ(form->Panel2->isVisible(), kind == 4);
            EXPECT_EQ(form->Panel1->isVisible(), category == fcNumber && kind != 4);
            // Button1 confirms the dialog.
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            EXPECT_EQ(form->result(), QDialog::Accepted);

            // Reopening on the confirmed word must select the same pair again, which proves the
            // word written can be read back.
            auto again = Open(form->Format);
            EXPECT_EQ(again->ComboBox1->currentIndex(), category);
            EXPECT_EQ(again->ComboBox2->currentIndex(), kind);
        }
    }
}

TEST_F(TFmtFormTest, EditsOfDecimalsSeparatorAndPattern)
{
    // Each row: the word opened, the edits, the word and pattern that result, a message shown.
    struct Row {
        const char* Name;
        std::function<void(TFmtForm&)> Edit;
        TnbFormat Word;
        QString Pattern;
        QString Message;
        // nullptr means the row does not check the separator box.
        const char* Box = nullptr; // the separator box's text afterwards, where a row looks at it
    };
    // Every row starts from number kind 1 with 2 decimals and a comma.
    const TnbFormat number = MakeFormat(fcNumber, 1, 2, ',');
    // Because Type sends one key at a time, "256" passes through "2" and "25" first. Both are
    // accepted, then "256" is refused with a message, so the word keeps 25 decimals. The separator
    // rows show that a character the code page can hold is stored as its byte, and one it cannot
    // hold is refused with the box going back to the previous separator.
    const Row rows[] = {
        {"decimals 7", [](TFmtForm& f) { Type(f.Edit3, "7"); }, MakeFormat(fcNumber, 1, 7, ','), "", ""},
        {"decimals 255, the largest", [](TFmtForm& f) { Type(f.Edit3, "255"); }, MakeFormat(fcNumber, 1, 255, ','),
         "", ""},
        {"decimals 256 refused, the kind kept", [](TFmtForm& f) { Type(f.Edit3, "256"); },
         MakeFormat(fcNumber, 1, 25, ','), "", "'256' non è un valore numerico valido"},
        {"negative decimals refused", [](TFmtForm& f) { Type(f.Edit3, "-1"); }, number, "",
         "'-1' non è un valore numerico valido"},
        {"decimals not a number", [](TFmtForm& f) { Type(f.Edit3, "x"); }, number, "",
         "'x' non è un valore numerico valido"},
        {"separator point", [](TFmtForm& f) { Type(f.SplEdit, "."); }, MakeFormat(fcNumber, 1, 2, '.'), "", ""},
        {"separator middle dot, a character of the code page", [](TFmtForm& f) { Type(f.SplEdit, "·"); },
         MakeFormat(fcNumber, 1, 2, char(0xB7)), "", "", "·"},
        {"separator omega refused: it would be stored as \"?\"", [](TFmtForm& f) { Type(f.SplEdit, "Ω"); }, number,
         "", "", ","},
        {"a refused separator leaves the one typed before",
         [](TFmtForm& f) {
             Type(f.SplEdit, ".");
             Type(f.SplEdit, "Ω");
         },
         MakeFormat(fcNumber, 1, 2, '.'), "", "", "."},
        {"separator emptied gives a comma",
         [](TFmtForm& f) {
             Type(f.SplEdit, ".");
             Type(f.SplEdit, "");
         },
         MakeFormat(fcNumber, 1, 2, ','), "", ""},
        {"custom pattern kept with its kind",
         [](TFmtForm& f) {
             Choose(f.ComboBox2, 4);
             Type(f.Edit1, "0.000");
         },
         MakeFormat(fcNumber, 4, 2, ','), "0.000", ""},
        {"change of kind keeps the pattern",
         [](TFmtForm& f) {
             Choose(f.ComboBox2, 4);
             Type(f.Edit1, "0.0");
             Choose(f.ComboBox2, 0);
         },
         MakeFormat(fcNumber, 0, 2, ','), "0.0", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The messages are cleared per row, so back() reflects only this row's edits.
        Ui.Messages.clear();
        auto form = Open(number);
        row.Edit(*form);
        EXPECT_EQ(form->Format, row.Word);
        EXPECT_EQ(form->Edit1->text(), row.Pattern);
        // A row with no message expects an empty QString, so any message shown makes it fail.
        EXPECT_EQ(Ui.Messages.empty() ? QString() : Ui.Messages.back().Text, row.Message);
        if (row.Box) {
            EXPECT_EQ(form->SplEdit->text(), QString::fromUtf8(row.Box));
        }
    }
}

// The format command in a memo's popup menu opens the dialog. Confirming it applies the chosen
// category and kind to every selected object; cancelling it leaves them unchanged.
TEST_F(TFmtFormTest, FormatCommandOfTextObjectsOpensTheDialog)
{
    TEditorFixture data;
    const TUnit unit = UnitNB_fmted();
    // The unit is initialized for the length of the test and finalized at the end.
    unit.Initialize();
    TnbPage* page = data.Report->Pages->Pages(0);
    auto* memo = new TnbMemoView(data.Report);
    auto* other = new TnbMemoView(data.Report);
    page->Objects.push_back(memo);
    page->Objects.push_back(other);
    // Both objects are selected, so the test can check the command reaches the one it was not
    // invoked from.
    memo->Selected = 1;
    other->Selected = 1;
    memo->FormatStr = QStringLiteral("vecchio");
    // A minimal designer whose current page is the page holding both memos; the other overrides do
    // nothing.
    struct TDesigner : TnbDesigner {
        TnbPage* Page = nullptr;
        TnbPage* CurrentPage() override { return Page; }
        void TemplateLoaded() override {}
        void ViewChanged(TnbView*) override {}
    } designer;
    designer.Page = page;
    Globals().ActiveDesigner = &designer;

    TnbPopupMenu menu;
    memo->AddPopupItems(menu);
    TnbPopupItem& command = menu.front();
    // The test asserts that the first popup item is the format command before invoking it.
    ASSERT_EQ(command.Caption, QStringLiteral("Formatta variabile..."));
    QString shownPattern;
    // WhenShown runs the callback once the dialog appears, so the modal dialog can be driven from
    // inside command.OnClick.
    WhenShown<TFmtForm>([&](TFmtForm& form) {
        shownPattern = form.Edit1->text();
        Choose(form.ComboBox1, fcDate);
        Choose(form.ComboBox2, 2);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    command.OnClick(command);
    // The dialog opened on the invoked memo's existing pattern.
    EXPECT_EQ(shownPattern, QStringLiteral("vecchio"));
    EXPECT_EQ(FormatCategory(memo->Format), fcDate);
    EXPECT_EQ(FormatKind(other->Format), 2);
    // Choosing a category empties the pattern, and confirming writes that empty pattern to the
    // other selected object too.
    EXPECT_TRUE(other->FormatStr.isEmpty());

    WhenShown<TFmtForm>([](TFmtForm& form) {
        Choose(form.ComboBox1, fcTime);
        // Button2 cancels after a category change, so nothing is applied.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    });
    command.OnClick(command);
    EXPECT_EQ(FormatCategory(memo->Format), fcDate) << "Annulla leaves the objects";
    Globals().ActiveDesigner = nullptr;
    unit.Finalize();
}
