/*
 * Builds the function-parameter dialog as a column of fixed-width panels. The column holds the
 * syntax line, an optional help memo with its divider, up to three parameter rows and the button
 * row. On showing, FormActivate counts the parameter markers in the syntax, shows that many rows,
 * stacks the visible panels and sizes the window to them. OK stays disabled until the count of
 * filled fields equals ParamCount. Each row's browse button edits its field in the expression
 * editor. ParameterText joins the fields of the shown rows.
 */
#include "editors/ParamFct.h"

#include "editors/ExprEditor.h"
#include "editors/ObjEditorForm.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {
// Every panel and the window itself share this width.
constexpr int kClientWidth = 312;

QWidget* NewPanel(QWidget* parent, int height)
{
    auto* panel = new QWidget(parent);
    panel->resize(kClientWidth, height);
    return panel;
}
} // namespace

TedParamFct::TedParamFct(QWidget* parent) : QDialog(parent)
{
    SetDialogFrame(this);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12);
    setFont(arial);

    Panel1 = NewPanel(this, 25);
    hlp1 = new QLabel(Panel1);
    hlp1->setGeometry(8, 4, kClientWidth - 16, 18);
    QFont bold = hlp1->font();
    bold.setBold(true);
    hlp1->setFont(bold);

    Panel2 = NewPanel(this, 40);
    hlp2 = NewMemo(Panel2);
    hlp2->setGeometry(4, 0, kClientWidth - 8, 40);
    hlp2->setReadOnly(true);
    hlp2->setFrameShape(QFrame::NoFrame);
    hlp2->setFocusPolicy(Qt::NoFocus);

    Panel5 = new QFrame(this);
    Panel5->setFrameShape(QFrame::HLine);
    Panel5->setFrameShadow(QFrame::Sunken);
    Panel5->resize(kClientWidth, 3);

    // The tag binds each browse button to its field for Button1Click.
    pnP1 = NewParameterPanel(QStringLiteral("<X>="), 39, edX, Button1, 1);
    pnP2 = NewParameterPanel(QStringLiteral("<Y>="), 30, edY, Button2, 2);
    pnP3 = NewParameterPanel(QStringLiteral("<Z>="), 39, edZ, Button3, 3);

    pnBut = NewPanel(this, 38);
    OKBtn = new QPushButton(pnBut);
    OKBtn->setGeometry(142, 6, 80, 26);
    OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // It stays off until edXChange finds as many filled fields as parameters.
    OKBtn->setEnabled(false);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(pnBut);
    CancelBtn->setGeometry(226, 6, 80, 26);
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Only OK answers Enter, because it is the default and Cancel is not an auto-default button.
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(QStringLiteral("Editor di parametri"));
    OKBtn->setText(QStringLiteral("&OK"));
    CancelBtn->setText(QStringLiteral("&Annulla"));
    setFocusProxy(edX);
    Stack();
}

QWidget* TedParamFct::NewParameterPanel(const QString& marker, int height, QLineEdit*& edit, QPushButton*& browse,
                                        int tag)
{
    QWidget* panel = NewPanel(this, height);
    // This centres the row vertically: height 39 gives a top of 7, and height 30 gives 3.
    const int top = (height - 24) / 2;
    auto* label = new QLabel(marker, panel);
    label->setGeometry(8, top, 36, 24);
    edit = new QLineEdit(panel);
    edit->setGeometry(46, top, 222, 24);
    label->setBuddy(edit);
    browse = new QPushButton(QStringLiteral(" ..."), panel);
    browse->setGeometry(272, top, 32, 24);
    browse->setAutoDefault(false);
    // Each edit rechecks the filled count, whichever field changed.
    connect(edit, &QLineEdit::textChanged, this, [this] { edXChange(); });
    connect(browse, &QPushButton::clicked, this, [this, tag] { Button1Click(tag); });
    return panel;
}

void TedParamFct::showEvent(QShowEvent* event)
{
    // The panels are set up before the base show and the centring, so the window is centred at its
    // final size.
    FormActivate();
    QDialog::showEvent(event);
    CentreOnScreen(this);
    edX->setFocus();
}

void TedParamFct::FormActivate()
{
    Panel2->setVisible(!hlp2->toPlainText().isEmpty());
    // The divider appears only with the help memo.
    Panel5->setVisible(!Panel2->isHidden());
    // For example, "SUBSTR(<X>,<Y>,<Z>)" counts 3 and shows all three rows.
    ParamCount = int(hlp1->text().count(u'<'));
    pnP1->setVisible(ParamCount >= 1);
    pnP2->setVisible(ParamCount >= 2);
    pnP3->setVisible(ParamCount >= 3);
    Stack();
    edXChange();
}

// The visible panels one under the other from the top, the buttons at the bottom.
void TedParamFct::Stack()
{
    int top = 0;
    // Hidden panels take no space, so the rows close up beneath the header.
    for (QWidget* panel : {Panel1, Panel2, static_cast<QWidget*>(Panel5), pnP1, pnP2, pnP3})
        if (!panel->isHidden()) {
            panel->move(0, top);
            top += panel->height();
        }
    pnBut->move(0, top);
    // Only the height varies; it is the sum of the visible panels, buttons included.
    setFixedSize(kClientWidth, PanelsHeight());
}

int TedParamFct::PanelsHeight() const
{
    int height = 0;
    for (const QWidget* panel : {Panel1, Panel2, static_cast<QWidget*>(Panel5), pnP1, pnP2, pnP3, pnBut})
        if (!panel->isHidden())
            height += panel->height();
    return height;
}

void TedParamFct::edXChange()
{
    int filled = 0;
    for (const QLineEdit* edit : {edX, edY, edZ})
        if (!edit->text().isEmpty())
            ++filled;
    // All three fields are counted. For example, ParamCount 2 with edX and edY filled enables OK.
    OKBtn->setEnabled(filled == ParamCount);
}

void TedParamFct::Button1Click(int tag)
{
    QLineEdit* const fields[] = {edX, edY, edZ};
    // Tags outside 1-3 do nothing.
    if (tag < 1 || tag > 3)
        return;
    QLineEdit* field = fields[tag - 1];
    TExprEditor editor(this);
    editor.moExpres->setPlainText(field->text());
    if (editor.exec() == QDialog::Accepted) {
        field->setText(editor.moExpres->toPlainText());
        edXChange();
    }
}

QString TedParamFct::ParameterText() const
{
    QString text;
    // For example, two shown rows holding "a" and "b" give "a,b".
    if (!pnP1->isHidden())
        text = edX->text();
    if (!pnP2->isHidden())
        text += u',' + edY->text();
    if (!pnP3->isHidden())
        text += u',' + edZ->text();
    return text;
}
