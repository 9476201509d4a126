/*
 * Shows the field picker: a combo box of dataset categories and a list of the chosen category's
 * field names or special variables, each list headed by "[Nessuno]". Choosing an entry with a
 * click or Enter accepts the dialog with FieldText set, while the head entry or Annulla rejects
 * it. The last category that filled without error is kept for the next dialog.
 */
#include "editors/FieldsForm.h"

#include "editors/EditorData.h"
#include "editors/ObjEditorForm.h"
#include "engine/data/DataLookup.h"
#include "platform/data/DataSet.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
QString NoneEntry()
{
    return QStringLiteral("[Nessuno]");
}
} // namespace

QString& LastFieldCategory()
{
    // A function-local static shared by every instance for the program's life. It starts empty, so
    // the first dialog shows category 0.
    static QString category;
    return category;
}

TFieldsForm::TFieldsForm(QWidget* parent) : QDialog(parent)
{
    SetDialogFrame(this);
    setFixedSize(250, 347);
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 8, 234, 16);
    ValCombo = new QComboBox(this);
    ValCombo->setGeometry(8, 26, 234, 24);
    Label1->setBuddy(ValCombo);
    ValList = new QListWidget(this);
    ValList->setGeometry(8, 54, 234, 254);
    Button2 = new QPushButton(this);
    Button2->setGeometry(159, 314, 83, 26);
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ValCombo, &QComboBox::activated, this, [this] { ValComboClick(); });
    // A click chooses; the list gaining the focus (which makes an entry current) does not.
    connect(ValList, &QListWidget::itemClicked, this, [this] { ValListClick(); });
    ValList->installEventFilter(this);

    setWindowTitle(QStringLiteral("Inserisci campo DB"));
    Label1->setText(QStringLiteral("DB disponibili"));
    Button2->setText(QStringLiteral("&Annulla"));
}

void TFieldsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    FormActivate();
}

bool TFieldsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ValList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter chooses the current entry like a click. The entry is selected first because the
        // choice reads only a selected item, and the key is consumed.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ValList->currentItem()) {
            ValList->currentItem()->setSelected(true);
            ValListClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFieldsForm::FormActivate()
{
    FillDatasets();
    const int remembered = ValCombo->findText(LastFieldCategory());
    // A category no longer listed, or none remembered, falls back to the first one.
    ValCombo->setCurrentIndex(remembered >= 0 ? remembered : 0);
    ValComboClick();
}

void TFieldsForm::FillDatasets()
{
    ValCombo->clear();
    ValCombo->addItems(DataSetCategories());
}

void TFieldsForm::ValComboClick()
{
    const QString category = SelectedCategory();
    if (category != OtherCategory()) {
        // A dataset that cannot be opened is not remembered, so the next dialog does not start on
        // it.
        if (!FillFields(category))
            return;
    } else {
        FillSpecialVariables();
    }
    LastFieldCategory() = category;
}

// False when the dataset could not be opened: the user has been told.
bool TFieldsForm::FillFields(const QString& dataSetName)
{
    ValList->clear();
    // Added before the try, so after an error the list holds only the head entry.
    ValList->addItem(NoneEntry());
    try {
        ValList->addItems(DataSetFieldNames(dataSetName));
    } catch (const Exception& e) {
        MessageBox(e.Message(), QStringLiteral("Errore"), MB_ICONERROR);
        return false;
    }
    return true;
}

void TFieldsForm::FillSpecialVariables()
{
    ValList->clear();
    ValList->addItem(NoneEntry());
    ValList->addItems(SpecialVariableNames());
}

QString TFieldsForm::SelectedValue() const
{
    const QListWidgetItem* item = ValList->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

QString TFieldsForm::SelectedCategory() const
{
    return ValCombo->currentIndex() < 0 ? QString() : ValCombo->currentText();
}

void TFieldsForm::ValListClick()
{
    const QString value = SelectedValue();
    if (value.isEmpty())
        return;
    // Row 0 is "[Nessuno]", and choosing it cancels the dialog.
    if (ValList->currentRow() == 0) {
        reject();
        return;
    }
    // The head entry shifts rows by one, so row 3 is position 2 of SpecialVariableNames.
    if (SelectedCategory() == OtherCategory())
        FieldText = SpecialVariableToken(ValList->currentRow() - 1);
    else
        FieldText = FieldReference(SelectedCategory(), value);
    accept();
}
