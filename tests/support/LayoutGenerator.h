#pragma once

// Report layouts generated from a seed, as a user might draw them: a title, page and column
// headers and footers, up to three data levels, each a chain of one to three lists with their own
// datasets, headers and footers; groups at one or two levels placed with one list of the first
// level; lists ended by their table, a filter or a counted range, or filtered by the record above;
// stretched texts over several lines, bands that may split, start a new page, print without their
// detail or complete their list with filler rows; one or two columns, short pages; titles that
// end low under page headers taller than a record; a section of a design page of its own before
// the report's page ("A1" .. "AF"), which the page appends to or not, with the subreports' pages
// now and then between the two and set to append. A layout is
// data only: the tests that build it into a report also check it against what it says must print
// (ExpectedContent, ExpectedItems), so a failing seed can be printed (Describe) and run again alone.
//
// Texts print tokens that say where they come from: "M3" and "M3:1" are lines of record 3 of list
// M, "M3u" the object under them, "M3=2" its line number; lists of the first level are M, N and O,
// of the second D and E (records "D3.2": the second of master 3, or "D2" when the list does not
// follow its master), of the third X and Y. "MH" and "MF ..." are the header and footer of list
// M; "PH", "PF", "CH", "CF" the page and column furniture; group headers and footers "GO", "GI",
// "FO", "FI" with the values they show. Subreports side by side in the title or the report
// footer list rows "S2.5" (row 5 of the second). Subreports in data bands, in group headers and
// footers and in the first list of another subreport (up to three deep) show pages of their own
// whose first list follows the record or group that holds them, with details, groups, headers and
// footers: their texts begin "S2:" (subreport 2). The cells of a cross table print "c4 M3"
// (column 4 in master 3's row), "h" and "f" in its header and footer strips, "t..." the same in
// the master footer's row; its column captions in the title, page or column header or the
// background "c4 T", "c4 PH", "c4 CH", "c4 BG". Subreports in no band and in the background list
// rows "Z1.5" and "B1.5" where they stand.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace LayoutGen {

// Reproducible on every platform, unlike the distributions of the standard library.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : FState(seed) {}
    uint64_t Next()
    {
        uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Between(int low, int high) { return high <= low ? low : low + int(Next() % uint64_t(high - low + 1)); }
    bool Chance(int percent) { return int(Next() % 100) < percent; }

private:
    uint64_t FState;
};

enum class TEnd { Table, Filter, Range };

// ---- faults not yet mended, kept out of the layouts until they are ----

// A master band with NewPage prints the next group's header before its new page: the page break
// at a group break is not checked.
constexpr bool kCheckNewPageAtGroupBreak = true;
// Page and column footers under the second list of a chain show the first list's totals: their
// totals are checked for a single list only.
constexpr bool kCheckChainPageTotals = true;
// A subreport that runs on from a page's second column keeps that column's place on the next
// page, and one nested in a subreport of two columns stays in the first: subreports in bands
// only on pages of one column, and none inside a subreport of two columns.
constexpr bool kSubReportsInSecondColumn = true;
// A subreport in a band that may split prints its rows in the middle of the band's text, where
// the band's first part ends: bands holding subreports do not split.
constexpr bool kSubReportsInSplitBands = true;
// With a subreport inside a subreport, the column footer prints over the inner rows: no column
// footer with nested subreports.
constexpr bool kNestedSubReportsWithColumnFooter = true;
// A subreport's filler rows print at the page's left edge, fill the page after every record and
// keep the room of the host page's levels: no filler rows on subreport pages.
constexpr bool kFillerRowsInSubReports = true;
// A page or column header that no longer fits below a title or a section before ending low is
// left out of that page while records print there: titles end low, and sections come before
// pages with headers, only where the headers still fit.
constexpr bool kLowTitlesAndSectionsUnderHeaders = true;

// A data band and the text objects in it: a text of one or more lines at TextY, and where Under
// is set an object UnderY below the text's top.
struct TDataBand {
    bool Present = false;
    int Height = 20;
    int TextY = 0;
    bool Stretched = false;
    bool MaySplit = false;
    bool NewPage = false;
    bool Under = false;
    int UnderY = 0;
    int SubY = 0; // where the band's subreports stand; 0: it holds none
};

// A record of a list: Parent is the Id of the record above it that it belongs to (0: none), Index
// its place under that record.
struct TRecord {
    int Id;
    int Parent;
    int Index;
    int V;
    int G1, G2; // outer and inner group
    int Lines;
};

// One data band of a chain with its own dataset, its header and footer (heights, 0: none).
struct TList {
    QString Prefix; // "S2:" on the page of subreport 2
    QChar Letter = u'M';
    int Level = 1;
    int Ordinal = 0; // across the layout, level after level: it sets the width of the list's texts
    TDataBand Band;
    int Header = 0, Footer = 0;
    bool FooterNewPage = false;
    TEnd End = TEnd::Table;
    int Range = 0;
    bool ByParent = false; // filtered by the record of the single list of the level above
    bool PrintIfDetailEmpty = false;
    bool FillEmptyRows = false;
    bool Totals = true; // every record prints: its footer shows its last record and totals
    std::vector<TRecord> Records;
};

// A list a subreport shows: rows of one height, in one or two columns of its page.
struct TSubList {
    int Rows = 0;
    int RowHeight = 20;
    int Columns = 1;
};

enum class TSubHost { None, Title, ReportFooter };

// A cross table beside the band texts: a data strip of one column per record of its table, now
// and then a header and a footer strip; the master data band and the master footer hold cells.
struct TCrossTable {
    bool Present = false;
    int Columns = 0;
    int Width = 100;
    int HeaderWidth = 0, FooterWidth = 0; // 0: no such strip
    bool RepeatHeader = false;
};

// What runs the data levels of a page, the report's own or a subreport's: Levels[0] the
// masters, [1] the details, [2] the sub-details, each a chain of lists; groups at one or two
// levels placed with one list of the first level.
struct TPageData {
    QString Prefix; // of every text the page prints
    std::vector<std::vector<TList>> Levels;
    int GroupLevels = 0;
    int GroupList = 0;
    bool GroupNewPage = false;
    int Depth() const { return int(Levels.size()); }
};

// What holds a subreport of a page of its own: a list's data band (its records choose the
// subreport's records), a group header or footer (its group does), or the data band of the
// first list of another subreport.
enum class THost { Data, GroupHeader, GroupFooter, SubReport };

// A subreport whose records follow what holds it; its page lists them with headers, footers,
// details, groups and filler rows, in one or two columns. Its texts begin "S<Index>:".
struct THostedSub : TPageData {
    int Index = 1;
    THost Host = THost::Data;
    int HostLevel = 0; // Data: the host list's level; groups: 0 the inner group, 1 the outer
    int HostList = 0;  // Data: the host list in its level; SubReport: the host in TLayout::Subs
    int Columns = 1;
    int X = 0; // right of the host band's left edge
};

// What stands apart from the flowing bands: the cross table's column captions as cells of the
// title, the page header, the column header or the background ("c3 PH"); subreport objects in
// no band and in the background, whose rows print where they stand and end with the page ("Z1.3",
// "B1.3"); now and then a subreport object in a cell of the master band, which stops the build.
enum TCaptionBand { kCaptionTitle, kCaptionPageHeader, kCaptionColumnHeader, kCaptionBackground, kCaptionBands };

struct TApart {
    bool Captions[kCaptionBands] = {};
    int NoneRows = -1, BackgroundRows = -1; // -1: no such subreport
    int RowHeight = 20;
    bool SubReportInCell = false;
    bool Any() const
    {
        return NoneRows >= 0 || BackgroundRows >= 0 || SubReportInCell || std::find(Captions, Captions + kCaptionBands, true) != Captions + kCaptionBands;
    }
};

// A section of a design page of its own before the report's page, with its margins: records
// "A1" .. "A<Records>" 20 high from the page's top and a footer "AF" that ends the section at
// EndY, on one page; the report's page set to append to it or not. It ends now and then low,
// leaving less room than the report's page header, column header and a record take.
struct TSectionBefore {
    int Records = 0; // 0: no section before
    int EndY = 0;
    bool Appended = false;
};

struct TLayout : TPageData {
    uint64_t Seed = 0;
    int BottomMargin = 57;
    int Columns = 1;
    int TitleHeight = 0; // 0: no title
    bool TitleMaySplit = false;
    bool TitleNewPage = false;
    int TitleLines = 1; // the title's text is stretched when it has more than one line
    int PageHeader = 0, PageFooter = 0, ColumnHeader = 0, ColumnFooter = 0; // heights, 0: none
    // The page header's text: above one line it stretches the header from 20 to PageHeader.
    int PageHeaderLines = 1;
    int ReportFooter = 0;
    bool ReportFooterNewPage = false;
    // Subreports in bands: a host's subreports come before the subreports they hold.
    std::vector<THostedSub> Subs;
    // Subreports side by side in one band, SubY below its top.
    TSubHost SubHost = TSubHost::None;
    int SubY = 0;
    std::vector<TSubList> SubLists;
    TCrossTable Cross;
    TApart Apart;
    TSectionBefore Before;
    // The pages of the subreports in bands stand before the report's page (after the section
    // before it), and are set to append to the page before them: a subreport's page is shown
    // only by its subreport, and what it is set to changes nothing.
    bool SubPagesBetween = false;
    bool SubPagesAppend = false;

    // The bottom of the printable area of an A4 page.
    int BottomY() const { return 1065 + 57 - BottomMargin; }
    int TopY() const { return 38; }
    const TList& Master() const { return Levels[0][0]; }
    bool SingleMasterList() const { return Levels[0].size() == 1; }
};

// Lines of a record's text: its name, then name:1, name:2, ...
inline QString RecordLines(const QString& name, int lines)
{
    QStringList texts{name};
    for (int i = 1; i < lines; ++i)
        texts << QStringLiteral("%1:%2").arg(name).arg(i);
    return texts.join(QStringLiteral("\r\n"));
}

inline QString RecordName(const TList& list, const TRecord& r)
{
    if (list.Level == 1)
        return QStringLiteral("%1%2%3").arg(list.Prefix).arg(list.Letter).arg(r.Id);
    return r.Parent ? QStringLiteral("%1%2%3.%4").arg(list.Prefix).arg(list.Letter).arg(r.Parent).arg(r.Index)
                    : QStringLiteral("%1%2%3").arg(list.Prefix).arg(list.Letter).arg(r.Index);
}

// A stretched text of n lines is n * 15 + 2 high; its band keeps 2 more below it.
inline int TextHeight(int lines)
{
    return lines * 15 + 2;
}

// The width of the texts of a list: it tells the filler rows of one list from another's.
inline int ListTextWidth(const TList& list)
{
    return 300 - 8 * list.Ordinal;
}

// The room of a column between the page's furniture.
inline int ColumnRoom(const TLayout& l)
{
    return l.BottomY() - l.TopY() - l.PageHeader - l.PageFooter - l.ColumnHeader - l.ColumnFooter;
}

namespace Detail {

inline void PickDataBand(TRandom& r, TDataBand& band, int maxHeight)
{
    band.Present = true;
    band.TextY = r.Between(0, 5);
    band.Stretched = r.Chance(50);
    band.MaySplit = r.Chance(60);
    band.NewPage = r.Chance(8);
    band.Under = r.Chance(35);
    band.UnderY = band.TextY + 18 + r.Between(2, 12);
    const int least = band.Under ? band.UnderY + 20 : band.TextY + 20;
    band.Height = std::max(least, r.Between(18, std::max(18, maxHeight)));
}

// Lines of one record's text: mostly a few, now and then more than a page holds when the band
// may split, never more than a column holds when it may not (it would print cut).
inline int PickLines(TRandom& r, const TDataBand& band, int columnRoom)
{
    if (!band.Stretched)
        return 1;
    if (band.MaySplit && r.Chance(12))
        return r.Between(5, 45);
    const int most = std::max(1, (columnRoom - band.Height - 30) / 15);
    return std::min(most, r.Chance(70) ? r.Between(1, 3) : r.Between(1, 12));
}

inline void PickFurniture(TRandom& r, TLayout& l, int& masterHeader, int& masterFooter)
{
    static const int kMargins[] = {57, 57, 400, 650, 780};
    l.BottomMargin = kMargins[r.Between(0, 4)];
    l.Columns = r.Chance(30) ? 2 : 1;
    l.PageHeader = r.Chance(40) ? 20 : 0;
    l.PageFooter = r.Chance(40) ? 20 : 0;
    l.ColumnHeader = r.Chance(30) ? 20 : 0;
    l.ColumnFooter = r.Chance(45) ? r.Between(18, 50) : 0;
    masterHeader = r.Chance(40) ? 20 : 0;
    masterFooter = r.Chance(50) ? 20 : 0;
    l.ReportFooter = r.Chance(40) ? 20 : 0;
}

inline void PickTitle(TRandom& r, TLayout& l, int columnRoom)
{
    if (!r.Chance(45))
        return;
    l.TitleMaySplit = r.Chance(40);
    l.TitleLines = l.TitleMaySplit && r.Chance(50) ? r.Between(2, 40) : 1;
    // Now and then a title that leaves little room below it on the first page. The columns of
    // the first page start below the title: a band that may not split must fit one of them.
    const int least = 10;
    l.TitleHeight = r.Chance(40) ? r.Between(std::max(20, columnRoom - 120), std::max(20, columnRoom - least))
                                 : r.Between(20, 60);
    if (l.Columns > 1)
        l.TitleLines = std::min(l.TitleLines, std::max(1, (columnRoom - least - 4) / 15));
}

// The height of the title as it prints: its text grows it.
inline int TitleHeight(const TLayout& l)
{
    return l.TitleLines > 1 ? std::max(l.TitleHeight, l.TitleLines * 15 + 4) : l.TitleHeight;
}

// Records of a list of the first level, Ids going on from firstId; groups go up now and then.
inline void PickMasterRecords(TRandom& r, TList& list, int count, int firstId, int columnRoom)
{
    int g1 = 1, g2 = 1;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && r.Chance(30)) {
            ++g1;
            ++g2;
        } else if (i > 0 && r.Chance(35)) {
            ++g2;
        }
        list.Records.push_back({firstId + i, 0, i + 1, r.Between(1, 50), g1, g2, PickLines(r, list.Band, columnRoom)});
    }
}

inline void PickMasters(TRandom& r, TList& list, int columnRoom)
{
    PickMasterRecords(r, list, r.Between(1, 10), 1, columnRoom);
    const int end = r.Between(0, 9);
    list.End = end < 6 ? TEnd::Table : end < 8 ? TEnd::Filter : TEnd::Range;
    list.Range = r.Between(1, int(list.Records.size()));
}

// Records of a list below another: by the parent's Id when it follows the list above (parents
// the Ids of that list's records), else a few of its own that every parent shows.
inline void PickChildRecords(TRandom& r, TList& list, const std::vector<int>& parents, int least, int most,
                             int columnRoom, int& nextId)
{
    if (!list.ByParent) {
        const int count = r.Between(1, 4);
        for (int i = 1; i <= count; ++i)
            list.Records.push_back({nextId++, 0, i, r.Between(1, 50), 1, 1, PickLines(r, list.Band, columnRoom)});
        list.Range = r.Between(1, count);
        return;
    }
    for (int parent : parents) {
        const int count = r.Between(least, most);
        for (int i = 1; i <= count; ++i)
            list.Records.push_back({nextId++, parent, i, r.Between(1, 50), 1, 1, PickLines(r, list.Band, columnRoom)});
    }
}

inline void PickDetails(TRandom& r, TLayout& l, TList& detail, int columnRoom)
{
    if (!r.Chance(35))
        return;
    detail.Letter = u'D';
    detail.Level = 2;
    PickDataBand(r, detail.Band, 50);
    detail.Header = r.Chance(30) ? 20 : 0;
    detail.Footer = r.Chance(50) ? 20 : 0;
    detail.ByParent = r.Chance(70);
    detail.End = detail.ByParent ? TEnd::Table : TEnd::Range;
    TList& master = l.Levels[0][0];
    master.PrintIfDetailEmpty = detail.ByParent && r.Chance(30);
    std::vector<int> parents;
    for (const TRecord& m : master.Records)
        parents.push_back(m.Id);
    int nextId = 1;
    // Without PrintIfDetailEmpty every master has a detail, so that every master prints.
    PickChildRecords(r, detail, parents, master.PrintIfDetailEmpty ? 0 : 1, 3, columnRoom, nextId);
}

// A further list of a chain: its band, header, footer and end.
inline TList PickChainList(TRandom& x, QChar letter, int level, int maxHeight)
{
    TList list;
    list.Letter = letter;
    list.Level = level;
    PickDataBand(x, list.Band, maxHeight);
    list.Header = x.Chance(35) ? 20 : 0;
    list.Footer = x.Chance(50) ? 20 : 0;
    const int end = x.Between(0, 9);
    list.End = end < 5 ? TEnd::Table : end < 8 ? TEnd::Filter : TEnd::Range;
    return list;
}

// Chains of lists, a third level, filler rows, new pages after footers, the title and the report
// footer. Drawn from a stream of their own, so that the rest of every seed's layout stays as it
// was.
inline void PickChainsAndLevels(uint64_t seed, TLayout& l, int columnRoom)
{
    TRandom x(seed ^ 0x3C4A1D5E6F7788ull);
    std::vector<TList>& masters = l.Levels[0]; // until a level is added
    const int extra = x.Chance(22) ? (x.Chance(35) ? 2 : 1) : 0;
    int nextId = int(masters[0].Records.size()) + 1;
    for (int k = 1; k <= extra; ++k) {
        TList list = PickChainList(x, k == 1 ? u'N' : u'O', 1, 60);
        const int count = x.Between(1, 6);
        PickMasterRecords(x, list, count, nextId, columnRoom);
        nextId += count;
        list.Range = x.Between(1, count);
        masters.push_back(list);
    }
    if (l.GroupLevels > 0)
        l.GroupList = x.Between(0, int(masters.size()) - 1);
    // The details of a chain of masters cannot name the master they follow: they list their own.
    if (l.Depth() > 1 && masters.size() > 1) {
        TList& detail = l.Levels[1][0];
        if (detail.ByParent) {
            std::vector<TRecord> own;
            for (const TRecord& d : detail.Records)
                if (d.Parent == detail.Records.front().Parent && int(own.size()) < 4)
                    own.push_back({d.Id, 0, int(own.size()) + 1, d.V, 1, 1, d.Lines});
            detail.Records = own;
            detail.ByParent = false;
            detail.End = TEnd::Filter;
            detail.Range = int(own.size());
        }
    }
    if (l.Depth() > 1 && x.Chance(20)) {
        TList list = PickChainList(x, u'E', 2, 40);
        int id = 100;
        PickChildRecords(x, list, {}, 0, 0, columnRoom, id);
        l.Levels[1].push_back(list);
    }
    // Now and then masters or details that print nothing: their detail is empty.
    const bool sparse = x.Chance(30);
    if (l.Depth() > 1 && x.Chance(35)) {
        l.Levels.push_back({});
        const int lists = x.Chance(20) ? 2 : 1;
        int id = 1;
        for (int k = 0; k < lists; ++k) {
            TList list = PickChainList(x, k == 0 ? u'X' : u'Y', 3, 40);
            list.ByParent = k == 0 && l.Levels[1].size() == 1 && l.Levels[1][0].ByParent && x.Chance(70);
            if (list.ByParent) {
                list.End = TEnd::Table;
                std::vector<int> parents;
                for (const TRecord& d : l.Levels[1][0].Records)
                    parents.push_back(d.Id);
                PickChildRecords(x, list, parents, sparse ? 0 : 1, 2, columnRoom, id);
            } else {
                PickChildRecords(x, list, {}, 0, 0, columnRoom, id);
            }
            l.Levels[2].push_back(list);
        }
    }
    for (size_t level = 0; level + 1 < l.Levels.size(); ++level)
        for (size_t k = level == 0 ? 1 : 0; k < l.Levels[level].size(); ++k)
            l.Levels[level][k].PrintIfDetailEmpty = x.Chance(30);
    if (sparse && l.Depth() > 1) {
        // Some details left empty under their master.
        for (TList& list : l.Levels[1])
            if (list.ByParent)
                std::erase_if(list.Records, [&](const TRecord& d) { return d.Index == 1 && x.Chance(25); });
    }
    int ordinal = 0;
    for (std::vector<TList>& level : l.Levels)
        for (TList& list : level) {
            list.Ordinal = ordinal++;
            list.FillEmptyRows = x.Chance(15);
            list.FooterNewPage = list.Footer && x.Chance(6);
        }
    l.TitleNewPage = l.TitleHeight && x.Chance(8);
    l.ReportFooterNewPage = l.ReportFooter && x.Chance(8);
}

// Subreports in the title (one line, not split) or in the report footer: one to three side by
// side (one in a page of two columns), the first now and then in two columns of its own page.
// Drawn from a stream of their own, so that the rest of every seed's layout stays as it was.
inline void PickSubReports(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0x5B5EB0A7C0FFEEull);
    if (!r.Chance(35))
        return;
    const bool inTitle = l.TitleHeight && l.TitleLines == 1 && !l.TitleMaySplit;
    if (inTitle && (!l.ReportFooter || r.Chance(50)))
        l.SubHost = TSubHost::Title;
    else if (l.ReportFooter)
        l.SubHost = TSubHost::ReportFooter;
    else
        return;
    const int count = l.Columns > 1 ? 1 : r.Between(1, 3);
    for (int k = 0; k < count; ++k) {
        TSubList list;
        list.Rows = r.Between(0, 60);
        list.RowHeight = r.Between(20, 60);
        list.Columns = k == 0 && l.Columns == 1 && count <= 2 && r.Chance(40) ? 2 : 1;
        l.SubLists.push_back(list);
    }
    // Below the band's own text; in a tall title now and then close to the page's end.
    if (l.SubHost == TSubHost::Title) {
        l.SubY = r.Chance(30) ? std::max(20, l.TitleHeight - 20) : r.Between(20, std::max(20, l.TitleHeight - 20));
        l.TitleHeight = std::max(l.TitleHeight, l.SubY + 20);
    } else {
        l.SubY = r.Between(20, 60);
        l.ReportFooter = l.SubY + r.Between(20, 40);
    }
}

// A page header whose stretched text of several lines grows it from 20 high, now and then to
// leave a column little more room than its records need. Drawn from a stream of its own, before
// the records are, which fit below it.
inline void PickGrowingPageHeader(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0x9A6E4EAD5Eull);
    if (!l.PageHeader || !r.Chance(25))
        return;
    const int most = std::max(2, (ColumnRoom(l) - 200) / 15);
    l.PageHeaderLines = r.Chance(30) ? most : r.Between(2, std::min(most, 8));
    l.PageHeader = std::max(20, l.PageHeaderLines * 15 + 4);
}

// A page header taller than most records, 40 to 100 high, where one of 20 would stand. Drawn
// from a stream of its own, before the records are.
inline void PickTallPageHeader(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0x7A11EAD0ull);
    if (l.PageHeader == 20 && l.PageHeaderLines == 1 && r.Chance(30))
        l.PageHeader = r.Between(40, 100);
}

// Now and then a title of one line that ends low: below it less room than the page header, the
// column header and a record take. Drawn from a stream of its own.
inline void PickLowTitle(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0x10E71E0ull);
    if (!l.TitleHeight || (!l.PageHeader && !l.ColumnHeader) || !r.Chance(30) || !kLowTitlesAndSectionsUnderHeaders)
        return;
    const int room = l.BottomY() - l.TopY() - l.PageFooter - l.ColumnFooter;
    l.TitleLines = 1;
    l.TitleHeight = std::max(20, room - r.Between(0, l.PageHeader + l.ColumnHeader + 40));
}

// A section before the report's page, appended to or not, that ends now and then low; the pages
// of the subreports in bands between the two, and set to append. Not with shapes that print
// apart from the flowing bands: what the report's page prints outside them depends on where it
// begins. Drawn from a stream of its own.
inline void PickSectionBefore(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0x5EC7104BEFull);
    l.SubPagesBetween = !l.Subs.empty() && r.Chance(50);
    l.SubPagesAppend = !l.Subs.empty() && r.Chance(40);
    if (l.Cross.Present || l.Apart.Any() || !r.Chance(30))
        return;
    TSectionBefore& b = l.Before;
    const int limit = l.BottomY() - l.PageFooter - l.ColumnFooter;
    const int low = l.PageHeader + l.ColumnHeader + 40;
    b.EndY = r.Chance(60) ? limit - r.Between(0, low) : r.Between(l.TopY() + 40, limit);
    b.EndY = std::clamp(b.EndY, l.TopY() + 40, limit);
    b.Records = std::clamp((b.EndY - l.TopY() - 20) / 20, 1, r.Between(1, 4));
    b.Appended = r.Chance(60);
    if (!kLowTitlesAndSectionsUnderHeaders && (l.PageHeader || l.ColumnHeader) && b.EndY > limit - low)
        b = {};
}

// The masters of the first group print nothing: their details are left out. The group still
// prints its headers and footers, as every later one whose records print nothing does. Drawn
// from a stream of its own.
inline void PickSilentFirstGroup(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0x51E7F125Full);
    if (l.GroupLevels == 0 || l.Depth() < 2 || !l.SingleMasterList() || !r.Chance(30))
        return;
    TList& master = l.Levels[0][0];
    std::vector<TList>& details = l.Levels[1];
    if (master.PrintIfDetailEmpty || details.size() != 1 || !details[0].ByParent || master.Records.empty())
        return;
    const TRecord& first = master.Records.front();
    std::vector<int> silent;
    for (const TRecord& m : master.Records)
        if (l.GroupLevels == 1 ? m.G1 == first.G1 : m.G2 == first.G2)
            silent.push_back(m.Id);
    std::erase_if(details[0].Records, [&](const TRecord& d) {
        return std::find(silent.begin(), silent.end(), d.Parent) != silent.end();
    });
}

// A cross table on a page of one column without subreports and with one list of masters that
// all print, up to 14 columns that run onto continuation pages. Drawn from a stream of its own,
// as the subreports are. Not with a master band that may split: a row whose first part holds
// nothing prints its cells at the column's end, below the room left, and the band goes on whole
// on the next page (a fault of its own).
inline void PickCrossTable(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0xC705574B1Eull);
    if (!r.Chance(30) || l.Columns > 1 || !l.SubLists.empty() || !l.Subs.empty() || l.Master().Band.MaySplit)
        return;
    if (!l.SingleMasterList() || !l.Master().Totals)
        return;
    TCrossTable& c = l.Cross;
    c.Present = true;
    c.Columns = r.Between(0, 14);
    c.Width = r.Between(60, 200);
    c.HeaderWidth = r.Chance(50) ? r.Between(40, 80) : 0;
    c.FooterWidth = r.Chance(50) ? r.Between(40, 80) : 0;
    c.RepeatHeader = c.HeaderWidth && r.Chance(50);
}

} // namespace Detail

// The records a list runs over under the record above (none on the first level), in order.
inline std::vector<TRecord> RunRecords(const TList& list, const TRecord* parent)
{
    std::vector<TRecord> run;
    for (const TRecord& m : list.Records) {
        if (list.ByParent && (!parent || m.Parent != parent->Id))
            continue;
        if (list.End == TEnd::Filter && m.V % 3 == 0)
            continue;
        if (list.End == TEnd::Range && int(run.size()) >= list.Range)
            break;
        run.push_back(m);
    }
    return run;
}

// Whether a record of a list at level (0-based) prints: at the deepest level always, above it
// when its band prints without detail or some record below it prints.
inline bool RecordPrints(const TPageData& l, int level, const TList& list, const TRecord& r)
{
    if (level + 1 >= l.Depth() || list.PrintIfDetailEmpty)
        return true;
    for (const TList& below : l.Levels[size_t(level + 1)])
        for (const TRecord& d : RunRecords(below, &r))
            if (RecordPrints(l, level + 1, below, d))
                return true;
    return false;
}

namespace Detail {

// The runs a list of a level makes: under every record of the levels above that prints.
inline void ForEachRun(const TPageData& l, int level, const TRecord* parent, int target, const auto& visit)
{
    for (const TList& list : l.Levels[size_t(level)]) {
        const std::vector<TRecord> run = RunRecords(list, parent);
        if (level == target) {
            visit(list, run);
            continue;
        }
        for (const TRecord& r : run)
            ForEachRun(l, level + 1, &r, target, visit);
    }
}

// Marks the lists whose records all print, under every record of what holds the page (keys,
// none for the report's own page).
inline void SettlePrinting(TPageData& l, const std::vector<int>& keys = {})
{
    std::vector<TRecord> parents;
    for (int key : keys)
        parents.push_back({key, 0, 0, 0, 0, 0, 1});
    for (int level = 0; level < l.Depth(); ++level)
        for (TList& list : l.Levels[size_t(level)]) {
            list.Totals = true;
            auto visit = [&](const TList& in, const std::vector<TRecord>& run) {
                if (&in == &list)
                    for (const TRecord& r : run)
                        list.Totals = list.Totals && RecordPrints(l, level, list, r);
            };
            if (parents.empty())
                ForEachRun(l, 0, nullptr, level, visit);
            for (const TRecord& parent : parents)
                ForEachRun(l, 0, &parent, level, visit);
        }
}

// A subreport's page: its first list follows the keys of what holds it, now and then with a
// detail list, groups, filler rows and two columns.
inline void PickSubPage(TRandom& x, THostedSub& s, const std::vector<int>& keys, int& ordinal, bool twoColumns)
{
    s.Prefix = QStringLiteral("S%1:").arg(s.Index);
    TList q;
    q.Prefix = s.Prefix;
    q.Letter = u'Q';
    q.ByParent = true;
    q.Band.Present = true;
    q.Band.Height = x.Between(20, 40);
    q.Header = x.Chance(30) ? 20 : 0;
    q.Footer = x.Chance(40) ? 20 : 0;
    int id = 1, g = 1;
    for (int key : keys) {
        const int count = x.Chance(15) ? 0 : x.Between(1, 5);
        for (int i = 1; i <= count; ++i) {
            if (i > 1 && x.Chance(35))
                ++g;
            q.Records.push_back({id++, key, i, x.Between(1, 50), g, g, 1});
        }
        ++g;
    }
    s.Levels = {{q}};
    if (x.Chance(35)) {
        TList r;
        r.Prefix = s.Prefix;
        r.Letter = u'R';
        r.Level = 2;
        r.ByParent = true;
        r.Band.Present = true;
        r.Band.Height = x.Between(20, 30);
        r.Header = x.Chance(30) ? 20 : 0;
        r.Footer = x.Chance(40) ? 20 : 0;
        int rid = 1;
        for (const TRecord& m : s.Levels[0][0].Records) {
            const int count = x.Between(0, 3);
            for (int i = 1; i <= count; ++i)
                r.Records.push_back({rid++, m.Id, i, x.Between(1, 50), 1, 1, 1});
        }
        s.Levels[0][0].PrintIfDetailEmpty = x.Chance(50);
        s.Levels.push_back({r});
    }
    s.GroupLevels = x.Chance(25) ? 1 : 0;
    for (std::vector<TList>& level : s.Levels)
        for (TList& list : level) {
            list.Ordinal = ordinal++;
            list.FillEmptyRows = x.Chance(20) && kFillerRowsInSubReports;
        }
    s.Columns = twoColumns && x.Chance(25) ? 2 : 1;
    SettlePrinting(s, keys);
}

// How deep a subreport lies: 1 in a band of the report's own page.
inline int SubDepth(const TLayout& l, const THostedSub& s)
{
    return s.Host == THost::SubReport ? 1 + SubDepth(l, l.Subs[size_t(s.HostList)]) : 1;
}

// Ids of a list's records, or the distinct values of a group field.
inline std::vector<int> Keys(const TList& list, int field)
{
    std::vector<int> keys;
    for (const TRecord& r : list.Records) {
        const int key = field == 0 ? r.Id : field == 1 ? r.G1 : r.G2;
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    return keys;
}

// Subreports in data bands of the first two levels, in group headers and footers and in the
// first list of another subreport, up to three deep; side by side on a page of one column.
// Drawn from a stream of their own, as the other subreports are.
inline void PickHostedSubs(uint64_t seed, TLayout& l)
{
    TRandom x(seed ^ 0x9AB5E7C0DE11ull);
    if (!x.Chance(40) || (l.Columns > 1 && !kSubReportsInSecondColumn))
        return;
    int ordinal = 0;
    for (const std::vector<TList>& level : l.Levels)
        ordinal += int(level.size());
    const int count = x.Between(1, 3);
    for (int k = 0; k < count; ++k) {
        THostedSub s;
        s.Index = k + 1;
        const int pick = x.Between(0, 9);
        std::vector<int> keys;
        bool twoColumns = l.Columns == 1;
        if (!l.Subs.empty() && pick < 3) {
            s.Host = THost::SubReport;
            s.HostList = x.Between(0, int(l.Subs.size()) - 1);
            if (SubDepth(l, l.Subs[size_t(s.HostList)]) >= 3 || (l.ColumnFooter && !kNestedSubReportsWithColumnFooter) ||
                (l.Subs[size_t(s.HostList)].Columns > 1 && !kSubReportsInSecondColumn))
                continue;
            TDataBand& band = l.Subs[size_t(s.HostList)].Levels[0][0].Band;
            band.SubY = 20;
            band.Height = std::max(band.Height, 40);
            keys = Keys(l.Subs[size_t(s.HostList)].Levels[0][0], 0);
            twoColumns = twoColumns && l.Subs[size_t(s.HostList)].Columns == 1;
        } else if (l.GroupLevels > 0 && pick < 6) {
            s.Host = x.Chance(50) ? THost::GroupHeader : THost::GroupFooter;
            s.HostLevel = l.GroupLevels == 2 && x.Chance(50) ? 1 : 0;
            keys = Keys(l.Levels[0][size_t(l.GroupList)], l.GroupLevels == 2 && s.HostLevel == 0 ? 2 : 1);
        } else {
            s.HostLevel = l.Depth() > 1 && x.Chance(30) ? 1 : 0;
            s.HostList = x.Between(0, int(l.Levels[size_t(s.HostLevel)].size()) - 1);
            TList& list = l.Levels[size_t(s.HostLevel)][size_t(s.HostList)];
            // A band that may split holds subreports only when it need not split.
            const int room = ColumnRoom(l) - list.Band.Height - 30;
            const bool fits = std::all_of(list.Records.begin(), list.Records.end(),
                                            [&](const TRecord& r) { return r.Lines * 15 <= room; });
            if (list.Band.MaySplit && !kSubReportsInSplitBands && !fits)
                continue;
            list.Band.MaySplit = list.Band.MaySplit && kSubReportsInSplitBands;
            list.Band.SubY = std::max(list.Band.TextY + 20, list.Band.Under ? list.Band.UnderY + 20 : 0);
            list.Band.Height = std::max(list.Band.Height, list.Band.SubY + 20);
            keys = Keys(list, 0);
        }
        // Side by side on a page of one column, two at most, the first then in one column.
        int beside = 0;
        bool wide = false;
        for (const THostedSub& other : l.Subs)
            if (other.Host == s.Host && other.HostLevel == s.HostLevel && other.HostList == s.HostList) {
                ++beside;
                wide = wide || other.Columns > 1;
            }
        if (beside >= (l.Columns == 1 && s.Host != THost::SubReport ? 2 : 1) || wide)
            continue;
        s.X = beside ? 370 : 0;
        PickSubPage(x, s, keys, ordinal, twoColumns && beside == 0);
        s.Index = int(l.Subs.size()) + 1;
        for (std::vector<TList>& level : s.Levels)
            for (TList& list : level)
                list.Prefix = QStringLiteral("S%1:").arg(s.Index);
        s.Prefix = QStringLiteral("S%1:").arg(s.Index);
        l.Subs.push_back(s);
    }
}

// Captions of the cross table in the bands above its list, and subreports apart from the
// flowing bands. Drawn from a stream of its own, as the subreports are. Not in a title that may
// split: its cells would print where its first part ends (a fault of its own).
inline void PickApart(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0xA9A27B5E0D1Dull);
    TApart& a = l.Apart;
    if (l.Cross.Present && r.Chance(90)) {
        a.Captions[kCaptionTitle] = l.TitleHeight > 0 && !l.TitleMaySplit && r.Chance(50);
        a.Captions[kCaptionPageHeader] = l.PageHeader > 0 && r.Chance(50);
        a.Captions[kCaptionColumnHeader] = l.ColumnHeader > 0 && r.Chance(50);
        a.Captions[kCaptionBackground] = r.Chance(40);
        a.SubReportInCell = r.Chance(5);
    }
    if (r.Chance(12))
        a.NoneRows = r.Between(0, 8);
    if (r.Chance(12))
        a.BackgroundRows = r.Between(0, 8);
    a.RowHeight = r.Between(20, 300);
}

} // namespace Detail

// The strips stand right of the band texts (50 to 350 across).
constexpr int kCrossLeft = 360;

// Where the subreports apart from the flowing bands stand: the background band lies above the
// first band (0 to 9), the subreport in no band just below it.
constexpr int kBackgroundSubY = 2;
constexpr int kNoneSubY = 8;

inline TLayout Generate(uint64_t seed)
{
    TRandom r(seed);
    TLayout l;
    l.Seed = seed;
    l.Levels.push_back({TList{}});
    TList& master = l.Levels[0][0];
    Detail::PickFurniture(r, l, master.Header, master.Footer);
    const int fixedPageHeader = l.PageHeader;
    Detail::PickGrowingPageHeader(seed, l);
    Detail::PickTallPageHeader(seed, l);
    int room = ColumnRoom(l);
    Detail::PickTitle(r, l, room);
    Detail::PickLowTitle(seed, l);
    if (l.Columns > 1)
        room -= Detail::TitleHeight(l);
    l.GroupLevels = r.Chance(50) ? 0 : r.Chance(60) ? 1 : 2;
    l.GroupNewPage = l.GroupLevels > 0 && r.Chance(15);
    Detail::PickDataBand(r, master.Band, 90);
    Detail::PickMasters(r, master, room);
    TList detail;
    Detail::PickDetails(r, l, detail, room);
    if (detail.Band.Present)
        l.Levels.push_back({detail});
    Detail::PickChainsAndLevels(seed, l, room);
    Detail::PickSilentFirstGroup(seed, l);
    Detail::SettlePrinting(l);
    Detail::PickSubReports(seed, l);
    Detail::PickHostedSubs(seed, l);
    Detail::PickCrossTable(seed, l);
    // A cross-table row that runs onto continuation pages keeps the positions of the page it began
    // on, whose title stood where those pages print their page header: a header grown taller than
    // that is printed under the row's cells, as the host guide says.
    if (l.Cross.Present && l.PageHeader != fixedPageHeader) {
        l.PageHeaderLines = 1;
        l.PageHeader = fixedPageHeader;
    }
    Detail::PickApart(seed, l);
    Detail::PickSectionBefore(seed, l);
    return l;
}

// The cells one cross-table row prints, page after page: "h", the columns "c1", "c2", ... and
// "f" after prefix, each followed by the name of the record the row shows; the header again at
// the left edge of each continuation page when it is repeated. Page X 38 to 755.
inline QStringList CrossRowCells(const TLayout& l, const QString& prefix, const QString& name, int columns = -1)
{
    const TCrossTable& c = l.Cross;
    if (columns < 0)
        columns = c.Columns;
    QStringList cells;
    auto cell = [&](const QString& text) { cells << prefix + text + u' ' + name; };
    int x = 0;
    if (c.HeaderWidth) {
        cell(QStringLiteral("h"));
        x = kCrossLeft + c.HeaderWidth;
    }
    // The page left behind when a strip passes the right edge.
    auto overflow = [&](int width) {
        if (x + width <= 755)
            return;
        x = 38;
        if (c.RepeatHeader) {
            cell(QStringLiteral("h"));
            x = 38 + c.HeaderWidth;
        }
    };
    if (x == 0)
        x = kCrossLeft;
    for (int j = 1; j <= columns; ++j) {
        overflow(c.Width);
        cell(QStringLiteral("c%1").arg(j));
        x += c.Width;
    }
    if (c.FooterWidth) {
        overflow(c.FooterWidth);
        cell(QStringLiteral("f"));
    }
    return cells;
}

// Where subreport k stands right of the band's left edge: side by side, right of the second
// column of a first subreport in two columns (a column of its page is 358 wide).
inline int SubReportX(const TLayout& l, int k)
{
    if (k > 0 && l.SubLists[0].Columns > 1)
        return 560;
    return 240 * k;
}

inline QString SubRowName(int list, int row)
{
    return QStringLiteral("S%1.%2").arg(list + 1).arg(row);
}

// Stands in ExpectedContent for the rows the subreports print, in whatever order they take.
inline QString SubReportsToken()
{
    return QStringLiteral("[subreports]");
}

// "S=sum C=count" of a run of records, as the footers print it.
inline QString Totals(const std::vector<TRecord>& records)
{
    int sum = 0;
    for (const TRecord& m : records)
        sum += m.V;
    return QStringLiteral("S=%1 C=%2").arg(sum).arg(records.size());
}

// What prints, in order: texts, and where no text prints, the places where filler rows may
// follow a list and where a new page must begin.
enum class TItemKind {
    Text,     // the title, subreports, the report footer
    Record,   // the first line of a record: its name
    Line,     // a further line of a record, or the object under it
    LineNo,   // the record's line number ("M3=2")
    Header,   // a list's or a group's header
    Footer,   // a list's or a group's footer
    Filler,   // the list's filler rows may print here
    NewPage,  // what prints next begins a new page
    Host,     // a subreport prints again for the next record or group of what holds it
    // A record or a list that prints nothing: filler rows printed before it cannot tell whether
    // the footers after it follow them at once.
    Silent,
};

struct TItem {
    TItemKind Kind;
    QString Text;
    const TList* List = nullptr;
    const TRecord* Record = nullptr;
    int Group = -1; // a group's header or footer: 0 the inner group, 1 the outer
    int Key = 0;    // and the group's value
};

inline bool IsPrinted(const TItem& item)
{
    return item.Kind != TItemKind::LineNo && item.Kind != TItemKind::Filler && item.Kind != TItemKind::NewPage &&
           item.Kind != TItemKind::Host && item.Kind != TItemKind::Silent;
}

namespace Detail {

// What a page prints under the record above (none on the report's own page); on the report's
// own page (Main set) the rows of the subreports in its bands stand as one token where their
// band prints them.
struct TExpected {
    const TPageData& L;
    const TLayout* Main = nullptr;
    std::vector<TItem> Items;

    void Add(TItemKind kind, const QString& text, const TList* list = nullptr, const TRecord* record = nullptr)
    {
        Items.push_back({kind, text, list, record});
    }
    // The token of the subreports a band holds, when one of them prints a row for key.
    void AddSubReports(const auto& holds, int key);
    // The record with its lines, the object under it and its line number.
    void AddRecord(const TList& list, const TRecord& r, int lineNo)
    {
        const QString name = RecordName(list, r);
        const TRecord* stored = &*std::find_if(list.Records.begin(), list.Records.end(),
                                                [&](const TRecord& s) { return s.Id == r.Id; });
        Add(TItemKind::Record, name, &list, stored);
        for (int i = 1; i < r.Lines; ++i)
            Add(TItemKind::Line, QStringLiteral("%1:%2").arg(name).arg(i), &list, stored);
        if (list.Band.Under)
            Add(TItemKind::Line, name + u'u', &list, stored);
        Add(TItemKind::LineNo, QStringLiteral("%1=%2").arg(name).arg(lineNo), &list, stored);
        AddSubReports([&](const THostedSub& s) { return s.Host == THost::Data && HostList(s) == &list; }, r.Id);
    }
    const TList* HostList(const THostedSub& s) const;
    void AddGroupBand(bool footer, int group, const QString& text, int key)
    {
        Add(footer ? TItemKind::Footer : TItemKind::Header, L.Prefix + text);
        Items.back().Group = group;
        Items.back().Key = key;
        const THost host = footer ? THost::GroupFooter : THost::GroupHeader;
        AddSubReports([&](const THostedSub& s) { return s.Host == host && s.HostLevel == group; }, key);
    }
    void AddFooter(const TList& list, const std::vector<TRecord>& run)
    {
        if (list.FillEmptyRows)
            Add(TItemKind::Filler, QString(list.Letter), &list);
        if (!list.Footer)
            return;
        const QString name = list.Prefix + list.Letter + u'F';
        Add(TItemKind::Footer, list.Totals ? name + u' ' + RecordName(list, run.back()) + u' ' + Totals(run) : name,
            &list);
        if (list.FooterNewPage)
            Add(TItemKind::NewPage, QString());
    }
    static bool PrintsAny(const std::vector<TItem>& items)
    {
        return std::any_of(items.begin(), items.end(), [](const TItem& item) { return IsPrinted(item); });
    }
    // The records of a run that print, each with what prints below it, and where those that
    // print nothing stand.
    std::vector<TItem> Body(int level, const TList& list, const std::vector<TRecord>& run, bool lastRun)
    {
        std::vector<TItem> saved;
        saved.swap(Items);
        int lineNo = 0;
        for (size_t i = 0; i < run.size(); ++i) {
            if (!RecordPrints(L, level, list, run[i])) {
                Add(TItemKind::Silent, QString());
                continue;
            }
            AddRecord(list, run[i], ++lineNo);
            if (level + 1 < L.Depth())
                Level(level + 1, &run[i]);
            if (list.Band.NewPage && (i + 1 < run.size() || !lastRun))
                Add(TItemKind::NewPage, QString());
        }
        saved.swap(Items);
        return saved;
    }
    void Append(const std::vector<TItem>& items) { Items.insert(Items.end(), items.begin(), items.end()); }
    void Run(int level, const TList& list, const std::vector<TRecord>& run)
    {
        const std::vector<TItem> body = Body(level, list, run, true);
        if (!PrintsAny(body)) {
            Add(TItemKind::Silent, QString());
            return;
        }
        if (list.Header)
            Add(TItemKind::Header, list.Prefix + list.Letter + u'H', &list);
        Append(body);
        AddFooter(list, run);
    }
    // The innermost groups of a run: runs of records of one group value.
    std::vector<std::vector<TRecord>> Groups(const std::vector<TRecord>& run) const
    {
        std::vector<std::vector<TRecord>> groups;
        for (const TRecord& m : run) {
            const bool same = !groups.empty() && (L.GroupLevels == 1 ? groups.back().back().G1 == m.G1
                                                                     : groups.back().back().G2 == m.G2);
            if (!same)
                groups.push_back({});
            groups.back().push_back(m);
        }
        return groups;
    }
    void GroupedRun(const TList& list, const std::vector<TRecord>& run)
    {
        const std::vector<std::vector<TRecord>> groups = Groups(run);
        for (size_t g = 0; g < groups.size(); ++g) {
            const std::vector<TRecord>& group = groups[g];
            const TRecord& first = group.front();
            const bool outerStarts = g == 0 || groups[g - 1].back().G1 != first.G1;
            const bool outerEnds = g + 1 == groups.size() || groups[g + 1].front().G1 != first.G1;
            const int inner = L.GroupLevels == 1 ? first.G1 : first.G2;
            if (g > 0 && L.GroupNewPage)
                Add(TItemKind::NewPage, QString());
            if (L.GroupLevels == 2 && outerStarts)
                AddGroupBand(false, 1, QStringLiteral("GO %1").arg(first.G1), first.G1);
            AddGroupBand(false, 0, QStringLiteral("GI %1").arg(inner), inner);
            // The list's header waits for the first group's first printed record, or its break
            // when none prints; a later group prints it as it starts.
            const std::vector<TItem> body = Body(0, list, group, true);
            if (list.Header)
                Add(TItemKind::Header, list.Prefix + list.Letter + u'H', &list);
            const bool last = g + 1 == groups.size();
            Append(body);
            AddFooter(list, group);
            const QString lastName = RecordName(list, group.back()) + u' ';
            AddGroupBand(true, 0, QStringLiteral("FI ") + lastName + Totals(group), inner);
            if (L.GroupLevels == 2 && outerEnds) {
                std::vector<TRecord> outer;
                for (const TRecord& m : run)
                    if (m.G1 == first.G1)
                        outer.push_back(m);
                AddGroupBand(true, 1, QStringLiteral("FO ") + lastName + Totals(outer), first.G1);
            }
            // The new page a record asks for, when it printed.
            if (!last && list.Band.NewPage && kCheckNewPageAtGroupBreak && RecordPrints(L, 0, list, group.back()))
                Add(TItemKind::NewPage, QString());
        }
    }
    void Level(int level, const TRecord* parent)
    {
        for (size_t k = 0; k < L.Levels[size_t(level)].size(); ++k) {
            const TList& list = L.Levels[size_t(level)][k];
            const std::vector<TRecord> run = RunRecords(list, parent);
            if (run.empty()) {
                Add(TItemKind::Silent, QString());
                continue;
            }
            if (level == 0 && L.GroupLevels > 0 && int(k) == L.GroupList)
                GroupedRun(list, run);
            else
                Run(level, list, run);
        }
    }
};

} // namespace Detail

// The report footer's totals: those of the last group of a single list of masters.
inline QString ReportFooterText(const TLayout& l)
{
    if (!l.SingleMasterList() || !l.Master().Totals)
        return QStringLiteral("RF");
    std::vector<TRecord> run = RunRecords(l.Master(), nullptr);
    if (l.GroupLevels > 0 && !run.empty()) {
        Detail::TExpected e{l};
        run = e.Groups(run).back();
    }
    return QStringLiteral("RF ") + Totals(run);
}

// Every text a layout prints outside the page and column furniture, in the order it prints,
// worked out from the layout's own data, with the places of filler rows and new pages.
inline std::vector<TItem> ExpectedItems(const TLayout& l)
{
    Detail::TExpected e{l, &l};
    const bool subRows = std::any_of(l.SubLists.begin(), l.SubLists.end(), [](const TSubList& s) { return s.Rows > 0; });
    if (l.Before.Records) {
        for (int i = 1; i <= l.Before.Records; ++i)
            e.Add(TItemKind::Text, QStringLiteral("A%1").arg(i));
        e.Add(TItemKind::Text, QStringLiteral("AF"));
        if (!l.Before.Appended)
            e.Add(TItemKind::NewPage, QString());
    }
    if (l.TitleHeight)
        for (const QString& line : RecordLines(QStringLiteral("T"), l.TitleLines).split(QStringLiteral("\r\n")))
            e.Add(TItemKind::Text, line);
    if (subRows && l.SubHost == TSubHost::Title)
        e.Add(TItemKind::Text, SubReportsToken());
    if (l.TitleNewPage)
        e.Add(TItemKind::NewPage, QString());
    e.Level(0, nullptr);
    if (l.ReportFooter)
        e.Add(TItemKind::Text, ReportFooterText(l));
    if (subRows && l.SubHost == TSubHost::ReportFooter)
        e.Add(TItemKind::Text, SubReportsToken());
    if (l.ReportFooterNewPage)
        e.Add(TItemKind::NewPage, QString());
    return e.Items;
}

// What a subreport's page prints for one record (or group) of what holds it.
inline std::vector<TItem> SubReportItemsFor(const THostedSub& sub, int key)
{
    Detail::TExpected e{sub};
    const TRecord parent{key, 0, 0, 0, 0, 0, 1};
    e.Level(0, &parent);
    return e.Items;
}

inline bool SubReportPrints(const TLayout&, const THostedSub& sub, int key)
{
    const std::vector<TItem> items = SubReportItemsFor(sub, key);
    return std::any_of(items.begin(), items.end(), [](const TItem& item) { return IsPrinted(item); });
}

template <typename THolds>
void Detail::TExpected::AddSubReports(const THolds& holds, int key)
{
    if (!Main)
        return;
    for (const THostedSub& s : Main->Subs)
        if (s.Host != THost::SubReport && holds(s) && SubReportPrints(*Main, s, key)) {
            Add(TItemKind::Text, SubReportsToken());
            return;
        }
}

inline const TList* Detail::TExpected::HostList(const THostedSub& s) const
{
    return &Main->Levels[size_t(s.HostLevel)][size_t(s.HostList)];
}

// What each subreport in a band prints, in order: its page's texts for each record (or group)
// of what holds it, as that prints.
inline std::vector<std::vector<TItem>> SubReportItems(const TLayout& l)
{
    std::vector<std::vector<TItem>> subs(l.Subs.size());
    const std::vector<TItem> main = ExpectedItems(l);
    for (size_t k = 0; k < l.Subs.size(); ++k) {
        const THostedSub& s = l.Subs[k];
        const std::vector<TItem>& host = s.Host == THost::SubReport ? subs[size_t(s.HostList)] : main;
        const TList* hostList = s.Host == THost::SubReport ? &l.Subs[size_t(s.HostList)].Levels[0][0]
                                : s.Host == THost::Data  ? &l.Levels[size_t(s.HostLevel)][size_t(s.HostList)]
                                                         : nullptr;
        for (const TItem& item : host) {
            const bool record = hostList && item.Kind == TItemKind::Record && item.List == hostList;
            const bool group = item.Group == s.HostLevel &&
                               ((s.Host == THost::GroupHeader && item.Kind == TItemKind::Header) ||
                                (s.Host == THost::GroupFooter && item.Kind == TItemKind::Footer));
            if (!record && !group)
                continue;
            const std::vector<TItem> items = SubReportItemsFor(s, record ? item.Record->Id : item.Key);
            subs[k].push_back({TItemKind::Host, QString()});
            subs[k].insert(subs[k].end(), items.begin(), items.end());
        }
    }
    return subs;
}

inline QStringList ExpectedContent(const TLayout& l)
{
    QStringList out;
    for (const TItem& item : ExpectedItems(l))
        if (IsPrinted(item))
            out << item.Text;
    return out;
}

inline QString Describe(const TDataBand& b)
{
    return QStringLiteral("height %1, text at %2%3%4%5%6")
        .arg(b.Height)
        .arg(b.TextY)
        .arg(b.Stretched ? ", stretched" : "")
        .arg(b.MaySplit ? ", may split" : "")
        .arg(b.NewPage ? ", new page" : "")
        .arg(b.Under ? QStringLiteral(", object under the text at %1").arg(b.UnderY) : QString());
}

inline QString Describe(const TList& list)
{
    static const char* kEnds[] = {"its table", "a filter (V mod 3 <> 0)", "a counted range"};
    QStringList records;
    for (const TRecord& r : list.Records)
        records << QStringLiteral("%1(V%2 G%3.%4 %5 lines)")
                       .arg(RecordName(list, r))
                       .arg(r.V)
                       .arg(r.G1)
                       .arg(r.G2)
                       .arg(r.Lines);
    return QStringLiteral("list %1 (level %2): band %3; ends by %4 (range %5)%6%7%8, header %9, footer %10%11: %12")
        .arg(list.Letter)
        .arg(list.Level)
        .arg(Describe(list.Band), list.ByParent ? "following the record above" : kEnds[int(list.End)])
        .arg(list.Range)
        .arg(list.PrintIfDetailEmpty ? ", prints without detail" : "")
        .arg(list.FillEmptyRows ? ", filler rows" : "")
        .arg(list.Totals ? "" : ", some records print nothing")
        .arg(list.Header)
        .arg(list.Footer)
        .arg(list.FooterNewPage ? " (new page)" : "")
        .arg(records.join(u' '));
}

// The layout in words, for the message of a failure.
inline QString Describe(const TLayout& l)
{
    QStringList s;
    s << QStringLiteral("seed %1, page bottom %2, %3 column(s)").arg(l.Seed).arg(l.BottomY()).arg(l.Columns);
    s << QStringLiteral("title %1 (lines %2%3%4), page header %5, page footer %6, column header %7, column footer %8")
             .arg(l.TitleHeight)
             .arg(l.TitleLines)
             .arg(l.TitleMaySplit ? ", may split" : "")
             .arg(l.TitleNewPage ? ", new page" : "")
             .arg(l.PageHeader)
             .arg(l.PageFooter)
             .arg(l.ColumnHeader)
             .arg(l.ColumnFooter);
    if (l.PageHeaderLines > 1)
        s << QStringLiteral("page header text of %1 lines, stretched").arg(l.PageHeaderLines);
    if (l.Before.Records)
        s << QStringLiteral("a section before it of %1 records 20 high and a footer, ending at %2, %3")
                 .arg(l.Before.Records)
                 .arg(l.Before.EndY)
                 .arg(l.Before.Appended ? "the page appended to it" : "the page not appended");
    if (!l.Subs.empty())
        s << QStringLiteral("the subreports' pages %1 the report's page%2")
                 .arg(l.SubPagesBetween ? "before" : "after")
                 .arg(l.SubPagesAppend ? ", set to append" : "");
    s << QStringLiteral("report footer %1%2, group levels %3 with list %4%5")
             .arg(l.ReportFooter)
             .arg(l.ReportFooterNewPage ? " (new page)" : "")
             .arg(l.GroupLevels)
             .arg(l.Levels[0][size_t(l.GroupList)].Letter)
             .arg(l.GroupNewPage ? " (new page)" : "");
    for (const std::vector<TList>& level : l.Levels)
        for (const TList& list : level)
            s << Describe(list);
    if (l.Cross.Present)
        s << QStringLiteral("cross table of %1 columns %2 wide from %3, header strip %4%5, footer strip %6")
                 .arg(l.Cross.Columns)
                 .arg(l.Cross.Width)
                 .arg(kCrossLeft)
                 .arg(l.Cross.HeaderWidth)
                 .arg(l.Cross.RepeatHeader ? " (repeated)" : "")
                 .arg(l.Cross.FooterWidth);
    if (l.Apart.Any()) {
        static const char* kCaptions[] = {"title", "page header", "column header", "background"};
        QStringList captions;
        for (int k = 0; k < kCaptionBands; ++k)
            if (l.Apart.Captions[k])
                captions << kCaptions[k];
        s << QStringLiteral("column captions in: %1; subreport rows of %2 in no band: %3, in the background: %4%5")
                 .arg(captions.isEmpty() ? QStringLiteral("none") : captions.join(QStringLiteral(", ")))
                 .arg(l.Apart.RowHeight)
                 .arg(l.Apart.NoneRows)
                 .arg(l.Apart.BackgroundRows)
                 .arg(l.Apart.SubReportInCell ? "; a subreport in a cell of the master band" : "");
    }
    for (const THostedSub& sub : l.Subs) {
        static const char* kHosts[] = {"the data band of list", "the group header", "the group footer",
                                       "the first list of subreport"};
        const QString where = sub.Host == THost::Data        ? QString(l.Levels[size_t(sub.HostLevel)][size_t(sub.HostList)].Letter)
                              : sub.Host == THost::SubReport ? QStringLiteral("S%1").arg(sub.HostList + 1)
                                                             : QString(sub.HostLevel ? "(outer)" : "(inner)");
        s << QStringLiteral("subreport S%1 in %2 %3 at x %4, %5 column(s), group levels %6:")
                 .arg(sub.Index)
                 .arg(kHosts[int(sub.Host)], where)
                 .arg(sub.X)
                 .arg(sub.Columns)
                 .arg(sub.GroupLevels);
        for (const std::vector<TList>& level : sub.Levels)
            for (const TList& list : level)
                s << QStringLiteral("  ") + Describe(list);
    }
    if (l.SubHost != TSubHost::None) {
        QStringList lists;
        for (const TSubList& list : l.SubLists)
            lists << QStringLiteral("%1 rows of %2 in %3 column(s)").arg(list.Rows).arg(list.RowHeight).arg(list.Columns);
        s << QStringLiteral("subreports in the %1, %2 below its top: %3")
                 .arg(l.SubHost == TSubHost::Title ? "title" : "report footer")
                 .arg(l.SubY)
                 .arg(lists.join(QStringLiteral("; ")));
    }
    return s.join(u'\n');
}

} // namespace LayoutGen
