// Layouts generated from seeds (support/LayoutGenerator.h), each built in one pass and in two,
// checked against what needs no expected output: every record prints once and in order, every
// header and footer with the totals the data gives, page and column footers with the totals of
// the records above them; every record with its line number in its list; filler rows only where
// a list ends, never pushing the footers that follow them onto the next page; a new page wherever
// a band asks for one; no two printed objects overlap; nothing lies outside the printable area;
// no page is blank or holds furniture alone; both builds print the same pages but for the page
// count; an object under a text stays as far below its last line as on one page; rows that do
// not split stand their band's height apart; subreports side by side print each of their rows
// once and in order, and so do the cells of cross-table rows; a subreport in a band prints what
// its page says for every record or group that holds it, its line numbers as on a page of its
// own; on a page of two columns what prints goes from the first column to the second; column
// captions in the bands above a cross table's list print its whole row, and subreports apart from
// the flowing bands print their rows where they stand while the rest prints as without them;
// every record prints below its page's page header and its column's column header; the report's
// page set to append to the section before it shares that section's last page, and one not set
// begins a page of its own, whatever subreport pages stand between.
//
// NB_LAYOUT_SEEDS=<count> runs that many layouts (from NB_LAYOUT_FIRST_SEED, 1 by default);
// NB_LAYOUT_SEED=<seed> runs one. A failure prints the seed and the layout.

#include "LayoutFixture.h"

#include "support/LayoutGenerator.h"

#include <QRegularExpression>
#include <QSet>

using namespace LayoutTest;
using namespace LayoutGen;

namespace {

constexpr uint32_t kFill = 0xDDDDDD;

// The band types of the three data levels.
constexpr int kHeaderType[] = {btMasterHeader, btDetailHeader, btSubDetailHeader};
constexpr int kDataType[] = {btMasterData, btDetailData, btSubDetailData};
constexpr int kFooterType[] = {btMasterFooter, btDetailFooter, btSubDetailFooter};

struct TPrintedRun {
    int Page;
    QString Text;
    int X;
    int Y;
};

// A text or a filled rectangle, in the order a page draws them.
struct TPageItem {
    bool IsFill;
    QRect Rect;
    QString Text;
    int X;
    int Y;
};

std::vector<TPageItem> PageItems(const TnbEMFPages& pages, int index)
{
    std::vector<TPageItem> items;
    const TEmfRecords records(pages.Pages(index).MetafileData());
    for (const TEmfRecord& r : records) {
        if (r.Type == Emf::EMR_EXTTEXTOUTW) {
            const TEmfTextRun run = TEmfRecords::TextRun(r);
            items.push_back({false, {}, run.Text(), run.Reference.x(), run.Reference.y()});
        } else if (r.Type == Emf::EMR_BITBLT) {
            items.push_back({true, r.Bounds(), {}, 0, 0});
        }
    }
    return items;
}

// What a build printed, page by page.
struct TPrinted {
    std::vector<std::vector<TRun>> Runs;
    std::vector<std::vector<QRect>> Fills;
    std::vector<std::vector<TPageItem>> Items;
    std::vector<TPrintedRun> All() const
    {
        std::vector<TPrintedRun> all;
        for (size_t p = 0; p < Runs.size(); ++p)
            for (const TRun& run : Runs[p])
                all.push_back({int(p), run.Text, run.X, run.Y});
        return all;
    }
};

bool IsFurniture(const QString& text)
{
    return text == u"PH" || text.startsWith(u"PH:") || text.startsWith(u"PF ") || text == u"CH" ||
           text.startsWith(u"CF");
}

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The first difference between what printed and what the data says, with its neighbours.
QString CompareContent(const QStringList& printed, const QStringList& expected)
{
    if (printed == expected)
        return {};
    qsizetype i = 0;
    while (i < printed.size() && i < expected.size() && printed[i] == expected[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 3);
    return QStringLiteral("content differs at %1: printed [%2], expected [%3]")
        .arg(i)
        .arg(printed.mid(from, 8).join(QStringLiteral(", ")), expected.mid(from, 8).join(QStringLiteral(", ")));
}

// A cross-table cell: "c3 M2" (column 3 of master 2's row), "h", "f" its header and footer
// strips, "t..." the same in the master footer's row.
bool IsCell(const QString& text)
{
    static const QRegularExpression cell(QStringLiteral("^t?(h|f|c\\d+) M\\d+$"));
    return cell.match(text).hasMatch();
}

bool IsSubRow(const QString& text)
{
    static const QRegularExpression row(QStringLiteral("^S\\d+\\.\\d+$"));
    return row.match(text).hasMatch();
}

// The subreport in a band that printed a text ("S2:Q7" is subreport 2's), counted from 0; -1
// for any other text.
// A column caption of the cross table ("c3 PH": the page header's) or a row of a subreport apart
// from the flowing bands ("Z1.2", "B1.2"): they print beside the content, which prints as without
// them.
bool IsCaption(const QString& text)
{
    static const QRegularExpression caption(QStringLiteral("^(h|f|c\\d+) (T|PH|CH|BG)$"));
    return caption.match(text).hasMatch();
}

bool IsApartRow(const QString& text)
{
    static const QRegularExpression row(QStringLiteral("^[ZB]1\\.\\d+$"));
    return row.match(text).hasMatch();
}

int SubReportOf(const QString& text)
{
    static const QRegularExpression prefix(QStringLiteral("^S(\\d+):"));
    const QRegularExpressionMatch m = prefix.match(text);
    return m.hasMatch() ? m.captured(1).toInt() - 1 : -1;
}

// A record's line number: "M3=2", "S2:Q7=1".
bool IsLineNo(const QString& text)
{
    static const QRegularExpression lineNo(QStringLiteral("^(S\\d+:)?[A-Z][0-9.]+=\\d+$"));
    return lineNo.match(text).hasMatch();
}

// What printed, in order, as the checks read it: texts (the subreports' rows as one token where
// they print together), line numbers, and the filler rows of each list.
struct TSeen {
    enum TKind { Content, LineNo, Filler } Kind;
    QString Text; // the list's letter for filler rows
    int Page;
    QRect Rect;     // filler rows
    int Owner = -1; // the subreport in a band that printed it, -1 the report's own page
};

// The list whose texts are that wide: filler rows paint their backgrounds alone.
const TList* ListOfWidth(const TLayout& l, int width)
{
    auto find = [&](const TPageData& page) -> const TList* {
        for (const std::vector<TList>& level : page.Levels)
            for (const TList& list : level)
                if (std::abs(ListTextWidth(list) - width) <= 1)
                    return &list;
        return nullptr;
    };
    if (const TList* list = find(l))
        return list;
    for (const THostedSub& sub : l.Subs)
        if (const TList* list = find(sub))
            return list;
    return nullptr;
}

std::vector<TSeen> Seen(const TLayout& l, const TPrinted& printed)
{
    std::vector<TSeen> seen;
    bool token = false; // the report's own page printed the subreports' token last
    for (size_t p = 0; p < printed.Items.size(); ++p) {
        const std::vector<TPageItem>& items = printed.Items[p];
        for (const TPageItem& item : items) {
            if (item.IsFill) {
                // A fill holding no text is a filler row.
                const QRect around = item.Rect.adjusted(-1, -1, 1, 1);
                if (std::any_of(items.begin(), items.end(),
                                [&](const TPageItem& t) { return !t.IsFill && around.contains(t.X, t.Y); }))
                    continue;
                if (const TList* list = ListOfWidth(l, item.Rect.width()))
                    seen.push_back({TSeen::Filler, QString(list->Letter), int(p), item.Rect, SubReportOf(list->Prefix)});
                continue;
            }
            const int owner = SubReportOf(item.Text);
            if (IsSubRow(item.Text) || owner >= 0) {
                if (!token)
                    seen.push_back({TSeen::Content, SubReportsToken(), int(p), {}});
                token = true;
                if (owner >= 0)
                    seen.push_back({IsLineNo(item.Text) ? TSeen::LineNo : TSeen::Content, item.Text, int(p), {}, owner});
            } else if (IsLineNo(item.Text)) {
                seen.push_back({TSeen::LineNo, item.Text, int(p), {}});
            } else if (!IsFurniture(item.Text) && !IsCell(item.Text) && !IsCaption(item.Text) && !IsApartRow(item.Text)) {
                seen.push_back({TSeen::Content, item.Text, int(p), {}});
                token = false;
            }
        }
    }
    return seen;
}

// What one page printed: the report's own (owner -1) or a subreport's.
std::vector<TSeen> SeenOf(const std::vector<TSeen>& seen, int owner)
{
    std::vector<TSeen> of;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(of), [&](const TSeen& s) { return s.Owner == owner; });
    return of;
}

QString CheckContent(const std::vector<TItem>& items, const std::vector<TSeen>& seen)
{
    QStringList content, expected;
    for (const TSeen& s : seen)
        if (s.Kind == TSeen::Content)
            content << s.Text;
    for (const TItem& item : items)
        if (IsPrinted(item))
            expected << item.Text;
    return CompareContent(content, expected);
}

// Each record prints the number of its line in its list: the records of the list that print,
// counted from 1 in each run of the list and each group, as on a page of its own.
QString CheckLineNumbers(const std::vector<TItem>& items, const std::vector<TSeen>& seen)
{
    QStringList printed, expected;
    for (const TSeen& s : seen)
        if (s.Kind == TSeen::LineNo)
            printed << s.Text;
    for (const TItem& item : items)
        if (item.Kind == TItemKind::LineNo)
            expected << item.Text;
    const QString error = CompareContent(printed, expected);
    return error.isEmpty() ? error : QStringLiteral("line numbers: ") + error;
}

// Filler rows print only where their list ends, and the footers that follow them print on their
// page: the rows stop where the footers' room begins. A band asking for a new page has what
// prints after it begin on a later page. Read once the content is known to be right.
QString CheckFillerRowsAndNewPages(const std::vector<TItem>& items, const std::vector<TSeen>& seen)
{
    std::vector<const TSeen*> content; // the printed texts, one for each printed item
    for (const TSeen& s : seen)
        if (s.Kind == TSeen::Content)
            content.push_back(&s);
    // The printed items' indexes in items, in order.
    std::vector<size_t> printedAt;
    for (size_t i = 0; i < items.size(); ++i)
        if (IsPrinted(items[i]))
            printedAt.push_back(i);
    if (printedAt.size() != content.size())
        return {};
    size_t next = 0; // the printed item the next text is
    for (const TSeen& s : seen) {
        if (s.Kind == TSeen::Content) {
            ++next;
            continue;
        }
        if (s.Kind != TSeen::Filler)
            continue;
        // The places between the item printed last and the next one.
        const size_t from = next == 0 ? 0 : printedAt[next - 1] + 1;
        const size_t to = next < printedAt.size() ? printedAt[next] : items.size();
        bool allowed = false;
        for (size_t i = from; i < to; ++i)
            allowed = allowed || (items[i].Kind == TItemKind::Filler && items[i].Text == s.Text);
        const QString after = next == 0 ? QStringLiteral("the start") : content[next - 1]->Text;
        if (!allowed)
            return QStringLiteral("filler rows of list %1 at %2 on page %3, after %4, where the list does not end")
                .arg(s.Text)
                .arg(s.Rect.top())
                .arg(s.Page + 1)
                .arg(after);
        for (size_t k = next; k < printedAt.size() && items[printedAt[k]].Kind == TItemKind::Footer; ++k) {
            // A new page asked for before the filler rows, or between the footers, moves them; a
            // record or list that prints nothing hides from the rows which footers follow them.
            bool moved = false;
            for (size_t i = k > 0 ? printedAt[k - 1] : 0; i < printedAt[k]; ++i)
                moved = moved || items[i].Kind == TItemKind::NewPage || items[i].Kind == TItemKind::Silent;
            if (moved)
                break;
            if (content[k]->Page != s.Page)
                return QStringLiteral("the filler rows of list %1 on page %2 push %3 onto page %4")
                    .arg(s.Text)
                    .arg(s.Page + 1)
                    .arg(content[k]->Text)
                    .arg(content[k]->Page + 1);
        }
    }
    for (size_t k = 1; k < printedAt.size(); ++k)
        for (size_t i = printedAt[k - 1] + 1; i < printedAt[k]; ++i)
            if (items[i].Kind == TItemKind::NewPage && content[k]->Page <= content[k - 1]->Page)
                return QStringLiteral("%1 prints on page %2 with %3, not on a new page")
                    .arg(content[k]->Text)
                    .arg(content[k]->Page + 1)
                    .arg(content[k - 1]->Text);
    return {};
}

QString CheckPages(const TLayout& l, const TPrinted& printed)
{
    // A report that prints nothing has one page all the same; a band that asks for a new page
    // after everything else leaves one of furniture alone.
    const bool content = !ExpectedContent(l).isEmpty();
    const std::vector<TItem> items = ExpectedItems(l);
    auto printedOrNewPage = [](const TItem& item) { return IsPrinted(item) || item.Kind == TItemKind::NewPage; };
    const auto last = std::find_if(items.rbegin(), items.rend(), printedOrNewPage);
    const bool endsWithNewPage = last != items.rend() && last->Kind == TItemKind::NewPage;
    for (size_t p = 0; p < printed.Runs.size(); ++p) {
        const std::vector<TRun>& runs = printed.Runs[p];
        const bool lastAfterNewPage = endsWithNewPage && p + 1 == printed.Runs.size();
        if (content && !lastAfterNewPage &&
            std::all_of(runs.begin(), runs.end(), [](const TRun& run) { return IsFurniture(run.Text) || IsApartRow(run.Text); }))
            return QStringLiteral("page %1 holds furniture alone or nothing").arg(p + 1);
        const std::vector<QRect>& fills = printed.Fills[p];
        for (size_t i = 0; i < fills.size(); ++i) {
            if (fills[i].top() < l.TopY() || fills[i].bottom() >= l.BottomY())
                return QStringLiteral("page %1: an object at %2..%3 lies outside %4..%5")
                    .arg(p + 1)
                    .arg(fills[i].top())
                    .arg(fills[i].bottom())
                    .arg(l.TopY())
                    .arg(l.BottomY());
            for (size_t j = i + 1; j < fills.size(); ++j)
                if (fills[i].intersects(fills[j]))
                    return QStringLiteral("page %1: objects at %2,%3..%4 and %5,%6..%7 overlap")
                        .arg(p + 1)
                        .arg(fills[i].left())
                        .arg(fills[i].top())
                        .arg(fills[i].bottom())
                        .arg(fills[j].left())
                        .arg(fills[j].top())
                        .arg(fills[j].bottom());
        }
    }
    return {};
}

// The run of a text; none when it did not print.
const TPrintedRun* Find(const std::vector<TPrintedRun>& all, const QString& text)
{
    for (const TPrintedRun& run : all)
        if (run.Text == text)
            return &run;
    return nullptr;
}

bool SameColumn(const TPrintedRun& a, const TPrintedRun& b)
{
    return a.Page == b.Page && a.X == b.X;
}

// A record of a data band: its first and last runs, and its height when it prints whole.
struct TRecordRuns {
    const TPrintedRun* First;
    const TPrintedRun* Last;
    int Height;
};

TRecordRuns Record(const std::vector<TPrintedRun>& all, const TDataBand& b, const QString& name, int lines)
{
    const QString last = lines > 1 ? QStringLiteral("%1:%2").arg(name).arg(lines - 1) : name;
    int height = b.Height;
    if (b.Stretched)
        height = std::max({height, b.TextY + TextHeight(lines) + 2, b.Under ? b.UnderY + TextHeight(lines) : 0});
    return {Find(all, name), Find(all, b.Under ? name + u'u' : last), height};
}

// An object under a text keeps its distance from the text's last line, wherever that prints.
QString CheckUnder(const std::vector<TPrintedRun>& all, const TDataBand& b, const QString& name, int lines)
{
    if (!b.Under)
        return {};
    const TPrintedRun* under = Find(all, name + u'u');
    const TPrintedRun* last = Find(all, lines > 1 ? QStringLiteral("%1:%2").arg(name).arg(lines - 1) : name);
    if (!under || !last || !SameColumn(*under, *last))
        return {};
    const int distance = b.UnderY - b.TextY - (b.Stretched ? 1 : 0);
    if (under->Y - last->Y != distance)
        return QStringLiteral("%1u stands %2 under the last line of %1 on page %3, not %4")
            .arg(name)
            .arg(under->Y - last->Y)
            .arg(under->Page + 1)
            .arg(distance);
    return {};
}

// Consecutive rows of one list printed whole in one column stand their height apart.
using TRows = std::vector<std::pair<QString, int>>; // names and line counts of records

QString CheckRows(const std::vector<TPrintedRun>& all, const TDataBand& b, const TRows& rows)
{
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const TRecordRuns a = Record(all, b, rows[i].first, rows[i].second);
        const TRecordRuns next = Record(all, b, rows[i + 1].first, rows[i + 1].second);
        if (!a.First || !a.Last || !next.First || !SameColumn(*a.First, *a.Last) || !SameColumn(*a.Last, *next.First))
            continue;
        if (next.First->Y - a.First->Y != a.Height)
            return QStringLiteral("%1 and %2 stand %3 apart on page %4, not %5")
                .arg(rows[i].first, rows[i + 1].first)
                .arg(next.First->Y - a.First->Y)
                .arg(a.First->Page + 1)
                .arg(a.Height);
    }
    return {};
}

// Every record keeps its object under its text; records of a list with nothing printed between
// them stand their height apart. A list that does not follow the record above prints the same
// names under every parent: their first print is checked.
QString CheckGeometry(const std::vector<TItem>& items, const TPrinted& printed)
{
    const std::vector<TPrintedRun> all = printed.All();
    QSet<QString> names;
    const TItem* previous = nullptr; // the record printed last, when nothing but its lines followed
    for (const TItem& item : items) {
        if (item.Kind == TItemKind::Line || item.Kind == TItemKind::LineNo)
            continue;
        if (item.Kind != TItemKind::Record) {
            previous = nullptr;
            continue;
        }
        const bool repeated = names.contains(item.Text);
        names.insert(item.Text);
        if (!repeated)
            if (QString error = CheckUnder(all, item.List->Band, item.Text, item.Record->Lines); !error.isEmpty())
                return error;
        // Rows of a band holding subreports stand apart by the subreports' rows.
        if (previous && previous->List == item.List && !repeated && !item.List->Band.SubY)
            if (QString error = CheckRows(all, item.List->Band,
                                          {{previous->Text, previous->Record->Lines}, {item.Text, item.Record->Lines}});
                !error.isEmpty())
                return error;
        previous = repeated ? nullptr : &item;
    }
    return {};
}

// Each subreport prints every row once and in order, its rows in one column of a page their
// height apart.
QString CheckSubReports(const TLayout& l, const TPrinted& printed)
{
    const std::vector<TPrintedRun> all = printed.All();
    for (int k = 0; k < int(l.SubLists.size()); ++k) {
        const TSubList& list = l.SubLists[size_t(k)];
        const QString prefix = SubRowName(k, 0).chopped(1);
        QStringList rows, expected;
        TRows names;
        for (const TPrintedRun& run : all)
            if (IsSubRow(run.Text) && run.Text.startsWith(prefix))
                rows << run.Text;
        for (int i = 1; i <= list.Rows; ++i) {
            expected << SubRowName(k, i);
            names.push_back({SubRowName(k, i), 1});
        }
        if (QString error = CompareContent(rows, expected); !error.isEmpty())
            return QStringLiteral("subreport %1: ").arg(k + 1) + error;
        TDataBand row;
        row.Height = list.RowHeight;
        if (QString error = CheckRows(all, row, names); !error.isEmpty())
            return error;
    }
    return {};
}

// Each subreport in a band prints what its page says for every record or group of what holds
// it, in order: its records with their line numbers, headers, footers, groups and details, filler
// rows where its lists end, rows their height apart.
QString CheckHostedSubs(const TLayout& l, const std::vector<TSeen>& seen, const TPrinted& printed)
{
    const std::vector<std::vector<TItem>> subs = SubReportItems(l);
    for (size_t k = 0; k < subs.size(); ++k) {
        const std::vector<TSeen> of = SeenOf(seen, int(k));
        for (const QString& error : {CheckContent(subs[k], of), CheckLineNumbers(subs[k], of),
                                     CheckFillerRowsAndNewPages(subs[k], of), CheckGeometry(subs[k], printed)})
            if (!error.isEmpty())
                return QStringLiteral("subreport S%1: ").arg(k + 1) + error;
    }
    return {};
}

// On a page of two columns what prints goes from the first column to the second, never back:
// a subreport goes on where its band's page goes on.
QString CheckColumnOrder(const TLayout& l, const TPrinted& printed)
{
    if (l.Columns < 2)
        return {};
    for (size_t p = 0; p < printed.Runs.size(); ++p) {
        const TRun* last = nullptr;
        for (const TRun& run : printed.Runs[p]) {
            if (IsFurniture(run.Text) || IsApartRow(run.Text))
                continue;
            if (last && run.X < 360 && last->X >= 360)
                return QStringLiteral("page %1: %2 prints in the first column after %3 in the second")
                    .arg(p + 1)
                    .arg(run.Text, last->Text);
            last = &run;
        }
    }
    return {};
}

// Each cross-table row prints its cells once and in order, the header again on the continuation
// pages that repeat it: the rows of the printed masters, and of the master footers after them.
QString CheckCross(const TLayout& l, const TPrinted& printed)
{
    if (!l.Cross.Present)
        return {};
    QStringList cells;
    for (const TPrintedRun& run : printed.All())
        if (IsCell(run.Text))
            cells << run.Text;
    qsizetype expectedCount = 0;
    auto checkRow = [&](const QString& prefix, const QString& name) {
        const QStringList expected = CrossRowCells(l, prefix, name);
        expectedCount += expected.size();
        QStringList row;
        for (const QString& cell : cells)
            if (cell.endsWith(u' ' + name) && cell.startsWith(prefix) && (!prefix.isEmpty() || !cell.startsWith(u't')))
                row << cell;
        const QString error = CompareContent(row, expected);
        return error.isEmpty() ? error : QStringLiteral("the cross-table row of %1: %2").arg(name, error);
    };
    static const QRegularExpression master(QStringLiteral("^M\\d+$"));
    static const QRegularExpression footer(QStringLiteral("^MF (M\\d+) "));
    for (const QString& text : ExpectedContent(l)) {
        QString error;
        if (master.match(text).hasMatch())
            error = checkRow(QString(), text);
        else if (const QRegularExpressionMatch m = footer.match(text); m.hasMatch())
            error = checkRow(QStringLiteral("t"), m.captured(1));
        if (!error.isEmpty())
            return error;
    }
    if (cells.size() != expectedCount)
        return QStringLiteral("%1 cross-table cells printed, %2 expected").arg(cells.size()).arg(expectedCount);
    return {};
}

// Each band above the list that holds column captions prints the cross table's whole row each
// time it prints, the title once and the background at least once: every column when the list
// has records, none over an empty one. A subreport apart from the flowing bands prints the rows
// that fit from its place down to the page's end: in no band on the first page, in the
// background on every page.
QString CheckApart(const TLayout& l, const TPrinted& printed)
{
    const TApart& a = l.Apart;
    const std::vector<TPrintedRun> all = printed.All();
    auto printedOf = [&](const auto& belongs) {
        QStringList texts;
        for (const TPrintedRun& run : all)
            if (belongs(run.Text))
                texts << run.Text;
        return texts;
    };
    auto repeated = [](const QStringList& once, qsizetype times) {
        QStringList texts;
        for (qsizetype i = 0; i < times; ++i)
            texts += once;
        return texts;
    };
    static const char* kNames[] = {"T", "PH", "CH", "BG"};
    const int columns = RunRecords(l.Master(), nullptr).empty() ? 0 : l.Cross.Columns;
    for (int k = 0; k < kCaptionBands; ++k) {
        if (!a.Captions[k])
            continue;
        const QString name = QString::fromLatin1(kNames[k]);
        const QStringList row = CrossRowCells(l, {}, name, columns);
        const QStringList cells = printedOf([&](const QString& t) { return IsCaption(t) && t.endsWith(u' ' + name); });
        const qsizetype times = row.isEmpty() ? 0 : cells.size() / row.size();
        const bool once = k == kCaptionTitle || k == kCaptionBackground;
        if (cells != repeated(row, times) || (!row.isEmpty() && once && times < 1) || (k == kCaptionTitle && times > 1))
            return QStringLiteral("the captions of %1 print [%2], each print showing [%3]")
                .arg(name, cells.join(QStringLiteral(", ")), row.join(QStringLiteral(", ")));
    }
    auto checkRows = [&](QChar letter, int rows, int y, qsizetype times) {
        QStringList once;
        for (int i = 1; rows >= 0 && i <= rows && y + i * a.RowHeight <= l.BottomY(); ++i)
            once << QString(letter) + QStringLiteral("1.%1").arg(i);
        const QStringList printedRows = printedOf([&](const QString& t) { return IsApartRow(t) && t.startsWith(letter); });
        const QString error = CompareContent(printedRows, repeated(once, times));
        return error.isEmpty() ? error : QStringLiteral("the subreport in %1: ").arg(letter == u'Z' ? "no band" : "the background") + error;
    };
    if (QString error = checkRows(u'Z', a.NoneRows, kNoneSubY, 1); !error.isEmpty())
        return error;
    return checkRows(u'B', a.BackgroundRows, kBackgroundSubY, qsizetype(printed.Runs.size()));
}

// The column of a page a text prints in.
int ColumnOf(const TPrintedRun& run)
{
    return run.X >= 400 ? 1 : 0;
}

// Without groups, whose breaks restart them, a page footer totals the records that began on its
// page or before, a column footer those that began in its column or before: the records of the
// list printed above it, the last of a chain that began there.
QString CheckPageTotals(const TLayout& l, const TPrinted& printed)
{
    const std::vector<TList>& lists = l.Levels[0];
    if (l.GroupLevels > 0 || (lists.size() > 1 && !kCheckChainPageTotals))
        return {};
    if (std::any_of(lists.begin(), lists.end(), [](const TList& list) { return !list.Totals; }))
        return {};
    const std::vector<TPrintedRun> all = printed.All();
    for (const TPrintedRun& footer : all) {
        const bool page = footer.Text.startsWith(u"PF ");
        if (!page && !footer.Text.startsWith(u"CF "))
            continue;
        auto above = [&](const TPrintedRun* first) {
            return first && (first->Page < footer.Page ||
                             (first->Page == footer.Page && (page || ColumnOf(*first) <= ColumnOf(footer))));
        };
        int sum = 0;
        for (const TList& list : lists) {
            int listSum = 0;
            bool began = false;
            for (const TRecord& m : RunRecords(list, nullptr))
                if (above(Find(all, RecordName(list, m)))) {
                    listSum += m.V;
                    began = true;
                }
            if (began)
                sum = listSum;
        }
        const QString expected = QStringLiteral("S=%1").arg(sum);
        if (footer.Text.section(u' ', page ? 2 : 1) != expected)
            return QStringLiteral("the %1 footer of page %2 prints %3, not %4")
                .arg(page ? "page" : "column")
                .arg(footer.Page + 1)
                .arg(footer.Text, expected);
    }
    return {};
}

// Every record of the report's page, each line of it and the object under it, prints below the
// page header of its page and the column header of its column, when the page has them: a list's
// rows never stand without their captions.
QString CheckUnderHeaders(const TLayout& l, const TPrinted& printed)
{
    if (!l.PageHeader && !l.ColumnHeader)
        return {};
    static const QRegularExpression record(QStringLiteral("^[MNODEXY]\\d+(\\.\\d+)?(:\\d+|u)?$"));
    for (size_t p = 0; p < printed.Runs.size(); ++p) {
        const std::vector<TRun>& runs = printed.Runs[p];
        for (const TRun& run : runs) {
            if (!record.match(run.Text).hasMatch())
                continue;
            auto under = [&](const QString& header, int height, bool sameColumn) {
                return std::any_of(runs.begin(), runs.end(), [&](const TRun& h) {
                    return h.Text == header && h.Y + height <= run.Y && (!sameColumn || (h.X >= 400) == (run.X >= 400));
                });
            };
            if (l.PageHeader && !under(QStringLiteral("PH"), l.PageHeader, false))
                return QStringLiteral("page %1: %2 at %3 prints with no page header above it")
                    .arg(p + 1)
                    .arg(run.Text)
                    .arg(run.Y);
            if (l.ColumnHeader && !under(QStringLiteral("CH"), l.ColumnHeader, true))
                return QStringLiteral("page %1: %2 at %3,%4 prints with no column header above it")
                    .arg(p + 1)
                    .arg(run.Text)
                    .arg(run.X)
                    .arg(run.Y);
        }
    }
    return {};
}

// The report's page set to append to the section before shares its first output page with it,
// whatever subreport pages stand between; one not set begins a page of its own. Where what it
// prints first does not fit the room left, it may begin on the next page instead, but for its
// page footer, which it gives the shared page all the same.
QString CheckSections(const TLayout& l, const TPrinted& printed)
{
    const TSectionBefore& b = l.Before;
    if (!b.Records)
        return {};
    static const QRegularExpression before(QStringLiteral("^A(\\d+|F)$"));
    int last = -1, first = -1;
    for (size_t p = 0; p < printed.Runs.size(); ++p)
        for (const TRun& run : printed.Runs[p]) {
            if (before.match(run.Text).hasMatch())
                last = int(p);
            else if (first < 0)
                first = int(p);
        }
    if (first < 0)
        return {};
    const int room = l.BottomY() - l.PageFooter - l.ColumnFooter - b.EndY;
    const bool fits = l.PageFooter > 0 || (l.TitleHeight ? room >= Detail::TitleHeight(l) : l.PageHeader > 0 && room >= l.PageHeader);
    const int least = b.Appended ? last : last + 1;
    const int most = b.Appended && fits ? last : last + 1;
    if (first < least || first > most)
        return QStringLiteral("the report's page %1 begins on page %2, the section before it ends on page %3")
            .arg(b.Appended ? "appended to the section before" : "not appended")
            .arg(first + 1)
            .arg(last + 1);
    return {};
}

// The runs of both builds agree but for the page count the second one knows.
QString CheckPasses(const TPrinted& one, const TPrinted& two)
{
    if (one.Runs.size() != two.Runs.size())
        return QStringLiteral("one pass prints %1 pages, two passes %2").arg(one.Runs.size()).arg(two.Runs.size());
    const int pages = int(two.Runs.size());
    for (int p = 0; p < pages; ++p) {
        const std::vector<TRun>& a = one.Runs[size_t(p)];
        const std::vector<TRun>& b = two.Runs[size_t(p)];
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            if (i >= a.size() || i >= b.size())
                return QStringLiteral("page %1: one pass prints %2 texts, two passes %3")
                    .arg(p + 1)
                    .arg(a.size())
                    .arg(b.size());
            const bool footer = a[i].Text.startsWith(u"PF ");
            const QString totals = a[i].Text.section(u' ', 2);
            const QString expected =
                footer ? QStringLiteral("PF %1/%2 %3").arg(p + 1).arg(pages).arg(totals) : a[i].Text;
            const QString onePass = footer ? QStringLiteral("PF %1/0 %2").arg(p + 1).arg(totals) : a[i].Text;
            if (a[i].Text != onePass || b[i].Text != expected || a[i].X != b[i].X || a[i].Y != b[i].Y)
                return QStringLiteral("page %1: one pass prints %2 at %3, two passes %4 at %5")
                    .arg(p + 1)
                    .arg(a[i].Text)
                    .arg(a[i].Y)
                    .arg(b[i].Text)
                    .arg(b[i].Y);
        }
        if (one.Fills[size_t(p)] != two.Fills[size_t(p)])
            return QStringLiteral("page %1: the objects of one pass and of two stand apart").arg(p + 1);
    }
    return {};
}

class TGeneratedLayouts : public TLayoutTest {
protected:
    TnbMemoView* Text(int y, const QString& text, int lines = 1, int width = 300)
    {
        TnbMemoView* memo = AddMemo(50, y, width, 18, text);
        memo->FillColor = kFill;
        if (lines > 1)
            memo->Flags = flStretched;
        return memo;
    }
    // A band with one text at its top; returns the y below it.
    int Band(int type, int y, int height, const QString& text, const QString& formatStr = {}, uint16_t flags = 0)
    {
        if (height == 0)
            return y;
        AddBand(type, y, height, formatStr, flags);
        Text(y, text);
        return y + height + 10;
    }
    TClientDataSet* Table(const QString& name, const QStringList& fields)
    {
        auto* table = new TClientDataSet(Form.get());
        table->SetName(name);
        for (const QString& f : fields)
            table->FieldDefs().Add(f, f.startsWith(u'S') ? ftString : ftInteger, f.startsWith(u'S') ? 1000 : 0);
        table->CreateDataSet();
        return table;
    }
    void Append(TClientDataSet* table, const QVariantList& row)
    {
        table->Append();
        for (int i = 0; i < row.size(); ++i)
            table->Fields(i)->SetValue(row[i]);
        table->Post();
    }
    // The table of list k of a level: "Righe", "Righe2", ...; "Dett", ...; "Sub", ...
    static QString TableName(int level, size_t k)
    {
        static const char* kNames[] = {"Righe", "Dett", "Sub"};
        return QString::fromLatin1(kNames[level]) + (k ? QString::number(k + 1) : QString());
    }
    void MakeData(const TLayout& l)
    {
        for (int level = 0; level < l.Depth(); ++level)
            for (size_t k = 0; k < l.Levels[size_t(level)].size(); ++k) {
                const TList& list = l.Levels[size_t(level)][k];
                TClientDataSet* table = Table(TableName(level, k), {"Id", "M", "V", "G1", "G2", "SNome", "SL"});
                for (const TRecord& r : list.Records)
                    Append(table, {r.Id, r.Parent, r.V, r.G1, r.G2, RecordName(list, r),
                                   RecordLines(RecordName(list, r), r.Lines)});
                table->First();
                TnbDBDataSet* ds = MakeDataSet(QStringLiteral("ds") + TableName(level, k), table);
                if (list.ByParent) {
                    ds->Filter = QStringLiteral("M = %1.Id").arg(TableName(level - 1, 0));
                    ds->Filtered = true;
                } else if (list.End == TEnd::Filter) {
                    ds->Filter = QStringLiteral("V mod 3 <> 0");
                    ds->Filtered = true;
                } else if (list.End == TEnd::Range) {
                    ds->RangeEnd = reCount;
                    ds->RangeEndCount = list.Range;
                }
            }
    }
    // A data band with its text of lines, the object under it and its line number; returns the
    // y below it.
    int DataBand(const TLayout& l, int level, size_t k, int y)
    {
        const TList& list = l.Levels[size_t(level)][k];
        const TDataBand& b = list.Band;
        const uint16_t flags = (b.Stretched ? boStretched : 0) | (b.MaySplit ? boMaySplit : 0) |
                               (b.NewPage ? boForceNewPage : 0) | (list.PrintIfDetailEmpty ? boPrintIfDetailEmpty : 0) |
                               (list.FillEmptyRows ? boFillWithEmptyRows : 0);
        AddBand(kDataType[level], y, b.Height, QStringLiteral("ds") + TableName(level, k), flags);
        const int width = ListTextWidth(list);
        Text(y + b.TextY, QStringLiteral("[SL]"), b.Stretched ? 2 : 1, width);
        if (level == 0 && k == 0)
            Cells(l, y, QString());
        if (level == 0 && k == 0 && l.Apart.SubReportInCell)
            SubReportInCell(l, y + b.TextY);
        if (b.Under)
            Text(y + b.UnderY, QStringLiteral("[SNome]u"), 1, width);
        AddMemo(2, y + b.TextY, 44, 18, QStringLiteral("[SNome]=[LINE#]"));
        HostedSubs(Page, y, [&](const THostedSub& s) {
            return s.Host == THost::Data && s.HostLevel == level && s.HostList == int(k);
        });
        return y + b.Height + 10;
    }
    // The subreport objects of the subreports a band at y holds.
    void HostedSubs(TnbPage* page, int y, const auto& holds)
    {
        for (size_t k = 0; k < SubPages.size(); ++k) {
            const THostedSub& s = Layout->Subs[k];
            if (!holds(s))
                continue;
            auto* sub = new TnbSubReportView(Report);
            sub->PageIndex = SubPages[k];
            sub->X = s.X;
            sub->Y = y + (s.Host == THost::Data       ? Layout->Levels[size_t(s.HostLevel)][size_t(s.HostList)].Band.SubY
                          : s.Host == THost::SubReport ? Layout->Subs[size_t(s.HostList)].Levels[0][0].Band.SubY
                                                       : 20);
            sub->DX = 200;
            sub->DY = 20;
            page->Objects.push_back(sub);
        }
    }
    // A group band, taller when it holds subreports; returns the y below it.
    int GroupBand(TnbPage* page, const QString& prefix, bool footer, int group, int y, const QString& text,
                  const QString& condition, uint16_t flags)
    {
        const THost host = footer ? THost::GroupFooter : THost::GroupHeader;
        auto holds = [&](const THostedSub& s) { return page == Page && s.Host == host && s.HostLevel == group; };
        const bool holding = std::any_of(Layout->Subs.begin(), Layout->Subs.end(), holds);
        AddBand(page, footer ? btGroupFooter : btGroupHeader, y, holding ? 40 : 20, condition, flags);
        AddMemo(page, 50, y, 300, 18, prefix + text)->FillColor = kFill;
        HostedSubs(page, y, holds);
        return y + (holding ? 40 : 20) + 10;
    }
    // The page of subreport k: its lists' tables, filtered by what holds it, and their bands.
    void SubPage(size_t k)
    {
        const THostedSub& s = Layout->Subs[k];
        TnbPage* page = Report->Pages->Pages(SubPages[k]);
        page->ColumnCount = s.Columns;
        page->ColumnGap = 10;
        QString host;
        if (s.Host == THost::Data)
            host = TableName(s.HostLevel, size_t(s.HostList)) + QStringLiteral(".Id");
        else if (s.Host == THost::SubReport)
            host = QStringLiteral("Q%1.Id").arg(s.HostList + 1);
        else
            host = TableName(0, size_t(Layout->GroupList)) +
                   (Layout->GroupLevels == 2 && s.HostLevel == 0 ? QStringLiteral(".G2") : QStringLiteral(".G1"));
        int y = 100;
        for (int level = 0; level < s.Depth(); ++level) {
            const TList& list = s.Levels[size_t(level)][0];
            const QString table = QStringLiteral("%1%2").arg(list.Letter).arg(k + 1);
            TClientDataSet* data = Table(table, {"Id", "M", "V", "G1", "G2", "SNome", "SL"});
            for (const TRecord& r : list.Records)
                Append(data, {r.Id, r.Parent, r.V, r.G1, r.G2, RecordName(list, r), RecordName(list, r)});
            data->First();
            TnbDBDataSet* ds = MakeDataSet(QStringLiteral("ds") + table, data);
            ds->Filter = QStringLiteral("M = %1").arg(level == 0 ? host : QStringLiteral("Q%1.Id").arg(k + 1));
            ds->Filtered = true;
            if (level == 0 && s.GroupLevels)
                y = GroupBand(page, s.Prefix, false, 0, y, QStringLiteral("GI [G1]"), QStringLiteral("G1"), 0);
            if (list.Header) {
                AddBand(page, kHeaderType[level], y, list.Header);
                AddMemo(page, 50, y, 300, 18, list.Prefix + list.Letter + u'H')->FillColor = kFill;
                y += list.Header + 10;
            }
            const uint16_t flags = (list.PrintIfDetailEmpty ? boPrintIfDetailEmpty : 0) |
                                   (list.FillEmptyRows ? boFillWithEmptyRows : 0);
            AddBand(page, kDataType[level], y, list.Band.Height, QStringLiteral("ds") + table, flags);
            AddMemo(page, 50, y, ListTextWidth(list), 18, QStringLiteral("[SNome]"))->FillColor = kFill;
            AddMemo(page, 2, y, 44, 18, QStringLiteral("[SNome]=[LINE#]"));
            if (level == 0)
                HostedSubs(page, y, [&](const THostedSub& o) { return o.Host == THost::SubReport && o.HostList == int(k); });
            y += list.Band.Height + 10;
            if (list.Footer) {
                AddBand(page, kFooterType[level], y, list.Footer);
                const QString footer = list.Prefix + list.Letter + (list.Totals ? QStringLiteral("F [SNome] S=[SUM(V)] C=[COUNT()]") : QStringLiteral("F"));
                AddMemo(page, 50, y, 300, 18, footer)->FillColor = kFill;
                y += list.Footer + 10;
            }
            if (level == 0 && s.GroupLevels)
                y = GroupBand(page, s.Prefix, true, 0, y, QStringLiteral("FI [SNome] S=[SUM(V)] C=[COUNT()]"), {}, 0);
        }
    }
    // The bands of list k of a level with the groups placed with it; returns the y below them.
    int ListBands(const TLayout& l, int level, size_t k, int y)
    {
        const TList& list = l.Levels[size_t(level)][k];
        const bool grouped = level == 0 && l.GroupLevels > 0 && int(k) == l.GroupList;
        const uint16_t groupFlags = l.GroupNewPage ? boForceNewPage : 0;
        if (grouped && l.GroupLevels == 2)
            y = GroupBand(Page, {}, false, 1, y, "GO [G1]", "G1", groupFlags);
        if (grouped)
            y = GroupBand(Page, {}, false, 0, y, l.GroupLevels == 1 ? "GI [G1]" : "GI [G2]",
                          l.GroupLevels == 1 ? "G1" : "G2", groupFlags);
        y = Band(kHeaderType[level], y, list.Header, QString(list.Letter) + u'H');
        y = DataBand(l, level, k, y);
        if (level == 0 && k == 0 && list.Footer)
            Cells(l, y, QStringLiteral("t"));
        const QString footer = QString(list.Letter) + (list.Totals ? QStringLiteral("F [SNome] S=[SUM(V)] C=[COUNT()]") : QStringLiteral("F"));
        y = Band(kFooterType[level], y, list.Footer, footer, {}, list.FooterNewPage ? boForceNewPage : 0);
        if (grouped)
            y = GroupBand(Page, {}, true, 0, y, "FI [SNome] S=[SUM(V)] C=[COUNT()]", {}, 0);
        if (grouped && l.GroupLevels == 2)
            y = GroupBand(Page, {}, true, 1, y, "FO [SNome] S=[SUM(V)] C=[COUNT()]", {}, 0);
        return y;
    }
    // The section before the report's page, on its own page: records A1.. 20 high and a footer
    // "AF" ending at EndY.
    void SectionBefore(const TLayout& l, TnbPage* page)
    {
        const TSectionBefore& b = l.Before;
        page->Margins[3] = l.BottomMargin;
        TClientDataSet* table = Table("Prima", {"SNome"});
        for (int i = 1; i <= b.Records; ++i)
            Append(table, {QStringLiteral("A%1").arg(i)});
        table->First();
        MakeDataSet("dsPrima", table);
        AddBand(page, btMasterData, 100, 20, "dsPrima");
        AddMemo(page, 50, 100, 300, 18, "[SNome]");
        AddBand(page, btReportFooter, 200, b.EndY - l.TopY() - 20 * b.Records);
        AddMemo(page, 50, 200, 300, 18, "AF");
    }
    // The design pages in their order: the section before, the subreports' pages when they stand
    // between, the report's page (Page from here on), the subreports' pages after it.
    void PlacePages(const TLayout& l)
    {
        TnbPage* first = Page;
        int count = 0;
        auto next = [&]() { return count++ == 0 ? first : Report->Pages->Add(); };
        if (l.Before.Records)
            SectionBefore(l, next());
        auto subPages = [&]() {
            for (size_t k = 0; k < l.Subs.size(); ++k) {
                next()->AppendToPrevious = l.SubPagesAppend ? -1 : 0;
                SubPages.push_back(count - 1);
            }
        };
        if (l.SubPagesBetween)
            subPages();
        Page = next();
        Page->AppendToPrevious = l.Before.Appended ? -1 : 0;
        if (!l.SubPagesBetween)
            subPages();
    }
    void Build(const TLayout& l, bool twoPass)
    {
        Layout = &l;
        SubPages.clear();
        PlacePages(l);
        MakeData(l);
        for (size_t k = 0; k < l.Subs.size(); ++k)
            SubPage(k);
        Report->TwoPass = twoPass ? -1 : 0;
        Page->Margins[3] = l.BottomMargin;
        Page->ColumnCount = l.Columns;
        Page->ColumnGap = 10;
        PageHeader(l);
        if (l.Apart.Captions[kCaptionPageHeader])
            Captions(l, 4800, "PH");
        Band(btPageFooter, 5040, l.PageFooter, "PF [PAGE#]/[TOTALPAGES] S=[SUM(V)]");
        Band(btColumnHeader, 5080, l.ColumnHeader, "CH");
        if (l.Apart.Captions[kCaptionColumnHeader])
            Captions(l, 5080, "CH");
        Band(btColumnFooter, 5120, l.ColumnFooter, "CF S=[SUM(V)]");
        if (l.Cross.Present)
            CrossTable(l);
        int y = 10;
        if (l.TitleHeight) {
            const bool stretched = l.TitleLines > 1;
            AddBand(btReportTitle, y, l.TitleHeight, {},
                    uint16_t((l.TitleMaySplit ? boMaySplit : 0) | (stretched ? boStretched : 0) |
                             (l.TitleNewPage ? boForceNewPage : 0)));
            Text(y, RecordLines(QStringLiteral("T"), l.TitleLines), l.TitleLines);
            if (l.Apart.Captions[kCaptionTitle])
                Captions(l, y, "T");
            if (l.SubHost == TSubHost::Title)
                SubReports(l, y + l.SubY);
            y += l.TitleHeight + 10;
        }
        for (int level = 0; level < l.Depth(); ++level)
            for (size_t k = 0; k < l.Levels[size_t(level)].size(); ++k)
                y = ListBands(l, level, k, y);
        const QString footer = ReportFooterText(l) == u"RF" ? QStringLiteral("RF") : QStringLiteral("RF S=[SUM(V)] C=[COUNT()]");
        Band(btReportFooter, y, l.ReportFooter, footer, {}, l.ReportFooterNewPage ? boForceNewPage : 0);
        if (l.SubHost == TSubHost::ReportFooter)
            SubReports(l, y + l.SubY);
        ApartFromTheBands(l);
    }
    // The background band above the first band, with its captions and its subreport, and the
    // subreport in no band below it.
    void ApartFromTheBands(const TLayout& l)
    {
        const TApart& a = l.Apart;
        if (a.Captions[kCaptionBackground] || a.BackgroundRows >= 0)
            AddBand(btBackground, 0, 9);
        if (a.Captions[kCaptionBackground])
            Captions(l, 0, "BG");
        if (a.BackgroundRows >= 0)
            ApartSubReport(u'B', a.BackgroundRows, a.RowHeight, kBackgroundSubY);
        if (a.NoneRows >= 0)
            ApartSubReport(u'Z', a.NoneRows, a.RowHeight, kNoneSubY);
    }
    // A subreport object inside the data strip, in the master band at y: a cell of its row.
    void SubReportInCell(const TLayout& l, int y)
    {
        Report->Pages->Add();
        auto* sub = new TnbSubReportView(Report);
        sub->Name = QStringLiteral("Cella");
        sub->PageIndex = Report->Pages->Count() - 1;
        sub->X = kCrossLeft + l.Cross.HeaderWidth + 1;
        sub->Y = y;
        sub->DX = l.Cross.Width - 2;
        sub->DY = 18;
        Page->Objects.push_back(sub);
    }
    // A subreport at y, wider than any strip so that it is no cell, listing rows "<letter>1.n".
    void ApartSubReport(QChar letter, int rows, int rowHeight, int y)
    {
        TnbPage* page = Report->Pages->Add();
        const QString name = QString(letter) + u'1';
        TClientDataSet* table = Table(name, {"SNome"});
        for (int i = 1; i <= rows; ++i)
            Append(table, {QStringLiteral("%1.%2").arg(name).arg(i)});
        table->First();
        MakeDataSet(QStringLiteral("ds") + name, table);
        AddBand(page, btMasterData, 100, rowHeight, QStringLiteral("ds") + name);
        AddMemo(page, 50, 100, 100, 18, QStringLiteral("[SNome]"));
        auto* sub = new TnbSubReportView(Report);
        sub->PageIndex = Report->Pages->Count() - 1;
        sub->X = 400;
        sub->Y = y;
        sub->DX = 1000;
        sub->DY = 1;
        Page->Objects.push_back(sub);
    }
    // A page header at 4800, below every flowing band and above the other furniture; 20 high
    // when its stretched text of several lines grows it.
    void PageHeader(const TLayout& l)
    {
        if (l.PageHeaderLines == 1) {
            Band(btPageHeader, 4800, l.PageHeader, "PH");
            return;
        }
        AddBand(btPageHeader, 4800, 20, {}, boStretched);
        Text(4800, RecordLines(QStringLiteral("PH"), l.PageHeaderLines), l.PageHeaderLines);
    }
    // The strips of the cross table and its dataset, the columns "c1", "c2", ...
    void CrossTable(const TLayout& l)
    {
        const TCrossTable& c = l.Cross;
        Page->RepeatCrossHeader = c.RepeatHeader ? 1 : 0;
        TClientDataSet* table = Table("Colonne", {"SC"});
        for (int j = 1; j <= c.Columns; ++j)
            Append(table, {QStringLiteral("c%1").arg(j)});
        table->First();
        MakeDataSet("dsColonne", table);
        int x = kCrossLeft;
        const std::pair<int, int> strips[] = {
            {btTableHeader, c.HeaderWidth}, {btTableData, c.Width}, {btTableFooter, c.FooterWidth}};
        for (const auto& [type, width] : strips) {
            if (width == 0)
                continue;
            TnbBandView* strip = AddBand(type, 0, 10, type == btTableData ? QStringLiteral("dsColonne") : QString());
            strip->X = x;
            strip->DX = width;
            x += width;
        }
    }
    // The cells of a band at y in each strip: its header, each column and its footer.
    void Cells(const TLayout& l, int y, const QString& prefix)
    {
        const TCrossTable& c = l.Cross;
        if (!c.Present)
            return;
        int x = kCrossLeft;
        const std::pair<QString, int> cells[] = {{"h", c.HeaderWidth}, {"[SC]", c.Width}, {"f", c.FooterWidth}};
        for (const auto& [text, width] : cells) {
            if (width == 0)
                continue;
            AddMemo(x + 2, y, width - 4, 18, prefix + text + QStringLiteral(" [Righe.SNome]"))->FillColor = kFill;
            x += width;
        }
    }
    // The column captions of a band at y, in each strip: "h PH", "c1 PH", ... "f PH".
    void Captions(const TLayout& l, int y, const QString& band)
    {
        const TCrossTable& c = l.Cross;
        int x = kCrossLeft;
        const std::pair<QString, int> cells[] = {{"h", c.HeaderWidth}, {"[SC]", c.Width}, {"f", c.FooterWidth}};
        for (const auto& [text, width] : cells) {
            if (width == 0)
                continue;
            AddMemo(x + 2, y, width - 4, 18, text + u' ' + band);
            x += width;
        }
    }
    // The subreport objects at y, each showing a page of its own with its list.
    void SubReports(const TLayout& l, int y)
    {
        for (int k = 0; k < int(l.SubLists.size()); ++k) {
            const TSubList& list = l.SubLists[size_t(k)];
            TnbPage* page = Report->Pages->Add();
            page->ColumnCount = list.Columns;
            TClientDataSet* table = Table(QStringLiteral("S%1").arg(k + 1), {"SNome"});
            for (int i = 1; i <= list.Rows; ++i)
                Append(table, {SubRowName(k, i)});
            table->First();
            const QString name = QStringLiteral("dsS%1").arg(k + 1);
            MakeDataSet(name, table);
            AddBand(page, btMasterData, 100, list.RowHeight, name);
            AddMemo(page, 50, 100, 100, 18, QStringLiteral("[SNome]"))->FillColor = kFill;
            auto* sub = new TnbSubReportView(Report);
            sub->PageIndex = Report->Pages->Count() - 1;
            sub->X = SubReportX(l, k);
            sub->Y = y;
            sub->DX = 200;
            sub->DY = 20;
            Page->Objects.push_back(sub);
        }
    }
    // Builds the layout afresh on a new report; the error text when the build failed.
    QString Print(const TLayout& l, bool twoPass, TPrinted& printed)
    {
        TearDown();
        SetUp();
        Build(l, twoPass);
        Report->PrepareReport();
        if (Engine().PreparationFailed)
            return QStringLiteral("the build failed: ") + Engine().PreparationError;
        for (int i = 0; i < PageCount(); ++i) {
            printed.Runs.push_back(Runs(i));
            printed.Fills.push_back(Fills(i));
            printed.Items.push_back(PageItems(*Report->EMFPages, i));
        }
        return {};
    }
    // The failure of a layout built in one pass and in two, or nothing.
    QString Check(const TLayout& l)
    {
        if (l.Apart.SubReportInCell)
            return CheckRefused(l);
        TPrinted one, two;
        if (QString error = Print(l, false, one); !error.isEmpty())
            return error;
        if (QString error = Print(l, true, two); !error.isEmpty())
            return error;
        const std::vector<TSeen> seen = Seen(l, two);
        const std::vector<TSeen> own = SeenOf(seen, -1);
        const std::vector<TItem> items = ExpectedItems(l);
        for (const QString& error :
             {CheckContent(items, own), CheckLineNumbers(items, own), CheckFillerRowsAndNewPages(items, own),
              CheckPages(l, two), CheckGeometry(items, two), CheckSubReports(l, two), CheckHostedSubs(l, seen, two),
              CheckColumnOrder(l, two), CheckCross(l, two), CheckApart(l, two), CheckPageTotals(l, two),
              CheckUnderHeaders(l, two), CheckSections(l, two), CheckPasses(one, two)})
            if (!error.isEmpty())
                return error;
        return {};
    }

    // A subreport object in a cell stops both builds before any page, naming it.
    QString CheckRefused(const TLayout& l)
    {
        const QString expected = QStringLiteral(
            "the build failed: Si è verificato un errore durante la fase di preparazione\nIl sottoreport Cella sta in una "
            "cella della tabella incrociata (bande Dati Tabella e Dati principali): una cella non può mostrare un "
            "sottoreport\nOggetto: Cella\nBanda: Dati Tabella\nPagina: 1");
        for (const bool twoPass : {false, true}) {
            TPrinted printed;
            const QString error = Print(l, twoPass, printed);
            if (error != expected || PageCount() != 0)
                return QStringLiteral("a subreport in a cell, %1 pass(es): %2 pages, %3")
                    .arg(twoPass ? 2 : 1)
                    .arg(PageCount())
                    .arg(error.isEmpty() ? QStringLiteral("no error") : error);
        }
        return {};
    }

    // With NB_LAYOUT_PRINT set, the pages of the last build: each text at X,Y.
    QString PrintedPages() const
    {
        if (!qEnvironmentVariableIsSet("NB_LAYOUT_PRINT"))
            return {};
        QString out;
        for (int p = 0; p < PageCount(); ++p) {
            out += QStringLiteral("\np%1:").arg(p + 1);
            for (const TRun& run : Runs(p))
                out += QStringLiteral(" %1@%2,%3").arg(run.Text).arg(run.X).arg(run.Y);
        }
        return out;
    }

    const TLayout* Layout = nullptr;
    std::vector<int> SubPages; // the page of each subreport in a band
};

} // namespace

TEST_F(TGeneratedLayouts, PrintWhatTheirDataSaysOnePageAfterTheOther)
{
    const int single = EnvInt("NB_LAYOUT_SEED", 0);
    const int first = single ? single : EnvInt("NB_LAYOUT_FIRST_SEED", 1);
    const int count = single ? 1 : EnvInt("NB_LAYOUT_SEEDS", 3000);
    int failures = 0;
    for (int seed = first; seed < first + count && failures < 5; ++seed) {
        const TLayout l = Generate(uint64_t(seed));
        if (const QString error = Check(l); !error.isEmpty()) {
            ++failures;
            ADD_FAILURE() << error.toStdString() << "\n" << Describe(l).toStdString() << PrintedPages().toStdString();
        }
    }
    // How many layouts met the combinations the faults once hid in.
    int splitWithColumnFooter = 0, groups = 0, details = 0, subReports = 0, crossTables = 0, chains = 0,
        threeLevels = 0, fillerRows = 0, silentRecords = 0, subsInData = 0, subsInDetails = 0, subsInGroups = 0,
        nestedSubs = 0, subPagesWithDetails = 0, subPagesWithGroups = 0, subPagesInTwoColumns = 0, captionBands = 0,
        subsApart = 0, grownPageHeaders = 0, silentFirstGroups = 0, lowTitles = 0, appendedLow = 0, notAppended = 0,
        subPagesBetween = 0;
    for (int seed = first; seed < first + count; ++seed) {
        const TLayout l = Generate(uint64_t(seed));
        const bool splits = std::any_of(l.Levels.begin(), l.Levels.end(), [](const std::vector<TList>& level) {
            return std::any_of(level.begin(), level.end(), [](const TList& list) { return list.Band.MaySplit; });
        });
        splitWithColumnFooter += (splits || l.TitleMaySplit) && l.ColumnFooter ? 1 : 0;
        groups += l.GroupLevels > 0 ? 1 : 0;
        details += l.Depth() > 1 ? 1 : 0;
        subReports += l.SubLists.size() > 1 ? 1 : 0;
        crossTables += l.Cross.Present && l.Cross.Columns > 5 ? 1 : 0;
        chains += std::any_of(l.Levels.begin(), l.Levels.end(),
                              [](const std::vector<TList>& level) { return level.size() > 1; });
        threeLevels += l.Depth() == 3 ? 1 : 0;
        int silent = 0, filler = 0;
        for (const std::vector<TList>& level : l.Levels)
            for (const TList& list : level) {
                filler += list.FillEmptyRows ? 1 : 0;
                silent += list.Totals ? 0 : 1;
            }
        fillerRows += filler > 0 ? 1 : 0;
        silentRecords += silent > 0 ? 1 : 0;
        auto any = [&](const auto& test) { return std::any_of(l.Subs.begin(), l.Subs.end(), test) ? 1 : 0; };
        subsInData += any([](const THostedSub& s) { return s.Host == THost::Data && s.HostLevel == 0; });
        subsInDetails += any([](const THostedSub& s) { return s.Host == THost::Data && s.HostLevel == 1; });
        subsInGroups += any([](const THostedSub& s) { return s.Host == THost::GroupHeader || s.Host == THost::GroupFooter; });
        nestedSubs += any([&](const THostedSub& s) { return s.Host == THost::SubReport; });
        subPagesWithDetails += any([](const THostedSub& s) { return s.Depth() > 1; });
        subPagesWithGroups += any([](const THostedSub& s) { return s.GroupLevels > 0; });
        subPagesInTwoColumns += any([](const THostedSub& s) { return s.Columns > 1; });
        const bool* captions = l.Apart.Captions;
        captionBands += std::find(captions, captions + kCaptionBands, true) != captions + kCaptionBands ? 1 : 0;
        subsApart += l.Apart.NoneRows >= 0 || l.Apart.BackgroundRows >= 0 ? 1 : 0;
        grownPageHeaders += l.PageHeaderLines > 1 ? 1 : 0;
        // Less room left below the title or the section before than the headers and a record take.
        const int headers = l.PageHeader + l.ColumnHeader + 20;
        const int limit = l.BottomY() - l.PageFooter - l.ColumnFooter;
        lowTitles += l.TitleHeight && l.TopY() + l.TitleHeight > limit - headers ? 1 : 0;
        appendedLow += l.Before.Appended && l.Before.EndY > limit - headers ? 1 : 0;
        notAppended += l.Before.Records && !l.Before.Appended ? 1 : 0;
        subPagesBetween += l.Before.Records && l.SubPagesBetween ? 1 : 0;
        silentFirstGroups += l.GroupLevels > 0 && !l.Master().Records.empty() &&
                                     !RecordPrints(l, 0, l.Master(), l.Master().Records.front()) &&
                                     l.Master().Footer
                                 ? 1
                                 : 0;
    }
    if (!single) {
        EXPECT_GT(splitWithColumnFooter, count / 10);
        EXPECT_GT(groups, count / 4);
        EXPECT_GT(details, count / 5);
        EXPECT_GT(subReports, count / 20);
        EXPECT_GT(crossTables, count / 80);
        EXPECT_GT(chains, count / 6);
        EXPECT_GT(threeLevels, count / 20);
        EXPECT_GT(fillerRows, count / 5);
        EXPECT_GT(silentRecords, count / 100);
        EXPECT_GT(subsInData, count / 10);
        EXPECT_GT(subsInDetails, count / 50);
        EXPECT_GT(subsInGroups, count / 30);
        EXPECT_GT(nestedSubs, count / 40);
        EXPECT_GT(subPagesWithDetails, count / 15);
        EXPECT_GT(subPagesWithGroups, count / 20);
        EXPECT_GT(subPagesInTwoColumns, count / 20);
        EXPECT_GT(captionBands, count / 100);
        EXPECT_GT(subsApart, count / 10);
        EXPECT_GT(grownPageHeaders, count / 20);
        EXPECT_GT(silentFirstGroups, count / 200);
        if (kLowTitlesAndSectionsUnderHeaders) {
            EXPECT_GT(lowTitles, count / 30);
            EXPECT_GT(appendedLow, count / 30);
        }
        EXPECT_GT(notAppended, count / 30);
        EXPECT_GT(subPagesBetween, count / 60);
    }
}
