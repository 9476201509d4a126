/*
 * Supplies the base editor dialog of add-in objects, which only frames itself when created and
 * centres itself when shown. It also holds the frame, centring and memo helpers that every editor
 * dialog calls.
 */
#include "editors/ObjEditorForm.h"

#include <QPlainTextEdit>
#include <QScreen>

TnbObjEditorForm::TnbObjEditorForm(TComponent* owner) : TComponent(owner)
{
    SetDialogFrame(this);
}

void TnbObjEditorForm::EditView(TnbView* /*view*/) {}

void TnbObjEditorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void SetDialogFrame(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setModal(true);
}

void CentreOnScreen(QWidget* window)
{
    // A window with no screen keeps its position.
    if (QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QPlainTextEdit* NewMemo(QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setTabChangesFocus(true);
    return memo;
}
