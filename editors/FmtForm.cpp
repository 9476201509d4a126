/*
 * Builds the display-format dialog. The dialog edits one packed 32-bit format word: the category
 * sits in bits 24-27, the kind in bits 16-23, the decimals in bits 8-15 and the separator byte in
 * bits 0-7. Each showing rebuilds both combos from the word and shows the panel that applies. Each
 * user choice or edit writes only its own field back into the word, keeping the other bits.
 * ShowFormatDialog copies the word and the custom pattern in and out. The unit's first function
 * sets it as the format dialog hook and its second clears the hook.
 */
#include "editors/FmtForm.h"

#include "editors/ObjEditorForm.h"
#include "engine/expr/FormatTables.h"
#include "engine/expr/FormatValue.h"
#include "engine/objects/MemoView.h"
#include "platform/gui/Dialogs.h"
#include "platform/locale/Locale.h"
#include "platform/locale/Win1252.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QValidator>

namespace {
// A category at or above this count in the word leaves ComboBox1 with no selection.
constexpr int kCategoryCount = 5;
// The kind slots of each row of KindNames; FillKinds scans exactly this many.
constexpr int kKindCount = 5;
// The kind whose custom pattern Panel2 and Edit1 show.
constexpr int kCustomKind = 4;

// The separator is one byte of the format word: a character the code page lacks would be stored
// as "?", so the box never takes it and keeps the separator it has.
class TSeparatorValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Empty text is Acceptable; SplEditChange then stores ',' as the separator.
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (!Win1252::Holds(c))
                return Invalid;
        return Acceptable;
    }
};

// The button gets only its icon and geometry here; FormCreate sets its text.
QPushButton* NewGlyphButton(QWidget* parent, QStyle::StandardPixmap glyph, const QRect& place)
{
    auto* button = new QPushButton(parent);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setGeometry(place);
    return button;
}
} // namespace

TFmtForm::TFmtForm(QWidget* parent) : QDialog(parent)
{
    SetDialogFrame(this);
    setFixedSize(304, 135);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setGeometry(6, 9, 292, 88);
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setGeometry(12, 20, 111, 24);
    ComboBox2 = new QComboBox(GroupBox2);
    ComboBox2->setGeometry(134, 20, 146, 24);

    Panel1 = new QWidget(GroupBox2);
    Panel1->setGeometry(8, 52, 276, 33);
    Label5 = new QLabel(Panel1);
    Label5->move(0, 8);
    Label6 = new QLabel(Panel1);
    Label6->move(132, 8);
    SplEdit = new QLineEdit(Panel1);
    SplEdit->setGeometry(246, 4, 26, 23);
    // One character only, since the separator fills a single byte of the word.
    SplEdit->setMaxLength(1);
    SplEdit->setValidator(new TSeparatorValidator(SplEdit));
    Edit3 = new QLineEdit(Panel1);
    Edit3->setGeometry(92, 4, 32, 23);
    Edit3->setText(QStringLiteral("0"));
    Label5->setBuddy(Edit3);
    Label6->setBuddy(SplEdit);

    Panel2 = new QWidget(GroupBox2);
    Panel2->setGeometry(8, 52, 276, 33);
    Label1 = new QLabel(Panel2);
    Label1->move(60, 8);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setGeometry(116, 4, 156, 23);
    Label1->setBuddy(Edit1);
    // Both panels start hidden. ShowPanel1 refreshes its fields only when Panel1 goes from hidden
    // to shown, so this starting state matters.
    Panel1->hide();
    Panel2->hide();

    Button1 = NewGlyphButton(this, QStyle::SP_DialogOkButton, QRect(124, 104, 84, 25));
    Button1->setDefault(true);
    Button2 = NewGlyphButton(this, QStyle::SP_DialogCancelButton, QRect(214, 104, 84, 25));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Only the user's choices and edits count; filling the controls does not.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        // The category goes into the word first, so that ComboBox1Change resets the kind against
        // the new category.
        ComboBox1Click();
        ComboBox1Change(true);
    });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Click(); });
    connect(Edit3, &QLineEdit::textEdited, this, [this] { DesEditChange(); });
    connect(SplEdit, &QLineEdit::textEdited, this, [this] { SplEditChange(); });
    // The filter only reacts to SplEdit gaining focus; every other event passes through.
    SplEdit->installEventFilter(this);
    FormCreate();
}

void TFmtForm::FormCreate()
{
    setWindowTitle(QStringLiteral("Formatta variabile"));
    GroupBox2->setTitle(QStringLiteral("Formato variabile"));
    Label5->setText(QStringLiteral("Cifre decimali"));
    Label6->setText(QStringLiteral("Simbolo frazione"));
    Label1->setText(QStringLiteral("Formato"));
    Button1->setText(QStringLiteral("&OK"));
    Button2->setText(QStringLiteral("&Annulla"));
    for (QLabel* label : {Label5, Label6, Label1})
        label->adjustSize();
}

void TFmtForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    FormActivate();
}

bool TFmtForm::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the separator selects it whole, so that one key replaces it.
    if (watched == SplEdit && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, SplEdit, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

// Categories come first and kinds second, because the kinds depend on the category. Panel2 is
// decided before Panel1, because Panel1 shows only while Panel2 is hidden.
void TFmtForm::FormActivate()
{
    Panel1->hide();
    Panel2->hide();
    ComboBox1->clear();
    for (const char* name : FormatTables::CategoryNames)
        ComboBox1->addItem(QString::fromUtf8(name));
    const int category = FormatCategory(Format);
    // For example, a word whose category is 7 leaves no selection, and FillKinds then adds no
    // kinds.
    ComboBox1->setCurrentIndex(category < kCategoryCount ? category : -1);
    FillKinds();
    const int kind = FormatKind(Format);
    // The word stores the combo's index. Kinds with empty names are never added, so this index
    // counts only the named kinds.
    ComboBox2->setCurrentIndex(kind < ComboBox2->count() ? kind : -1);
    ShowPanel2();
    ShowPanel1();
}

void TFmtForm::FillKinds()
{
    ComboBox2->clear();
    const int category = ComboBox1->currentIndex();
    if (category < 0)
        return;
    // Slots with an empty name are skipped.
    for (int kind = 0; kind < kKindCount; ++kind)
        if (*FormatTables::KindNames[category][kind])
            ComboBox2->addItem(QString::fromUtf8(FormatTables::KindNames[category][kind]));
    // On an empty combo this leaves the index at -1.
    ComboBox2->setCurrentIndex(0);
}

void TFmtForm::ComboBox1Change(bool byUser)
{
    if (ComboBox1->currentIndex() < 0)
        return;
    FillKinds();
    // A user's choice of category resets the kind to the first one and writes it into the word. It
    // then shows or hides the decimals panel and clears the custom pattern.
    if (byUser) {
        ComboBox2Click();
        ShowPanel1();
        Edit1->clear();
    }
}

void TFmtForm::ComboBox1Click()
{
    // Only 4 bits are kept. For example, index 2 on 0x01030202 gives (2<<24) + 0x00030202 =
    // 0x02030202.
    Format = (TnbFormat(ComboBox1->currentIndex() & 15) << 24) + (Format & 0xF0FFFFFFu);
}

void TFmtForm::ComboBox2Click()
{
    // For example, index 4 on 0x02000202 gives 0x02040202. The panels follow in order, Panel2
    // first, because ShowPanel1 reads it.
    Format = (TnbFormat(ComboBox2->currentIndex() & 255) << 16) + (Format & 0xFF00FFFFu);
    ShowPanel2();
    ShowPanel1();
}

void TFmtForm::ShowPanel2()
{
    Panel2->setVisible(ComboBox2->currentIndex() == kCustomKind);
}

void TFmtForm::ShowPanel1()
{
    // Decimals and separator apply only to the number category, and only while no custom pattern
    // is shown.
    const bool show = ComboBox1->currentIndex() == fcNumber && Panel2->isHidden();
    const bool appears = show && Panel1->isHidden();
    Panel1->setVisible(show);
    // The fields are reloaded from the word only when the panel appears, so the user's entries
    // survive while it stays visible.
    if (appears) {
        Edit3->setText(QString::number(FormatDecimals(Format)));
        const uint8_t separator = FormatSeparator(Format);
        // A zero separator byte shows an empty box.
        SplEdit->setText(separator ? QString(Win1252::DecodeChar(separator)) : QString());
    }
}

void TFmtForm::DesEditChange()
{
    // The decimals have 8 bits of the word: any other entry would spill into the kind.
    int32_t decimals = 0;
    // An invalid entry, such as "300" or "x", reports an error and leaves the word's decimals
    // unchanged. An entry of "2" stores 0x200 in bits 8-15.
    if (!TryStrToInt(Edit3->text(), decimals) || decimals < 0 || decimals > 255) {
        MessageBox(QStringLiteral("'%1' non è un valore numerico valido").arg(Edit3->text()), QStringLiteral("Errore"),
                   MB_ICONERROR);
        return;
    }
    // Only bits 8-15 change.
    Format = (TnbFormat(decimals) << 8) + (Format & 0xFFFF00FFu);
}

void TFmtForm::SplEditChange()
{
    const QString text = SplEdit->text();
    // An emptied box stores ','. Otherwise the first character's code-page byte goes into bits
    // 0-7; the validator admits only characters that byte can hold.
    const uint8_t separator = text.isEmpty() ? uint8_t(',') : uint8_t(Win1252::EncodeChar(text.front()));
    Format = (Format & 0xFFFFFF00u) | separator;
}

namespace {
// On cancel it returns false and leaves both arguments as they were.
bool ShowFormatDialog(uint32_t& format, QString& formatStr)
{
    TFmtForm form;
    form.Format = format;
    form.Edit1->setText(formatStr);
    if (form.exec() != QDialog::Accepted)
        return false;
    format = form.Format;
    formatStr = form.Edit1->text();
    return true;
}
} // namespace

// The unit's first function installs ShowFormatDialog as the hook and the second removes it.
TUnit UnitNB_fmted()
{
    return {QStringLiteral("NB_fmted"), [] { SetFormatDialogHook(ShowFormatDialog); },
            [] { SetFormatDialogHook(nullptr); }};
}
