#include "preview/DialogLocale.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMimeDatabase>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>

namespace {

// As a file manager lists dates: day, month's short name, year, hours and minutes.
const QString kFileDateFormat = QStringLiteral("d MMM yyyy HH:mm");

enum TFileColumn { fcName, fcSize, fcType, fcDate, fcCount };

// A MIME type's description in Italian, as the shared MIME database holds it beside the English
// one; the description Qt gives when the database has none.
QString ItalianDescription(const QMimeType& type)
{
    static QHash<QString, QString> known;
    if (const auto found = known.constFind(type.name()); found != known.constEnd())
        return *found;
    QString description;
    const QString entry = QStringLiteral("mime/") + type.name() + QStringLiteral(".xml");
    for (const QString& path : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, entry)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        while (description.isEmpty() && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"comment" &&
                xml.attributes().value(QStringLiteral("xml:lang")) == u"it")
                description = xml.readElementText();
        }
        if (!description.isEmpty())
            break;
    }
    if (description.isEmpty())
        description = type.comment().isEmpty() ? type.name() : type.comment();
    known.insert(type.name(), description);
    return description;
}

// Qt's file model writes sizes and dates with the system's locale and types with the default
// locale's language; this view of it writes a file's in Italian. Folders keep Qt's texts, which
// are translated ("Cartella") or empty.
class TItalianFileListModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex source = mapToSource(index);
        if (role != Qt::DisplayRole || !files || !source.isValid() || source.column() == fcName || files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        switch (source.column()) {
        case fcSize: return DialogLocale().formattedDataSize(files->size(source));
        case fcDate: return DialogLocale().toString(files->lastModified(source), kFileDateFormat);
        case fcType: return Type(*files, source);
        default: return QIdentityProxyModel::data(index, role);
        }
    }

private:
    QString Type(const QFileSystemModel& files, const QModelIndex& source) const
    {
        // Qt reads the type in the background: until it has, the cell stays empty as Qt's does.
        if (files.type(source).isEmpty())
            return QString();
        const QString path = files.filePath(source);
        auto found = FTypes.constFind(path);
        if (found == FTypes.constEnd())
            found = FTypes.insert(path, ItalianDescription(QMimeDatabase().mimeTypeForFile(files.fileInfo(source))));
        return *found;
    }

    mutable QHash<QString, QString> FTypes; // by file path, read once per dialog
};

// Qt sizes the columns for English texts ("128.88 GB"); the Italian headings ("Dimensione") and
// dates are wider. A column the user or the saved dialog state made wider stays so.
void SizeFileColumns(QTreeView& view, const std::array<int, fcCount>& widths)
{
    QHeaderView& header = *view.header();
    const QFontMetrics metrics(view.font());
    const int margin = 2 * view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 8;
    std::array<QString, fcCount> widest;
    // A file of no known type, as the report files are.
    widest[fcType] = ItalianDescription(QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")));
    widest[fcSize] = DialogLocale().formattedDataSize(Q_INT64_C(1023) * 1024 * 1024 + 1023 * 1024);
    widest[fcDate] = DialogLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), kFileDateFormat);
    for (int c = 0; c < std::min(int(fcCount), header.count()); ++c) {
        const int text = widest[size_t(c)].isEmpty() ? 0 : metrics.horizontalAdvance(widest[size_t(c)]) + margin;
        header.resizeSection(c, std::max({widths[size_t(c)], header.sectionSizeHint(c), text}));
    }
}

// Shown at its first size, the dialog would hide the Italian columns' right part: it grows, within
// its screen and about its centre, until every heading shows.
void WidenForColumns(QFileDialog& dialog, const QTreeView& view)
{
    const int missing = view.header()->length() - view.viewport()->width();
    if (missing <= 0 || !view.isVisible())
        return;
    QRect frame = dialog.geometry();
    frame.setWidth(frame.width() + missing);
    frame.translate(-missing / 2, 0);
    if (const QScreen* screen = dialog.screen()) {
        const QRect area = screen->availableGeometry();
        frame.setWidth(std::min(frame.width(), area.width()));
        frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
    }
    dialog.setGeometry(frame);
}

} // namespace

const QLocale& DialogLocale()
{
    static const QLocale italian(QLocale::Italian, QLocale::Italy);
    return italian;
}

void UseDialogLocale(QWidget& dialog)
{
    // A window inside the dialog (Qt makes Proprietà with the print dialog) keeps the locale it
    // was made with unless it is given one.
    dialog.setLocale(DialogLocale());
    for (QWidget* inner : dialog.findChildren<QWidget*>())
        if (inner->isWindow())
            inner->setLocale(DialogLocale());
}

void UseItalianFileList(QFileDialog& dialog)
{
    UseDialogLocale(dialog);
    // A native dialog has no list of ours to change.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || dynamic_cast<TItalianFileListModel*>(dialog.proxyModel()))
        return;
    // A new model resets the columns' widths.
    std::array<int, fcCount> widths{};
    for (int c = 0; c < std::min(int(fcCount), view->header()->count()); ++c)
        widths[size_t(c)] = view->header()->sectionSize(c);
    dialog.setProxyModel(new TItalianFileListModel(&dialog));
    SizeFileColumns(*view, widths);
    // Once the dialog shows: before, its list has no width yet.
    QTimer::singleShot(0, &dialog, [&dialog, view] { WidenForColumns(dialog, *view); });
}

TItalianDialog::TItalianDialog(QWidget& dialog) : FDialog(dialog)
{
    UseDialogLocale(dialog);
    // Windows it opens later are met as they show.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

TItalianDialog::~TItalianDialog()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool TItalianDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
        return QObject::eventFilter(watched, event);
    auto* window = static_cast<QWidget*>(watched);
    bool inside = false;
    for (QWidget* outer = window->parentWidget(); outer && !inside; outer = outer->parentWidget())
        inside = outer == &FDialog;
    if (inside) {
        if (auto* chooser = qobject_cast<QFileDialog*>(window))
            UseItalianFileList(*chooser);
        else
            UseDialogLocale(*window);
    }
    return QObject::eventFilter(watched, event);
}
