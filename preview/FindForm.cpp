#include "preview/FindForm.h"

#include <QCheckBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<OldData>& State()
{
    static std::unique_ptr<OldData> state;
    return state;
}
} // namespace

OldData& SavedFindState()
{
    if (!State())
        State() = std::make_unique<OldData>();
    return *State();
}

void InitFindState()
{
    State() = std::make_unique<OldData>();
}

void DoneFindState()
{
    State().reset();
}

TFindForm::TFindForm()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(318, 167);
    setModal(true);
    setWindowTitle(QStringLiteral("Trova testo."));

    FindLabel = new QLabel(QStringLiteral("Testo da trovare"), this);
    FindLabel->move(8, 8);
    FindText = new QComboBox(this);
    FindText->setEditable(true);
    FindText->setInsertPolicy(QComboBox::NoInsert);
    // The history is offered in the list, never completed into the text: the search runs with
    // exactly what was typed, in the letters it was typed in.
    FindText->setCompleter(nullptr);
    FindText->setGeometry(8, 24, 302, 21);
    FindLabel->setBuddy(FindText);

    FindOptions = new QGroupBox(QStringLiteral("Opzioni"), this);
    FindOptions->setGeometry(8, 48, 140, 81);
    FindCase = new QCheckBox(QStringLiteral("Maiuscole/minuscole"), FindOptions);
    FindCase->setGeometry(8, 20, 128, 17);
    FindSub = new QCheckBox(QStringLiteral("Parte di una parola"), FindOptions);
    FindSub->setGeometry(8, 44, 128, 17);
    FindSub->setChecked(true);

    FindOrigin = new QGroupBox(QStringLiteral("Origine"), this);
    FindOrigin->setGeometry(152, 48, 156, 81);
    FindFirstPage = new QRadioButton(QStringLiteral("Prima pagina"), FindOrigin);
    FindFirstPage->setGeometry(8, 16, 140, 15);
    FindCurrentPage = new QRadioButton(QStringLiteral("Pagina corrente"), FindOrigin);
    FindCurrentPage->setGeometry(8, 32, 140, 15);
    FindNext = new QRadioButton(QStringLiteral("Successivo"), FindOrigin);
    FindNext->setGeometry(8, 48, 140, 15);
    FindPrevious = new QRadioButton(QStringLiteral("Precedente"), FindOrigin);
    FindPrevious->setGeometry(8, 64, 140, 15);
    FindFirstPage->setChecked(true);
    FindNext->setEnabled(false);
    FindPrevious->setEnabled(false);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setGeometry(154, 136, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Annulla"), this);
    CancelBtn->setGeometry(234, 136, 75, 25);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user's changes count, typed or a line chosen from the list, not the text the
    // dialog is loaded with.
    connect(FindText->lineEdit(), &QLineEdit::textEdited, this, [this] { FindTextChange(); });
    connect(FindText, &QComboBox::activated, this, [this] { FindTextChange(); });
    // An empty text is nothing to look for: OK (and Enter, which clicks it) waits for a text.
    OKBtn->setEnabled(false);
    connect(FindText, &QComboBox::editTextChanged, this,
            [this](const QString& text) { OKBtn->setEnabled(!text.isEmpty()); });
    // Keys reach the combo box, which would hand Enter to its line edit; one Enter confirms.
    FindText->installEventFilter(this);
    FitCaptions();
}

// The form's arrangement stays; a caption that the system's fonts make wider than its place
// widens its box, the box its group, and the groups the dialog.
void TFindForm::FitCaptions()
{
    auto widen = [](QWidget* w, int width) { w->resize(std::max(w->width(), width), w->height()); };
    auto fitGroup = [&](QGroupBox* group, std::initializer_list<QAbstractButton*> buttons) {
        for (QAbstractButton* button : buttons) {
            widen(button, button->sizeHint().width());
            widen(group, button->x() + button->width() + 8);
        }
        widen(group, group->sizeHint().width());
    };
    fitGroup(FindOptions, {FindCase, FindSub});
    FindOrigin->move(FindOptions->x() + FindOptions->width() + 4, FindOrigin->y());
    fitGroup(FindOrigin, {FindFirstPage, FindCurrentPage, FindNext, FindPrevious});
    const int width = std::max(318, FindOrigin->x() + FindOrigin->width() + 10);
    FindText->resize(width - 16, FindText->height());
    CancelBtn->move(width - 84, CancelBtn->y());
    OKBtn->move(width - 164, OKBtn->y());
    setFixedSize(width, 167);
}

bool TFindForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FindText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OKBtn->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFindForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen())
        move(screen->geometry().center() - rect().center());
    FindText->setFocus();
}

void TFindForm::FindTextChange()
{
    const bool stepping = FindNext->isChecked() || FindPrevious->isChecked();
    FindNext->setEnabled(false);
    FindPrevious->setEnabled(false);
    if (stepping)
        FindFirstPage->setChecked(true);
}

void TFindForm::CheckOrigin(uint8_t origin)
{
    QRadioButton* buttons[] = {FindFirstPage, FindCurrentPage, FindNext, FindPrevious};
    for (QRadioButton* button : buttons) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    buttons[origin < 4 ? origin : 0]->setChecked(true);
}

uint8_t TFindForm::CheckedOrigin() const
{
    if (FindFirstPage->isChecked())
        return 0;
    if (FindCurrentPage->isChecked())
        return 1;
    if (FindNext->isChecked())
        return 2;
    return 3;
}

void TFindForm::LoadState(const OldData& state)
{
    FindCase->setChecked(state.MatchCase);
    FindSub->setChecked(state.PartOfWord);
    CheckOrigin(state.Origin);
    FindNext->setEnabled(state.NextEnabled);
    FindPrevious->setEnabled(state.PreviousEnabled);
    FindText->clear();
    FindText->addItems(state.History);
    // The line that is the text, if any, is the current one: confirming the text as it stands
    // is then no choice of another line.
    FindText->setCurrentIndex(FindText->findText(state.Text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    FindText->setEditText(state.Text);
}

void TFindForm::SaveState(OldData& state) const
{
    state.MatchCase = FindCase->isChecked();
    state.PartOfWord = FindSub->isChecked();
    state.Origin = CheckedOrigin();
    state.NextEnabled = FindNext->isEnabled();
    state.PreviousEnabled = FindPrevious->isEnabled();
    state.Text = FindText->currentText();
    state.History.clear();
    for (int i = 0; i < FindText->count(); ++i)
        state.History << FindText->itemText(i);
}
