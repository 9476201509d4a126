#pragma once

#include "engine/output/ProgressForm.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of preparation and printing: a page counter and a Cancel button, no close
// box. Its work starts from a message it posts to itself, inside its own modal loop.
class TProgressWindow : public QDialog, public TProgressForm {
    Q_OBJECT
public:
    TProgressWindow();

    void SetCaption(const QString& caption) override;
    void SetLabel(const QString& text) override;
    bool Visible() const override { return isVisible(); }
    void SetModalResult(int result) override;
    int RunModal(TnbReport* report) override;

    QLabel* Label1;
    QPushButton* Button1;

public slots:
    void reject() override; // Escape: the same as Cancel

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool FWorking = false;
};

// The progress window of an export: the filter's description and a progress bar.
class TProgressFilterWindow : public QDialog, public TProgressFilterForm {
    Q_OBJECT
public:
    TProgressFilterWindow();

    void SetCaption(const QString& caption) override;
    void SetLabel(const QString& text) override;
    void SetProgressMax(int max) override;
    void SetProgress(int position) override;
    void Close() override;
    void SetModalResult(int result) override;
    void RunModal() override;

    QPushButton* Button1;
    QProgressBar* ProgressBar1;
    QLabel* Label1;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool FWorking = false;
};

// Makes the engine create these windows.
void RegisterProgressWindows();
