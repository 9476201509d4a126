/*
 * Builds the variable picker. Each showing reloads the report's categories, selects the first and
 * lists its variables. Activating another category refills the list. A click on an entry, or Enter
 * in the list, accepts the dialog. Escape in the list or the cancel button rejects it.
 * SelectedVariable then reads the choice.
 */
#include "editors/VarForm.h"

#include "editors/EditorData.h"
#include "editors/ObjEditorForm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TVarForm::TVarForm(QWidget* parent) : QDialog(parent)
{
    SetDialogFrame(this);
    setFixedSize(250, 348);
    Label1 = new QLabel(this);
    Label1->setGeometry(8, 8, 234, 16);
    Categories = new QComboBox(this);
    Categories->setGeometry(8, 26, 234, 24);
    Label1->setBuddy(Categories);
    Variables = new QListWidget(this);
    Variables->setGeometry(8, 54, 234, 254);
    Variables->setUniformItemSizes(true);
    Button2 = new QPushButton(this);
    Button2->setGeometry(159, 314, 83, 26);
    // Enter must not fall to the cancel button.
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Categories, &QComboBox::activated, this, [this] { CategoriesClick(); });
    connect(Variables, &QListWidget::itemClicked, this, &QDialog::accept);
    Variables->installEventFilter(this);

    setWindowTitle(QStringLiteral("Variabili"));
    Label1->setText(QStringLiteral("Categoria:"));
    Button2->setText(QStringLiteral("&Annulla"));
}

void TVarForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    FormActivate();
}

bool TVarForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Escape in the list are consumed here, so the list never handles them itself.
    if (watched == Variables && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TVarForm::FormActivate()
{
    Categories->clear();
    Categories->addItems(ReportCategories());
    // With no categories the index stays -1, and that -1 is what ReportVariables receives.
    Categories->setCurrentIndex(0);
    CategoriesClick();
}

void TVarForm::CategoriesClick()
{
    Variables->clear();
    Variables->addItems(ReportVariables(Categories->currentIndex()));
}

QString TVarForm::SelectedVariable() const
{
    const QListWidgetItem* item = Variables->currentItem();
    // The current item counts only while it is also selected, since the list can keep a current
    // item with no selection.
    return item && item->isSelected() ? item->text() : QString();
}
