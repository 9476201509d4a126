#pragma once

#include "platform/core/Component.h"

#include <QDialog>

class QPlainTextEdit;
class TnbView;

// The base of the editor dialogs of add-in objects: a designer creates the form through the
// editor class of the add-in table and hands it the object to edit.
class TnbObjEditorForm : public QDialog, public TComponent {
    Q_OBJECT
public:
    explicit TnbObjEditorForm(TComponent* owner = nullptr);

    QString ClassName() const override { return QStringLiteral("TnbObjEditorForm"); }

    // Shows the dialog on the object and writes the edited settings back when accepted; the base
    // has no settings to edit.
    virtual void EditView(TnbView* view);

protected:
    // Fixed dialog border, centred on the screen when shown.
    void showEvent(QShowEvent* event) override;
};

// Fixed border and centring, shared by every dialog of the editors.
void SetDialogFrame(QDialog* dialog);
void CentreOnScreen(QWidget* window);

// The editors' memo: Tab and Shift+Tab move through the dialog, as a memo does unless it is told
// to keep tabs, so that no tab character slips into an expression.
QPlainTextEdit* NewMemo(QWidget* parent);
