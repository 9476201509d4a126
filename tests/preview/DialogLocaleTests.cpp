// Qt's file chooser, as the preview's Apri and Salva and the print dialog's "..." show it: its list
// in Italian, whatever locale the host runs in, and the host's locale left alone meanwhile.

#include "PreviewTestSupport.h"

#include "preview/WidgetUserInterface.h"

#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QAbstractButton>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace PreviewTest;

namespace {

// What the user reads in a file chooser's list, and what the host meets while it is open.
struct TChooserSeen {
    QStringList Rows;          // name|size|type|date
    QStringList CutTexts;      // headings, sizes and dates wider than their columns or the list
    QString HostNumber;        // 1234.5 as the host's default locale writes it
    QString NewWidgetLanguage; // the locale of a widget the host makes meanwhile
};

QStringList CutTexts(const QTreeView& view)
{
    QStringList cut;
    const QHeaderView& header = *view.header();
    const QAbstractItemModel* model = view.model();
    for (int c = 0; c < model->columnCount(view.rootIndex()); ++c) {
        if (header.sectionSize(c) < header.sectionSizeHint(c) || header.sectionViewportPosition(c) + header.sectionSize(c) > view.viewport()->width())
            cut << model->headerData(c, Qt::Horizontal).toString();
        // The sizes and dates; a type may be longer than its column, as Qt's own are.
        for (int r = 0; (c == 1 || c == 3) && r < model->rowCount(view.rootIndex()); ++r) {
            const QString text = model->index(r, c, view.rootIndex()).data().toString();
            if (header.sectionSize(c) < view.fontMetrics().horizontalAdvance(text))
                cut << text;
        }
    }
    return cut;
}

// True once the list shows every file with its type, which Qt reads in the background.
bool Listed(const QTreeView& view, int files)
{
    const QStringList rows = FileRows(view);
    return rows.size() == files && rows.filter(QStringLiteral("||")).isEmpty();
}

class TFileChooserLocale : public TPreviewFixture {
protected:
    void SetUp() override
    {
        TPreviewFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        // A host running in English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QDateTime written(QDate(2026, 12, 16), QTime(4, 7, 9));
        for (const auto& [name, size] : {std::pair("piccolo.nbp", 24), std::pair("medio.nbp", 1250),
                                         std::pair("grande.nbp", 667894)}) {
            QFile file(Folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, '\0'));
            ASSERT_TRUE(file.flush());
            ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
    }
    void TearDown() override
    {
        QLocale::setDefault(FHostLocale);
        TPreviewFixture::TearDown();
    }

    // Once the chooser shows the folder's files, reads it and the host's locale, and closes it.
    void WatchChooser(QTimer& timer, TChooserSeen& seen)
    {
        FWaits = 0;
        QObject::connect(&timer, &QTimer::timeout, [this, &seen] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible())
                return;
            if (!chooser->property("moved").toBool()) {
                chooser->setProperty("moved", true);
                chooser->setDirectory(Folder.path());
            }
            const auto* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(view, nullptr);
            if (!Listed(*view, 3) && ++FWaits < 250)
                return;
            seen.Rows = FileRows(*view);
            seen.CutTexts = CutTexts(*view);
            seen.HostNumber = QLocale().toString(1234.5, 'f', 2);
            seen.NewWidgetLanguage = QWidget().locale().name();
            chooser->reject();
        });
        timer.start(20);
    }

    QTemporaryDir Folder;

private:
    QLocale FHostLocale;
    int FWaits = 0;
};

} // namespace

TEST_F(TFileChooserLocale, ListsSizesDatesAndTypesInItalianWhileTheHostKeepsItsLocale)
{
    struct Row {
        const char* Name;
        std::function<void(TWidgetUserInterface&, const QString& folder)> Open;
    };
    const Row rows[] = {
        {"Apri",
         [](TWidgetUserInterface& ui, const QString&) {
             ui.OpenFileName("Apre un report.", "Report files (*.nbp)|*.nbp", "*.nbp");
         }},
        {"Salva",
         [](TWidgetUserInterface& ui, const QString&) {
             int index = 1;
             ui.SaveFileName("Salva il report.", "Report file (*.nbp)|*.nbp", QString(), index);
         }},
        {"the print dialog's \"...\"",
         [](TWidgetUserInterface& ui, const QString& folder) {
             // Proprietà, then "...", each clicked from the event loop as it runs a loop of its own.
             QStringList lengths;
             int step = 0;
             QTimer print;
             QObject::connect(&print, &QTimer::timeout, [&] {
                 QWidget* modal = QApplication::activeModalWidget();
                 auto* dialog = qobject_cast<QPrintDialog*>(modal);
                 if (!modal || !modal->isVisible() || qobject_cast<QFileDialog*>(modal))
                     return;
                 auto clickLater = [dialog](const char* name) {
                     auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
                     ASSERT_NE(button, nullptr) << name;
                     QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                 };
                 if (dialog && step == 0) {
                     clickLater("properties");
                     step = 1;
                 } else if (!dialog && step == 1) {
                     for (const QDoubleSpinBox* length : modal->findChildren<QDoubleSpinBox*>())
                         lengths << length->text();
                     static_cast<QDialog*>(modal)->reject();
                     step = 2;
                 } else if (dialog && step == 2) {
                     clickLater("fileBrowser");
                     step = 3;
                 } else if (dialog && step == 3) {
                     dialog->reject();
                     step = 4;
                 }
             });
             print.start(20);
             TPrintDialogData data;
             data.OutputFileName = folder + QStringLiteral("/stampa.pdf");
             EXPECT_FALSE(ui.PrintDialog(data));
             EXPECT_EQ(step, 4);
             // Proprietà's paper size and margins in millimetres as in Italy, not in the inches
             // of the host's locale.
             EXPECT_EQ(lengths.filter(QRegularExpression(QStringLiteral("^\\d+,\\d+mm$"))).size(), 6)
                 << lengths.join(u' ').toStdString();
         }},
    };
    const QStringList listed = {
        "grande.nbp|652,24 KiB|Sconosciuto|16 dic 2026 04:07",
        "medio.nbp|1,22 KiB|Sconosciuto|16 dic 2026 04:07",
        "piccolo.nbp|24 byte|Sconosciuto|16 dic 2026 04:07",
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TWidgetUserInterface ui;
        TChooserSeen seen;
        QTimer timer;
        WatchChooser(timer, seen);
        row.Open(ui, Folder.path());
        EXPECT_EQ(seen.Rows.join('\n').toStdString(), listed.join('\n').toStdString());
        EXPECT_EQ(seen.CutTexts.join('\n').toStdString(), "") << "headings and cells are whole";
        EXPECT_EQ(seen.HostNumber.toStdString(), "1,234.50") << "the host's default locale meanwhile";
        EXPECT_EQ(seen.NewWidgetLanguage.toStdString(), "en_US") << "a widget the host makes meanwhile";
        EXPECT_EQ(QLocale().name().toStdString(), "en_US");
    }
}
