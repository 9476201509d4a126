/*
 * Tests the barcode object's editor dialog, TCodeBarreForm. Most tests go through Edit: it loads a
 * TnbCodeBarreView into the dialog, works its widgets, closes it with OK or Annulla, and then
 * compares the settings and expression written back. WhenShown runs the test's actions from inside
 * the modal loop that EditView starts, so every action must end by closing the dialog. Other tests
 * cover the insert buttons, which paste through the clipboard, and how earlier focus changes
 * decide what the Variabile button replaces. The last two check the cast error raised for other
 * object kinds and the editor's entry in the add-in table.
 */
#include "EditorTestSupport.h"

#include "barcode/Barcode.h"
#include "barcode/CodeBarreView.h"
#include "editors/CodeBarreForm.h"
#include "editors/ExprEditor.h"
#include "editors/FieldsForm.h"
#include "editors/VarForm.h"
#include "engine/objects/MemoView.h"
#include "engine/objects/PictureView.h"
#include "engine/objects/ViewFactory.h"
#include "platform/core/Exception.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Every set of parameters gets a ratio of 2.5, so the ratio check after each edit shows that the
// dialog leaves the ratio untouched.
TnbBarcodeParams MakeParams(uint8_t typ, bool checksum, bool showText, bool showCheck, int32_t modul)
{
    TnbBarcodeParams p;
    p.SetTyp(typ);
    p.SetChecksum(checksum);
    p.SetShowText(showText);
    p.SetShowCheckSumText(showCheck);
    p.SetModul(modul);
    p.SetRatio(2.5);
    return p;
}

// Opens the editor on the object, lets act look at and change the dialog, then closes it.
void Edit(TnbView& view, std::function<void(TCodeBarreForm&)> act, bool accept = true)
{
    // EditView blocks in the modal loop. The WhenShown timer fires inside that loop, so the
    // callback must press OK or Annulla before EditView can return.
    TCodeBarreForm form;
    WhenShown<TCodeBarreForm>([act, accept](TCodeBarreForm& f) {
        act(f);
        (accept ? f.bOk : f.Cancel)->click();
    });
    form.EditView(&view);
}

// Members are built in declaration order, so Data.Report already exists when View is constructed
// from it.
class TCodeBarreFormTest : public ::testing::Test {
protected:
    TEditorFixture Data;
    TnbCodeBarreView View{Data.Report};
};
} // namespace

TEST_F(TCodeBarreFormTest, LoadsEditsAndWritesBackEverySetting)
{
    // Each row: the object's settings; what the dialog shows; the edits; the settings written.
    struct Row {
        const char* Name;
        TnbBarcodeParams Before;
        int ShownType, ShownModul;
        bool ShowCheckEnabled;
        std::function<void(TCodeBarreForm&)> Act;
        TnbBarcodeParams After;
    };
    // ShownType is the combo index. The rows show that this index equals the type code inside the
    // table. Type 30 is above the table, so the combo shows -1, yet the code 30 is written back
    // unchanged. The module width box stops at 10, so 25 shows 10. Only the low 16 bits are read,
    // so 0x10005 shows 5. A width of 0 shows 1, and stepping down from there stays at 1.
    const Row rows[] = {
        {"kept as loaded", MakeParams(bcCodeEAN13, true, true, true, 2), 14, 2, true, [](TCodeBarreForm&) {},
         MakeParams(bcCodeEAN13, true, true, true, 2)},
        {"every setting changed", MakeParams(bcCode39, false, false, false, 1), 3, 1, false,
         [](TCodeBarreForm& f) {
             f.cbType->setCurrentIndex(bcCodeEAN128C);
             // In this row the check-text box starts disabled. Clicking checksum must enable it,
             // because otherwise the next click on that box would change nothing and the expected
             // value would stay false.
             f.ckCheckSum->click();
             f.ckViewText->click();
             f.ckShowCheckSumText->click();
             f.UpDown->setValue(10);
         },
         MakeParams(bcCodeEAN128C, true, true, true, 10)},
        {"check text stored while disabled", MakeParams(bcCode128B, true, true, true, 3), 6, 3, true,
         [](TCodeBarreForm& f) { f.ckCheckSum->click(); }, MakeParams(bcCode128B, false, true, true, 3)},
        {"type above the table keeps its code", MakeParams(30, false, true, false, 4), -1, 4, false,
         [](TCodeBarreForm&) {}, MakeParams(30, false, true, false, 4)},
        {"module width beyond the control is clamped", MakeParams(bcCodeMSI, false, false, false, 25), 10, 10, false,
         [](TCodeBarreForm&) {}, MakeParams(bcCodeMSI, false, false, false, 10)},
        {"module width read as 16 bits", MakeParams(bcCodeMSI, false, false, false, 0x10005), 10, 5, false,
         [](TCodeBarreForm&) {}, MakeParams(bcCodeMSI, false, false, false, 5)},
        {"module width 0 shows 1", MakeParams(bcCodePostNet, false, false, false, 0), 11, 1, false,
         [](TCodeBarreForm& f) { f.UpDown->stepDown(); }, MakeParams(bcCodePostNet, false, false, false, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        View.Params = row.Before;
        // The memo is replaced by one line, so M1 shows exactly that line.
        View.Memo.Clear();
        View.Memo.Add(QStringLiteral("[Codice]"));
        Edit(View, [&](TCodeBarreForm& f) {
            EXPECT_EQ(f.M1->text(), QStringLiteral("[Codice]"));
            EXPECT_EQ(f.cbType->currentIndex(), row.ShownType);
            EXPECT_EQ(f.UpDown->value(), row.ShownModul);
            EXPECT_EQ(f.ckShowCheckSumText->isEnabled(), row.ShowCheckEnabled);
            // The actions run after the checks, so the checks see the dialog as it was loaded.
            row.Act(f);
        });
        EXPECT_EQ(View.Params, row.After);
        EXPECT_EQ(View.Params.Ratio(), 2.5) << "the ratio is not the dialog's";
    }
}

TEST_F(TCodeBarreFormTest, ExpressionLineAndCancel)
{
    // A new View has an empty memo. The dialog shows "0", and OK stores it.
    Edit(View, [](TCodeBarreForm& f) { EXPECT_EQ(f.M1->text(), QStringLiteral("0")); });
    EXPECT_EQ(View.Memo.ToQStringList(), QStringList{"0"}) << "an empty memo stores \"0\"";

    View.Memo.SetText(QStringLiteral("uno\r\ndue\r\n"));
    const TnbBarcodeParams before = View.Params;
    // The last argument, false, closes the dialog with Annulla. Neither the memo nor the
    // parameters may change even though three widgets were edited.
    Edit(
        View,
        [](TCodeBarreForm& f) {
            f.M1->setText(QStringLiteral("altro"));
            f.cbType->setCurrentIndex(bcCodeUPC_A);
            f.ckViewText->click();
        },
        false);
    EXPECT_EQ(View.Memo.ToQStringList(), (QStringList{"uno", "due"})) << "Annulla changes nothing";
    EXPECT_EQ(View.Params, before);

    // OK writes the single line of M1 as the whole memo, so the earlier second line "due"
    // disappears.
    Edit(View, [](TCodeBarreForm& f) { f.M1->setText(QStringLiteral("[A]+[B]")); });
    EXPECT_EQ(View.Memo.ToQStringList(), QStringList{"[A]+[B]"}) << "one line, the rest dropped";
}

// Every row starts from "abcd" with "cd" selected. A chosen item replaces the selection and is
// left on the clipboard. A cancelled picker keeps the line and the earlier clipboard text. A
// variable picker confirmed with nothing selected keeps the line but leaves the clipboard empty.
TEST_F(TCodeBarreFormTest, InsertButtonsPasteAtTheCaretThroughTheClipboard)
{
    // Each row: the button, how its dialog answers, the line after "ab|cd" with "cd" selected,
    // and the clipboard left.
    struct Row {
        const char* Name;
        std::function<void(TCodeBarreForm&)> Press;
        QString Line;
        QString Clipboard;
    };
    const Row rows[] = {
        {"a field",
         [](TCodeBarreForm& f) {
             WhenShown<TFieldsForm>([](TFieldsForm& p) {
                 p.ValCombo->setCurrentIndex(p.ValCombo->findText(QStringLiteral("Orders")));
                 // setCurrentIndex does not emit activated, so the signal is emitted by hand. This
                 // makes the picker fill its field list as it would after a user's choice.
                 emit p.ValCombo->activated(p.ValCombo->currentIndex());
                 p.ValList->setCurrentRow(1);
                 p.ValListClick();
             });
             QTest::mouseClick(f.DB, Qt::LeftButton);
         },
         "ab[Orders.\"Total\"]", "[Orders.\"Total\"]"},
        {"a field picker cancelled",
         [](TCodeBarreForm& f) {
             WhenShown<TFieldsForm>([](TFieldsForm& p) { p.reject(); });
             QTest::mouseClick(f.DB, Qt::LeftButton);
         },
         "abcd", "prima"},
        {"a variable",
         [](TCodeBarreForm& f) {
             WhenShown<TVarForm>([](TVarForm& p) {
                 p.Variables->setCurrentRow(1);
                 p.accept();
             });
             QTest::mouseClick(f.Variables, Qt::LeftButton);
         },
         "ab[Cognome]", "[Cognome]"},
        {"no variable selected",
         [](TCodeBarreForm& f) {
             WhenShown<TVarForm>([](TVarForm& p) { p.accept(); });
             QTest::mouseClick(f.Variables, Qt::LeftButton);
         },
         "abcd", ""},
        {"a built expression",
         [](TCodeBarreForm& f) {
             WhenShown<TExprEditor>([](TExprEditor& e) {
                 // The expression editor opens empty even though M1 holds text. SetFirstLine and
                 // then BitBtn4 confirm "1+2" as its result.
                 EXPECT_EQ(e.moExpres->toPlainText(), QString()) << "the editor starts empty";
                 e.SetFirstLine(QStringLiteral("1+2"));
                 e.BitBtn4->click();
             });
             QTest::mouseClick(f.Expression, Qt::LeftButton);
         },
         "ab1+2", "1+2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The clipboard is preset so each row can show whether the button overwrote it.
        QGuiApplication::clipboard()->setText(QStringLiteral("prima"));
        TCodeBarreForm form;
        form.show();
        // The form is shown without a modal loop and made active, so that the focus and selection
        // set on M1 take effect before the button is pressed.
        QApplication::setActiveWindow(&form);
        form.M1->setText(QStringLiteral("abcd"));
        form.M1->setFocus();
        // This selects two characters from position 2, that is "cd", with the caret after them.
        form.M1->setSelection(2, 2);
        row.Press(form);
        EXPECT_EQ(form.M1->text(), row.Line);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.Clipboard);
    }
}

// When Tab gives focus to the line, the whole line is selected. The dialog treats that selection
// as no selection and appends. A selection the user makes explicitly, even of the whole line, is
// replaced.
TEST_F(TCodeBarreFormTest, TheWholeLineSelectedByTabIsNoSelectionToReplace)
{
    // Each row: what the user does in the dialog, by keys and clicks on the focused widget,
    // before "Variabile" (Alt+V) picks "Cognome"; then the expression line.
    const QString line = QStringLiteral("[ClientDataSet.\"BarCode\"][ClientDataSet.\"Nome\"]");
    // The key goes to whichever widget has focus at that moment, as a real key press would.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    // A click on M1 at the character with that index (its left half).
    auto clickAt = [](QLineEdit* edit, int index, bool twice) {
        // The loop scans pixels until the position under x passes index. Stepping back one pixel
        // lands on the last pixel that still maps to index, inside the left half of that
        // character. For index equal to the line length the position never passes it, so the click
        // lands at width minus 1 and puts the caret at the end.
        int x = 0;
        while (x < edit->width() && edit->cursorPositionAt(QPoint(x, edit->height() / 2)) <= index)
            ++x;
        const QPoint at(x - 1, edit->height() / 2);
        if (twice)
            QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
    };
    struct Row {
        const char* Name;
        std::function<void(TCodeBarreForm&)> Act;
        QString After;
    };
    const Row rows[] = {
        {.Name = "Tab away, Shift+Tab back, Tab on: inserted at the end",
         .Act = [&](TCodeBarreForm&) { key(Qt::Key_Tab), key(Qt::Key_Backtab, Qt::ShiftModifier), key(Qt::Key_Tab); },
         .After = line + "[Cognome]"},
        {.Name = "Shift+Tab back and Alt+V from the line: inserted at the end",
         .Act = [&](TCodeBarreForm&) { key(Qt::Key_Tab), key(Qt::Key_Backtab, Qt::ShiftModifier); },
         .After = line + "[Cognome]"},
        {.Name = "a click at the end: inserted there", .Act = [](TCodeBarreForm&) {}, .After = line + "[Cognome]"},
        {.Name = "the whole line chosen with Shift+Home after Tab: replaced",
         .Act = [&](TCodeBarreForm&) {
             // End clears the selection that Tab made. Shift+Home then selects the whole line
             // explicitly, and Tab leaves the line. That explicit selection still counts, so the
             // whole line is replaced.
             key(Qt::Key_Tab), key(Qt::Key_Backtab, Qt::ShiftModifier), key(Qt::Key_End);
             key(Qt::Key_Home, Qt::ShiftModifier), key(Qt::Key_Tab);
         },
         .After = "[Cognome]"},
        {.Name = "a word chosen with a double click: replaced",
         .Act = [&](TCodeBarreForm& f) { clickAt(f.M1, int(line.indexOf("Nome")) + 1, true); },
         .After = "[ClientDataSet.\"BarCode\"][ClientDataSet.\"[Cognome]\"]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        View.Memo.Clear();
        View.Memo.Add(line);
        QString shown;
        Edit(View, [&](TCodeBarreForm& f) {
            QApplication::setActiveWindow(&f);
            // Every row starts with focus in M1 and the caret at the end of the line.
            clickAt(f.M1, int(line.size()), false);
            ASSERT_EQ(QApplication::focusWidget(), f.M1);
            row.Act(f);
            bool picked = false;
            // Only a mouse click on the item is made here, so the test depends on that click
            // closing the picker.
            WhenShown<TVarForm>([&picked](TVarForm& p) {
                picked = true;
                const QListWidgetItem* cognome = p.Variables->findItems("Cognome", Qt::MatchExactly).value(0);
                ASSERT_TRUE(cognome);
                QTest::mouseClick(p.Variables->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  p.Variables->visualItemRect(cognome).center());
            });
            // The shortcut presses the button a moment later, as the button shows itself pressed.
            key(Qt::Key_V, Qt::AltModifier);
            // qWaitFor keeps the event loop running until the picker has been shown and answered,
            // for at most 5 seconds.
            EXPECT_TRUE(QTest::qWaitFor([&picked] { return picked; }, 5000)) << "Alt+V opens the picker";
            // The line is read while the dialog is still open. The memo is checked separately
            // after OK.
            shown = f.M1->text();
        });
        EXPECT_EQ(shown, row.After);
        EXPECT_EQ(View.Memo.ToQStringList(), QStringList{row.After});
    }
}

TEST_F(TCodeBarreFormTest, OtherObjectsAreRefusedWithThePlatformsCastError)
{
    TnbMemoView memo(Data.Report);
    TCodeBarreForm form;
    TnbCodeBarreView barcode(Data.Report);
    TnbPictureView picture(Data.Report);
    // This returns the message of an EInvalidCast, or "no error" when the call throws nothing. Any
    // other exception escapes and fails the test.
    const auto refusal = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const EInvalidCast& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    // The dialog and the objects refuse a text object with one and the same text.
    const QString edited = refusal([&] { form.EditView(&memo); });
    // The message is compared as stored. The barcode and picture objects must refuse the same memo
    // object with an identical message.
    EXPECT_EQ(edited, "Conversione di classe non valida");
    EXPECT_EQ(refusal([&] { barcode.Assign(memo); }), edited);
    EXPECT_EQ(refusal([&] { picture.Assign(memo); }), edited);
}

TEST(TCodeBarreEditorUnit, FillsTheBarcodeEntryOfTheAddInTable)
{
    // The units the barcode editor unit relies on are started first.
    TUnits::Start({UnitNB_Expr(), UnitNB_Utils(), UnitNB_Class(), UnitNB_CBar()});
    const TUnit unit = UnitNB_CBarEditor();
    // Initialize fills in EditorFormClass on the table entry whose class name is TnbCodeBarreView.
    // Finalize clears it again.
    unit.Initialize();
    const TnbAddInObjectInfo* entry = nullptr;
    for (int i = 0; i < AddInObjectCount; ++i)
        if (AddInObjects[size_t(i)].ClassRef.ClassName == QStringLiteral("TnbCodeBarreView"))
            entry = &AddInObjects[size_t(i)];
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->EditorFormClass, nullptr);
    TComponent owner;
    // The factory builds the form under owner, and owner lives on the stack, so the form is freed
    // with it.
    TnbObjEditorForm* form = entry->EditorFormClass(&owner);
    EXPECT_EQ(form->ClassName(), QStringLiteral("TCodeBarreForm"));
    EXPECT_EQ(form->Owner(), &owner) << "freed with its owner";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Codice a barre"));
    unit.Finalize();
    EXPECT_EQ(entry->EditorFormClass, nullptr);
}
