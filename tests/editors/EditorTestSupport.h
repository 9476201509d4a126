/*
 * Shared fixture and helpers for the editor dialog tests. TEditorFixture starts the engine units
 * and registers two windows and a data module with the screen. It also fills in report variables
 * and three closed tables, so the dialogs' lists have known content, and it makes its report the
 * active one. WhenShown lets a test answer a modal dialog from inside that dialog's event loop.
 * Choose and the Items overloads select and read combo and list entries the way the tests expect.
 */
#pragma once

#include "engine/EngineState.h"
#include "engine/Globals.h"
#include "engine/Report.h"
#include "platform/data/ClientDataSet.h"
#include "platform/core/Component.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

class TTestWindow : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TTestWindow"); }
};

// Each field is a string of width 20. The dataset is created and then closed, so every test starts
// with the table inactive.
inline TClientDataSet* MakeTable(TComponent* owner, const QString& name, const QStringList& fields)
{
    auto* table = new TClientDataSet(owner);
    table->SetName(name);
    for (const QString& f : fields)
        table->FieldDefs().Add(f, ftString, 20);
    table->CreateDataSet();
    table->Close();
    return table;
}

// The window "FormMain" owns the active report and the table "Orders"; the window "Shop" holds
// "Clients"; the data module "Archive" holds "Items". The report's catalogue has two categories.
class TEditorFixture {
public:
    TEditorFixture()
    {
        // State is reset before building, so report or screen state left by an earlier test does
        // not leak in.
        StartEngineUnits();
        ResetEngineState();
        Form = std::make_unique<TTestWindow>();
        Form->SetName(QStringLiteral("FormMain"));
        TScreen::Instance().AddForm(Form.get());
        Shop = std::make_unique<TTestWindow>();
        Shop->SetName(QStringLiteral("Shop"));
        TScreen::Instance().AddForm(Shop.get());
        Archive = std::make_unique<TDataModule>();
        Archive->SetName(QStringLiteral("Archive"));
        TScreen::Instance().AddDataModule(Archive.get());
        // The report and all three tables are owned by their containers, so the raw pointers below
        // own nothing.
        Report = new TnbReport(Form.get());
        Report->SetName(QStringLiteral("nbReport"));
        // Lines that start with a blank are entries under the category line above them: Cliente
        // holds Nome and Cognome, and Totali holds Somma.
        Report->Variables.SetText(QStringLiteral("Cliente\r\n Nome\r\n Cognome\r\nTotali\r\n Somma\r\n"));
        Orders = MakeTable(Form.get(), QStringLiteral("Orders"), {QStringLiteral("Total"), QStringLiteral("Order date")});
        Clients = MakeTable(Shop.get(), QStringLiteral("Clients"), {QStringLiteral("Name")});
        Items = MakeTable(Archive.get(), QStringLiteral("Items"), {QStringLiteral("Code")});
        Engine().ActiveReport = Report;
    }
    ~TEditorFixture()
    {
        // The active report is cleared before the reset. The unique_ptr members are destroyed
        // after this body and take the report and tables with them.
        Engine().ActiveReport = nullptr;
        ResetEngineState();
    }

    std::unique_ptr<TTestWindow> Form;
    std::unique_ptr<TTestWindow> Shop;
    std::unique_ptr<TDataModule> Archive;
    TnbReport* Report = nullptr;
    TClientDataSet* Orders = nullptr;
    TClientDataSet* Clients = nullptr;
    TClientDataSet* Items = nullptr;
};

// Runs act on the next modal dialog of class D once it is shown; act must close it.
template <class D> void WhenShown(std::function<void(D&)> act)
{
    // The timer polls every millisecond and has no parent. It must be started before the call that
    // opens the dialog modally, so that it fires inside that dialog's loop.
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // A modal widget of another class, or one not yet visible, is skipped, and polling
        // continues.
        if (!dialog || !dialog->isVisible())
            return;
        // The timer is stopped before act runs, because act may itself start nested event loops in
        // which the timer could fire again.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// Chooses the entry of a combo box with that text as the user does.
inline void Choose(QComboBox* box, const QString& text)
{
    // An ASSERT inside a void function returns early, so a missing text leaves the selection
    // unchanged. activated is emitted by hand because setCurrentIndex alone does not emit it.
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

inline QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

inline QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}
