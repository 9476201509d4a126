#pragma once

#include "engine/layout/Aggregates.h"
#include "engine/expr/Variant.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TnbBand;
class TnbBandView;
class TnbCustomMemoView;
class TnbDataset;
class TnbPage;
class TnbView;

// Band types, indexes of a page's band chains during a build.
enum TnbBandType : uint8_t {
    btReportTitle, btReportFooter, btPageHeader, btPageFooter, btMasterHeader, btMasterData, btMasterFooter,
    btDetailHeader, btDetailData, btDetailFooter, btSubDetailHeader, btSubDetailData, btSubDetailFooter,
    btBackground, btColumnHeader, btColumnFooter, btGroupHeader, btGroupFooter, btTableHeader, btTableData,
    btTableFooter, btNone
};
constexpr int kBandTypeCount = 22;

// One step a subreport page records instead of drawing, played back at the subreport's place.
// A record whose move closed a group is recorded in two steps, so that the playback draws the
// group's footers on the record the group ended with and restarts the group's totals where the
// recording did. The recording counts the lines as the page would on its own, records that print
// nothing left out; each draw carries the numbers it prints with.
enum TnbActionKind : uint8_t {
    akDraw = 0,       // draw the band
    akFirst = 1,      // move the band's dataset to its first record
    akNext = 2,       // move it to its next record
    akMove = 3,       // move it to its next record, the group break that follows updates the totals
    akGroupBreak = 4, // restart the master totals of a group level and fold the record in
    akFill = 5,       // print the band's filler rows, where its list or a group of it ends
};
struct TnbRecordedAction {
    TnbBand* Band = nullptr;
    uint8_t Action = akDraw;
    uint8_t Level = 0; // akGroupBreak: the level of the group that closed
    // akDraw: LINE#, LINETHROUGH# and CURRENT# as they stood when the band was recorded.
    int32_t LineNo = 0;
    int32_t LineThroughNo = 0;
    int32_t CurrentNo = 0;
    // akFill: the room the rows keep for the footers that follow them. The recording knows it
    // where the host page's playback no longer does: which records are the last of their lists,
    // which groups the next one closes.
    int32_t Room = 0;
};

// A horizontal strip of a design page printed as a unit, built from a band object for one
// build. The bands of one type form a chain sorted by Y whose head owns the rest. While the
// bands exist, the objects a band holds have coordinates relative to it.
class TnbBand {
public:
    TnbBand(int bandType, TnbPage* page);
    // Frees the rest of the chain from its tail back, ending each band's dataset run.
    ~TnbBand();
    TnbBand(const TnbBand&) = delete;
    TnbBand& operator=(const TnbBand&) = delete;

    // Finds the report dataset of that name (a component of the report's owner, else a template
    // dataset) and starts its run; a group header binds nothing.
    void BindDataSet(const QString& name);
    // Ends the bound dataset's run and tells the host; the band keeps no dataset.
    void ReleaseDataSet();

    // Prints the band at the page's cursor; true when it must be tried again after a new column
    // or page (a subreport page's playback reads it).
    bool Draw();
    void PlaceAndDraw();
    int32_t BreakTestHeight();
    // Whether height fits at y above the column footer; unless only testing, moves to the next
    // column or output page when it does not.
    bool FitOrBreak(int32_t y, int32_t height, bool onlyTest);
    int32_t CalcStretchedHeight();
    void ShiftStretchedObjects(int32_t& bottom);
    // True when the band's subreports took over the rest of its objects.
    bool DrawObjects(uint8_t drawMode);
    void DrawObject(TnbView* view, uint8_t drawMode);
    void SplitBand(uint8_t drawMode);
    void InitGroup();
    void UpdateGroupFooter();

    // Subreport playback and cross-table rows (the band's share of them).
    void StartSubReports();
    // The page or column header the pages of the band's subreports print in, directly or nested.
    TnbBand* HeaderOfSubReports();
    void PlaySubReports();
    // Whether the band's subreports, played at the cursor, end above the room's end: played
    // without painting, and everything they move put back as it was.
    bool SubReportsFitAtCursor();
    // The height the band takes, its subreports' rows with it, placed at top on a page without
    // end; for a header refused, after its print stopped.
    int64_t HeightWithSubReportRows(int32_t top);
    // The band's subreports, parked for a new column or page, are finished: a footer's data
    // band steps on past the record the footer showed.
    void EndParking();
    void DrawCrossRow();
    // The table's data columns of the row from x on, moving x past them.
    void DrawCrossColumns(TnbBand* data, int32_t& x);
    // On a strip: draws the strip's cells of one row with the strip's left edge at x.
    void DrawCrossCell(TnbBand* row, int32_t x);
    // Moves the row on to the next output page when the strip at x would pass the right edge.
    void CrossPageOverflow(TnbBand* strip, int32_t& x);

    bool IsDataBand() const { return BandType == btMasterData || BandType == btDetailData || BandType == btSubDetailData; }
    // The data band of the list after this data band's: the next band of the chain when it runs
    // over a dataset of its own. A band without one prints with this band's records, and so does
    // every band after it: the footers under them all close this band's list.
    TnbBand* NextList() const { return Next && Next->DataSet ? Next : nullptr; }
    // The last band that prints with this data band's records: the band, or the last of the
    // bands without a dataset after it. The headers above any of them head this band's list.
    const TnbBand* LastBandOfList() const
    {
        const TnbBand* last = this;
        while (last->Next && !last->Next->DataSet)
            last = last->Next;
        return last;
    }
    // Some object of the band is a cell it shares with a cross-table strip.
    bool HasSharedObjects() const;

    TnbPage* Page;
    uint8_t BandType;
    TnbBand* Next = nullptr;
    TnbBand* Prev = nullptr;
    int32_t FirstSubReport = 0;
    int32_t SubReportY = 0;
    uint8_t Done = 0;
    std::vector<uint8_t> SubReportDone; // one flag per object from FirstSubReport on
    int32_t LineNo = 1;
    int32_t LineThroughNo = 1;
    Variant GroupValue;
    TnbBand* ChainTail = nullptr;
    TnbBand* PairedFooter = nullptr;
    uint8_t GroupLevel = 0;
    uint8_t FillerMode = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;          // design height (the band object's DY)
    int32_t StretchedHeight = 0; // height measured for the current print
    TnbBandView* View = nullptr;
    uint8_t PrintIfDetailEmpty = 0;
    uint8_t NewPage = 0;
    uint8_t Stretched = 0; // the band grows with its stretched text objects
    uint8_t MaySplit = 0;
    uint8_t FillEmptyRows = 0;
    std::vector<TnbView*> Objects; // not owned: ordinary objects, shared cells, then subreports
    TnbDataset* DataSet = nullptr;
    // In a chain of lists (data bands of one level run one after the other, each over its own
    // dataset): the data band whose list this header, data or footer band belongs to. Its
    // bare field names and totals are that band's; none where the head of the chain serves.
    TnbBand* ListBand = nullptr;
    // The record of the platform table the data loop last left for the next one.
    int32_t LastRecNo = -1;
    int32_t RecordsAggregated = 0;
    int32_t Resets = 0;
    int32_t MaxRecords = 0;
    // Records folded in since the band was created, and that count when the totals of each group
    // level (the index) last restarted: an outer group's count and mean cover its whole group, as
    // its sum does, while RecordsAggregated restarts at every break (RecordsOfLevel).
    int32_t RecordsFolded = 0;
    std::vector<int32_t> LevelRestartedAt;
    TnbAggregateStore Aggregates;
    TnbTableAggregateStore TableAggregates;
    QString GroupCondition;

    // The totals as they stood before the record folded in last, while that record is not
    // printed yet: a page or column footer printed because the record moved on shows these.
    bool RecordPending = false;
    void KeepTotalsBeforeRecord();
    // A record of this band is placed: a master list's totals are those its page footers show.
    void NoteListPlaced();
    void SwapPendingTotals();

    // The band object OnDataSetWork names for this band, found once per build.
    TnbView* WorkView = nullptr;
    bool WorkViewKnown = false;

private:
    // The lines that name this band and the design page in an error the build throws.
    QString BandAndPageLines() const;
    struct TShiftEntry {
        TnbView* View;
        bool Grows;  // a stretched text object
        bool Pushed;
        int32_t Push;
    };
    std::vector<TShiftEntry> FShiftOrder;
    std::vector<size_t> FShiftGrowers; // where the stretched text objects stand in FShiftOrder

    // The data band whose records a footer shows; it steps back to the last record the data
    // printed while the footer prints, when it stands past it.
    TnbBand* DataBandOfFooter() const;
    bool StandsPastLastRecord() const;
    TnbBand* StepBackFooterData();
    void StepForwardFooterData(TnbBand* stepped);
    // Breaks to the next column or page until the band fits, or stands where nothing gives it
    // more room.
    void MoveOnUntilFits(int32_t height);
    // A new page an earlier band asked for starts before this band prints something.
    bool TakesRequestedPage() const;
    // Draw of a band that is neither hidden nor a filler row: true when it must be tried again.
    bool PrintAtCursor(TnbBand*& stepped);
    // The room test before the band prints: forces a break (broke) when it does not fit; false
    // when a subreport page's playback moves on instead of printing it.
    bool TestRoom(bool& broke);
    // Starts and plays the band's subreports from object first on.
    void RunSubReports(size_t first);
    // Places the band at top and plays its subreports there without painting, then puts back
    // everything they moved: the height it took, or -1 when they would need the next page.
    // Without end, the page's room has no end.
    int64_t TrySubReportRows(int32_t top, bool withoutEnd);
    // After the band's subreports: unless they moved to another output page, the cursor also
    // lies below the band's own objects, whose bottom is ownBottom.
    void KeepBelowOwnObjects(int32_t ownBottom);
    // The lowest Y the band's subreports may print to.
    int32_t SubReportLimit() const;
    // A background or the objects of no band: its subreports print at their own place, end with
    // the page and leave the cursor where it was.
    bool SubReportsStandApart() const { return BandType == btBackground || BandType == btNone; }
    int32_t FSubReportStartPage = 0; // the output page the band's subreports started on
    TnbBand* FSteppedWhileParked = nullptr; // the data band stepped back for the parked band
    bool FSplitPlayed = false;       // the part of a split band being drawn played its subreports
    void PaintFillerRow();

public:
    // Paints the frames and backgrounds of a filler row at dy, dx right of the first column.
    void PaintFillerAt(int32_t dx, int32_t dy);

private:
    // The objects of a stretched band below a grown one keep their own Y here until the print ends.
    void RestorePendingY();

    // One part of a split band: its room, what it drew and how far what follows moved on.
    struct TSplitPart {
        int32_t Room = 0;
        uint8_t DrawMode = 0;
        bool Fresh = false; // the column holds nothing else and no later one has more room
        int32_t Bottom = 0; // the lowest object drawn
        bool Drew = false;
        int32_t Push = 0;   // the most the objects below a cut moved on
    };
    int32_t SplitRoom() const;
    // Measures the band for the print about to begin at its place; the height a band that may
    // not split takes.
    int32_t MeasureForPrint();
    // Moves the band on to the next column or page where nothing of it would print here, and
    // measures it again there.
    void MoveOnWhenFirstPartEmpty();
    bool FirstPartPrints(int32_t room) const;
    // The parts of a band that does not fit whole; true when its subreports took over.
    bool DrawSplitParts(uint8_t drawMode, int32_t& partY);
    bool AnyObjectLeft() const;
    int32_t LastPartHeight(const TSplitPart& part) const;
    void StartNextPart(const TSplitPart& part);
    void DrawWhatIsLeftCut(TSplitPart& part);
    // Whether an object still to be drawn waits at or below the end of a part of that room.
    bool AnyObjectBelow(int32_t room) const;
    void DrawSplitPart(TSplitPart& part);
    // Whether every subreport object from first on still to be played lies above a part's end.
    bool AllSubReportsReached(size_t first, int32_t room) const;
    // Plays the band's subreports, from object first on, in the current part.
    void StartSubReportsInPart(size_t first);
    // Only subreports are left of a split band, none reached yet: records their pages now and
    // drops them when none prints anything, so that they begin no part of their own. Otherwise
    // the recordings wait for the part that plays them.
    bool SubReportsLeftPrintNothing();
    bool FRecordedAhead = false;
    void FinishSplitObject(TnbView* view, int32_t bottom, TSplitPart& part);
    // Moves the objects below q that overlap it horizontally on by amount.
    void PushObjectsBelow(const TnbView* q, int32_t amount, TSplitPart& part);
    void DrawStartingObject(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part);
    void DrawCutAtPartEnd(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part);
    void CutStartingText(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part);
    void MoveRestOfText(TnbView* view, TnbCustomMemoView* memo, int32_t top, int first, int32_t paintedBottom,
                        TSplitPart& part);
    void DrawContinuingText(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part);
    void DrawRestOfText(TnbView* view, TnbCustomMemoView* memo, TSplitPart& part);
    // Draws the object cut at FCutRoom: nothing of it below, a text object to its whole lines.
    void DrawObjectCut(TnbView* view, uint8_t drawMode);
    // Where the band ends below its objects while it splits, from the top of the current part.
    int32_t FSplitEnd = 0;
    std::vector<int32_t> FPartPushOf; // how far each object moved on in the current part

    // While set, the objects are cut this far below the band's top: the band does not fit even
    // a column that holds nothing else.
    int32_t FCutRoom = -1;
    std::vector<Variant> FTotalsBefore;
    int32_t FRecordsBefore = 0;
};

// While it lives, the band's totals leave out the record that is not printed yet.
class TnbTotalsBeforePendingRecord {
public:
    explicit TnbTotalsBeforePendingRecord(TnbBand* band);
    ~TnbTotalsBeforePendingRecord();
    TnbTotalsBeforePendingRecord(const TnbTotalsBeforePendingRecord&) = delete;
    TnbTotalsBeforePendingRecord& operator=(const TnbTotalsBeforePendingRecord&) = delete;

private:
    TnbBand* FBand;
};

// Background, page and column headers and footers, and the objects of no band: what a page
// carries whatever it holds.
bool IsFurnitureType(int bandType);

// Makes bare field names find the dataset of the band that serves the object being printed (the
// first band of the matching data band type on the active page).
void InstallBandDataSetLookup();

// A height cut to whole lines of height lineHeight for a text object with vertical gap gapY, as
// a split band paints part of it; removed receives the height taken off. The cut never exceeds
// the height; 0 when not one line fits.
int32_t CutToWholeLines(int32_t height, int32_t lineHeight, int32_t gapY, int32_t& removed);
