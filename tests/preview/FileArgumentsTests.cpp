// The file names and filters a host hands the engine's readers and writers: an empty name (what a
// cancelled file dialog returns), no filter, and an existing read-only target. Each is refused
// with an Exception before any file is touched.

#include "PreviewTestSupport.h"

#include "engine/output/Export.h"
#include "engine/output/PrinterSettings.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/Printer.h"
#include "platform/gui/QtPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace PreviewTest;

namespace {

// Gives ExportTo a real filter whose only work is writing each text it receives as one UTF-8 line
// to its Stream, so the export rows fail on the file argument alone.
class TLineFilter : public TnbExportFilter {
public:
    using TnbExportFilter::TnbExportFilter;
    void AddText(int32_t, int32_t, const QString& text, const TFontDesc&) override
    {
        Stream.WriteBytes(text.toUtf8() + '\n');
    }
};

class TFileArgumentsTest : public TPreviewFixture {
protected:
    void SetUp() override
    {
        // Every row runs against the fixture's Report, which the loop below refills with one page
        // before each call.
        TPreviewFixture::SetUp();
        // A folder of the test's own as the working folder: a file written under an empty name
        // would appear there.
        Folder = QStringLiteral(NB_TEST_OUTPUT_DIR "/file-arguments");
        // Leftovers of an earlier run are removed first, because the test later demands that the
        // folder hold nothing but the row's read-only target.
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
        // The caller's working folder is saved here and restored in TearDown; meanwhile a relative
        // or empty name resolves inside Folder, where the listing check would see it.
        OriginalFolder = QDir::currentPath();
        QDir::setCurrent(Folder);
        Report->ShowProgress = false;
    }
    void TearDown() override
    {
        QDir::setCurrent(OriginalFolder);
        // The print rows install a PDF printer; both calls undo that so tests run after this one
        // do not print through it.
        PrinterSettings().LoadPrinterList(nullptr);
        InstallPrinter(nullptr);
        TPreviewFixture::TearDown();
    }
    // An existing file that no one may write; root, whom the system lets write it, included.
    QString ReadOnlyFile(const QString& name)
    {
        const QString path = Folder + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The old contents are written before permissions drop, so an unchanged file afterwards
        // shows that the refused call never wrote to it.
        file.write(kOldContents);
        file.close();
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        return path;
    }
    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString ReadOnlyError(const QString& path)
    {
        // The expected refusal quotes the target path exactly as it was given to the call.
        return QStringLiteral("Impossibile creare il file \"%1\": il file è di sola lettura.").arg(path);
    }

    static inline const QByteArray kOldContents = "contenuto precedente";
    QString Folder, OriginalFolder;
};

} // namespace

TEST_F(TFileArgumentsTest, EmptyNamesNoFilterAndReadOnlyTargetsAreRefusedBeforeAnyFileIsTouched)
{
    const QString noName = QStringLiteral("Nessun file indicato: il nome del file è vuoto.");
    using TCall = std::function<void(TnbReport& report, const QString& target)>;
    struct Row {
        const char* Name;
        const char* ReadOnly; // the existing read-only target the call is given; none: no target
        TCall Call;
        QString Error; // empty: the read-only target's refusal
    };
    const Row rows[] = {
        /* 1 */ {"SavePreparedReport of an empty name", nullptr,
                 [](TnbReport& r, const QString&) { r.SavePreparedReport(QString()); }, noName},
        /* 2 */ {"LoadPreparedReport of an empty name", nullptr,
                 [](TnbReport& r, const QString&) { r.LoadPreparedReport(QString()); }, noName},
        /* 3 */ {"LoadFromFile of an empty name", nullptr,
                 [](TnbReport& r, const QString&) { r.LoadFromFile(QString()); }, noName},
        /* 4 */ {"ExportTo an empty name", nullptr,
                 [](TnbReport& r, const QString&) { r.ExportTo(ExportFilterClassOf<TLineFilter>(), QString()); }, noName},
        /* 5 */ {"ExportTo without a filter", nullptr,
                 [](TnbReport& r, const QString&) { r.ExportTo(nullptr, QStringLiteral("senza-filtro.txt")); },
                 QStringLiteral("Nessun filtro di esportazione indicato.")},
        /* 6 */ {"SavePreparedReport over a read-only file", "sola-lettura.nbp",
                 [](TnbReport& r, const QString& target) { r.SavePreparedReport(target); }, {}},
        /* 7 */ {"ExportTo a read-only file", "sola-lettura.txt",
                 [](TnbReport& r, const QString& target) { r.ExportTo(ExportFilterClassOf<TLineFilter>(), target); }, {}},
        /* 8 */ {"PrintPreparedReport to a read-only PDF file", "sola-lettura.pdf",
                 [](TnbReport& r, const QString& target) {
                     // The printer's output file is the read-only target itself.
                     InstallPrinter(std::make_unique<TQtPrinter>(target));
                     r.PrintPreparedReport(1, 1, 1, false);
                 },
                 {}},
        /* 9 */ {"a job's second document (another paper) to a read-only \"-2\" PDF file", "carte-2.pdf",
                 [](TnbReport& r, const QString& target) {
                     // The printer is named carte.pdf; the extra page below, passed 8 as another
                     // paper, makes a second document, and the row expects it to be refused at
                     // carte-2.pdf, the read-only file.
                     InstallPrinter(std::make_unique<TQtPrinter>(QFileInfo(target).path() + QStringLiteral("/carte.pdf")));
                     AddPage(r, [](TCanvas& c) { Text(c, 100, 100, QStringLiteral("A3")); }, 8);
                     r.PrintPreparedReport(1, 2, 1, false);
                 },
                 {}},
        /* 10 */ {"a table saved over a read-only file", "tabella.xml",
                  [](TnbReport&, const QString& target) {
                      // The report goes unused: a one-field client data set is created and saved
                      // straight over the read-only target.
                      TClientDataSet table;
                      table.FieldDefs().Add(QStringLiteral("Nome"), ftString, 10);
                      table.CreateDataSet();
                      table.SaveToFile(target);
                  },
                  {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row starts from exactly one prepared page, so the later count check shows that a
        // refused call kept the pages.
        Report->EMFPages->Clear();
        AddPage(*Report, [](TCanvas& c) { Text(c, 100, 100, QStringLiteral("pagina")); });
        // Rows without a read-only name get an empty target, which the Call lambdas for those rows
        // ignore.
        const QString target = row.ReadOnly ? ReadOnlyFile(QString::fromUtf8(row.ReadOnly)) : QString();
        QString error;
        try {
            row.Call(*Report, target);
        } catch (const Exception& e) {
            error = e.Message();
        }
        // An empty Error stands for the read-only refusal of this row's target; a call that throws
        // nothing leaves error empty and fails here.
        EXPECT_EQ(error, row.Error.isEmpty() ? ReadOnlyError(target) : row.Error);
        EXPECT_GE(Report->EMFPages->Count(), 1) << "the prepared pages stay";
        if (!target.isEmpty()) {
            EXPECT_EQ(Contents(target), kOldContents) << "the read-only file is kept";
            // Owner write is given back before the cleanup below removes the file.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Hidden files are listed too, so a temporary or dot-file left by a half-started write
        // would break the match; the folder may hold only the target, or nothing.
        EXPECT_EQ(QDir(Folder).entryList(QDir::Files | QDir::Hidden).join(u' '),
                  row.ReadOnly ? QString::fromUtf8(row.ReadOnly) : QString())
            << "no other file is written, hidden or not";
        // The folder is emptied after each row so the next row's listing check starts clean.
        for (const QString& name : QDir(Folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(Folder + u'/' + name);
    }
}
