// Layouts generated from seeds (support/LayoutGenerator.h), each built in one pass and in two,
// checked against what needs no expected output: every record prints once and in order, every
// header and footer with the totals the data gives, page footers with the totals of the records
// above them; no two printed objects overlap; nothing lies outside the printable area; no page
// is blank or holds furniture alone; both builds print the same pages but for the page count; an
// object under a text stays as far below its last line as on one page; rows that do not split
// stand their band's height apart; subreports side by side print each of their rows once and in
// order, and so do the cells of cross-table rows.
//
// NB_LAYOUT_SEEDS=<count> runs that many layouts (from NB_LAYOUT_FIRST_SEED, 1 by default);
// NB_LAYOUT_SEED=<seed> runs one. A failure prints the seed and the layout.

#include "LayoutFixture.h"

#include "support/LayoutGenerator.h"

#include <QRegularExpression>

using namespace LayoutTest;
using namespace LayoutGen;

namespace {

constexpr uint32_t kFill = 0xDDDDDD;

struct TPrintedRun {
    int Page;
    QString Text;
    int X;
    int Y;
};

// What a build printed, page by page.
struct TPrinted {
    std::vector<std::vector<TRun>> Runs;
    std::vector<std::vector<QRect>> Fills;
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
    return text == u"PH" || text.startsWith(u"PF ") || text == u"CH" || text == u"CF";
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

QString CheckContent(const TLayout& l, const TPrinted& printed)
{
    QStringList content;
    for (const TPrintedRun& run : printed.All()) {
        // The subreports' rows print together where their band prints; CheckSubReports reads them.
        if (IsSubRow(run.Text)) {
            if (content.isEmpty() || content.back() != SubReportsToken())
                content << SubReportsToken();
        } else if (!IsFurniture(run.Text) && !IsCell(run.Text)) {
            content << run.Text;
        }
    }
    return CompareContent(content, ExpectedContent(l));
}

QString CheckPages(const TLayout& l, const TPrinted& printed)
{
    // A report that prints nothing has one page all the same.
    const bool content = !ExpectedContent(l).isEmpty();
    for (size_t p = 0; p < printed.Runs.size(); ++p) {
        const std::vector<TRun>& runs = printed.Runs[p];
        if (content && std::all_of(runs.begin(), runs.end(), [](const TRun& run) { return IsFurniture(run.Text); }))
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

QString CheckGeometry(const TLayout& l, const TPrinted& printed)
{
    const std::vector<TPrintedRun> all = printed.All();
    TRows masterRows;
    const std::vector<TMaster> run = RunMasters(l);
    for (size_t i = 0; i < run.size(); ++i) {
        const TMaster& m = run[i];
        if (QString error = CheckUnder(all, l.Master, MasterName(m), m.Lines); !error.isEmpty())
            return error;
        // Rows of one group with nothing between them.
        const bool breaks = i > 0 && l.GroupLevels > 0 && (run[i - 1].G1 != m.G1 || run[i - 1].G2 != m.G2);
        if (l.Detail.Present || breaks) {
            if (QString error = CheckRows(all, l.Master, masterRows); !error.isEmpty())
                return error;
            masterRows.clear();
        }
        masterRows.push_back({MasterName(m), m.Lines});
        TRows detailRows;
        for (const TDetail& d : RunDetails(l, m)) {
            if (QString error = CheckUnder(all, l.Detail, DetailName(d), d.Lines); !error.isEmpty())
                return error;
            detailRows.push_back({DetailName(d), d.Lines});
        }
        // A detail by range prints the same names under every master: the first print is checked.
        if (i == 0 || l.DetailEnd == TEnd::Filter)
            if (QString error = CheckRows(all, l.Detail, detailRows); !error.isEmpty())
                return error;
    }
    return CheckRows(all, l.Master, masterRows);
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

// Without groups, whose breaks restart them, a page footer totals the master records that began
// on its page or before.
QString CheckPageTotals(const TLayout& l, const TPrinted& printed)
{
    if (l.GroupLevels > 0)
        return {};
    const std::vector<TPrintedRun> all = printed.All();
    const std::vector<TMaster> run = RunMasters(l);
    for (const TPrintedRun& footer : all) {
        if (!footer.Text.startsWith(u"PF "))
            continue;
        int sum = 0;
        for (const TMaster& m : run)
            if (const TPrintedRun* first = Find(all, MasterName(m)); first && first->Page <= footer.Page)
                sum += m.V;
        const QString expected = QStringLiteral("S=%1").arg(sum);
        if (footer.Text.section(u' ', 2) != expected)
            return QStringLiteral("the page footer of page %1 prints %2, not %3")
                .arg(footer.Page + 1)
                .arg(footer.Text, expected);
    }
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
    TnbMemoView* Text(int y, const QString& text, int lines = 1)
    {
        TnbMemoView* memo = AddMemo(50, y, 300, 18, text);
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
    void MakeData(const TLayout& l)
    {
        TClientDataSet* masters = Table("Righe", {"Id", "V", "G1", "G2", "SNome", "SL"});
        for (const TMaster& m : l.Masters)
            Append(masters, {m.Id, m.V, m.G1, m.G2, MasterName(m), RecordLines(MasterName(m), m.Lines)});
        masters->First();
        TnbDBDataSet* ds = MakeDataSet("dsRighe", masters);
        if (l.MasterEnd == TEnd::Filter) {
            ds->Filter = QStringLiteral("V mod 3 <> 0");
            ds->Filtered = true;
        } else if (l.MasterEnd == TEnd::Range) {
            ds->RangeEnd = reCount;
            ds->RangeEndCount = l.MasterRange;
        }
        if (!l.Detail.Present)
            return;
        TClientDataSet* details = Table("Dett", {"M", "DV", "SD", "SL"});
        for (const TDetail& d : l.Details)
            Append(details, {d.Master, d.V, DetailName(d), RecordLines(DetailName(d), d.Lines)});
        details->First();
        TnbDBDataSet* dd = MakeDataSet("dsDett", details);
        if (l.DetailEnd == TEnd::Filter) {
            dd->Filter = QStringLiteral("M = Righe.Id");
            dd->Filtered = true;
        } else {
            dd->RangeEnd = reCount;
            dd->RangeEndCount = l.DetailRange;
        }
    }
    // A data band with its text of lines and the object under it; returns the y below it.
    int DataBand(const TLayout& l, int type, int y, const TDataBand& b, const QString& dataSet, uint16_t extra)
    {
        const uint16_t flags = extra | (b.Stretched ? boStretched : 0) | (b.MaySplit ? boMaySplit : 0) |
                               (b.NewPage ? boForceNewPage : 0);
        AddBand(type, y, b.Height, dataSet, flags);
        Text(y + b.TextY, QStringLiteral("[SL]"), b.Stretched ? 2 : 1);
        if (type == btMasterData)
            Cells(l, y, QString());
        if (b.Under)
            Text(y + b.UnderY, QStringLiteral("[%1]u").arg(type == btMasterData ? "SNome" : "SD"));
        return y + b.Height + 10;
    }
    void Build(const TLayout& l, bool twoPass)
    {
        MakeData(l);
        Report->TwoPass = twoPass ? -1 : 0;
        Page->Margins[3] = l.BottomMargin;
        Page->ColumnCount = l.Columns;
        Page->ColumnGap = 10;
        Band(btPageHeader, 2000, l.PageHeader, "PH");
        Band(btPageFooter, 2040, l.PageFooter, "PF [PAGE#]/[TOTALPAGES] S=[SUM(V)]");
        Band(btColumnHeader, 2080, l.ColumnHeader, "CH");
        Band(btColumnFooter, 2120, l.ColumnFooter, "CF");
        if (l.Cross.Present)
            CrossTable(l);
        int y = 10;
        if (l.TitleHeight) {
            const bool stretched = l.TitleLines > 1;
            AddBand(btReportTitle, y, l.TitleHeight, {},
                    uint16_t((l.TitleMaySplit ? boMaySplit : 0) | (stretched ? boStretched : 0)));
            Text(y, RecordLines(QStringLiteral("T"), l.TitleLines), l.TitleLines);
            if (l.SubHost == TSubHost::Title)
                SubReports(l, y + l.SubY);
            y += l.TitleHeight + 10;
        }
        const uint16_t groupFlags = l.GroupNewPage ? boForceNewPage : 0;
        if (l.GroupLevels == 2)
            y = Band(btGroupHeader, y, 20, "GO [G1]", "G1", groupFlags);
        if (l.GroupLevels >= 1)
            y = Band(btGroupHeader, y, 20, l.GroupLevels == 1 ? "GI [G1]" : "GI [G2]", l.GroupLevels == 1 ? "G1" : "G2",
                     groupFlags);
        y = Band(btMasterHeader, y, l.MasterHeader, "MH");
        y = DataBand(l, btMasterData, y, l.Master, "dsRighe", l.PrintIfDetailEmpty ? boPrintIfDetailEmpty : 0);
        if (l.Detail.Present) {
            y = Band(btDetailHeader, y, l.DetailHeader, "DH");
            y = DataBand(l, btDetailData, y, l.Detail, "dsDett", 0);
            y = Band(btDetailFooter, y, l.DetailFooter, "DF [SD] S=[SUM(DV)] C=[COUNT()]");
        }
        if (l.MasterFooter)
            Cells(l, y, QStringLiteral("t"));
        y = Band(btMasterFooter, y, l.MasterFooter, "MF [SNome] S=[SUM(V)] C=[COUNT()]");
        if (l.GroupLevels >= 1)
            y = Band(btGroupFooter, y, 20, "FI [SNome] S=[SUM(V)] C=[COUNT()]");
        if (l.GroupLevels == 2)
            y = Band(btGroupFooter, y, 20, "FO [SNome] S=[SUM(V)] C=[COUNT()]");
        Band(btReportFooter, y, l.ReportFooter, "RF S=[SUM(V)] C=[COUNT()]");
        if (l.SubHost == TSubHost::ReportFooter)
            SubReports(l, y + l.SubY);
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
        }
        return {};
    }
    // The failure of a layout built in one pass and in two, or nothing.
    QString Check(const TLayout& l)
    {
        TPrinted one, two;
        if (QString error = Print(l, false, one); !error.isEmpty())
            return error;
        if (QString error = Print(l, true, two); !error.isEmpty())
            return error;
        for (const QString& error :
             {CheckContent(l, two), CheckPages(l, two), CheckGeometry(l, two), CheckSubReports(l, two),
              CheckCross(l, two), CheckPageTotals(l, two), CheckPasses(one, two)})
            if (!error.isEmpty())
                return error;
        return {};
    }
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
            ADD_FAILURE() << error.toStdString() << "\n" << Describe(l).toStdString();
        }
    }
    // How many layouts met the combinations the faults once hid in.
    int splitWithColumnFooter = 0, groups = 0, details = 0, subReports = 0, crossTables = 0;
    for (int seed = first; seed < first + count; ++seed) {
        const TLayout l = Generate(uint64_t(seed));
        const bool splits = l.Master.MaySplit || l.TitleMaySplit || (l.Detail.Present && l.Detail.MaySplit);
        splitWithColumnFooter += splits && l.ColumnFooter ? 1 : 0;
        groups += l.GroupLevels > 0 ? 1 : 0;
        details += l.Detail.Present ? 1 : 0;
        subReports += l.SubLists.size() > 1 ? 1 : 0;
        crossTables += l.Cross.Present && l.Cross.Columns > 5 ? 1 : 0;
    }
    if (!single) {
        EXPECT_GT(splitWithColumnFooter, count / 10);
        EXPECT_GT(groups, count / 4);
        EXPECT_GT(details, count / 5);
        EXPECT_GT(subReports, count / 20);
        EXPECT_GT(crossTables, count / 40);
    }
}
