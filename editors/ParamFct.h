#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The function-parameter dialog: one field per parameter marker of the syntax in hlp1 (at most
// three), each of which can be built in the expression editor. The caller sets hlp1 and hlp2,
// shows the dialog and, when it is accepted, reads ParameterText.
class TedParamFct : public QDialog {
    Q_OBJECT
public:
    explicit TedParamFct(QWidget* parent = nullptr);

    QWidget* Panel1;
    QLabel* hlp1;
    QWidget* Panel2;
    QPlainTextEdit* hlp2;
    QFrame* Panel5;
    QWidget* pnP1;
    QLineEdit* edX;
    QPushButton* Button1;
    QWidget* pnP2;
    QLineEdit* edY;
    QPushButton* Button2;
    QWidget* pnP3;
    QLineEdit* edZ;
    QPushButton* Button3;
    QWidget* pnBut;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    int ParamCount = 0;

    // The entered parameters of the shown fields, joined by ",".
    QString ParameterText() const;
    // Shows the panels that apply and sizes the dialog to them.
    void FormActivate();
    // The height of the visible panels; the window's frame adds its own.
    int PanelsHeight() const;
    // Edits the field of the tag (1-3) in the expression editor.
    void Button1Click(int tag);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* NewParameterPanel(const QString& marker, int height, QLineEdit*& edit, QPushButton*& browse, int tag);
    void edXChange();
    void Stack();
};
