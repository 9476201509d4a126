#pragma once

// Report layouts generated from a seed, as a user might draw them: a title, page and column
// headers and footers, groups at one or two levels, a master list ended by its table, a filter or
// a counted range, a detail level by filter or by range, stretched texts over several lines,
// bands that may split or start a new page, one or two columns, short pages. A layout is data
// only: the tests that build it into a report also check it against what it says must print
// (ExpectedContent), so a failing seed can be printed (Describe) and run again alone.
//
// Texts print tokens that say where they come from: "M3" and "M3:1" are lines of master record 3,
// "M3u" the object under them; "D3.2" a detail record of master 3; "PH", "PF", "CH", "CF" the
// page and column furniture; headers and footers their own names with the values they show.
// Subreports side by side in the title or the report footer list rows "S2.5" (row 5 of the second);
// the cells of a cross table print "c4 M3" (column 4 in master 3's row), "h" and "f" in its header
// and footer strips, "t..." the same in the master footer's row.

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
};

struct TMaster {
    int Id;
    int V;
    int G1, G2; // outer and inner group
    int Lines;
};

struct TDetail {
    int Master; // 0 for a detail by range
    int Index;
    int V;
    int Lines;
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

struct TLayout {
    uint64_t Seed = 0;
    int BottomMargin = 57;
    int Columns = 1;
    int TitleHeight = 0; // 0: no title
    bool TitleMaySplit = false;
    int TitleLines = 1; // the title's text is stretched when it has more than one line
    int PageHeader = 0, PageFooter = 0, ColumnHeader = 0, ColumnFooter = 0; // heights, 0: none
    int MasterHeader = 0, MasterFooter = 0, ReportFooter = 0;
    int GroupLevels = 0;
    bool GroupNewPage = false;
    TDataBand Master;
    TEnd MasterEnd = TEnd::Table;
    int MasterRange = 0;
    bool PrintIfDetailEmpty = false;
    TDataBand Detail;
    TEnd DetailEnd = TEnd::Filter; // Filter or Range
    int DetailRange = 0;
    int DetailHeader = 0, DetailFooter = 0;
    std::vector<TMaster> Masters;
    std::vector<TDetail> Details;
    // Subreports side by side in one band, SubY below its top.
    TSubHost SubHost = TSubHost::None;
    int SubY = 0;
    std::vector<TSubList> SubLists;
    TCrossTable Cross;

    // The bottom of the printable area of an A4 page.
    int BottomY() const { return 1065 + 57 - BottomMargin; }
    int TopY() const { return 38; }
};

// Lines of a record's text: its name, then name:1, name:2, ...
inline QString RecordLines(const QString& name, int lines)
{
    QStringList texts{name};
    for (int i = 1; i < lines; ++i)
        texts << QStringLiteral("%1:%2").arg(name).arg(i);
    return texts.join(QStringLiteral("\r\n"));
}

inline QString MasterName(const TMaster& m)
{
    return QStringLiteral("M%1").arg(m.Id);
}
inline QString DetailName(const TDetail& d)
{
    return d.Master ? QStringLiteral("D%1.%2").arg(d.Master).arg(d.Index) : QStringLiteral("D%1").arg(d.Index);
}

// A stretched text of n lines is n * 15 + 2 high; its band keeps 2 more below it.
inline int TextHeight(int lines)
{
    return lines * 15 + 2;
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

inline void PickFurniture(TRandom& r, TLayout& l)
{
    static const int kMargins[] = {57, 57, 400, 650, 780};
    l.BottomMargin = kMargins[r.Between(0, 4)];
    l.Columns = r.Chance(30) ? 2 : 1;
    l.PageHeader = r.Chance(40) ? 20 : 0;
    l.PageFooter = r.Chance(40) ? 20 : 0;
    l.ColumnHeader = r.Chance(30) ? 20 : 0;
    l.ColumnFooter = r.Chance(45) ? r.Between(18, 50) : 0;
    l.MasterHeader = r.Chance(40) ? 20 : 0;
    l.MasterFooter = r.Chance(50) ? 20 : 0;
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
    const int least = l.Columns > 1 ? 200 : 10;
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

inline void PickMasters(TRandom& r, TLayout& l, int columnRoom)
{
    const int count = r.Between(1, 10);
    int g1 = 1, g2 = 1;
    for (int id = 1; id <= count; ++id) {
        if (id > 1 && r.Chance(30)) {
            ++g1;
            ++g2;
        } else if (id > 1 && r.Chance(35)) {
            ++g2;
        }
        l.Masters.push_back({id, r.Between(1, 50), g1, g2, PickLines(r, l.Master, columnRoom)});
    }
    const int end = r.Between(0, 9);
    l.MasterEnd = end < 6 ? TEnd::Table : end < 8 ? TEnd::Filter : TEnd::Range;
    l.MasterRange = r.Between(1, count);
}

inline void PickDetails(TRandom& r, TLayout& l, int columnRoom)
{
    if (!r.Chance(35))
        return;
    PickDataBand(r, l.Detail, 50);
    l.DetailHeader = r.Chance(30) ? 20 : 0;
    l.DetailFooter = r.Chance(50) ? 20 : 0;
    l.DetailEnd = r.Chance(70) ? TEnd::Filter : TEnd::Range;
    l.PrintIfDetailEmpty = l.DetailEnd == TEnd::Filter && r.Chance(30);
    if (l.DetailEnd == TEnd::Range) {
        const int count = r.Between(1, 4);
        for (int i = 1; i <= count; ++i)
            l.Details.push_back({0, i, r.Between(1, 50), PickLines(r, l.Detail, columnRoom)});
        l.DetailRange = r.Between(1, count);
        return;
    }
    for (const TMaster& m : l.Masters) {
        // Without PrintIfDetailEmpty every master has a detail, so that every master prints.
        const int count = r.Between(l.PrintIfDetailEmpty ? 0 : 1, 3);
        for (int i = 1; i <= count; ++i)
            l.Details.push_back({m.Id, i, r.Between(1, 50), PickLines(r, l.Detail, columnRoom)});
    }
}

// Subreports in the title (one line, not split) or in the report footer: one to three side by
// side (one in a page of two columns), the first now and then in two columns of its own page.
// Drawn from a stream of their own, so that the rest of every seed's layout stays as it was.
inline void PickSubReports(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0x5B5EB0A7C0FFEEull);
    if (!r.Chance(35))
        return;
    // Not in the title of a page of two columns: its rows would end the title low on the page,
    // and the columns begin below the title (the generator keeps such titles short).
    const bool inTitle = l.TitleHeight && l.TitleLines == 1 && !l.TitleMaySplit && l.Columns == 1;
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

// A cross table on a page of one column without subreports, up to 14 columns that run onto
// continuation pages. Drawn from a stream of its own, as the subreports are. Not with a master
// band that may split: a row whose first part holds nothing prints its cells at the column's
// end, below the room left, and the band goes on whole on the next page (a fault of its own).
inline void PickCrossTable(uint64_t seed, TLayout& l)
{
    TRandom r(seed ^ 0xC705574B1Eull);
    if (!r.Chance(30) || l.Columns > 1 || !l.SubLists.empty() || l.Master.MaySplit)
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

// The strips stand right of the band texts (50 to 350 across).
constexpr int kCrossLeft = 360;

// The cells one cross-table row prints, page after page: "h", the columns "c1", "c2", ... and
// "f" after prefix, each followed by the name of the record the row shows; the header again at
// the left edge of each continuation page when it is repeated. Page X 38 to 755.
inline QStringList CrossRowCells(const TLayout& l, const QString& prefix, const QString& name)
{
    const TCrossTable& c = l.Cross;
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
    for (int j = 1; j <= c.Columns; ++j) {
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

// The room of a column between the page's furniture.
inline int ColumnRoom(const TLayout& l)
{
    return l.BottomY() - l.TopY() - l.PageHeader - l.PageFooter - l.ColumnHeader - l.ColumnFooter;
}

inline TLayout Generate(uint64_t seed)
{
    TRandom r(seed);
    TLayout l;
    l.Seed = seed;
    Detail::PickFurniture(r, l);
    int room = ColumnRoom(l);
    Detail::PickTitle(r, l, room);
    if (l.Columns > 1)
        room -= Detail::TitleHeight(l);
    l.GroupLevels = r.Chance(50) ? 0 : r.Chance(60) ? 1 : 2;
    l.GroupNewPage = l.GroupLevels > 0 && r.Chance(15);
    Detail::PickDataBand(r, l.Master, 90);
    Detail::PickMasters(r, l, room);
    Detail::PickDetails(r, l, room);
    Detail::PickSubReports(seed, l);
    Detail::PickCrossTable(seed, l);
    return l;
}

// The master records the master list runs over, in order.
inline std::vector<TMaster> RunMasters(const TLayout& l)
{
    std::vector<TMaster> run;
    for (const TMaster& m : l.Masters) {
        if (l.MasterEnd == TEnd::Filter && m.V % 3 == 0)
            continue;
        if (l.MasterEnd == TEnd::Range && int(run.size()) >= l.MasterRange)
            break;
        run.push_back(m);
    }
    return run;
}

inline std::vector<TDetail> RunDetails(const TLayout& l, const TMaster& m)
{
    std::vector<TDetail> run;
    if (!l.Detail.Present)
        return run;
    for (const TDetail& d : l.Details) {
        if (l.DetailEnd == TEnd::Range && int(run.size()) >= l.DetailRange)
            break;
        if (l.DetailEnd == TEnd::Range || d.Master == m.Id)
            run.push_back(d);
    }
    return run;
}

// "S=sum C=count" of a run of master records, as the footers print it.
inline QString Totals(const std::vector<TMaster>& records)
{
    int sum = 0;
    for (const TMaster& m : records)
        sum += m.V;
    return QStringLiteral("S=%1 C=%2").arg(sum).arg(records.size());
}
// The same after the name of the last record, which a footer shows.
inline QString MasterTotals(const std::vector<TMaster>& records)
{
    return MasterName(records.back()) + u' ' + Totals(records);
}

// Every text a layout prints outside the page and column furniture, in the order it prints,
// worked out from the layout's own data.
inline QStringList ExpectedContent(const TLayout& l)
{
    QStringList out;
    const bool subRows = std::any_of(l.SubLists.begin(), l.SubLists.end(), [](const TSubList& s) { return s.Rows > 0; });
    if (l.TitleHeight)
        out << RecordLines(QStringLiteral("T"), l.TitleLines).split(QStringLiteral("\r\n"));
    if (subRows && l.SubHost == TSubHost::Title)
        out << SubReportsToken();
    const std::vector<TMaster> run = RunMasters(l);
    // The innermost groups: runs of records of one group value.
    std::vector<std::vector<TMaster>> groups;
    for (const TMaster& m : run) {
        const bool same = !groups.empty() && (l.GroupLevels == 0 ||
                                              (l.GroupLevels == 1 ? groups.back().back().G1 == m.G1
                                                                  : groups.back().back().G2 == m.G2));
        if (!same)
            groups.push_back({});
        groups.back().push_back(m);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        const std::vector<TMaster>& group = groups[g];
        const TMaster& first = group.front();
        const bool outerStarts = g == 0 || groups[g - 1].back().G1 != first.G1;
        const bool outerEnds = g + 1 == groups.size() || groups[g + 1].front().G1 != first.G1;
        if (l.GroupLevels == 2 && outerStarts)
            out << QStringLiteral("GO %1").arg(first.G1);
        if (l.GroupLevels >= 1)
            out << QStringLiteral("GI %1").arg(l.GroupLevels == 1 ? first.G1 : first.G2);
        if (l.MasterHeader)
            out << QStringLiteral("MH");
        for (const TMaster& m : group) {
            const std::vector<TDetail> details = RunDetails(l, m);
            if (l.Detail.Present && details.empty() && !l.PrintIfDetailEmpty)
                continue;
            out << RecordLines(MasterName(m), m.Lines).split(QStringLiteral("\r\n"));
            if (l.Master.Under)
                out << MasterName(m) + u'u';
            if (!details.empty() && l.DetailHeader)
                out << QStringLiteral("DH");
            int sum = 0;
            for (const TDetail& d : details) {
                out << RecordLines(DetailName(d), d.Lines).split(QStringLiteral("\r\n"));
                if (l.Detail.Under)
                    out << DetailName(d) + u'u';
                sum += d.V;
            }
            if (!details.empty() && l.DetailFooter)
                out << QStringLiteral("DF %1 S=%2 C=%3").arg(DetailName(details.back())).arg(sum).arg(details.size());
        }
        if (l.MasterFooter)
            out << QStringLiteral("MF ") + MasterTotals(group);
        if (l.GroupLevels >= 1)
            out << QStringLiteral("FI ") + MasterTotals(group);
        if (l.GroupLevels == 2 && outerEnds) {
            std::vector<TMaster> outer;
            for (const TMaster& m : run)
                if (m.G1 == first.G1)
                    outer.push_back(m);
            out << QStringLiteral("FO ") + MasterTotals(outer);
        }
    }
    if (l.ReportFooter)
        out << QStringLiteral("RF ") + Totals(groups.empty() ? std::vector<TMaster>{} : groups.back());
    if (subRows && l.SubHost == TSubHost::ReportFooter)
        out << SubReportsToken();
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

// The layout in words, for the message of a failure.
inline QString Describe(const TLayout& l)
{
    static const char* kEnds[] = {"its table", "a filter (V mod 3 <> 0)", "a counted range"};
    QStringList s;
    s << QStringLiteral("seed %1, page bottom %2, %3 column(s)")
             .arg(l.Seed)
             .arg(l.BottomY())
             .arg(l.Columns);
    s << QStringLiteral("title %1 (lines %2%3), page header %4, page footer %5, column header %6, column footer %7")
             .arg(l.TitleHeight)
             .arg(l.TitleLines)
             .arg(l.TitleMaySplit ? ", may split" : "")
             .arg(l.PageHeader)
             .arg(l.PageFooter)
             .arg(l.ColumnHeader)
             .arg(l.ColumnFooter);
    s << QStringLiteral("master header %1, master footer %2, report footer %3, group levels %4%5")
             .arg(l.MasterHeader)
             .arg(l.MasterFooter)
             .arg(l.ReportFooter)
             .arg(l.GroupLevels)
             .arg(l.GroupNewPage ? " (new page)" : "");
    QStringList masters;
    for (const TMaster& m : l.Masters)
        masters << QStringLiteral("%1(V%2 G%3.%4 %5 lines)")
                       .arg(MasterName(m))
                       .arg(m.V)
                       .arg(m.G1)
                       .arg(m.G2)
                       .arg(m.Lines);
    s << QStringLiteral("master band: %1; ends by %2 (range %3): %4")
             .arg(Describe(l.Master), kEnds[int(l.MasterEnd)])
             .arg(l.MasterRange)
             .arg(masters.join(u' '));
    if (l.Detail.Present) {
        QStringList details;
        for (const TDetail& d : l.Details)
            details << QStringLiteral("%1(V%2 %3 lines)").arg(DetailName(d)).arg(d.V).arg(d.Lines);
        s << QStringLiteral("detail band: %1; by %2 (range %3)%4, header %5, footer %6: %7")
                 .arg(Describe(l.Detail), kEnds[int(l.DetailEnd)])
                 .arg(l.DetailRange)
                 .arg(l.PrintIfDetailEmpty ? ", master prints without detail" : "")
                 .arg(l.DetailHeader)
                 .arg(l.DetailFooter)
                 .arg(details.join(u' '));
    }
    if (l.Cross.Present)
        s << QStringLiteral("cross table of %1 columns %2 wide from %3, header strip %4%5, footer strip %6")
                 .arg(l.Cross.Columns)
                 .arg(l.Cross.Width)
                 .arg(kCrossLeft)
                 .arg(l.Cross.HeaderWidth)
                 .arg(l.Cross.RepeatHeader ? " (repeated)" : "")
                 .arg(l.Cross.FooterWidth);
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
