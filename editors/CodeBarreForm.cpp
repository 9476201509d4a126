/*
 * A dialog that edits a barcode view. It builds fixed-position widgets and fills the type list.
 * EditView loads the view's first memo line and barcode parameters into the controls, runs the
 * dialog modally and writes everything back only when it is accepted. The Variable, DB field and
 * Expression buttons open pickers, and their result goes into the text line through the clipboard.
 * It lands at the caret or selection the line had when it lost focus. An event filter on the line
 * tells a selection the user made from one the Tab focus made. UnitNB_CBarEditor's start hook
 * registers this dialog as the editor of the barcode add-in entry, and its stop hook removes it.
 */
#include "editors/CodeBarreForm.h"

#include "barcode/Barcode.h"
#include "barcode/CodeBarreView.h"
#include "editors/ExprEditor.h"
#include "editors/FieldsForm.h"
#include "editors/VarForm.h"
#include "engine/objects/ViewFactory.h"
#include "platform/core/Exception.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

namespace {
// Bounds of the scale factor spin box; without wrapping it stops at 1 and 10.
constexpr int kMinModul = 1;
constexpr int kMaxModul = 10;

// Labels start empty; FormCreate sizes them with adjustSize once their texts are set.
QLabel* NewLabel(QWidget* parent, int left, int top)
{
    auto* label = new QLabel(parent);
    label->move(left, top);
    return label;
}

QCheckBox* NewCheckBox(QWidget* parent, int top)
{
    auto* box = new QCheckBox(parent);
    box->setGeometry(8, top, 226, 20);
    return box;
}

QPushButton* NewButton(QWidget* parent, const QRect& place)
{
    auto* button = new QPushButton(parent);
    button->setGeometry(place);
    // With autoDefault off, Enter triggers bOk, the dialog's default button, rather than a button
    // that merely has focus.
    button->setAutoDefault(false);
    return button;
}

// Stored in the add-in entry's EditorFormClass; the new dialog is given owner.
TnbObjEditorForm* CodeBarreFormClass(TComponent* owner)
{
    return new TCodeBarreForm(owner);
}

// Linear search by class name; gives nullptr when no registered add-in has that name.
TnbAddInObjectInfo* BarcodeEntry()
{
    for (int i = 0; i < AddInObjectCount; ++i)
        if (AddInObjects[size_t(i)].ClassRef.ClassName == QStringLiteral("TnbCodeBarreView"))
            return &AddInObjects[size_t(i)];
    return nullptr;
}
} // namespace

TCodeBarreForm::TCodeBarreForm(TComponent* owner) : TnbObjEditorForm(owner)
{
    setFixedSize(350, 241);
    Label1 = NewLabel(this, 8, 8);
    M1 = new QLineEdit(this);
    M1->setGeometry(8, 24, 334, 24);
    M1->setText(QStringLiteral("0"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12);
    M1->setFont(arial);
    Label1->setBuddy(M1);
    // The filter sees M1's events before M1 handles them, which TrackSelectionOrigin relies on.
    M1->installEventFilter(this);

    Label2 = NewLabel(this, 8, 56);
    cbType = new QComboBox(this);
    cbType->setGeometry(8, 72, 150, 24);
    Label2->setBuddy(cbType);
    Label3 = NewLabel(this, 254, 56);
    UpDown = new QSpinBox(this);
    UpDown->setGeometry(254, 72, 88, 24);
    UpDown->setRange(kMinModul, kMaxModul);
    UpDown->setValue(1);
    UpDown->setWrapping(false);
    Label3->setBuddy(UpDown);

    Options = new QGroupBox(this);
    Options->setGeometry(8, 104, 240, 97);
    ckCheckSum = NewCheckBox(Options, 20);
    ckViewText = NewCheckBox(Options, 44);
    ckShowCheckSumText = NewCheckBox(Options, 68);
    // Both boxes recompute whether the checksum-text option can be chosen.
    connect(ckViewText, &QCheckBox::clicked, this, [this] { ckViewTextClick(); });
    connect(ckCheckSum, &QCheckBox::clicked, this, [this] { ckViewTextClick(); });

    Variables = NewButton(this, QRect(254, 110, 88, 25));
    DB = NewButton(this, QRect(254, 141, 88, 25));
    Expression = NewButton(this, QRect(254, 172, 88, 25));
    bOk = NewButton(this, QRect(8, 208, 84, 26));
    bOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    bOk->setDefault(true);
    Cancel = NewButton(this, QRect(113, 208, 84, 26));
    Cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Variables, &QPushButton::clicked, this, [this] { VariablesClick(); });
    connect(DB, &QPushButton::clicked, this, [this] { DBClick(); });
    connect(Expression, &QPushButton::clicked, this, [this] { ExpressionClick(); });
    SetTabOrder();
    // Runs after every widget exists, since it sets their texts.
    FormCreate();
}

void TCodeBarreForm::FormCreate()
{
    cbType->clear();
    // One item per BarcodeTypeInfo entry in order, so an item's index is the type number passed to
    // SetTyp.
    for (const TBCdata& info : BarcodeTypeInfo)
        cbType->addItem(QString::fromLatin1(info.Name));
    cbType->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Codice a barre"));
    Label1->setText(QStringLiteral("Testo"));
    Label2->setText(QStringLiteral("Tipo di codice"));
    Label3->setText(QStringLiteral("Fattore di scala"));
    Options->setTitle(QStringLiteral("Opzioni"));
    ckCheckSum->setText(QStringLiteral("Calcola il codice di controllo"));
    ckViewText->setText(QStringLiteral("Visualizza il testo"));
    ckShowCheckSumText->setText(QStringLiteral("Visualizza il codice di controllo"));
    Variables->setText(QStringLiteral("&Variabile"));
    DB->setText(QStringLiteral("&Campo DB"));
    Expression->setText(QStringLiteral("&Espressione"));
    bOk->setText(QStringLiteral("&OK"));
    Cancel->setText(QStringLiteral("&Annulla"));
    for (QLabel* label : {Label1, Label2, Label3})
        label->adjustSize();
}

void TCodeBarreForm::SetTabOrder()
{
    // Consecutive pairs are chained: Cancel, then bOk, and so on to Expression.
    const QWidget* order[] = {Cancel,     bOk,        DB,       Variables, M1, cbType, ckViewText, ckCheckSum,
                              ckShowCheckSumText, UpDown, Expression};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}

void TCodeBarreForm::EditView(TnbView* view)
{
    if (view->Memo.Count() > 0)
        M1->setText(view->Memo[0]);
    auto* barcode = dynamic_cast<TnbCodeBarreView*>(view);
    // A view of another class throws before the dialog shows and before anything is written; only
    // M1's text has been set.
    if (!barcode)
        throw EInvalidCast();
    const TnbBarcodeParams& params = barcode->Params;
    // A type this version does not know selects nothing, and accepting keeps it.
    cbType->setCurrentIndex(params.Typ() < cbType->count() ? params.Typ() : -1);
    ckCheckSum->setChecked(params.Checksum());
    ckViewText->setChecked(params.ShowText());
    ckShowCheckSumText->setChecked(params.ShowCheckSumText());
    // setChecked does not emit clicked, so the enabled state is synced by hand.
    ckViewTextClick();
    UpDown->setValue(int16_t(params.Modul() & 0xFFFF));
    // A rejected dialog leaves the view untouched.
    if (exec() != QDialog::Accepted)
        return;
    // The memo is replaced by the single line of text.
    view->Memo.Clear();
    view->Memo.Add(M1->text());
    TnbBarcodeParams& out = barcode->Params;
    out.SetChecksum(ckCheckSum->isChecked());
    out.SetShowText(ckViewText->isChecked());
    // Index -1 writes no type, so the view keeps the one it had.
    if (cbType->currentIndex() >= 0)
        out.SetTyp(uint8_t(cbType->currentIndex()));
    out.SetShowCheckSumText(ckShowCheckSumText->isChecked());
    out.SetModul(UpDown->value());
}

void TCodeBarreForm::ckViewTextClick()
{
    // The checksum-text box is usable only when both the checksum and the text are on; its own
    // checked state is kept either way.
    ckShowCheckSumText->setEnabled(ckCheckSum->isChecked() && ckViewText->isChecked());
}

bool TCodeBarreForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == M1) {
        TrackSelectionOrigin(event);
        // Focus leaves M1 when a picker button is pressed, so the caret and selection are saved
        // before the picker opens.
        if (event->type() == QEvent::FocusOut)
            SaveCaretAndSelection();
    }
    return TnbObjEditorForm::eventFilter(watched, event);
}

// Seen before M1 handles the event: a focus arriving by Tab finds no selection yet, and M1 then
// selects the whole line; a click or a key of the user's own makes the selection the user's.
void TCodeBarreForm::TrackSelectionOrigin(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<const QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        // A Tab arrival counts as focus-made only if M1 had no selection before it.
        case Qt::ShortcutFocusReason: FSelectedByFocus = !M1->hasSelectedText(); break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason: break; // back from another window: the selection is as it was
        default: FSelectedByFocus = false; break;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: FSelectedByFocus = false; break;
    case QEvent::KeyPress: {
        // Tab and Shift+Tab only leave the line; a modifier alone changes nothing yet.
        const int key = static_cast<const QKeyEvent*>(event)->key();
        const bool leaves = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                              key == Qt::Key_Meta || key == Qt::Key_AltGr;
        if (!leaves && !modifier)
            FSelectedByFocus = false;
        break;
    }
    default: break;
    }
}

// The whole line that the focus selected is no choice of the user's: an insertion goes at the
// caret, the line's end, as after a click there.
void TCodeBarreForm::SaveCaretAndSelection()
{
    // For example, in "ABCDEF" with "CD" chosen by the user, start 2 and length 2 are kept; a
    // Tab-selected line keeps only the caret, with start -1 and length 0.
    FSavedCursor = M1->cursorPosition();
    const bool userSelection = M1->hasSelectedText() && !FSelectedByFocus;
    FSavedStart = userSelection ? M1->selectionStart() : -1;
    FSavedLength = userSelection ? int(M1->selectedText().size()) : 0;
}

void TCodeBarreForm::PasteIntoM1(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the check, so an empty result also leaves it empty.
    clipboard->clear();
    if (text.isEmpty())
        return; // an empty clipboard pastes nothing, and the selection stays
    clipboard->setText(text);
    // When the picker took the focus, the saved selection or caret is restored, so paste replaces
    // that selection or inserts at that caret.
    if (!M1->hasFocus() && FSavedCursor >= 0) {
        if (FSavedStart >= 0)
            M1->setSelection(FSavedStart, FSavedLength);
        else
            M1->setCursorPosition(FSavedCursor);
    } else if (M1->hasFocus() && FSelectedByFocus) {
        // Back with the focus from the picker, M1 still holds the line the Tab selected.
        M1->deselect();
    }
    // paste inserts at the caret or replaces the selection, as set above.
    M1->paste();
}

void TCodeBarreForm::DBClick()
{
    {
        // The picker lives in its own scope, so it is destroyed before M1 takes the focus back.
        TFieldsForm picker;
        if (picker.exec() == QDialog::Accepted)
            PasteIntoM1(u'[' + picker.FieldText + u']');
    }
    // The focus returns to M1 whether the picker was accepted or not.
    M1->setFocus();
}

void TCodeBarreForm::VariablesClick()
{
    {
        TVarForm picker;
        if (picker.exec() == QDialog::Accepted) {
            const QString name = picker.SelectedVariable();
            // An empty name becomes an empty string, which PasteIntoM1 leaves unpasted.
            PasteIntoM1(name.isEmpty() ? QString() : u'[' + name + u']');
        }
    }
    M1->setFocus();
}

void TCodeBarreForm::ExpressionClick()
{
    TExprEditor editor(this);
    // The expression editor starts empty each time, and its whole text is pasted.
    editor.moExpres->clear();
    if (editor.exec() == QDialog::Accepted)
        PasteIntoM1(editor.moExpres->toPlainText());
}

TUnit UnitNB_CBarEditor()
{
    return {QStringLiteral("NB_CBarEditor"),
            [] {
                if (TnbAddInObjectInfo* entry = BarcodeEntry())
                    entry->EditorFormClass = CodeBarreFormClass;
            },
            [] {
                // Cleared only if this dialog is still the registered editor, so an editor set by
                // another unit stays.
                if (TnbAddInObjectInfo* entry = BarcodeEntry(); entry && entry->EditorFormClass == CodeBarreFormClass)
                    entry->EditorFormClass = nullptr;
            }};
}
