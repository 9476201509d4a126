// A whole report built in code from the input's bytes: design pages (paper, scale, columns,
// appended to the previous page), bands of every type with their options, cross-table strips,
// subreports (also nested, now and then pointing back, and in page headers), page headers that
// grow, groups, three data levels over host tables, counted datasets, variables and interleaved
// pages; subreport pages placed among the other pages, now and then set to append; titles that
// end low under a tall page header. Each report is prepared in one pass and in two, and what
// needs no expected output is checked:
//   - one pass and two passes print the same pages but for the numbers TOTALPAGES gives, and
//     those PAGE# gives under interleaved numbering;
//   - the template saved and read back saves the same bytes and prepares to the same pages, or
//     ends with the same error; a page the reader refuses (margins that leave no room) does not
//     load, and its build stops with an error;
//   - the prepared pages saved and read back save the same bytes and hold the same metafiles;
//   - every record of every list prints once and in order, as often as its list runs, or the
//     build stops with an error. A marker a few pixels high at the top of each data band tells
//     a record cut at a column's end, whose text does not fit there, from one that is lost;
//   - every record prints below its page's page header and column header, when the page has
//     them;
//   - a page set to append shares its first output page with the page before it (or begins on
//     the next one when what it prints first does not fit), whatever subreport pages stand
//     between; one not set begins a page of its own;
//   - a build stopped because a header leaves no room stops again when that header's page begins
//     a fresh page without its title.
// A failed check prints the report and the pages and stops the run as a crash does, so that the
// input is kept. Output is capped at a few pages and a few seconds per build, as for templates;
// shapes of faults that are being mended are left out, each by a switch below.
// NB_FUZZ_REPORT_VERBOSE=1 prints the report and its pages for every input; NB_FUZZ_REPORT_FAILURES
// names a folder that keeps every failing input.

#include "fuzz/FuzzSupport.h"

#include "engine/EngineState.h"
#include "engine/data/Dataset.h"
#include "engine/data/Values.h"
#include "engine/layout/Band.h"
#include "engine/objects/BandView.h"
#include "engine/objects/MemoView.h"
#include "engine/objects/SubReportView.h"
#include "engine/output/EMFPages.h"
#include "engine/Report.h"
#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/Streams.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/Dialogs.h"
#include "platform/metafile/EmfReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int kMaxRows = 12;
constexpr TColor kFill = 0xDDDDDD;
constexpr int kMarkerHeight = 4; // the least a line of a 1-point text takes

// Shapes of known faults that are being mended: the target keeps away from them until the mend
// is on main, so that it keeps looking elsewhere. Each is a switch of its own.
constexpr bool kAvoidColumnsUnderTitle = false;      // a title above two columns
constexpr bool kAvoidSplitBesideCrossTable = false;  // a band that may split beside a cross table
constexpr bool kAvoidColumnHeaderUnderSplitTitle = false;
constexpr bool kAvoidFurnitureWithoutRoom = false;   // headers and footers that leave no room
constexpr bool kAvoidMarginsWithoutRoom = false;     // margins that leave no room print blank pages
constexpr bool kAvoidAppendedColumns = false;        // an appended page of two columns
constexpr bool kAvoidPageNumberInSplitBands = false; // PAGE# on a band that may split
constexpr bool kAvoidFillerRows = false;
constexpr bool kAvoidNewPageWithGroups = false;
constexpr bool kAvoidSubReportsInColumns = false;    // also nested ones and LINE# in their lists
constexpr bool kAvoidNestedSubReports = false;       // subreport pages shown from subreport pages

// The input's bytes as a stream of small choices. Past its end every number is the lowest and
// every yes or no is no, so that a short input makes the plain shape, not every option at once.
class TChoices {
public:
    TChoices(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    int Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    int Between(int low, int high) { return high <= low ? low : low + Byte() % (high - low + 1); }
    // A choice past the input's end answers no: an input that ends early builds the plain shape.
    bool Chance(int percent) { return FAt < FSize && Byte() % 100 < percent; }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
};

// ---- what the input asks for ------------------------------------------------------------------

struct TBandSpec {
    int Height = 0; // 0: no such band
    bool MaySplit = false;
    bool Stretched = false;
    int Lines = 1; // of its text, stretched above one
};

// One data band, its list and the header and footer of its level.
struct TListSpec {
    char Letter = 'a';
    bool Counted = false; // a dataset of a count of records, without a table
    int Rows = 0;         // the table's rows, or the count
    int Values[kMaxRows]{};
    int Groups[kMaxRows]{};
    int Lines[kMaxRows]{};
    int End = 0; // 0 the table's end, 1 a filter (V mod Mod <> 0), 2 a counted range
    int Mod = 2, Count = 0;
    int Height = 20, TextY = 0;
    bool Stretched = false, MaySplit = false, NewPage = false, PrintIfDetailEmpty = false, Under = false;
    int UnderY = 0;
    TBandSpec Header, Footer;
    std::vector<int> SubPages; // subreports in the band, by design page
};

struct TPageSpec {
    bool Sub = false;
    int Paper = 9, PaperWidth = 0, PaperHeight = 0, Orientation = 0;
    int ScaleX = 100, ScaleY = 100;
    int Columns = 1, ColumnGap = 0;
    int TopMargin = 38, BottomMargin = 57;
    bool Append = false;
    bool PageHeaderOnFirst = true, PageFooterOnLast = true;
    TBandSpec Title, PageHeader, PageFooter, ColumnHeader, ColumnFooter, ReportFooter;
    std::vector<int> TitleSubPages, FooterSubPages;
    // A page header that grows while the report runs: it shows the master's record, or the
    // rows of subreports of its own, on every page it heads.
    bool HeaderShowsRecord = false;
    std::vector<int> HeaderSubPages;
    int GroupLevels = 0;
    bool GroupFooters = true;
    std::vector<TListSpec> Levels; // master, detail, subdetail
    bool Cross = false;
    int CrossColumns = 0, CrossWidth = 80, CrossHeader = 0, CrossFooter = 0;
    bool RepeatCrossHeader = false;
    // Apart from the flowing bands: the cross table's column captions as cells of the title, the
    // page header, the column header or the background; subreports in no band and in the
    // background, whose lists end with the page; a subreport in a cell of the master data band.
    bool Captions[4] = {};
    std::vector<int> NoneSubPages, BackgroundSubPages;
    int CellSubPage = -1;
};

struct TReportSpec {
    std::vector<TPageSpec> Pages;
    int Variables = 0;
    bool Interleave = false;
    bool InterleavedNumbering = false; // PAGE# gives the place a page takes once interleaved
    bool PointsBack = false; // a subreport shows a page that shows it
    // Where each design page stands in the report's list: the pages are chosen main pages first,
    // subreport pages after them, and designers put a subreport's page anywhere among them.
    std::vector<int> Place;
    int PlaceOf(int page) const { return page < int(Place.size()) ? Place[size_t(page)] : page; }
};

// The height of a page's paper at 96 pixels per inch, as the page's metrics give it.
int PageHeight(const TPageSpec& p)
{
    int tenths = p.Paper == 8 ? 4200 : p.Paper == 11 ? 2100 : p.Paper == 256 ? p.PaperHeight : 2970;
    int width = p.Paper == 8 ? 2970 : p.Paper == 11 ? 1480 : p.Paper == 256 ? p.PaperWidth : 2100;
    if (p.Orientation)
        tenths = width;
    return tenths * 96 / 254;
}

TBandSpec PickBand(TChoices& in, int percent, int low, int high)
{
    TBandSpec b;
    if (!in.Chance(percent))
        return b;
    b.Height = in.Between(low, high);
    b.MaySplit = in.Chance(30);
    b.Stretched = in.Chance(30);
    b.Lines = b.Stretched ? in.Between(1, in.Chance(20) ? 60 : 4) : 1;
    return b;
}

void PickList(TChoices& in, TListSpec& l, bool mayCount)
{
    l.Counted = mayCount && in.Chance(30);
    l.Rows = in.Between(0, kMaxRows);
    int group = 1;
    for (int i = 0; i < l.Rows; ++i) {
        l.Values[i] = in.Between(1, 60);
        if (i > 0 && in.Chance(35))
            ++group;
        l.Groups[i] = group;
        l.Lines[i] = 1;
    }
    l.End = in.Between(0, 2);
    l.Mod = in.Between(2, 4);
    l.Count = in.Between(0, kMaxRows);
    if (l.Counted) {
        l.End = 2;
        l.Count = l.Rows;
    }
    l.Height = in.Between(20, in.Chance(10) ? 400 : 60);
    l.TextY = in.Between(0, 4);
    l.Stretched = !l.Counted && in.Chance(40);
    l.MaySplit = in.Chance(40);
    l.NewPage = in.Chance(8);
    l.PrintIfDetailEmpty = in.Chance(25);
    l.Under = in.Chance(25);
    l.UnderY = l.TextY + 20 + in.Between(0, 10);
    l.Height = std::max(l.Height, (l.Under ? l.UnderY : l.TextY) + 20);
    if (l.Stretched)
        for (int i = 0; i < l.Rows; ++i)
            l.Lines[i] = in.Chance(15) ? in.Between(5, 70) : in.Between(1, 3);
    l.Header = PickBand(in, 35, 20, 40);
    l.Footer = PickBand(in, 40, 20, 40);
}

void PickPage(TChoices& in, TPageSpec& p, bool sub)
{
    p.Sub = sub;
    static const int kPapers[] = {9, 9, 8, 11, 256};
    p.Paper = kPapers[in.Between(0, 4)];
    p.PaperWidth = in.Between(600, 4000);
    p.PaperHeight = in.Between(600, 4000);
    p.Orientation = in.Chance(25) ? 1 : 0;
    static const int kScales[] = {100, 100, 100, 50, 150, 75};
    p.ScaleX = kScales[in.Between(0, 5)];
    p.ScaleY = in.Chance(70) ? p.ScaleX : kScales[in.Between(0, 5)];
    p.Columns = in.Chance(30) ? in.Between(2, 3) : 1;
    p.ColumnGap = in.Between(0, 20);
    p.TopMargin = in.Chance(80) ? 38 : in.Between(0, 200);
    p.BottomMargin = in.Chance(70) ? 57 : in.Between(0, 700);
    p.PageHeaderOnFirst = in.Chance(80);
    p.PageFooterOnLast = in.Chance(80);
    const int height = PageHeight(p);
    p.Title = PickBand(in, 40, 20, in.Chance(20) ? std::max(20, height - 100) : 60);
    p.PageHeader = PickBand(in, 35, 20, 40);
    p.PageFooter = PickBand(in, 35, 20, 40);
    p.ColumnHeader = PickBand(in, 25, 20, 40);
    p.ColumnFooter = PickBand(in, 25, 20, 60);
    p.ReportFooter = PickBand(in, 40, 20, 60);
    p.PageHeader.Stretched = p.PageFooter.Stretched = p.ColumnHeader.Stretched = p.ColumnFooter.Stretched = false;
    p.PageHeader.Lines = p.PageFooter.Lines = p.ColumnHeader.Lines = p.ColumnFooter.Lines = 1;
    // Margins or furniture that leave a little room print the records cut to it, and texts that
    // do not fit the cut are left out by design: the target keeps clear of that room, and of none
    // at all while that is a known fault; none at all must stop the build.
    auto tight = [](int room, bool avoidNone) { return room < 150 && (avoidNone || room > 0); };
    const int room = height - p.TopMargin - p.BottomMargin;
    if (tight(room, kAvoidMarginsWithoutRoom)) {
        p.TopMargin = 38;
        p.BottomMargin = 57;
    }
    const int furniture = p.PageHeader.Height + p.PageFooter.Height + p.ColumnHeader.Height + p.ColumnFooter.Height;
    if (tight(height - p.TopMargin - p.BottomMargin - furniture, kAvoidFurnitureWithoutRoom))
        p.PageHeader.Height = p.PageFooter.Height = p.ColumnHeader.Height = p.ColumnFooter.Height = 0;
    p.GroupLevels = in.Chance(60) ? 0 : in.Between(1, 2);
    p.GroupFooters = in.Chance(70);
    const int levels = in.Between(0, 3);
    for (int k = 0; k < levels; ++k) {
        TListSpec l;
        // Groups go by the table's G field; LINE# restarts at their breaks.
        const bool mayCount = !(k == 0 && p.GroupLevels > 0) && !(sub && kAvoidSubReportsInColumns);
        PickList(in, l, mayCount);
        p.Levels.push_back(l);
    }
    p.Cross = !sub && in.Chance(20);
    p.CrossColumns = in.Between(0, 12);
    p.CrossWidth = in.Between(30, 200);
    p.CrossHeader = in.Chance(50) ? in.Between(30, 80) : 0;
    p.CrossFooter = in.Chance(50) ? in.Between(30, 80) : 0;
    p.RepeatCrossHeader = in.Chance(50);
}

// Keeps the generated report away from the known faults' shapes.
void AvoidKnownFaults(TReportSpec& r)
{
    for (size_t i = 0; i < r.Pages.size(); ++i) {
        TPageSpec& p = r.Pages[i];
        if (kAvoidColumnsUnderTitle && p.Columns > 1)
            p.Title.Height = 0;
        if (kAvoidColumnHeaderUnderSplitTitle && p.Title.MaySplit)
            p.ColumnHeader.Height = 0;
        if (kAvoidAppendedColumns && p.Append && p.Columns > 1)
            p.Append = false;
        if (kAvoidSplitBesideCrossTable && p.Cross) {
            for (TBandSpec* b : {&p.Title, &p.ReportFooter})
                b->MaySplit = false;
            for (TListSpec& l : p.Levels)
                l.MaySplit = l.Header.MaySplit = l.Footer.MaySplit = false;
        }
        if (kAvoidNewPageWithGroups && p.GroupLevels > 0)
            for (TListSpec& l : p.Levels)
                l.NewPage = false;
        bool hasSubs = !p.TitleSubPages.empty() || !p.FooterSubPages.empty() || !p.NoneSubPages.empty() ||
                       !p.BackgroundSubPages.empty() || p.CellSubPage >= 0;
        for (const TListSpec& l : p.Levels)
            hasSubs = hasSubs || !l.SubPages.empty();
        if (kAvoidSubReportsInColumns && (hasSubs || p.Sub))
            p.Columns = 1;
    }
}

// The letter after the last one the report's lists use; past 'p' none is left.
char NextLetter(const TReportSpec& r)
{
    char next = 'a';
    for (const TPageSpec& p : r.Pages)
        for (const TListSpec& l : p.Levels)
            next = std::max(next, char(l.Letter + 1));
    return next;
}

// Page headers that grow while the report runs: a stretched text of many lines, the master's
// record shown in it, the rows of a subreport page of their own. Drawn after every other choice,
// so that the inputs kept before keep the reports they made.
void PickGrowingHeaders(TChoices& in, TReportSpec& r)
{
    const size_t pages = r.Pages.size();
    for (size_t i = 0; i < pages; ++i) {
        if (r.Pages[i].Sub || r.Pages[i].PageHeader.Height == 0 || !in.Chance(30))
            continue;
        TBandSpec& header = r.Pages[i].PageHeader;
        header.Stretched = true;
        header.Lines = in.Between(1, in.Chance(30) ? 80 : 10);
        r.Pages[i].HeaderShowsRecord =
            !r.Pages[i].Levels.empty() && !r.Pages[i].Levels[0].Counted && in.Chance(50);
        if (!in.Chance(40))
            continue;
        TPageSpec sub;
        PickPage(in, sub, true);
        char letter = NextLetter(r);
        size_t k = 0;
        while (k < sub.Levels.size() && letter <= 'p')
            sub.Levels[k++].Letter = letter++;
        sub.Levels.resize(k);
        r.Pages[i].HeaderSubPages.push_back(int(r.Pages.size()));
        r.Pages.push_back(sub);
    }
}

// A page of one list that a subreport apart from the flowing bands shows; its letter follows.
int AddShownList(TChoices& in, TReportSpec& r, char& letter)
{
    TPageSpec page;
    page.Sub = true;
    if (letter <= 'p') {
        TListSpec l;
        PickList(in, l, true);
        l.Letter = letter++;
        page.Levels.push_back(l);
    }
    r.Pages.push_back(page);
    return int(r.Pages.size()) - 1;
}

// Shapes apart from the flowing bands, on the main pages; chosen last, and only while the input
// lasts: an input that ends before them builds what it built before.
void PickApart(TChoices& in, TReportSpec& r, int main, char& letter)
{
    for (int i = 0; i < main; ++i) {
        if (r.Pages[size_t(i)].Cross)
            for (bool& caption : r.Pages[size_t(i)].Captions)
                caption = in.Chance(30);
        // Each shown list is added to the pages before the page that shows it is named again: the
        // addition may move the pages.
        if (in.Chance(12)) {
            const int shown = AddShownList(in, r, letter);
            r.Pages[size_t(i)].NoneSubPages.push_back(shown);
        }
        if (in.Chance(12)) {
            const int shown = AddShownList(in, r, letter);
            r.Pages[size_t(i)].BackgroundSubPages.push_back(shown);
        }
        if (r.Pages[size_t(i)].Cross && !r.Pages[size_t(i)].Levels.empty() && in.Chance(5)) {
            const int shown = AddShownList(in, r, letter);
            r.Pages[size_t(i)].CellSubPage = shown;
        }
    }
}

// Subreport pages between the main pages, where designers put them, now and then set to append
// to the page before them, which must change nothing; titles that end low, under a page header
// taller than most records. Chosen last, and only while the input lasts.
void PickPlacesAndLowTitles(TChoices& in, TReportSpec& r, int main)
{
    std::vector<int> order(static_cast<size_t>(main));
    std::iota(order.begin(), order.end(), 0);
    for (int s = main; s < int(r.Pages.size()); ++s) {
        const int at = in.Chance(30) ? in.Between(0, int(order.size())) : int(order.size());
        order.insert(order.begin() + at, s);
        // A page no subreport shows is generated: set to append, it would leave its records out
        // of order once interleaved, by design.
        r.Pages[size_t(s)].Append = in.Chance(40) && !r.Interleave;
    }
    r.Place.assign(r.Pages.size(), 0);
    for (size_t k = 0; k < order.size(); ++k)
        r.Place[size_t(order[k])] = int(k);
    for (int i = 0; i < main; ++i) {
        TPageSpec& p = r.Pages[size_t(i)];
        if (!in.Chance(15))
            continue;
        const int bottom = PageHeight(p) - p.BottomMargin;
        const int furniture = p.PageFooter.Height + p.ColumnHeader.Height + p.ColumnFooter.Height;
        if (p.PageHeader.Height && bottom - p.TopMargin - furniture - 100 >= 150)
            p.PageHeader.Height = in.Between(std::max(40, p.PageHeader.Height), 100);
        if (!p.Title.Height || (!p.PageHeader.Height && !p.ColumnHeader.Height))
            continue;
        const int room = bottom - p.TopMargin - p.PageFooter.Height - p.ColumnFooter.Height;
        p.Title.Height = std::max(20, room - in.Between(0, p.PageHeader.Height + p.ColumnHeader.Height + 40));
        p.Title.Stretched = false;
        p.Title.Lines = 1;
    }
}

TReportSpec PickReport(TChoices& in)
{
    TReportSpec r;
    const int main = in.Between(1, 3);
    const int subs = in.Chance(40) ? in.Between(1, 3) : 0;
    for (int i = 0; i < main + subs; ++i) {
        TPageSpec p;
        PickPage(in, p, i >= main);
        p.Append = i > 0 && i < main && in.Chance(40);
        r.Pages.push_back(p);
    }
    // Subreports: each subreport page is shown from one band of a page before it (a main page, or
    // with nesting another subreport page); now and then one points back.
    char letter = 'a';
    for (int s = main; s < main + subs; ++s) {
        const int host = kAvoidNestedSubReports ? in.Between(0, main - 1) : in.Between(0, s - 1);
        TPageSpec& h = r.Pages[size_t(host)];
        const int where = in.Between(0, 2 + int(h.Levels.size()));
        if (where == 0 || (where > 2 && h.Levels.empty()))
            h.TitleSubPages.push_back(s);
        else if (where == 1)
            h.FooterSubPages.push_back(s);
        else if (where - 2 < int(h.Levels.size()))
            h.Levels[size_t(where - 2)].SubPages.push_back(s);
        else
            h.TitleSubPages.push_back(s);
        if (!r.Pages[size_t(s)].Levels.empty() && in.Chance(3)) {
            r.Pages[size_t(s)].Levels[0].SubPages.push_back(host);
            r.PointsBack = true;
        }
    }
    for (TPageSpec& p : r.Pages) {
        if (p.Title.Height == 0)
            p.TitleSubPages.clear();
        if (p.ReportFooter.Height == 0)
            p.FooterSubPages.clear();
        // Sixteen lists at most, each with a letter (and a table) of its own.
        size_t k = 0;
        while (k < p.Levels.size() && letter <= 'p')
            p.Levels[k++].Letter = letter++;
        p.Levels.resize(k);
    }
    r.Variables = in.Between(0, 3);
    // Interleaving takes the design pages' output pages in turns by where each began: a page
    // appended to the previous one shares its first page, so its records would come out of
    // order by design.
    r.Interleave = in.Chance(10);
    if (r.Interleave)
        for (TPageSpec& p : r.Pages)
            p.Append = false;
    PickApart(in, r, main, letter);
    AvoidKnownFaults(r);
    PickGrowingHeaders(in, r);
    r.InterleavedNumbering = r.Interleave && in.Chance(50);
    PickPlacesAndLowTitles(in, r, main);
    return r;
}

// ---- the expected records -----------------------------------------------------------------------

// The record numbers one run of a list goes through: the table's Id of each row it takes, or
// LINE# of a counted dataset.
std::vector<int> Run(const TListSpec& l)
{
    std::vector<int> ids;
    for (int i = 0; i < l.Rows; ++i) {
        if (l.End == 1 && !l.Counted && l.Values[i] % l.Mod == 0)
            continue;
        if (l.End == 2 && int(ids.size()) >= l.Count)
            break;
        ids.push_back(i + 1);
    }
    return ids;
}

// ---- the host and the report built in code ------------------------------------------------------

class THostWindow : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("THostWindow"); }
};

QString RecordText(char letter, int id, int lines)
{
    QStringList texts{QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(id)};
    for (int i = 1; i < lines; ++i)
        texts << QStringLiteral("%1%2:%3").arg(QLatin1Char(letter)).arg(id).arg(i);
    return texts.join(QStringLiteral("\r\n"));
}

class TBuilder {
public:
    TBuilder(const TReportSpec& spec, TComponent& host, TnbReport& report) : S(spec), Host(host), R(report) {}

    // The host's tables, one per list (lists never share a table's cursor) and the cross tables'.
    void MakeTables()
    {
        for (const TPageSpec& p : S.Pages) {
            for (const TListSpec& l : p.Levels) {
                if (l.Counted)
                    continue;
                const QString k = QString(QLatin1Char(l.Letter));
                auto* table = new TClientDataSet(&Host);
                table->SetName(QStringLiteral("T") + k);
                table->FieldDefs().Add(QStringLiteral("Id") + k, ftInteger, 0);
                table->FieldDefs().Add(QStringLiteral("V") + k, ftInteger, 0);
                table->FieldDefs().Add(QStringLiteral("G") + k, ftInteger, 0);
                table->FieldDefs().Add(QStringLiteral("S") + k, ftString, 2000);
                table->CreateDataSet();
                for (int i = 0; i < l.Rows; ++i) {
                    table->Append();
                    table->Fields(0)->SetValue(i + 1);
                    table->Fields(1)->SetValue(l.Values[i]);
                    table->Fields(2)->SetValue(l.Groups[i]);
                    table->Fields(3)->SetAsString(RecordText(l.Letter, i + 1, l.Lines[i]));
                    table->Post();
                }
                table->First();
            }
        }
        for (size_t i = 0; i < S.Pages.size(); ++i) {
            const TPageSpec& p = S.Pages[i];
            if (!p.Cross)
                continue;
            auto* table = new TClientDataSet(&Host);
            table->SetName(QStringLiteral("Colonne%1").arg(i));
            table->FieldDefs().Add(QStringLiteral("SC%1").arg(i), ftString, 20);
            table->CreateDataSet();
            for (int j = 1; j <= p.CrossColumns; ++j) {
                table->Append();
                table->Fields(0)->SetAsString(QStringLiteral("c%1").arg(j));
                table->Post();
            }
            table->First();
        }
    }

    void Build()
    {
        R.ShowProgress = false;
        R.PixelsPerInch = 96;
        R.InterleavePages = S.Interleave ? 2 : 0;
        R.InterleavedNumbering = S.InterleavedNumbering ? 1 : 0;
        R.Pages->Clear();
        for (size_t i = 0; i < S.Pages.size(); ++i)
            R.Pages->Add();
        // Built in the order they were chosen, each at its place.
        for (size_t i = 0; i < S.Pages.size(); ++i)
            BuildPage(int(i));
        BuildVariables();
    }

private:
    const TReportSpec& S;
    TComponent& Host;
    TnbReport& R;
    TnbPage* P = nullptr;
    int Y = 10;

    TnbBandView* AddBand(int type, int y, int height, const QString& formatStr, uint16_t flags)
    {
        auto* band = new TnbBandView(&R);
        band->FrameLines = uint16_t(type);
        band->X = 0;
        band->Y = y;
        band->DX = 793;
        band->DY = height;
        band->FormatStr = formatStr;
        band->Flags = flags;
        P->Objects.push_back(band);
        return band;
    }
    TnbMemoView* AddText(int x, int y, int dx, const QString& text, bool stretched)
    {
        auto* memo = new TnbMemoView(&R);
        memo->X = x;
        memo->Y = y;
        memo->DX = dx;
        memo->DY = 18;
        memo->Memo.SetText(text);
        memo->FillColor = kFill;
        if (stretched)
            memo->Flags = flStretched;
        P->Objects.push_back(memo);
        return memo;
    }
    void AddSubReports(const std::vector<int>& pages, int y)
    {
        for (size_t k = 0; k < pages.size(); ++k) {
            auto* sub = new TnbSubReportView(&R);
            sub->PageIndex = S.PlaceOf(pages[k]);
            // Left of the cross-table strips (from 360 across): not a cell of the table.
            sub->X = 50 + 100 * int(k);
            sub->Y = y;
            sub->DX = 90;
            sub->DY = 18;
            P->Objects.push_back(sub);
        }
    }
    static uint16_t Flags(const TBandSpec& b)
    {
        return uint16_t((b.MaySplit ? boMaySplit : 0) | (b.Stretched ? boStretched : 0));
    }
    // A band with one text; its subreports below the text. Returns the y below the band.
    int Band(int type, const TBandSpec& b, const QString& text, const std::vector<int>& subs = {},
             const QString& formatStr = {})
    {
        if (b.Height == 0)
            return Y;
        const int y = Y;
        const int height = std::max(b.Height, subs.empty() ? 0 : 42);
        AddBand(type, y, height, formatStr, Flags(b));
        QString t = text;
        if (b.Lines > 1)
            t = RecordText('x', 0, b.Lines).replace(QStringLiteral("x0"), text);
        AddText(50, y, 300, t, b.Stretched);
        AddSubReports(subs, y + 22);
        Y = y + height + 10;
        return Y;
    }
    TnbSubReportView* AddSubReport(int page, int x, int y, int dx)
    {
        auto* sub = new TnbSubReportView(&R);
        sub->PageIndex = S.PlaceOf(page);
        sub->X = x;
        sub->Y = y;
        sub->DX = dx;
        sub->DY = 18;
        P->Objects.push_back(sub);
        return sub;
    }
    // The captions of the page header and column header, the background band above the first
    // band (0 to 9) with its captions and subreports, and the subreports in no band below it.
    // The subreports are wider than any strip: no cell of it.
    void Apart(int index, const TPageSpec& p)
    {
        if (p.PageHeader.Height && p.Captions[1])
            Cells(index, p, 2900, QStringLiteral("PH"));
        if (p.ColumnHeader.Height && p.Captions[2])
            Cells(index, p, 3100, QStringLiteral("CH"));
        if (p.Captions[3] || !p.BackgroundSubPages.empty())
            AddBand(btBackground, 0, 9, {}, 0);
        if (p.Captions[3])
            Cells(index, p, 0, QStringLiteral("BG"));
        for (size_t k = 0; k < p.BackgroundSubPages.size(); ++k)
            AddSubReport(p.BackgroundSubPages[k], 380 + 100 * int(k), 2, 1000);
        for (size_t k = 0; k < p.NoneSubPages.size(); ++k)
            AddSubReport(p.NoneSubPages[k], 380 + 100 * int(k), 8, 1000);
    }
    // Page furniture stands apart from the rest: where a page's bands lie does not matter to it.
    void Furniture(int type, const TBandSpec& b, const QString& text, int y, const std::vector<int>& subs = {})
    {
        if (b.Height == 0)
            return;
        AddBand(type, y, std::max(b.Height, subs.empty() ? 0 : 42), {}, uint16_t(b.Stretched ? boStretched : 0));
        QString t = text;
        if (b.Lines > 1)
            t = RecordText('x', 0, b.Lines).replace(QStringLiteral("x0"), text);
        AddText(50, y, 300, t, b.Stretched);
        AddSubReports(subs, y + 22);
    }
    // What a page header shows: its design page and output page, and the master's record when it
    // grows with it.
    static QString PageHeaderText(int index, const TPageSpec& p)
    {
        QString text = QStringLiteral("PH%1 P[PAGE#]").arg(index);
        if (p.HeaderShowsRecord)
            text += QStringLiteral(" [S%1]").arg(QLatin1Char(p.Levels[0].Letter));
        return text;
    }
    // A token a few pixels high at the top of a data band: it prints wherever the band finds
    // room for its first pixels, also cut at a column's end where its text does not fit.
    void AddMarker(int y, const QString& text)
    {
        auto* memo = new TnbMemoView(&R);
        memo->X = 2;
        memo->Y = y;
        memo->DX = 44;
        memo->DY = kMarkerHeight;
        memo->Font.SetSize(1);
        memo->Memo.SetText(text);
        P->Objects.push_back(memo);
    }
    QString DataSetName(const TListSpec& l) const { return QStringLiteral("ds") + QLatin1Char(l.Letter); }

    void MakeDataSet(const TListSpec& l)
    {
        std::unique_ptr<TnbDataset> ds;
        if (l.Counted) {
            ds = std::make_unique<TnbDataset>(nullptr);
        } else {
            auto db = std::make_unique<TnbDBDataSet>(nullptr);
            const QString k(QLatin1Char(l.Letter));
            db->SetDataSet(static_cast<TDataSet*>(Host.FindComponent(QStringLiteral("T") + k)));
            if (l.End == 1) {
                db->Filtered = true;
                db->Filter = QStringLiteral("V%1 mod %2 <> 0").arg(k).arg(l.Mod);
            }
            ds = std::move(db);
        }
        ds->SetName(DataSetName(l));
        if (l.End == 2) {
            ds->RangeEnd = reCount;
            ds->RangeEndCount = l.Count;
        }
        R.Datasets.Add(DataSetName(l), ds.release());
    }

    void CrossTable(int index, const TPageSpec& p)
    {
        P->RepeatCrossHeader = p.RepeatCrossHeader ? 1 : 0;
        auto ds = std::make_unique<TnbDBDataSet>(nullptr);
        ds->SetDataSet(static_cast<TDataSet*>(Host.FindComponent(QStringLiteral("Colonne%1").arg(index))));
        const QString name = QStringLiteral("dsColonne%1").arg(index);
        ds->SetName(name);
        R.Datasets.Add(name, ds.release());
        int x = 360;
        const std::pair<int, int> strips[] = {
            {btTableHeader, p.CrossHeader}, {btTableData, p.CrossWidth}, {btTableFooter, p.CrossFooter}};
        for (const auto& [type, width] : strips) {
            if (width == 0)
                continue;
            TnbBandView* strip =
                AddBand(type, 0, 10, type == btTableData ? QStringLiteral("dsColonne%1").arg(index) : QString(), 0);
            strip->X = x;
            strip->DX = width;
            x += width;
        }
    }
    // The cells of a band at y in each strip of the page's cross table, naming the design page
    // ("c2 r3 0": column 2 in the row of record 3 of page 0).
    void Cells(int index, const TPageSpec& p, int y, const QString& what)
    {
        if (!p.Cross)
            return;
        int x = 360;
        const std::pair<QString, int> cells[] = {
            {QStringLiteral("h"), p.CrossHeader}, {QStringLiteral("[SC%1]").arg(index), p.CrossWidth}, {QStringLiteral("f"), p.CrossFooter}};
        for (const auto& [text, width] : cells) {
            if (width == 0)
                continue;
            AddText(x + 2, y, std::max(1, width - 4), QStringLiteral("%1 %2 %3").arg(text, what).arg(index), false);
            x += width;
        }
    }

    void BuildPage(int index)
    {
        const TPageSpec& p = S.Pages[size_t(index)];
        P = R.Pages->Pages(S.PlaceOf(index));
        P->ApplyPaper(p.Paper, p.PaperWidth, p.PaperHeight, p.Orientation);
        P->ScaleX = p.ScaleX;
        P->ScaleY = p.ScaleY;
        P->ColumnCount = p.Columns;
        P->ColumnGap = p.ColumnGap;
        P->Margins[1] = p.TopMargin;
        P->Margins[3] = p.BottomMargin;
        P->AppendToPrevious = p.Append ? -1 : 0;
        P->PageHeaderOnFirst = p.PageHeaderOnFirst ? -1 : 0;
        P->PageFooterOnLast = p.PageFooterOnLast ? -1 : 0;
        const QString pageNo = kAvoidPageNumberInSplitBands ? QString() : QStringLiteral(" P[PAGE#]");
        // The title, the furniture, the groups and the report footer name their design page
        // ("PH2"): the checks tell by it which page printed them.
        const QString tag = QString::number(index);
        Furniture(btPageHeader, p.PageHeader, PageHeaderText(index, p), 2900, p.HeaderSubPages);
        Furniture(btPageFooter, p.PageFooter, QStringLiteral("PF%1 P[PAGE#] TP[TOTALPAGES]").arg(tag), 3050);
        Furniture(btColumnHeader, p.ColumnHeader, QStringLiteral("CH%1 [COLUMN#]").arg(tag), 3100);
        Furniture(btColumnFooter, p.ColumnFooter, QStringLiteral("CF") + tag, 3150);
        if (p.Cross)
            CrossTable(index, p);
        Apart(index, p);
        Y = 10;
        if (p.Title.Height && p.Captions[0])
            Cells(index, p, Y, QStringLiteral("T"));
        Band(btReportTitle, p.Title, QStringLiteral("T") + tag + pageNo, p.TitleSubPages);
        const TListSpec* master = p.Levels.empty() ? nullptr : &p.Levels[0];
        const QString g(master ? QString(QLatin1Char(master->Letter)) : QStringLiteral("z"));
        TBandSpec group{20, false, false, 1};
        if (master && p.GroupLevels == 2)
            Band(btGroupHeader, group, QStringLiteral("GO%1 [G%2]").arg(tag, g), {}, QStringLiteral("[G%1] div 2").arg(g));
        if (master && p.GroupLevels >= 1)
            Band(btGroupHeader, group, QStringLiteral("GI%1 [G%2]").arg(tag, g), {}, QStringLiteral("[G%1]").arg(g));
        static const int kTypes[3][3] = {{btMasterHeader, btMasterData, btMasterFooter},
                                         {btDetailHeader, btDetailData, btDetailFooter},
                                         {btSubDetailHeader, btSubDetailData, btSubDetailFooter}};
        for (size_t k = 0; k < p.Levels.size(); ++k) {
            const TListSpec& l = p.Levels[k];
            MakeDataSet(l);
            Band(kTypes[k][0], l.Header, QStringLiteral("H%1").arg(QLatin1Char(l.Letter)));
            const uint16_t flags = uint16_t((l.Stretched ? boStretched : 0) | (l.MaySplit ? boMaySplit : 0) |
                                            (l.NewPage ? boForceNewPage : 0) |
                                            (l.PrintIfDetailEmpty ? boPrintIfDetailEmpty : 0) |
                                            (!kAvoidFillerRows && l.Under ? boFillWithEmptyRows : 0));
            const int height = std::max(l.Height, l.SubPages.empty() ? 0 : 42);
            AddBand(kTypes[k][1], Y, height, DataSetName(l), flags);
            const QString k1(QLatin1Char(l.Letter));
            AddText(50, Y + l.TextY, 300, l.Counted ? k1 + QStringLiteral("[LINE#]") : QStringLiteral("[S") + k1 + u']',
                    l.Stretched);
            AddMarker(Y, u'#' + k1 + (l.Counted ? QStringLiteral("[LINE#]") : QStringLiteral("[Id") + k1 + u']'));
            if (l.Under)
                AddText(50, Y + l.UnderY, 300, QStringLiteral("U%1 [CURRENT#]").arg(k1), false);
            if (k == 0)
                Cells(index, p, Y, l.Counted ? QStringLiteral("r[LINE#]") : QStringLiteral("r[Id%1]").arg(k1));
            if (k == 0 && p.CellSubPage >= 0)
                AddSubReport(p.CellSubPage, 360 + p.CrossHeader + 1, Y, std::max(1, p.CrossWidth - 2));
            AddSubReports(l.SubPages, Y + 22);
            Y += height + 10;
        }
        for (size_t k = p.Levels.size(); k-- > 0;) {
            const TListSpec& l = p.Levels[k];
            const QString sum = l.Counted ? QStringLiteral("C=[COUNT()]")
                                          : QStringLiteral("S=[SUM(V%1)] C=[COUNT()]").arg(QLatin1Char(l.Letter));
            Band(kTypes[k][2], l.Footer, QStringLiteral("F%1 ").arg(QLatin1Char(l.Letter)) + sum);
        }
        if (master && p.GroupLevels >= 1 && p.GroupFooters)
            Band(btGroupFooter, group, QStringLiteral("FI%1 [G%2]").arg(tag, g));
        if (master && p.GroupLevels == 2 && p.GroupFooters)
            Band(btGroupFooter, group, QStringLiteral("FO%1 [G%2]").arg(tag, g));
        QString footer = QStringLiteral("RF") + tag;
        if (master)
            footer += master->Counted ? QStringLiteral(" C=[COUNT()]") : QStringLiteral(" S=[SUM(V%1)]").arg(g);
        Band(btReportFooter, p.ReportFooter, footer + pageNo, p.FooterSubPages);
    }

    void BuildVariables()
    {
        TnbValues& values = *R.Values;
        R.Variables.Add(QStringLiteral("Variabili"));
        for (int i = 0; i < S.Variables; ++i) {
            const int a = values.AddEntry();
            const QString name = QStringLiteral("Var%1").arg(i);
            values.NameList.SetString(a, name);
            TnbValue* v = values.Items(a);
            const TListSpec* list = nullptr;
            for (const TPageSpec& p : S.Pages)
                for (const TListSpec& l : p.Levels)
                    if (!l.Counted && !list)
                        list = &l;
            if (i == 0 && list) {
                v->Kind = 1;
                v->DataSetName = Host.Name() + QStringLiteral(".T") + QLatin1Char(list->Letter);
                v->FieldName = QStringLiteral("V") + QLatin1Char(list->Letter);
            } else {
                v->Kind = 2;
                v->SubKind = 1;
                v->FieldName = QStringLiteral("%1 * 2").arg(i + 1);
            }
            R.Variables.Add(u' ' + name);
        }
        // The variables print in the first page's title, when it has one.
        if (S.Variables > 0 && !S.Pages.empty() && S.Pages[0].Title.Height > 0 && !S.Pages[0].Cross) {
            P = R.Pages->Pages(S.PlaceOf(0));
            QStringList texts;
            for (int i = 0; i < S.Variables; ++i)
                texts << QStringLiteral("[Var%1]").arg(i);
            AddText(360, 10, 200, QStringLiteral("V ") + texts.join(u' '), false);
        }
    }
};

// ---- building, printing, comparing --------------------------------------------------------------

struct TRun {
    QString Text;
    int X, Y;
    bool operator==(const TRun&) const = default;
};

struct TPagePrint {
    int16_t PaperSize;
    int32_t PaperWidth, PaperHeight;
    uint8_t Orientation;
    std::vector<TRun> Runs;
    bool operator==(const TPagePrint&) const = default;
};

struct TPrint {
    bool Stopped = false; // by the time or page bound here: nothing to check
    bool Failed = false;
    QString Error;
    std::vector<TPagePrint> Pages;
    QByteArray Saved; // the prepared pages' stream
};

// The numbers TOTALPAGES gives differ between one pass and two.
QString WithoutTotalPages(const QString& text)
{
    static const QRegularExpression total(QStringLiteral("TP\\d+"));
    QString t = text;
    return t.replace(total, QStringLiteral("TP"));
}

QString Describe(const TPrint& print)
{
    QStringList lines;
    if (print.Failed)
        lines << QStringLiteral("error: ") + QString(print.Error).replace(u'\r', QStringLiteral(" / "));
    for (size_t p = 0; p < print.Pages.size(); ++p) {
        const TPagePrint& page = print.Pages[p];
        QStringList runs;
        for (const TRun& run : page.Runs)
            runs << QStringLiteral("%1@%2,%3").arg(run.Text).arg(run.X).arg(run.Y);
        lines << QStringLiteral("p%1 (paper %2 %3x%4 %5): %6")
                     .arg(p + 1)
                     .arg(page.PaperSize)
                     .arg(page.PaperWidth)
                     .arg(page.PaperHeight)
                     .arg(page.Orientation)
                     .arg(runs.join(u' '));
    }
    return lines.join(u'\n');
}

QString Describe(const TReportSpec& s)
{
    QStringList lines;
    auto band = [](const char* name, const TBandSpec& b) {
        if (!b.Height)
            return QString();
        return QStringLiteral(" %1 %2%3%4").arg(QLatin1String(name)).arg(b.Height)
            .arg(b.MaySplit ? QStringLiteral(" split") : QString())
            .arg(b.Stretched ? QStringLiteral(" stretched(%1)").arg(b.Lines) : QString());
    };
    for (size_t i = 0; i < s.Pages.size(); ++i) {
        const TPageSpec& p = s.Pages[i];
        QString line = QStringLiteral("page %1%2: paper %3 (%4x%5) orient %6 scale %7/%8 columns %9")
                           .arg(i)
                           .arg(p.Sub ? QStringLiteral(" (sub)") : QString())
                           .arg(p.Paper)
                           .arg(p.PaperWidth)
                           .arg(p.PaperHeight)
                           .arg(p.Orientation)
                           .arg(p.ScaleX)
                           .arg(p.ScaleY)
                           .arg(p.Columns);
        line += QStringLiteral(" gap %1 margins %2/%3%4").arg(p.ColumnGap).arg(p.TopMargin).arg(p.BottomMargin)
                    .arg(p.Append ? QStringLiteral(" appended") : QString());
        if (s.PlaceOf(int(i)) != int(i))
            line += QStringLiteral(" placed %1th").arg(s.PlaceOf(int(i)));
        line += band("title", p.Title) + band("PH", p.PageHeader) + band("PF", p.PageFooter) +
                band("CH", p.ColumnHeader) + band("CF", p.ColumnFooter) + band("RF", p.ReportFooter);
        auto subs = [](const char* where, const std::vector<int>& v) {
            QStringList t;
            for (int x : v)
                t << QString::number(x);
            return v.empty() ? QString() : QStringLiteral(" subreports in %1: %2").arg(QLatin1String(where), t.join(u','));
        };
        line += subs("title", p.TitleSubPages) + subs("report footer", p.FooterSubPages) +
                subs("page header", p.HeaderSubPages) + subs("no band", p.NoneSubPages) +
                subs("background", p.BackgroundSubPages) +
                subs("a cell", p.CellSubPage >= 0 ? std::vector<int>{p.CellSubPage} : std::vector<int>{});
        if (p.HeaderShowsRecord)
            line += QStringLiteral(" PH shows the master's record");
        static const char* kCaptions[] = {" title", " page-header", " column-header", " background"};
        for (int c = 0; c < 4; ++c)
            if (p.Captions[c])
                line += QStringLiteral(" captions in") + QLatin1String(kCaptions[c]);
        if (p.GroupLevels)
            line += QStringLiteral(" groups %1%2").arg(p.GroupLevels).arg(p.GroupFooters ? "" : " (no footers)");
        if (p.Cross)
            line += QStringLiteral(" cross %1 columns of %2, header %3 footer %4%5")
                        .arg(p.CrossColumns).arg(p.CrossWidth).arg(p.CrossHeader).arg(p.CrossFooter)
                        .arg(p.RepeatCrossHeader ? " repeated" : "");
        lines << line;
        for (const TListSpec& l : p.Levels) {
            QStringList rows;
            for (int r = 0; r < l.Rows; ++r)
                rows << QStringLiteral("%1(V%2 G%3 %4)").arg(r + 1).arg(l.Values[r]).arg(l.Groups[r]).arg(l.Lines[r]);
            static const char* kEnds[] = {"table", "filter", "count"};
            lines << QStringLiteral("  list %1: %2 %3 rows, end %4 (mod %5, count %6), band %7 text@%8%9%10%11%12%13%14%15 rows %16")
                         .arg(QLatin1Char(l.Letter))
                         .arg(l.Counted ? "counted" : "table")
                         .arg(l.Rows)
                         .arg(QLatin1String(kEnds[l.End]))
                         .arg(l.Mod)
                         .arg(l.Count)
                         .arg(l.Height)
                         .arg(l.TextY)
                         .arg(l.Stretched ? " stretched" : "")
                         .arg(l.MaySplit ? " split" : "")
                         .arg(l.NewPage ? " newpage" : "")
                         .arg(l.PrintIfDetailEmpty ? " print-if-detail-empty" : "")
                         .arg(l.Under ? QStringLiteral(" under@%1").arg(l.UnderY) : QString())
                         .arg(band("header", l.Header) + band("footer", l.Footer))
                         .arg(subs("band", l.SubPages))
                         .arg(rows.join(u' '));
        }
    }
    lines << QStringLiteral("variables %1%2%3")
                 .arg(s.Variables)
                 .arg(s.Interleave ? ", interleaved" : "")
                 .arg(s.InterleavedNumbering ? ", numbered so" : "");
    return lines.join(u'\n');
}

bool Verbose()
{
    static const bool verbose = qEnvironmentVariableIntValue("NB_FUZZ_REPORT_VERBOSE") != 0;
    return verbose;
}

// The input being checked, for Fault.
QByteArray gInput;

// A long run in several processes keeps one crash of each kind: with NB_FUZZ_REPORT_FAILURES
// naming a folder, every failing input is kept there with what it printed, each under the hash
// of its bytes.
void KeepFailure(const QByteArray& text)
{
    const QString folder = qEnvironmentVariable("NB_FUZZ_REPORT_FAILURES");
    if (folder.isEmpty())
        return;
    const QString name = folder + u'/' + QString::fromLatin1(QCryptographicHash::hash(gInput, QCryptographicHash::Sha1).toHex());
    QFile input(name + QStringLiteral(".bin"));
    if (input.open(QIODevice::WriteOnly))
        input.write(gInput);
    QFile report(name + QStringLiteral(".txt"));
    if (report.open(QIODevice::WriteOnly))
        report.write(text);
}

[[noreturn]] void Fault(const QString& what, const TReportSpec& spec, const TPrint& print)
{
    const QString messages = Fuzz::Messages().join(QStringLiteral(" | ")).replace(u'\r', QStringLiteral(" / "));
    const QByteArray text = QStringLiteral("report fuzz: %1\n%2\n--- messages: %3\n--- pages:\n%4\n")
                                .arg(what, Describe(spec), messages, Describe(print))
                                .toUtf8();
    std::fputs(text.constData(), stderr);
    KeepFailure(text);
    std::abort();
}

TPagePrint PrintOf(const TnbOutputPage& page)
{
    TPagePrint out{page.PaperSize, page.PaperWidth, page.PaperHeight, page.Orientation, {}};
    const TEmfRecords records(page.MetafileData());
    for (const TEmfRecord& r : records)
        if (r.Type == Emf::EMR_EXTTEXTOUTW) {
            const TEmfTextRun run = TEmfRecords::TextRun(r);
            out.Runs.push_back({run.Text(), run.Reference.x(), run.Reference.y()});
        }
    return out;
}

// Prepares a report within the targets' bounds and reads what it printed.
TPrint Prepare(TnbReport& report, bool twoPass)
{
    report.TwoPass = twoPass ? -1 : 0;
    TPrint print;
    print.Stopped = !Fuzz::PrepareWithinBounds(report);
    const TnbEngineState& e = Engine();
    print.Failed = e.PreparationFailed;
    print.Error = e.PreparationError;
    for (int i = 0; i < report.EMFPages->Count(); ++i)
        print.Pages.push_back(PrintOf(report.EMFPages->Pages(i)));
    TMemoryStream stream;
    report.EMFPages->SaveToStream(stream);
    print.Saved = stream.Data();
    return print;
}

// One build of the generated report in code on a fresh host, or of a template read back.
struct TSession {
    std::unique_ptr<THostWindow> Host;
    TnbReport* Report = nullptr; // owned by the host
};

TSession NewSession()
{
    TSession s;
    s.Host = std::make_unique<THostWindow>();
    s.Host->SetName(QStringLiteral("FuzzHost"));
    TScreen::Instance().AddForm(s.Host.get());
    s.Report = new TnbReport(s.Host.get());
    s.Report->SetName(QStringLiteral("nbReport"));
    return s;
}

TSession BuildInCode(const TReportSpec& spec)
{
    TSession s = NewSession();
    TBuilder builder(spec, *s.Host, *s.Report);
    builder.MakeTables();
    builder.Build();
    return s;
}

// Under interleaved numbering one pass numbers its pages in the order it built them, two passes
// by the place each takes: the page numbers ("P3") differ.
QString WithoutPageNumbers(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("P\\d+"));
    QString t = text;
    return t.replace(number, QStringLiteral("P"));
}

QString CompareRuns(const TPrint& a, const TPrint& b, bool totals, bool pageNumbers = false)
{
    if (a.Failed != b.Failed || a.Error != b.Error)
        return QStringLiteral("errors differ: [%1] and [%2]").arg(a.Error, b.Error).replace(u'\r', QStringLiteral(" / "));
    if (a.Pages.size() != b.Pages.size())
        return QStringLiteral("%1 pages and %2 pages").arg(a.Pages.size()).arg(b.Pages.size());
    for (size_t p = 0; p < a.Pages.size(); ++p) {
        TPagePrint x = a.Pages[p], y = b.Pages[p];
        if (totals)
            for (TPagePrint* page : {&x, &y})
                for (TRun& run : page->Runs)
                    run.Text = WithoutTotalPages(run.Text);
        if (pageNumbers)
            for (TPagePrint* page : {&x, &y})
                for (TRun& run : page->Runs)
                    run.Text = WithoutPageNumbers(run.Text);
        if (!(x == y)) {
            size_t i = 0;
            while (i < x.Runs.size() && i < y.Runs.size() && x.Runs[i] == y.Runs[i])
                ++i;
            auto at = [&](const TPagePrint& page) {
                return i < page.Runs.size()
                           ? QStringLiteral("%1@%2,%3").arg(page.Runs[i].Text).arg(page.Runs[i].X).arg(page.Runs[i].Y)
                           : QStringLiteral("(nothing)");
            };
            return QStringLiteral("page %1 differs at text %2: %3 and %4").arg(p + 1).arg(i).arg(at(x), at(y));
        }
    }
    return {};
}

// Whether the records of level k print: a record whose detail level prints nothing prints only
// with PrintIfDetailEmpty.
bool LevelPrints(const TPageSpec& p, size_t k)
{
    if (k + 1 == p.Levels.size())
        return true;
    return p.Levels[k].PrintIfDetailEmpty || (!Run(p.Levels[k + 1]).empty() && LevelPrints(p, k + 1));
}

// A list shown apart from the flowing bands ends with the page it prints on: each of its runs
// prints the first records of the list, in order, and nothing else.
bool PrintsFirstParts(const std::vector<int>& printed, const std::vector<int>& run)
{
    size_t at = 0;
    for (int id : printed) {
        if (at < run.size() && id == run[at])
            ++at;
        else if (!run.empty() && id == run[0])
            at = 1;
        else
            return false;
    }
    return true;
}

// The record numbers each list printed, by its tokens ("a3") or by the markers at its bands' tops
// ("#a3").
std::map<char, std::vector<int>> PrintedRecords(const TPrint& print, bool markers)
{
    static const QRegularExpression token(QStringLiteral("^([a-p])(\\d+)$"));
    static const QRegularExpression marker(QStringLiteral("^#([a-p])(\\d+)$"));
    std::map<char, std::vector<int>> printed;
    for (const TPagePrint& page : print.Pages)
        for (const TRun& run : page.Runs)
            if (const QRegularExpressionMatch m = (markers ? marker : token).match(run.Text); m.hasMatch())
                printed[char(m.captured(1).at(0).unicode())].push_back(m.captured(2).toInt());
    return printed;
}

QString Numbers(const std::vector<int>& numbers)
{
    QStringList texts;
    for (int x : numbers)
        texts << QString::number(x);
    return texts.join(u' ');
}

// A record whose band finds a few pixels of room at a column's end prints cut there, its text
// left out by design; its marker prints. Every text printed belongs to a marker, in order.
QString CheckTextsAgainstMarkers(const std::map<char, std::vector<int>>& texts,
                                 const std::map<char, std::vector<int>>& markers)
{
    for (const auto& [letter, numbers] : texts) {
        const auto found = markers.find(letter);
        const std::vector<int> none;
        const std::vector<int>& marked = found == markers.end() ? none : found->second;
        size_t at = 0;
        for (int n : numbers) {
            while (at < marked.size() && marked[at] != n)
                ++at;
            if (at == marked.size())
                return QStringLiteral("list %1 printed the texts [%2] of the records [%3]")
                    .arg(QLatin1Char(letter))
                    .arg(Numbers(numbers), Numbers(marked));
            ++at;
        }
    }
    return {};
}

// Which design pages subreports show; those among them that a page header shows, which run once
// on every page the header heads, as often as the build makes pages; and those shown apart from
// the flowing bands, which end with the page they print on.
void MarkShownPages(const TReportSpec& spec, std::vector<bool>& sub, std::vector<bool>& perPage,
                    std::vector<bool>& apart)
{
    for (const TPageSpec& p : spec.Pages) {
        for (const std::vector<int>* pages : {&p.NoneSubPages, &p.BackgroundSubPages})
            for (int s : *pages)
                sub[size_t(s)] = apart[size_t(s)] = true;
        if (p.CellSubPage >= 0)
            sub[size_t(p.CellSubPage)] = true;
        for (const std::vector<int>* pages : {&p.TitleSubPages, &p.FooterSubPages, &p.HeaderSubPages})
            for (int s : *pages)
                sub[size_t(s)] = true;
        for (const TListSpec& l : p.Levels)
            for (int s : l.SubPages)
                sub[size_t(s)] = true;
        if (!p.Sub)
            for (int s : p.HeaderSubPages)
                perPage[size_t(s)] = true;
    }
}

// Every list's records print once per run, in order, as often as its list runs.
QString CheckRecords(const TReportSpec& spec, const TPrint& print)
{
    std::map<char, std::vector<int>> printed = PrintedRecords(print, true);
    if (const QString d = CheckTextsAgainstMarkers(PrintedRecords(print, false), printed); !d.isEmpty())
        return d;
    // How often each design page runs: main pages once, subreport pages as often as the bands
    // that hold them print (a data band once per record it printed). A page any subreport shows
    // is a subreport page, shown or not; it prints only its data levels, so the subreports in its
    // title, report footer and page header never run.
    std::vector<bool> sub(spec.Pages.size(), false), perPage(spec.Pages.size(), false),
        apart(spec.Pages.size(), false);
    MarkShownPages(spec, sub, perPage, apart);
    std::vector<long> runs(spec.Pages.size(), 0);
    for (size_t i = 0; i < spec.Pages.size(); ++i) {
        const TPageSpec& p = spec.Pages[i];
        if (!sub[i])
            runs[i] = 1;
        if (!runs[i])
            continue;
        if (!sub[i]) {
            for (int s : p.TitleSubPages)
                runs[size_t(s)] += runs[i];
            for (int s : p.FooterSubPages)
                runs[size_t(s)] += runs[i];
        }
        for (const TListSpec& l : p.Levels)
            for (int s : l.SubPages)
                runs[size_t(s)] += long(printed[l.Letter].size());
    }
    for (size_t i = 0; i < spec.Pages.size(); ++i) {
        const TPageSpec& p = spec.Pages[i];
        if (apart[i]) {
            for (const TListSpec& l : p.Levels)
                if (!PrintsFirstParts(printed[l.Letter], Run(l)))
                    return QStringLiteral("list %1, shown apart from the flowing bands, printed [%2], not first parts of [%3]")
                        .arg(QLatin1Char(l.Letter))
                        .arg(Numbers(printed[l.Letter]), Numbers(Run(l)));
            continue;
        }
        long times = runs[i];
        for (size_t k = 0; k < p.Levels.size(); ++k) {
            const TListSpec& l = p.Levels[k];
            const std::vector<int> run = Run(l);
            // A page header's subreport runs whole on each page: its first list prints its run a
            // whole number of times.
            if (k == 0 && perPage[i])
                times = run.empty() ? 0 : long(printed[l.Letter].size() / run.size());
            const bool prints = LevelPrints(p, k);
            std::vector<int> expected;
            if (prints)
                for (long t = 0; t < times && expected.size() < 100000; ++t)
                    expected.insert(expected.end(), run.begin(), run.end());
            if (printed[l.Letter] != expected)
                return QStringLiteral("list %1 printed [%2], expected [%3]")
                    .arg(QLatin1Char(l.Letter))
                    .arg(Numbers(printed[l.Letter]), Numbers(expected));
            times *= long(run.size());
        }
    }
    return {};
}

// The pages a page's subreports show.
std::vector<int> PagesShownBy(const TPageSpec& p)
{
    std::vector<int> pages;
    for (const std::vector<int>* shown : {&p.TitleSubPages, &p.FooterSubPages, &p.HeaderSubPages, &p.NoneSubPages,
                                          &p.BackgroundSubPages})
        pages.insert(pages.end(), shown->begin(), shown->end());
    if (p.CellSubPage >= 0)
        pages.push_back(p.CellSubPage);
    for (const TListSpec& l : p.Levels)
        pages.insert(pages.end(), l.SubPages.begin(), l.SubPages.end());
    return pages;
}

// The generated design page (one no subreport shows) whose output holds each page's: its own,
// and that of the pages its subreports show, however deep; -1 for a page two generated pages
// show, or none.
std::vector<int> GeneratedOwners(const TReportSpec& spec, const std::vector<bool>& shown)
{
    std::vector<int> owner(spec.Pages.size(), -1);
    std::vector<bool> twice(spec.Pages.size(), false);
    for (size_t g = 0; g < spec.Pages.size(); ++g) {
        if (shown[g])
            continue;
        std::vector<int> pending{int(g)};
        std::vector<bool> seen(spec.Pages.size(), false);
        while (!pending.empty()) {
            const int i = pending.back();
            pending.pop_back();
            if (seen[size_t(i)])
                continue;
            seen[size_t(i)] = true;
            twice[size_t(i)] = owner[size_t(i)] >= 0;
            owner[size_t(i)] = int(g);
            const std::vector<int> more = PagesShownBy(spec.Pages[size_t(i)]);
            pending.insert(pending.end(), more.begin(), more.end());
        }
    }
    for (size_t i = 0; i < owner.size(); ++i)
        if (twice[i])
            owner[i] = -1;
    return owner;
}

// The design page of each list's letter.
std::map<char, int> PageOfLetter(const TReportSpec& spec)
{
    std::map<char, int> pages;
    for (size_t i = 0; i < spec.Pages.size(); ++i)
        for (const TListSpec& l : spec.Pages[i].Levels)
            pages[l.Letter] = int(i);
    return pages;
}

// The design page that printed a text: the one its title, furniture, groups, report footer and
// cross-table cells name ("PH2 ...", "c1 r3 2"), or the one of the list its records, markers,
// headers, footers and objects under records belong to; -1 for the rest.
int PageOfText(const QString& text, const std::map<char, int>& pageOfLetter)
{
    static const QRegularExpression tag(QStringLiteral("^(?:T|PH|PF|CH|CF|RF|GO|GI|FI|FO)(\\d+)(?:\\s|:|$)"));
    static const QRegularExpression cell(QStringLiteral("^(?:[hf]|c\\d+) \\S+ (\\d+)$"));
    if (const QRegularExpressionMatch m = cell.match(text); m.hasMatch())
        return m.captured(1).toInt();
    static const QRegularExpression record(QStringLiteral("^#?([a-p])\\d+(?::\\d+)?$"));
    static const QRegularExpression band(QStringLiteral("^[HFU]([a-p])(?:\\s|$)"));
    if (const QRegularExpressionMatch m = tag.match(text); m.hasMatch())
        return m.captured(1).toInt();
    QRegularExpressionMatch m = record.match(text);
    if (!m.hasMatch())
        m = band.match(text);
    if (!m.hasMatch())
        return -1;
    const auto found = pageOfLetter.find(char(m.captured(1).at(0).unicode()));
    return found == pageOfLetter.end() ? -1 : found->second;
}

// Every record of a generated page's own lists, by its text or its marker, prints below its
// page's page header (when the page has one and prints it on its first page too) and below a
// column header of its page (when it has one): a list's rows never stand without their captions.
QString CheckRecordsUnderHeaders(const TReportSpec& spec, const TPrint& print, const std::vector<bool>& shown)
{
    static const QRegularExpression record(QStringLiteral("^#?([a-p])\\d+$"));
    // The page's own lists: those of its subreports in the title, the header and apart from the
    // flowing bands print above its header by design.
    const std::map<char, int> pageOf = PageOfLetter(spec);
    for (size_t q = 0; q < print.Pages.size(); ++q) {
        const std::vector<TRun>& runs = print.Pages[q].Runs;
        for (const TRun& run : runs) {
            if (!record.match(run.Text).hasMatch())
                continue;
            const int i = PageOfText(run.Text, pageOf);
            if (i < 0 || shown[size_t(i)])
                continue;
            const TPageSpec& p = spec.Pages[size_t(i)];
            auto under = [&](const QString& header) {
                return std::any_of(runs.begin(), runs.end(), [&](const TRun& h) {
                    return h.Text.startsWith(header) && h.Y < run.Y;
                });
            };
            if (p.PageHeader.Height && p.PageHeaderOnFirst && !under(QStringLiteral("PH%1 ").arg(i)))
                return QStringLiteral("page %1: %2 at %3 prints with no page header of design page %4 above it")
                    .arg(q + 1)
                    .arg(run.Text)
                    .arg(run.Y)
                    .arg(i);
            if (p.ColumnHeader.Height && !under(QStringLiteral("CH%1 ").arg(i)))
                return QStringLiteral("page %1: %2 at %3 prints with no column header of design page %4 above it")
                    .arg(q + 1)
                    .arg(run.Text)
                    .arg(run.Y)
                    .arg(i);
        }
    }
    return {};
}

// A generated page set to append begins on the output page where the generated page before it
// in the report's list ended, whatever subreport pages stand between, or on a new page after
// every page printed so far, when what it prints first does not fit there; one not set begins on
// such a new page. A page ends where its last band but the furniture printed (its headers and
// footers, with their subreports, and what stands apart from the flowing bands): the
// continuation pages of a cross table follow it.
QString CheckSections(const TReportSpec& spec, const TPrint& print, const std::vector<bool>& shown,
                      const std::vector<bool>& perPage, const std::vector<bool>& apart)
{
    static const QRegularExpression furniture(QStringLiteral("^(?:PH|PF|CH|CF)\\d|^(?:[hf]|c\\d+) "));
    const std::map<char, int> pageOf = PageOfLetter(spec);
    const std::vector<int> owner = GeneratedOwners(spec, shown);
    const size_t n = spec.Pages.size();
    std::vector<char> furnitureLists;
    for (size_t i = 0; i < n; ++i)
        if (perPage[i] || apart[i])
            for (const TListSpec& l : spec.Pages[i].Levels)
                furnitureLists.push_back(l.Letter);
    auto isFurniture = [&](const QString& text) {
        static const QRegularExpression list(QStringLiteral("^(?:#|[HFU])?([a-p])(?:\\d|\\s|$)"));
        const QRegularExpressionMatch m = list.match(text);
        return furniture.match(text).hasMatch() ||
               (m.hasMatch() && std::find(furnitureLists.begin(), furnitureLists.end(),
                                          char(m.captured(1).at(0).unicode())) != furnitureLists.end());
    };
    std::vector<int> first(n, -1), ended(n, -1), last(n, -1);
    for (size_t q = 0; q < print.Pages.size(); ++q)
        for (const TRun& run : print.Pages[q].Runs)
            if (const int page = PageOfText(run.Text, pageOf); page >= 0 && owner[size_t(page)] >= 0) {
                const int i = owner[size_t(page)];
                if (first[size_t(i)] < 0)
                    first[size_t(i)] = int(q);
                if (!isFurniture(run.Text))
                    ended[size_t(i)] = int(q);
                last[size_t(i)] = int(q);
            }
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[size_t(spec.PlaceOf(int(i)))] = int(i);
    int before = -1, after = -1; // the last page printed on so far
    for (int i : order) {
        if (shown[size_t(i)])
            continue;
        const TPageSpec& p = spec.Pages[size_t(i)];
        const int begin = first[size_t(i)];
        if (before >= 0)
            after = std::max(after, last[size_t(before)]);
        if (before >= 0 && last[size_t(before)] >= 0 && begin >= 0) {
            const int end = std::max(ended[size_t(before)], 0);
            if (p.Append ? begin < end || begin > after + 1 : begin <= after)
                return QStringLiteral("design page %1%2 begins on page %3, design page %4 before it ends on page %5, "
                                      "and the pages before it print on pages up to %6")
                    .arg(i)
                    .arg(p.Append ? QStringLiteral(", set to append,") : QString())
                    .arg(begin + 1)
                    .arg(before)
                    .arg(end + 1)
                    .arg(after + 1);
        }
        before = i;
    }
    return {};
}

// A build refused because a header is too high for the room it leaves is refused again when
// that header's design page begins a fresh page without its title, where the header prints
// first: a header that fits there is printed, never refused for where the page before it or its
// title ended.
void CheckHeaderRefusal(const TReportSpec& spec, const TPrint& print)
{
    static const QRegularExpression header(QStringLiteral("\nBanda: (Instestazione pagina|Intestazione colonna)\n"));
    static const QRegularExpression page(QStringLiteral("\nPagina: (\\d+)$"));
    const QRegularExpressionMatch onPage = page.match(print.Error);
    if (!print.Failed || !print.Error.contains(QStringLiteral(" è alta ")) || !header.match(print.Error).hasMatch() ||
        !onPage.hasMatch())
        return;
    TReportSpec fresh = spec;
    int refused = -1;
    for (size_t i = 0; i < spec.Pages.size(); ++i)
        if (spec.PlaceOf(int(i)) == onPage.captured(1).toInt() - 1)
            refused = int(i);
    if (refused < 0)
        return;
    TPageSpec& p = fresh.Pages[size_t(refused)];
    // A header showing the record grows with it: another record heads the fresh page. A page of
    // nothing but furniture refuses none of it.
    if (p.HeaderShowsRecord || !p.TitleSubPages.empty() || (p.Levels.empty() && !p.ReportFooter.Height))
        return;
    p.Append = false;
    p.Title = {};
    p.Captions[0] = false;
    p.PageHeaderOnFirst = true;
    TPrint again;
    {
        ResetEngineState();
        TSession s = BuildInCode(fresh);
        again = Prepare(*s.Report, false);
    }
    if (again.Stopped)
        return;
    if (!again.Failed || !header.match(again.Error).hasMatch())
        Fault(QStringLiteral("design page %1's header is refused, but on a fresh page it %2")
                  .arg(refused)
                  .arg(again.Failed ? QStringLiteral("stops the build otherwise: ") + QString(again.Error).replace(u'\n', QStringLiteral(" / "))
                                    : QStringLiteral("prints: ") + Describe(again)),
              spec, print);
}

QByteArray SavedTemplate(TnbReport& report)
{
    TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Data();
}

void CheckPreparedRoundTrip(const TReportSpec& spec, const TPrint& print)
{
    TnbEMFPages pages(nullptr);
    try {
        TMemoryStream stream(print.Saved);
        pages.LoadFromStream(stream);
    } catch (const Exception& x) {
        Fault(QStringLiteral("the prepared pages do not load: ") + x.Message(), spec, print);
    }
    TMemoryStream again;
    pages.SaveToStream(again);
    if (again.Data() != print.Saved)
        Fault(QStringLiteral("the prepared pages read back save other bytes"), spec, print);
    TPrint back;
    for (int i = 0; i < pages.Count(); ++i)
        back.Pages.push_back(PrintOf(pages.Pages(i)));
    back.Failed = print.Failed;
    back.Error = print.Error;
    if (const QString d = CompareRuns(print, back, false); !d.isEmpty())
        Fault(QStringLiteral("the prepared pages read back differ: ") + d, spec, print);
}

// What the template reader says of the first page whose margins or columns it refuses: the build
// must stop, and the template saved must not load.
QString RefusedPage(const TnbReport& report)
{
    for (const TnbPage* page : report.Pages->Items)
        for (const QString& error : {page->MarginsError(), page->ColumnsError()})
            if (!error.isEmpty())
                return error;
    return {};
}

void CheckReport(const TReportSpec& spec)
{
    TPrint one, two, reread;
    QByteArray saved;
    bool loaded = false;
    QString refused;
    {
        ResetEngineState();
        TSession s = BuildInCode(spec);
        one = Prepare(*s.Report, false);
    }
    {
        ResetEngineState();
        TSession s = BuildInCode(spec);
        refused = RefusedPage(*s.Report);
        // The writer refuses what its reader would: a page without room to print, a subreport
        // that points back.
        QString notSaved;
        try {
            saved = SavedTemplate(*s.Report);
        } catch (const Exception& x) {
            notSaved = x.Message();
        }
        if (!notSaved.isEmpty() && !spec.PointsBack && refused.isEmpty())
            Fault(QStringLiteral("the template does not save: ") + notSaved, spec, one);
        if (notSaved.isEmpty() && !refused.isEmpty())
            Fault(QStringLiteral("the writer saves a page its reader refuses: ") + refused, spec, one);
        two = Prepare(*s.Report, true);
        // The template read back on the same host.
        ResetEngineState();
        TnbReport* back = new TnbReport(s.Host.get());
        TMemoryStream stream(saved);
        loaded = notSaved.isEmpty() && back->LoadFromStream(stream);
        if (!loaded && notSaved.isEmpty() && !spec.PointsBack)
            Fault(QStringLiteral("the saved template does not load"), spec, two);
        if (loaded) {
            QByteArray again;
            try {
                again = SavedTemplate(*back);
            } catch (const Exception& x) {
                Fault(QStringLiteral("the template read back does not save: ") + x.Message(), spec, two);
            }
            if (again != saved)
                Fault(QStringLiteral("the template read back saves other bytes"), spec, two);
            ResetEngineState();
            reread = Prepare(*back, true);
        }
    }
    if (Verbose())
        std::fprintf(stderr, "%s\n--- one pass:\n%s\n--- two passes:\n%s\n", qPrintable(Describe(spec)),
                     qPrintable(Describe(one)), qPrintable(Describe(two)));
    if (one.Stopped || two.Stopped)
        return;
    // Another page's error may come first.
    if (!refused.isEmpty() && !two.Failed)
        Fault(QStringLiteral("the build does not stop on a page the reader refuses: ") + refused, spec, two);
    // A first pass that fails leaves its final pass nothing to build: after the same error, one
    // pass keeps the pages it printed before it, two passes none.
    const bool sameFailure = one.Failed && two.Failed && one.Error == two.Error;
    if (const QString d = CompareRuns(one, two, true, spec.InterleavedNumbering);
        !d.isEmpty() && !sameFailure)
        Fault(QStringLiteral("one pass and two differ: ") + d, spec, two);
    CheckPreparedRoundTrip(spec, two);
    if (loaded && !reread.Stopped)
        if (const QString d = CompareRuns(two, reread, false); !d.isEmpty())
                Fault(QStringLiteral("the template read back prepares otherwise: ") + d, spec, two);
    // A subreport that points back makes its page a subreport page too: its runs are the build's
    // to refuse, not this check's to count.
    if (!two.Failed && !spec.PointsBack)
        if (const QString d = CheckRecords(spec, two); !d.isEmpty())
            Fault(d, spec, two);
    if (!two.Failed && !spec.PointsBack) {
        std::vector<bool> shown(spec.Pages.size(), false), perPage(spec.Pages.size(), false),
            apart(spec.Pages.size(), false);
        MarkShownPages(spec, shown, perPage, apart);
        if (const QString d = CheckRecordsUnderHeaders(spec, two, shown); !d.isEmpty())
            Fault(d, spec, two);
        if (!spec.Interleave)
            if (const QString d = CheckSections(spec, two, shown, perPage, apart); !d.isEmpty())
                Fault(d, spec, two);
    }
    if (!spec.PointsBack)
        CheckHeaderRefusal(spec, two);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Start();
    gInput = Fuzz::Bytes(data, size);
    TChoices in(data, size);
    const TReportSpec spec = PickReport(in);
    CheckReport(spec);
    ResetEngineState();
    return 0;
}
