#pragma once

#include <QStringList>

#include <QDialog>

#include <cstdint>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The settings the search dialog remembers between searches, for every preview of the run.
struct OldData {
    bool MatchCase = false;
    bool PartOfWord = true;
    bool NextEnabled = false;
    bool PreviousEnabled = false;
    uint8_t Origin = 0; // 0 first page, 1 current page, 2 next, 3 previous
    QStringList History; // the lines of the text's list
    QString Text;
};

// Created when the unit NB_Find starts, released when it ends.
OldData& SavedFindState();
void InitFindState();
void DoneFindState();

// The search dialog: the text with its history, the options and the origin of the search.
class TFindForm : public QDialog {
    Q_OBJECT
public:
    TFindForm();

    // From and into the remembered settings.
    void LoadState(const OldData& state);
    void SaveState(OldData& state) const;
    // The origin that is checked: the first of first page, current page, next, else previous.
    uint8_t CheckedOrigin() const;

    QLabel* FindLabel;
    QComboBox* FindText;
    QGroupBox* FindOptions;
    QCheckBox* FindCase;
    QCheckBox* FindSub;
    QGroupBox* FindOrigin;
    QRadioButton* FindFirstPage;
    QRadioButton* FindCurrentPage;
    QRadioButton* FindNext;
    QRadioButton* FindPrevious;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitCaptions();
    void FindTextChange();
    void CheckOrigin(uint8_t origin);
};
