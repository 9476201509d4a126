#pragma once

#include "engine/output/PrinterSettings.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TnbPage;
class TnbReport;
class TStream;

// One prepared page: an enhanced metafile in pixels at 96 per inch with the paper it is to be
// printed on.
class TnbOutputPage {
public:
    TnbOutputPage();
    ~TnbOutputPage();
    TnbOutputPage(const TnbOutputPage&) = delete;
    TnbOutputPage& operator=(const TnbOutputPage&) = delete;

    int16_t PaperSize = 0; // 256: a size of its own
    int32_t PaperWidth = 0;  // tenths of a millimetre
    int32_t PaperHeight = 0;
    uint8_t Orientation = 0; // 0 portrait, 1 landscape
    uint8_t Marker = 0;      // 1 on every page a build adds; stored and otherwise unused
    TPageMetrics PrinterInfo;
    TMetafile Metafile;
    // Open while the page may still receive output; freeing it completes the metafile. Pages
    // read from a stream have none.
    std::unique_ptr<TMetafileCanvas> Canvas;

    // The metafile as it stands, also while its canvas is still open; valid while the page lives
    // (a stored page's bytes are a view).
    QByteArray MetafileData() const;
};

// The prepared pages of a report: built by page generation, shown and searched by the preview,
// played onto the printer, written to and read from the prepared-report stream.
class TnbEMFPages {
public:
    explicit TnbEMFPages(TnbReport* report);
    ~TnbEMFPages();
    TnbEMFPages(const TnbEMFPages&) = delete;
    TnbEMFPages& operator=(const TnbEMFPages&) = delete;

    TnbReport* Report; // the owner, not owned
    std::vector<std::unique_ptr<TnbOutputPage>> Items;

    int Count() const { return int(Items.size()); }
    // The page at a 0-based index; an index out of range raises the list index error.
    TnbOutputPage& Pages(int index) const;
    // Frees every page, completing the metafiles of open ones first.
    void Clear();
    // Appends a page for a design page and makes its canvas the drawing target (OutputCanvas).
    void Add(TnbPage* page);

    // The prepared-report stream, from and to the stream's position. Reading takes the pages
    // into a new list and replaces these only when every page was read and checked: a
    // truncated or damaged stream raises an error and the pages held before stay.
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream);

    // For the build driver: whether page i exists with its metafile, and the completion of
    // page i's metafile (its canvas closed and freed, when still open). A page that cannot be
    // completed (its metafile larger than the engine's bound or than its format allows) is left
    // empty and records the preparation error.
    bool HasMetafile(int index) const;
    void CloseCanvas(int index);
    // Puts the pages in a new order: position j receives the page that was at order[j]. An
    // order that is not a permutation of the pages changes nothing.
    void Reorder(const std::vector<int>& order);

private:
    void ReleaseCanvas(TnbOutputPage& page);
};

// The file name of a prepared report: a name without any "." gets ".nbp".
QString PreparedReportFileName(const QString& fileName);
// The prepared-report file. Saving writes a temporary file that replaces the target only when
// complete; loading replaces the pages only when the whole file was read.
void SavePreparedReport(const TnbEMFPages& pages, const QString& fileName);
void LoadPreparedReport(TnbEMFPages& pages, const QString& fileName);
// Whether the stream, from its start, begins as a prepared report: the string-list block, the
// page count, and no page or a first page whose metafile starts with its header. Reads only
// those bytes; a stream too short for them holds none.
bool HoldsPreparedReport(TStream& stream);
