/*
 * Tests for the function-parameter dialog. Open fills the syntax label and the description box,
 * then shows the dialog. The dialog counts the <..> markers in the syntax: it shows at most three
 * fields, shows the help panels only when there is a description, and sizes itself to its visible
 * panels. OK is enabled only while every shown field is non-empty and the marker count can be met,
 * and ParameterText joins the fields with commas. Each field's browse button opens the expression
 * editor; the editor is driven through WhenShown, and the field keeps its text if the editor is
 * cancelled.
 */
#include "EditorTestSupport.h"

#include "editors/ExprEditor.h"
#include "editors/ParamFct.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
std::unique_ptr<TedParamFct> Open(const QString& syntax, const QString& description)
{
    auto dialog = std::make_unique<TedParamFct>();
    dialog->hlp1->setText(syntax);
    dialog->hlp2->setPlainText(description);
    dialog->show();
    return dialog;
}
} // namespace

TEST(TedParamFctTest, PanelsAndHeightFollowTheSyntax)
{
    // Each row: syntax and description; the parameters counted, the fields shown and the height
    // of the visible panels (the Part's outer height less the 22 pixels of the window frame).
    struct Row {
        const char* Name;
        QString Syntax, Description;
        int Count;
        bool Y, Z, Help;
        int Height;
    };
    const Row rows[] = {
        {"one marker with a description", "AVG(<X>) ", "media", 1, false, false, true, 25 + 40 + 3 + 39 + 38},
        {"three markers, no description", "IF(<X>,<Y>,<Z>) ", "", 3, true, true, false, 25 + 39 + 30 + 39 + 38},
        {"four markers show three fields", "F(<X>,<Y>,<Z>,<W>)", "", 4, true, true, false, 25 + 39 + 30 + 39 + 38},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        auto dialog = Open(row.Syntax, row.Description);
        EXPECT_EQ(dialog->ParamCount, row.Count);
        EXPECT_TRUE(dialog->pnP1->isVisible());
        EXPECT_EQ(dialog->pnP2->isVisible(), row.Y);
        EXPECT_EQ(dialog->pnP3->isVisible(), row.Z);
        EXPECT_EQ(dialog->Panel2->isVisible(), row.Help);
        EXPECT_EQ(dialog->Panel5->isVisible(), row.Help);
        // The dialog's own height must equal the height computed from the visible panels, and its
        // width is fixed at 312.
        EXPECT_EQ(dialog->PanelsHeight(), row.Height);
        EXPECT_EQ(dialog->height(), row.Height);
        EXPECT_EQ(dialog->width(), 312);
    }
}

TEST(TedParamFctTest, OkOnlyWhenEveryShownFieldIsFilled)
{
    auto dialog = Open(QStringLiteral("COPY(<X>,<Y>,<Z>) "), QString());
    EXPECT_FALSE(dialog->OKBtn->isEnabled());
    dialog->edX->setText(QStringLiteral("a"));
    dialog->edY->setText(QStringLiteral("b"));
    EXPECT_FALSE(dialog->OKBtn->isEnabled()) << "two of three";
    // Only an empty field disables OK; a single space is enough to count as filled.
    dialog->edZ->setText(QStringLiteral(" "));
    EXPECT_TRUE(dialog->OKBtn->isEnabled()) << "a blank counts as filled";
    dialog->edY->clear();
    EXPECT_FALSE(dialog->OKBtn->isEnabled());
    dialog->edY->setText(QStringLiteral("b"));
    dialog->edZ->setText(QStringLiteral("c"));
    // The fields are joined with commas and no spaces: "a", "b", "c" gives "a,b,c".
    EXPECT_EQ(dialog->ParameterText(), QStringLiteral("a,b,c"));

    auto four = Open(QStringLiteral("F(<X>,<Y>,<Z>,<W>)"), QString());
    for (QLineEdit* field : {four->edX, four->edY, four->edZ})
        field->setText(QStringLiteral("x"));
    // With four markers and only three fields, the count can never be met, so OK stays disabled.
    EXPECT_FALSE(four->OKBtn->isEnabled()) << "four markers can never be confirmed";
}

TEST(TedParamFctTest, BrowseButtonFillsItsFieldFromTheExpressionEditor)
{
    TEditorFixture data;
    auto dialog = Open(QStringLiteral("POWER(<X>,<Y>) "), QString());
    dialog->edX->setText(QStringLiteral("2"));
    QString offered;
    WhenShown<TExprEditor>([&offered](TExprEditor& editor) {
        offered = editor.moExpres->toPlainText();
        editor.SetFirstLine(QStringLiteral("[Somma]"));
        // BitBtn4 confirms the editor, whose first line is written into the field.
        editor.BitBtn4->click();
    });
    // Button2 is Y's browse button; edY is empty, so the editor is offered an empty text.
    dialog->Button2->click();
    EXPECT_EQ(offered, QString()) << "the editor opens on the field's text";
    EXPECT_EQ(dialog->edY->text(), QStringLiteral("[Somma]"));
    // X already held "2", so filling Y completes both fields of POWER and OK is enabled at once.
    EXPECT_TRUE(dialog->OKBtn->isEnabled()) << "the set is complete at once";

    WhenShown<TExprEditor>([](TExprEditor& editor) {
        editor.SetFirstLine(QStringLiteral("altro"));
        // BitBtn5 cancels the editor.
        editor.BitBtn5->click();
    });
    dialog->Button1->click();
    EXPECT_EQ(dialog->edX->text(), QStringLiteral("2")) << "Annulla keeps the field";
    EXPECT_EQ(dialog->ParameterText(), QStringLiteral("2,[Somma]"));
}
