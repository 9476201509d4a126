#pragma once

// The paper of a design page is measured by the printer settings the output uses.
#include "engine/output/PrinterSettings.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TnbBand;
class TnbEMFPages;
enum TnbDataSetOperation : uint8_t;
class TnbReport;
class TnbView;
class TStream;
struct TnbRecordedAction;

// One design page of a report: its paper, margins, options and, during a build, its layout state.
// Limits of a page header: paper sides in tenths of a millimetre (what a printer's 16-bit paper
// fields hold) and output scales in percent.
constexpr int32_t kMaxPaperTenths = 32767;
constexpr int32_t kMaxPageScale = 10000;

class TnbPage {
public:
    TnbPage(int paperSize, int paperWidth, int paperHeight, int orientation, TnbReport* report);
    virtual ~TnbPage();
    TnbPage(const TnbPage&) = delete;
    TnbPage& operator=(const TnbPage&) = delete;

    // The three stages a build drives, page by page. Builds its bands, binds their datasets and
    // registers the aggregates of its text objects.
    virtual void BeginPreparation();
    // Produces the page's output pages (or, in recording mode, records its bands).
    virtual void GenerateOutput();
    // Frees the bands and gives the objects their design geometry back.
    virtual void EndPreparation();

    void ApplyPaper(int paperSize, int paperWidth, int paperHeight, int orientation);
    // The page header record of a template, in the form of the template's version; reading
    // applies the paper it names.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    // Refuses a header whose sizes no paper has (a damaged template).
    void CheckHeader() const;
    // Why the page's columns cannot be laid out, or an empty text: a column narrower than one
    // pixel holds nothing, and thousands of them would fill no output page.
    QString ColumnsError() const;
    // Why the page's margins leave nothing to print on, or an empty text: every band would start
    // another page, without end.
    QString MarginsError() const;
    // Frees every object, last first.
    void Clear();
    // Frees the object at index and removes it; a failure while freeing is discarded.
    void Delete(int index);

    bool IsSubReportPage = false;
    bool Prepared = false;
    uint8_t RecordingMode = 0;
    int32_t PaperSize = 9;
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    int32_t ScaleX = 100;
    int32_t ScaleY = 100;
    std::array<int32_t, 4> Margins{38, 38, 38, 57}; // left, top, right, bottom
    TPageMetrics PrinterInfo;                        // the paper's metrics, from the printer settings
    uint8_t Orientation = 0;
    int16_t PageHeaderOnFirst = -1;
    int16_t PageFooterOnLast = -1;
    int16_t RepeatCrossHeader = 0;
    int16_t AppendToPrevious = 0;
    int32_t ColumnCount = 0;
    int32_t ColumnWidth = 0;
    int32_t ColumnGap = 0;
    std::vector<TnbView*> Objects; // owned, in drawing and storage order

    // ---- A build: the band tree and the layout state ----

    // The two steps of BeginPreparation: the band chains with their objects, groups, columns
    // and datasets; then the scan that registers every text object's aggregates.
    void BuildBands();
    void PrepareMemos();
    // Links the bands of a chain of lists (data bands of one level, each over its own dataset,
    // run one after the other) to the list each belongs to; the groups go with the master list
    // their bands are placed with.
    void LinkLists();
    // The master data band whose records the groups go by: the head of the chain, or in a chain
    // of lists the list the group bands are placed with.
    TnbBand* GroupList() const;
    // The master list whose totals the page and column footers show: in a chain of lists the
    // one printed last, else the head of the chain.
    TnbBand* FooterTotalsList() const;
    // The master list whose record was placed last; none before the first.
    TnbBand* PrintedList = nullptr;

    // Where bands may print, from the margins (a margin of 0 is the printable area's edge).
    // BottomY leaves the page footer's height free while the page footer band has objects.
    int32_t LeftX() const;
    int32_t TopY() const;
    int32_t RightX() const;
    int32_t BottomY() const;
    // The bottom margin's y, the page footer's height not taken off.
    int32_t MarginBottomY() const;
    static bool HasObjects(const TnbBand* band);

    // Page generation.
    // Moves band's dataset to its first or next record and tells the host; with fold, the
    // record is folded into the band's totals as well.
    void MoveDataSet(TnbBand* band, TnbDataSetOperation operation, bool fold);
    void RunDataLevel(int level);
    void QueueBand(TnbBand* band);
    void FlushQueue();
    void StartGroups(TnbBand* header);
    void LevelHeaders(TnbBand* dataBand, bool print);
    void LevelFooters(TnbBand* dataBand);
    // Prints a band (records it in recording mode); true when it must be tried again.
    bool OutputBand(TnbBand* band);
    // Without the headers, for a title that begins the page and prints them after it.
    void StartOutputPage(bool printHeaders = true);
    // A page or column header whose subreports would need a page of their own stops the build.
    [[noreturn]] void RefuseHeaderOverflow(TnbBand* header);
    // Stops the build when this design page has added as many output pages as a pass allows.
    void RefusePageBeyondLimit() const;
    void FinishPages(bool closeCanvases);
    void FillEmptyRows(TnbBand* band);

    // The recording of a subreport page.
    void RecordAction(TnbBand* band, uint8_t action, uint8_t level = 0);
    bool ReplayRecording();
    // Draws a recorded band with the line numbers it was recorded with; true as Draw answers.
    bool DrawRecordedBand(const TnbRecordedAction& action);
    void FreeRecording();

    std::array<TnbBand*, 22> Bands{}; // chain heads by band type, owned; only during a build
    int32_t CursorY = 0;
    int32_t BottomLimitY = 0;
    int32_t ColumnIndex = 0;
    int32_t ColumnTopY = 0;
    int32_t ColumnX = 0;
    std::vector<TnbRecordedAction> Recording;
    int32_t PlaybackIndex = 0;
    TnbBand* ParkedBand = nullptr;
    // The page or column header whose subreport this page plays, also through subreports nested
    // in it: filler rows here would fill that header down to its page's bottom.
    TnbBand* ShownInHeader = nullptr;
    // Set while the playback starts a fresh column or page for the page: its first band prints
    // there even when it does not fit, since asking again would never end.
    bool PlaybackFresh = false;
    int32_t ColumnNo = 0;  // COLUMN#
    int32_t CurrentNo = 0; // CURRENT#
    // Something besides the page furniture (background, page and column headers and footers) was
    // printed in the current column: only then may a band that does not fit move on, so that no
    // page or column is left with furniture alone.
    bool ColumnHasContent = false;
    // The columns of the current output page begin below what a title or the design page this
    // one is appended to printed there: a new page gives them more room.
    bool ColumnsBelowContent = false;
    // The current column holds nothing but furniture and begins where a new page's would: no
    // later column or page gives a band more room, so what does not fit prints here, cut.
    bool ColumnIsFresh() const { return !ColumnHasContent && !ColumnsBelowContent; }
    // The column footer was printed in the current column; it prints once, and its room is no
    // longer kept below the bands that follow it.
    bool ColumnFooterPrinted = false;
    // The room kept free for the column footer below the bands of the current column.
    int32_t ColumnFooterReserve() const;
    // A new column or output page starts: nothing is printed in it yet.
    void StartColumn();
    // The column header at the top of a column: of a new column or page, or below the title.
    void PrintColumnHeader();
    // Whether the column after this one has room for its header where it begins: below a title
    // or the design page this one is appended to, a header may no longer fit.
    bool NextColumnHoldsItsHeader();
    // A band asked for a new output page after it: it starts when something is about to print on it.
    void RequestNewPage();
    // The headers of the first page no longer fit below what stands above them: what follows
    // them goes on to the page they begin.
    void RequestPageForHeaders();
    void StartRequestedPage();
    // Filler rows of an ordinary page are painted once something else prints: until then the
    // footers that follow them may take back the room of the last ones.
    bool KeepsFillerRows() const { return FKeepFillerRows; }
    void KeepFillerRow(TnbBand* band, int32_t dx, int32_t y);
    void PaintKeptFillerRows();
    // Gives back as many of the kept filler rows as footers of that height need to fit below
    // them; none when the footers would not fit without any.
    void TakeBackFillerRows(int32_t height);
    bool HasKeptFillerRows() const { return !FKeptFillerRows.empty(); }
    bool NewPageRequested() const { return FNewPageRequested; }
    // The data bands whose record loops run on this page now, outermost first.
    const std::vector<TnbBand*>& RunningLists() const { return FRunningLists; }

private:
    // The steps of GenerateOutput: the first output page (or the one appended to), the title
    // with the first page's headers, the data run's start, and the end of the design page.
    void OpenOutput(TnbEMFPages& pages);
    void PrintTitleAndHeaders();
    // Whether the title, whole, fits below the design page this one is appended to.
    bool TitleFitsBelowAppendedContent();
    // The page header and the column header at the top of a column, refused when they grew to
    // leave no room below them.
    void PrintHeaders(bool pageHeader, bool columnHeader = true);
    // Whether a header, its subreports' rows with it, fits at the cursor below what a title or
    // the design page this one is appended to printed there.
    bool HeaderFitsBelowContent(TnbBand* header);
    int32_t PrintedHeight(TnbBand* band, bool print);
    void StartDataRun();
    void PlaceMasterForCrossRows();
    void CloseOutput();
    // The band whose store holds the totals of a text object.
    TnbBand* AggregateOwnerOf(const TnbView& view) const;
    void FreeBands();
    void DiscardBands();
    bool IsShownBySubReport() const;
    // Where the run of a master list stands at a group break.
    struct TListRun {
        size_t QueueStart = 0;      // the queue's entries from here on wait for the list's first record
        bool RecordCounts = false;  // the record that ends the group printed
        bool FillerPrinted = false; // the level printed its filler rows
        bool FootersPrinted = false;
    };
    // The outermost group whose condition's value differs from its group's (every tested one at
    // the data's end); none when all are equal or a blank condition ends the test.
    TnbBand* ChangedGroup(bool atEnd);
    // The group break test after a master record; true when a break was handled.
    bool TestGroupBreak(TnbBand* data, TListRun& run);
    void CloseGroups(TnbBand* data, TnbBand* closing, TListRun& run);
    // The outermost group that closes after the list's current record, or none; looks at the
    // next record without telling anyone.
    TnbBand* PeekClosingGroup(TnbBand* list);
    // The heights of the footers printed below a list, and of the group footers a break of the
    // closing group prints.
    template <typename F>
    void ForEachLevelFooter(TnbBand* dataBand, F&& action);
    int32_t FootersHeight(TnbBand* list);
    int32_t GroupFootersHeight(TnbBand* closing);
    // The room the filler rows of a list of that level keep for the footers printed after them.
    int32_t FootersRoomAfterList(TnbBand* list, int level);
    // In a chain of master lists: the groups go with the list every group band lies with (a
    // header above it, below the list before; a footer below it, above the list after). Where
    // they lie with no one list, the preparation stops with an error naming the band.
    void PlaceGroups(const std::vector<TnbBand*>& lists);
    // Folds the record a data band's dataset moved to into its totals, keeping the master data's
    // totals before it for the footers of a break that record may cause.
    void FoldRecord(TnbBand* band, TnbDataSetOperation operation);
    // A group of that level closed on the current record: the master data's totals of the level
    // restart with the record.
    void RestartGroupTotals(int level);
    // The page footer on an output page being finished; a continuation page's shows no cross-table row.
    void PrintPageFooter(bool onContinuationPage);
    // Empty rows of a data band while a whole row fits above room kept for the footers; a
    // subreport page records them, with the room, for its playback.
    void FillList(TnbBand* band, int32_t room);
    void PrintFillerRows(TnbBand* band, int32_t room);
    void RefuseFillerRowsInHeader(const TnbBand& band) const;
    // Footers of that height follow the filler rows printed last, if nothing printed since: the
    // rows leave them room on the page.
    bool FillerRowsOpen() const;
    void LeaveRoomBelowFillerRows(int32_t height);

    // A band about to print holds a subreport whose lists walk the table of a list whose loop is
    // running: the build stops with an error naming the subreport.
    void RefuseSubReportOverRunningList(const TnbBand* band) const;

    std::vector<TnbBand*> FHeaderQueue; // bands waiting for a record of the deepest level
    std::vector<TnbBand*> FRunningLists;
    uint64_t FBandsOutput = 0;          // bands with objects printed or recorded, to tell a silent record loop
    int FFlushCount = 0;                // how often the queue was printed, to tell a level printed
    int FDataDepth = 0;
    std::array<TnbBand*, 3> FLevelList{}; // the list each data level runs, or ran last
    bool FHasGroups = false;
    TnbBand* FGroupList = nullptr; // see GroupList
    bool FBandsBuilt = false;
    int FStartingPage = 0; // a band printed while a new output page starts cannot start another
    bool FNewPageRequested = false;
    bool FHeadersMovedOn = false; // the page requested is the one the headers begin, and only that
    bool FTitlePrinting = false; // the columns a title runs on to begin below it
    struct TKeptFillerRow {
        TnbBand* Band;
        int32_t Dx;
        int32_t Y;
    };
    std::vector<TKeptFillerRow> FKeptFillerRows;
    bool FKeepFillerRows = false;
    // The recorded filler rows with nothing recorded below them yet, or -1.
    int32_t FOpenFillAction = -1;
    int32_t FPassFirstPage = 0; // the first output page of this design page's generation
    int32_t FPassColumns = 0;   // the columns begun by this design page's generation, first ones of pages too
};
