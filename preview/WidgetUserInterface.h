#pragma once

#include "platform/gui/Dialogs.h"

// The user-interface services on real windows: message boxes, beeps and file dialogs.
class TWidgetUserInterface : public TUserInterface {
public:
    int MessageBox(const QString& text, const QString& caption, int flags) override;
    void Beep() override;
    QString OpenFileName(const QString& filter, const QString& defaultExt) override;
    QString SaveFileName(const QString& filter, const QString& defaultExt, int& filterIndex) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& defaultExt) override;
    QString SaveFileName(const QString& title, const QString& filter, const QString& defaultExt,
                         int& filterIndex, const TSaveNameRule& finalName = {}) override;
    bool PrintDialog(TPrintDialogData& data) override;
};

// Qt's own texts (file and print dialogs, standard buttons) in Italian, as every other text of
// the program, with the project's own for the captions Qt's catalogue lacks; false when Qt's
// translations are not installed.
bool InstallQtTranslations();
void RemoveQtTranslations();
