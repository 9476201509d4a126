/*
 * Builds and drives the standard preview window: controls, layout, page placement, zoom, paging,
 * keys, wheel and full screen. FormCreate makes the controls in a fixed order, because each step
 * uses what the earlier ones made. A program-driven show runs FormShow, which measures the pages,
 * resets the view and applies 100 %; each resize realigns the controls and reapplies the zoom
 * mode. ZoomMode is shared by most methods: 0 is a typed percentage, 1 the page width, 2 one page
 * and 3 two pages side by side. Page positions are found by walking the pages in order and
 * stacking them in rows, and the vertical scroll value is the distance from the top of the first
 * row.
 */
#include "preview/StandardPreview.h"

#include "engine/output/EMFPages.h"
#include "engine/Report.h"
#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"
#include "platform/locale/FormatSettings.h"
#include "platform/locale/Locale.h"
#include "platform/locale/Numbers.h"
#include "preview/ClickPanel.h"
#include "preview/PaintPanel.h"
#include "preview/PreviewGlyphs.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {
// The toolbar's height while it shows; SetToolbarVisible uses 0 to hide it.
constexpr int kToolbarHeight = 24;
// The bottom panel's height, used by AlignControls and by FormResize for the side panels.
constexpr int kBottomHeight = 24;
// Zooms beyond this would make page sizes overflow what the panel and the painter can take.
constexpr double kMaxZoom = 1000;

// Entry i is the caption of ZoomMode i + 1. AddZoomModes lists these after the six percentages,
// and ApplyZoomText and PopupContextMenu compare text against them exactly.
const QString kModeNames[] = {QStringLiteral("Larghezza"), QStringLiteral("Una pagina"),
                              QStringLiteral("Due pagine")};

int Round(double value)
{
    return Numbers::RoundToInt32(value);
}

// The platform's plain number conversion: leading blanks, an optional sign, digits with an
// optional point and fraction, an optional exponent, and nothing else.
bool PlainNumber(const QString& text, double& value)
{
    // The form allows leading blanks but no trailing ones. " 12.5", "5.", ".5" and "1e3" pass,
    // while "12 " and "12,5" fail. ApplyZoomText turns the locale's separator into a point before
    // calling this.
    static const QRegularExpression form(QStringLiteral("^ *[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!form.match(text).hasMatch())
        return false;
    bool ok = false;
    // trimmed drops the leading blanks that the form let through; isfinite keeps out an exponent
    // that overflows to infinity.
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}
} // namespace

TStandardPreview::TStandardPreview(TComponent* owner)
    : TnbPreview(owner)
{
    FormCreate();
}

TStandardPreview::~TStandardPreview() = default;

// One speed button: where it sits, what it says and shows, and what a click runs.
struct TStandardPreview::TSpeedButtonRow {
    // A pointer to the member that receives the new button, so the rows can stay in static tables.
    QToolButton* TStandardPreview::*Button;
    const char* Caption; // none: the glyph alone
    const char* Hint;
    int X, Width;
    const char* Glyph;
    // The command that a click runs: directly, or through RunCommand when ShowsFailure is set.
    void (TStandardPreview::*Click)();
    bool ShowsFailure; // a file or search command: a failure goes to a message box
};

void TStandardPreview::FormCreate()
{
    // Order matters: SetSmallStep and SetLargeStep write to the scroll bars, BuildContextMenu
    // copies the buttons and every zoom box line (so it follows AddZoomModes), and AlignControls
    // lays out PaintPanel, so it comes last.
    ShowAuxPanels = true;
    ShowToolbar = true;
    SetUpWindow();
    CreateToolbar();
    CreateScrollBars();
    CreateBottomPanel();
    CreatePageStrip();
    // While it runs, the timer calls TimerTimer every 250 ms; FormClose runs one last tick if it
    // is still active.
    Timer = new QTimer(this);
    Timer->setInterval(250);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    // SmallStep and LargeStep start at 0, so these values differ from them and reach both scroll
    // bars.
    SetSmallStep(20);
    SetLargeStep(200);
    setWindowTitle(QStringLiteral("Anteprima"));
    AddZoomModes();
    // SetZoom compares against PrevZoom, PrevZoomMode and Resized to skip a repaint when nothing
    // changed.
    Resized = false;
    PrevZoom = 100;
    PrevZoomMode = 0;
    Searching = false;
    Found = false;
    ConnectControls();
    BuildContextMenu();
    PaintPanel = new TPaintPanel(this);
    // PaintPanel is made after the strip and would otherwise be stacked above it.
    PagePanel->raise();
    AlignControls();
}

void TStandardPreview::SetUpWindow()
{
    // A system menu and a maximise box, no minimise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Clicks on the window's panels leave the focus where it is, so a zoom typed in the box
    // still applies when they run the box's click; keys reach the window when no control has it.
    setFocusPolicy(Qt::NoFocus);
    resize(768, 537);
}

void TStandardPreview::CreateSpeedButtons(QWidget* parent, std::span<const TSpeedButtonRow> rows)
{
    for (const TSpeedButtonRow& row : rows) {
        auto* button = new QToolButton(parent);
        button->setText(QString::fromUtf8(row.Caption));
        button->setToolTip(QString::fromUtf8(row.Hint));
        button->setIcon(PreviewGlyph(row.Glyph));
        // Top 1 and height 22 fit the 24-pixel toolbar and bottom panel.
        button->setGeometry(row.X, 1, row.Width, 22);
        button->setAutoRaise(true); // flat
        button->setFocusPolicy(Qt::NoFocus);
        // An empty caption gives an icon-only button, as in the bottom panel's rows.
        button->setToolButtonStyle(*row.Caption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // The member pointer and the flag are captured by value. Guarded commands go through
        // RunCommand, so a thrown error ends in a message box.
        connect(button, &QToolButton::clicked, this, [this, click = row.Click, guarded = row.ShowsFailure] {
            if (guarded)
                RunCommand(click);
            else
                (this->*click)();
        });
        this->*row.Button = button;
    }
}

void TStandardPreview::CreateToolbar()
{
    // The toolbar itself: a click on an empty part of it runs ZoomBtnClick (set in
    // ConnectControls).
    StatusBar = new TClickPanel(this);
    StatusBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StatusBar->setLineWidth(1);
    // The zoom box spans x 11 to 86. The separators at 89, 401 and 484 part it, the four file and
    // search buttons, the screen button and the close button.
    CreateZoomBox();
    static const TSpeedButtonRow buttons[] = {
        {&TStandardPreview::OpenBtn, "&Apri", "Apre un report", 96, 75, "open", &TStandardPreview::OpenReport, true},
        {&TStandardPreview::SaveBtn, "Sal&va", "Salva il report", 172, 75, "save", &TStandardPreview::SaveReport,
         true},
        {&TStandardPreview::PrintBtn, "&Stampa", "Stampa il report", 248, 75, "print", &TStandardPreview::PrintReport,
         true},
        {&TStandardPreview::FindBtn, "&Trova", "Trova del testo", 324, 75, "find", &TStandardPreview::Find, true},
        {&TStandardPreview::ScreenBtn, "Sc&hermo", "Visualizza l'anteprima a schermo intero", 407, 75, "screen",
         &TStandardPreview::ScreenBtnClick, false},
        {&TStandardPreview::CloseBtn, "&Chiudi", "Chiude il report", 490, 68, "close",
         &TStandardPreview::CloseBtnClick, false},
    };
    CreateSpeedButtons(StatusBar, buttons);
    // Like the toolbar, a click on a separator applies the zoom text.
    auto separator = [this](int x) {
        auto* panel = new TClickPanel(StatusBar);
        panel->setGeometry(x, 2, 4, 20);
        panel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        panel->OnClick = [this] { ZoomBtnClick(); };
        return panel;
    };
    Panel0 = separator(89);
    Panel1 = separator(401);
    Panel2 = separator(484);
}

void TStandardPreview::CreateZoomBox()
{
    ZoomBtn = new QComboBox(StatusBar);
    ZoomBtn->setEditable(true);
    // A typed zoom never joins the list, so the list keeps its nine lines, which BuildContextMenu
    // mirrors.
    ZoomBtn->setInsertPolicy(QComboBox::NoInsert);
    // A typed zoom is applied as typed: completing "20" to the listed "200%" would apply another.
    ZoomBtn->setCompleter(nullptr);
    // Nine lines: these six percentages plus the three mode names, so the whole list shows without
    // scrolling.
    ZoomBtn->setMaxVisibleItems(9);
    ZoomBtn->setFocusPolicy(Qt::ClickFocus); // no tab stop
    ZoomBtn->setGeometry(11, 1, 75, 22);
    ZoomBtn->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"), QStringLiteral("75%"),
                       QStringLiteral("50%"), QStringLiteral("25%")});
}

void TStandardPreview::CreateScrollBars()
{
    VPanel = new QWidget(this);
    VScroll = new QScrollBar(Qt::Vertical, VPanel);
    HPanel = new QWidget(this);
    HScroll = new QScrollBar(Qt::Horizontal, HPanel);
    // Fills the corner right of the horizontal bar, under the vertical one; FormShow sizes it to
    // the scroll bar extent.
    SpacePanel = new TClickPanel(HPanel);
    // Both bars start with an empty range and disabled.
    for (QScrollBar* bar : {VScroll, HScroll}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(0, 0);
        bar->setEnabled(false);
    }
}

// The bottom panel: the zoom-mode buttons at the left, the page buttons round the page label
// in the middle.
void TStandardPreview::CreateBottomPanel()
{
    BPanel = new QFrame(this);
    LeftPanel = new QWidget(BPanel);
    CenterPanel = new QFrame(BPanel);
    // CenterPanel is declared as a QWidget, so its frame style needs the cast.
    static_cast<QFrame*>(CenterPanel)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // FormResize gives LeftPanel and RightPanel (width − 200) / 2 each, which leaves about 200
    // pixels to the middle. For example, at a width of 768 each side gets 284.
    RightPanel = new QWidget(BPanel);
    static const TSpeedButtonRow modeButtons[] = {
        {&TStandardPreview::FullScrBtn, "", "Visualizza l'anteprima a schermo intero", 2, 22, "screen",
         &TStandardPreview::ScreenBtnClick, false},
        {&TStandardPreview::OnePageBtn, "", "Una pagina", 26, 22, "onepage", &TStandardPreview::OnePage, false},
        {&TStandardPreview::TwoPageBtn, "", "Due pagine", 50, 22, "twopages", &TStandardPreview::TwoPages, false},
        {&TStandardPreview::WdtPageBtn, "", "Larghezza", 74, 22, "width", &TStandardPreview::PageWidth, false},
    };
    CreateSpeedButtons(LeftPanel, modeButtons);
    // The last two move to the right end of the middle panel whenever it is laid out.
    static const TSpeedButtonRow pageButtons[] = {
        {&TStandardPreview::FirstBtn, "", "Prima pagina", 1, 22, "first", &TStandardPreview::First, false},
        {&TStandardPreview::PrevBtn, "", "Pagina precedente", 23, 22, "prev", &TStandardPreview::Prev, false},
        {&TStandardPreview::NextBtn, "", "Pagina successiva", 0, 22, "next", &TStandardPreview::Next, false},
        {&TStandardPreview::LastBtn, "", "Ultima pagina", 0, 22, "last", &TStandardPreview::Last, false},
    };
    // First and Prev sit at 1 and 23; Next and Last are made at 0 and placed by AlignControls.
    CreateSpeedButtons(CenterPanel, pageButtons);
    LabelPage = new QLabel(CenterPanel);
    LabelPage->setAlignment(Qt::AlignCenter);
}

// The page label that full screen shows at the bottom edge.
void TStandardPreview::CreatePageStrip()
{
    // Kept at the top while hidden, it moves to the bottom edge when full screen shows it.
    PagePanel = new TClickPanel(this);
    PagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PagePanel->setGeometry(0, 0, 105, 16);
    PagePanel->setAutoFillBackground(true);
    PagePanel->hide();
    PagePanel->OnClick = [this] { ZoomBtnClick(); };
    PaintPage = new TPaintBox(PagePanel);
    PaintPage->setGeometry(0, 0, 105, 16);
    // Outside full screen the page number goes to LabelPage instead (see PaintPagePaint).
    PaintPage->OnPaint = [this](QPainter& painter) {
        if (!FullScreen)
            return;
        painter.drawText(QRect(0, 0, PaintPage->width(), PaintPage->height()), Qt::AlignLeft | Qt::AlignVCenter,
                         FullScreenPageText());
    };
}

void TStandardPreview::AddZoomModes()
{
    for (const QString& mode : kModeNames)
        ZoomBtn->addItem(mode);
    // The box keeps its width; its list is as wide as its longest line.
    ZoomBtn->view()->setMinimumWidth(ZoomBtn->view()->sizeHintForColumn(0) + 2 * ZoomBtn->view()->frameWidth()
                                     + ZoomBtn->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Matches the 100 % that FormShow applies.
    ZoomBtn->setEditText(QStringLiteral("100%"));
    ZoomBtn->setToolTip(QStringLiteral("Ingrandimento"));
}

// The zoom box's events and the clicks of the panels and scroll bars; the speed buttons are
// connected where they are made.
void TStandardPreview::ConnectControls()
{
    // Choosing a line from the list applies it like Enter. ApplyZoomText acts only while the box
    // or its editor has the focus.
    connect(ZoomBtn, &QComboBox::activated, this, [this](int) { ZoomBtnClick(); });
    // The editable box's keys and wheel reach its line edit, so both are filtered.
    ZoomBtn->installEventFilter(this);
    if (QLineEdit* edit = ZoomBtn->lineEdit())
        edit->installEventFilter(this);
    StatusBar->OnClick = [this] { ZoomBtnClick(); };
    SpacePanel->OnClick = [this] { ZoomBtnClick(); };
    // Fires for every change, including the setValue calls of GoToPage, the keys and the wheel.
    connect(VScroll, &QScrollBar::valueChanged, this, [this] { VScrollChange(); });
    connect(HScroll, &QScrollBar::valueChanged, this, [this] { HScrollChange(); });
}

// The page panel's context menu: the file and search commands, full screen, and every line of
// the zoom box.
void TStandardPreview::BuildContextMenu()
{
    // UpdateCommands finds the Print and Find items by text, and PopupContextMenu finds the zoom
    // lines as the only checkable items.
    PopupMenu = new QMenu(this);
    AddButtonItem(OpenBtn);
    AddButtonItem(SaveBtn);
    AddButtonItem(PrintBtn);
    AddButtonItem(FindBtn);
    PopupMenu->addSeparator();
    AddButtonItem(ScreenBtn);
    PopupMenu->addSeparator();
    for (int i = 0; i < ZoomBtn->count(); ++i) {
        const QString caption = ZoomBtn->itemText(i);
        QAction* item = PopupMenu->addAction(caption);
        item->setCheckable(true);
        // Each zoom line's caption is captured by value and applied through ZoomItemClick.
        connect(item, &QAction::triggered, this, [this, caption] { ZoomItemClick(caption); });
    }
}

void TStandardPreview::ScreenBtnClick()
{
    SetFullScreen(!FullScreen);
}

void TStandardPreview::CloseBtnClick()
{
    close();
}

void TStandardPreview::AddButtonItem(QToolButton* button)
{
    // Same icon and text as the button, so UpdateCommands can match the item to it.
    QAction* item = PopupMenu->addAction(button->icon(), button->text());
    // Triggering clicks the button, so the menu takes the same guarded route as a click.
    connect(item, &QAction::triggered, button, &QToolButton::click);
}

void TStandardPreview::RunCommand(void (TStandardPreview::*command)())
{
    try {
        (this->*command)();
    } catch (const Exception& error) {
        // The platform's Exception is tried first for its message; any other exception type is not
        // caught here.
        MessageBox(error.Message(), QStringLiteral("Errore"), MB_ICONERROR);
    } catch (const std::exception& error) {
        MessageBox(QString::fromLocal8Bit(error.what()), QStringLiteral("Errore"), MB_ICONERROR);
    }
}

int TStandardPreview::PageCount() const
{
    // 0 without a report or without pages; the page loops below are bounded by it.
    return Report && Report->EMFPages ? Report->EMFPages->Count() : 0;
}

bool TStandardPreview::ZoomBoxActive() const
{
    const QWidget* active = focusWidget();
    return active && (active == ZoomBtn || active == ZoomBtn->lineEdit());
}

// ---- Layout of the controls ----

void TStandardPreview::AlignControls()
{
    // Stacking: toolbar at the top, bottom panel at the foot, horizontal bar above it, vertical
    // bar at the right between toolbar and horizontal bar, and PaintPanel takes the rest. Hidden
    // panels leave their space to PaintPanel, and std::max keeps every size non-negative in a tiny
    // window.
    const int w = width();
    const int h = height();
    const int top = ToolbarHeight;
    StatusBar->setGeometry(0, 0, w, ToolbarHeight);
    StatusBar->setVisible(ToolbarHeight > 0);
    int bottom = h;
    if (BPanel->isVisibleTo(this)) {
        BPanel->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
        bottom -= kBottomHeight;
        int left = 0;
        if (LeftPanel->isVisibleTo(BPanel)) {
            LeftPanel->setGeometry(0, 0, LeftPanel->width(), kBottomHeight);
            left = LeftPanel->width();
        }
        // The width that FormResize gave it.
        const int rightWidth = RightPanel->width();
        RightPanel->setGeometry(w - rightWidth, 0, rightWidth, kBottomHeight);
        const int centerWidth = std::max(0, w - rightWidth - left);
        CenterPanel->setGeometry(left, 0, centerWidth, kBottomHeight);
        // Mirrors First at 1 and Prev at 23, with the label between them. With centerWidth 200,
        // Next sits at 155, Last at 177, and the label runs from 46 with width 108.
        NextBtn->move(centerWidth - 45, 1);
        LastBtn->move(centerWidth - 23, 1);
        LabelPage->setGeometry(46, 0, std::max(0, centerWidth - 92), kBottomHeight);
    }
    if (HPanel->isVisibleTo(this)) {
        const int hh = HPanel->height();
        HPanel->setGeometry(0, bottom - hh, w, hh);
        const int space = SpacePanel->width();
        HScroll->setGeometry(0, 0, std::max(0, w - space), hh);
        SpacePanel->setGeometry(w - space, 0, space, hh);
        bottom -= hh;
    }
    int right = w;
    if (VPanel->isVisibleTo(this)) {
        const int vw = VPanel->width();
        VPanel->setGeometry(w - vw, top, vw, std::max(0, bottom - top));
        VScroll->setGeometry(0, 0, vw, std::max(0, bottom - top));
        right -= vw;
    }
    PaintPanel->setGeometry(0, top, std::max(0, right), std::max(0, bottom - top));
}

void TStandardPreview::showEvent(QShowEvent* event)
{
    TnbPreview::showEvent(event);
    // Shows coming from the window system, such as a restore, skip FormShow, so only a show made
    // by the program resets the view.
    if (!event->spontaneous())
        FormShow();
}

void TStandardPreview::resizeEvent(QResizeEvent* event)
{
    TnbPreview::resizeEvent(event);
    // The controls are realigned first, so ZoomFromMode in FormResize reads PaintPanel's new size.
    AlignControls();
    FormResize();
}

void TStandardPreview::FormShow()
{
    // Normal layout: the strip is hidden and the bottom panel and both scroll bars are shown.
    FullScreen = false;
    PagePanel->hide();
    PagePanel->move(PagePanel->x(), 0);
    BPanel->show();
    VPanel->show();
    HPanel->show();
    WidestPage = 0;
    TallestPage = 0;
    // The largest sheet in panel pixels at 100 %. For example, a paper width of 2100 tenths of a
    // millimetre gives 2100 × 397 / 1050 = 794, and 2970 gives 1123. The fitting modes divide by
    // these.
    for (int i = 0; i < PageCount(); ++i) {
        const TnbOutputPage& page = Report->EMFPages->Pages(i);
        WidestPage = std::max(WidestPage, Round(page.PaperWidth * kPreviewK));
        TallestPage = std::max(TallestPage, Round(page.PaperHeight * kPreviewK));
    }
    VScroll->setValue(0);
    HScroll->setValue(0);
    LastVPos = 0;
    LastHPos = 0;
    // The bars and the corner panel take the style's scroll bar thickness.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    HPanel->resize(HPanel->width(), extent);
    VPanel->resize(extent, VPanel->height());
    SpacePanel->resize(extent, SpacePanel->height());
    AlignControls();
    // Does nothing without pages. SetZoom below places the view at the page again when the window
    // is visible.
    GoToPage(1);
    ZoomMode = 0;
    SetZoom(100);
    UpdateCommands();
}

void TStandardPreview::UpdateCommands()
{
    // Without a page there is nothing to print or search.
    const bool pages = PageCount() > 0;
    // Print and Find, on the toolbar and in the menu, the items matched by their copied text.
    for (QToolButton* button : {PrintBtn, FindBtn}) {
        button->setEnabled(pages);
        for (QAction* item : PopupMenu->actions())
            if (item->text() == button->text())
                item->setEnabled(pages);
    }
}

void TStandardPreview::FormResize()
{
    // Makes the next SetZoom repaint even if the zoom stays the same.
    Resized = true;
    // In percentage mode this reapplies the same zoom for the new size.
    ZoomFromMode();
    if (PagePanel->isVisibleTo(this))
        PagePanel->move(PagePanel->x(), height() - PagePanel->height());
    if (BPanel->isVisibleTo(this)) {
        const int side = (width() - 200) / 2;
        LeftPanel->resize(side, kBottomHeight);
        RightPanel->resize(side, kBottomHeight);
        AlignControls();
    }
}

// ---- Page geometry ----

TStandardPreview::TPageGeometry TStandardPreview::PageGeometry(int index, double zoom) const
{
    // Callers pass an index below PageCount, which also assures Report and EMFPages. W and H come
    // out the same either way, paper × kPreviewK × zoom / 100; the scales map metafile units to
    // panel pixels per axis. For example, at 100 % a sheet 2100 wide drawn in 21000 units gets
    // ScaleX ≈ 0.0378 and W ≈ 794.
    const TnbOutputPage& page = Report->EMFPages->Pages(index);
    TPageGeometry g;
    const int mfW = page.Metafile.Width();
    const int mfH = page.Metafile.Height();
    if (mfW > 0 && mfH > 0) {
        g.ScaleX = page.PaperWidth * kPreviewK / mfW * zoom / 100;
        g.ScaleY = page.PaperHeight * kPreviewK / mfH * zoom / 100;
        g.W = mfW * g.ScaleX;
        g.H = mfH * g.ScaleY;
    } else {
        // A page without a drawing still shows its sheet.
        g.W = page.PaperWidth * kPreviewK * zoom / 100;
        g.H = page.PaperHeight * kPreviewK * zoom / 100;
    }
    return g;
}

// A page wider than the panel starts at 10 and is reached by scrolling. Otherwise it is centred:
// (panel − w − 2) / 2, so a panel of 800 and a page of 600 give 99. In two-page mode even indexes
// are centred in the left half and odd ones in the right: panel 800 and w 300 give 49 and 449.
int TStandardPreview::PageLeft(int index, double w) const
{
    const double panel = PaintPanel->width();
    if (Round(w - panel) > 0)
        return 10;
    if (ZoomMode != 3)
        return Round((panel - (w + 20) - 2) / 2) + 10;
    if (index % 2 == 0)
        return Round((panel / 2 - w - 2) / 2);
    return Round((panel / 2 - w - 2) / 2 + panel / 2);
}

namespace {
// Whether page i closes its row: in two-page mode the right page or the last one.
bool EndsRow(int i, int count, bool twoPages)
{
    // Pages pair as 0–1, 2–3, and so on, so in two-page mode an odd index or the last page ends
    // the row.
    return !twoPages || i % 2 == 1 || i == count - 1;
}
} // namespace

// Rows start 10 pixels down; each row is as tall as its tallest page, with 12 between rows. With
// one page per row at 1123 pixels, the second page's top is 10 + 1123 + 12 = 1145 before
// scrolling. An index out of range gives (0, 0).
QPoint TStandardPreview::PageOrigin(int index) const
{
    const int count = PageCount();
    if (index < 0 || index >= count)
        return QPoint();
    const bool two = ZoomMode == 3;
    int top = 10;
    int rowHeight = 0;
    for (int i = 0; i < count; ++i) {
        const TPageGeometry g = PageGeometry(i, Zoom);
        if (i == index)
            return QPoint(PageLeft(i, g.W) - HScroll->value(), top - VScroll->value());
        rowHeight = std::max(rowHeight, Round(g.H));
        if (EndsRow(i, count, two)) {
            top += rowHeight + 12;
            rowHeight = 0;
        }
    }
    return QPoint();
}

// The scroll value is the height of the rows above the page's row, so its top lands 10 pixels
// below the panel's top. In two-page mode page 2 shares page 1's row (pos 0), while page 3 gets
// 1123 + 12 = 1135 at those heights. Numbers outside 1..count are ignored.
void TStandardPreview::GoToPage(int n)
{
    const int count = PageCount();
    if (n < 1 || n > count)
        return;
    const bool two = ZoomMode == 3;
    int pos = 0;
    int rowHeight = 0;
    for (int i = 0; i < n - 1; ++i) {
        rowHeight = std::max(rowHeight, Round(PageGeometry(i, Zoom).H));
        if (EndsRow(i, count, two)) {
            pos += rowHeight + 12;
            rowHeight = 0;
        }
    }
    // Setting only on a change avoids a needless VScrollChange. QScrollBar clamps the value to its
    // range.
    if (VScroll->value() != pos)
        VScroll->setValue(pos);
    CurrentPage = n;
    PaintPagePaint();
}

void TStandardPreview::VScrollChange()
{
    const int pos = VScroll->value();
    // With a canvas the panel repaints whole; otherwise its pixels shift by the distance moved and
    // Qt repaints only the uncovered strip.
    if (PaintPanel->Canvas())
        PaintPanel->update();
    else
        PaintPanel->scroll(0, LastVPos - pos);
    LastVPos = pos;
    // Applies a zoom typed in the box, which has an effect only while the box has the focus.
    ApplyZoomText();
}

void TStandardPreview::HScrollChange()
{
    const int pos = HScroll->value();
    if (PaintPanel->Canvas())
        PaintPanel->update();
    else
        PaintPanel->scroll(LastHPos - pos, 0);
    LastHPos = pos;
    ApplyZoomText();
}

// ---- Zoom ----

void TStandardPreview::SetZoom(double z)
{
    // The hit rectangle is scaled by the ratio, so it stays over the same text: going from 100 to
    // 200 turns (10,20)–(50,30) into (20,40)–(100,60). Zoom starts at 0, which the test keeps from
    // being a divisor.
    if (z != Zoom && Found && Zoom != 0) {
        const double f = z / Zoom;
        FoundRect = QRect(QPoint(Round(FoundRect.left() * f), Round(FoundRect.top() * f)),
                          QPoint(Round(FoundRect.right() * f), Round(FoundRect.bottom() * f)));
    }
    // PaintPanel's Paint runs with LayoutOnly set; the flag is cleared again before the repaint
    // below.
    PaintPanel->LayoutOnly = true;
    Zoom = z;
    PaintPanel->Paint();
    if (!PaintPanel->KeepPosition && isVisible()) {
        GoToPage(CurrentPage);
        LastVPos = VScroll->value();
    }
    // Posted, so the box's text is written after the event now being handled has finished.
    Application::PostCall(this, [this] { UpdateZoomText(); });
    // With more than 70 pixels to scroll, the view starts at the left edge; otherwise it is
    // centred, so a maximum of 40 gives 20. SetFullScreen uses the same 70 test.
    HScroll->setValue(HScroll->maximum() > 70 ? 0 : HScroll->maximum() / 2);
    PaintPanel->LayoutOnly = false;
    // Unchanged zoom and mode, without a resize in between: the layout pass above is enough.
    if (Zoom == PrevZoom && ZoomMode == PrevZoomMode && !Resized)
        return;
    PaintPanel->repaint();
    PrevZoom = Zoom;
    PrevZoomMode = ZoomMode;
    Resized = false;
}

// The width mode fits the widest page between margins of 10: a panel 814 wide and a page of 794
// give 100 %. One page also shrinks to the height, giving (h − 20) / TallestPage: for example, 580
// high and 1123 tall give about 49.9 %. Two pages fit twice the widest page across the width.
void TStandardPreview::ZoomFromMode()
{
    const double w = PaintPanel->width();
    const double h = PaintPanel->height();
    double d = 0;
    switch (ZoomMode) {
    case 0:
        SetZoom(Zoom);
        return;
    case 1:
        if (WidestPage <= 0)
            return;
        d = (w - 20) / WidestPage;
        break;
    case 2:
    case 3:
        if (WidestPage <= 0 || TallestPage <= 0)
            return;
        d = (w - 20) / (ZoomMode == 2 ? WidestPage : 2.0 * WidestPage);
        if (h - 20 < TallestPage * d)
            d = d * (h - 20) / (TallestPage * d);
        break;
    default:
        return;
    }
    // With no pages, or a panel too small to hold one, a fitting mode keeps the zoom it has.
    if (!std::isfinite(d) || d <= 0)
        return;
    SetZoom(d * 100);
}

void TStandardPreview::ApplyZoomText()
{
    if (!ZoomBoxActive())
        return;
    // The box is disabled while the zoom applies and enabled again at the end.
    ZoomBtn->setEnabled(false);
    QString text = ZoomBtn->currentText();
    int mode = 0;
    for (int i = 0; i < 3; ++i)
        if (text == kModeNames[i])
            mode = i + 1;
    if (mode != 0) {
        ZoomMode = uint8_t(mode);
        ZoomFromMode();
    } else {
        // Only a final "%" is dropped: "50%" becomes "50", while "5%0" keeps its sign and fails
        // the form.
        const qsizetype percent = text.indexOf(u'%');
        if (percent >= 0 && percent == text.size() - 1)
            text.chop(1);
        // Only the first separator is replaced. With a comma separator "12,5" becomes "12.5",
        // while a second comma still fails.
        const qsizetype separator = text.indexOf(DefaultFormatSettings().DecimalSeparator);
        if (separator >= 0)
            text[separator] = u'.';
        double number = 0;
        // Text that is not a number, zero, negative or above kMaxZoom beeps, and the box goes back
        // to the current zoom.
        if (!PlainNumber(text, number) || number == 0 || number < 0 || number > kMaxZoom) {
            UserInterface().Beep();
            Application::PostCall(this, [this] { UpdateZoomText(); });
        } else if (ZoomMode != 0 || number != Zoom) {
            ZoomMode = 0;
            SetZoom(number);
        } else {
            Application::PostCall(this, [this] { UpdateZoomText(); });
        }
    }
    ZoomBtn->setEnabled(true);
}

void TStandardPreview::UpdateZoomText()
{
    const double whole = std::trunc(Zoom);
    // Keeps the whole part and rounds the fraction to a tenth: 49.87 shows 49.9 and 49.96 shows
    // 50.
    const double shown = whole + std::nearbyint((Zoom - whole) * 10) / 10;
    // FloatToStr formats with the locale settings, so the separator matches what ApplyZoomText
    // accepts back.
    ZoomBtn->setEditText(FloatToStr(shown, DefaultFormatSettings()) + u'%');
}

void TStandardPreview::ZoomItemClick(const QString& caption)
{
    ZoomBtn->setEditText(caption);
    // The focus lets ApplyZoomText pass its ZoomBoxActive test.
    ZoomBtn->setFocus();
    ApplyZoomText();
}

void TStandardPreview::SetSmallStep(int32_t s)
{
    if (s == SmallStep)
        return;
    SmallStep = s;
    VScroll->setSingleStep(s);
    HScroll->setSingleStep(s);
}

void TStandardPreview::SetLargeStep(int32_t l)
{
    if (l == LargeStep)
        return;
    LargeStep = l;
    VScroll->setPageStep(l);
    HScroll->setPageStep(l);
}

QString TStandardPreview::FullScreenPageText() const
{
    // Padded with ten blanks after the count.
    return QStringLiteral("Pagina %1 di %2").arg(CurrentPage).arg(PageCount()) + QString(10, u' ');
}

void TStandardPreview::PaintPagePaint()
{
    if (FullScreen)
        PaintPage->update();
    else
        LabelPage->setText(QStringLiteral("%1 di %2").arg(CurrentPage).arg(PageCount()).trimmed());
}

// ---- Paging ----

void TStandardPreview::First()
{
    GoToPage(1);
}

void TStandardPreview::Last()
{
    GoToPage(PageCount());
}

void TStandardPreview::Next()
{
    if (CurrentPage < PageCount())
        GoToPage(CurrentPage + (ZoomMode == 3 ? 2 : 1));
    ApplyZoomText();
}

void TStandardPreview::Prev()
{
    if (CurrentPage > 1)
        GoToPage(CurrentPage - (ZoomMode == 3 ? 2 : 1));
    ApplyZoomText();
}

void TStandardPreview::PageWidth()
{
    // The text is set first, so the box shows the mode that is then applied.
    ZoomBtn->setEditText(kModeNames[0]);
    ZoomMode = 1;
    ZoomFromMode();
}

void TStandardPreview::OnePage()
{
    ZoomBtn->setEditText(kModeNames[1]);
    ZoomMode = 2;
    ZoomFromMode();
}

void TStandardPreview::TwoPages()
{
    ZoomBtn->setEditText(kModeNames[2]);
    ZoomMode = 3;
    ZoomFromMode();
}

// ---- Close ----

void TStandardPreview::closeEvent(QCloseEvent* event)
{
    FormClose();
    TnbPreview::closeEvent(event);
}

void TStandardPreview::FormClose()
{
    if (Timer->isActive()) {
        // One last tick with BlinkTick at 8 before the window closes.
        BlinkTick = 8;
        TimerTimer();
    }
}

// ---- Keyboard, wheel and full screen ----

void TStandardPreview::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event->key(), event->modifiers());
    // Every key is taken here and none goes on to the parent.
    event->accept();
}

void TStandardPreview::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys typed into the zoom box don't page or scroll.
    if (ZoomBoxActive())
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Escape:
        // Escape first leaves full screen, and only a second press closes.
        if (FullScreen)
            SetFullScreen(false);
        else
            close();
        break;
    case Qt::Key_Space: SetFullScreen(!FullScreen); break;
    // Ctrl pages by pages; plain PageUp and PageDown scroll by the page step (LargeStep, 200).
    case Qt::Key_PageUp:
        if (ctrl)
            Prev();
        else
            VScroll->setValue(VScroll->value() - VScroll->pageStep());
        break;
    case Qt::Key_PageDown:
        if (ctrl)
            Next();
        else
            VScroll->setValue(VScroll->value() + VScroll->pageStep());
        break;
    case Qt::Key_Home: First(); break;
    case Qt::Key_End: Last(); break;
    case Qt::Key_Left: HScroll->setValue(HScroll->value() - HScroll->singleStep()); break;
    case Qt::Key_Right: HScroll->setValue(HScroll->value() + HScroll->singleStep()); break;
    case Qt::Key_Up: VScroll->setValue(VScroll->value() - VScroll->singleStep()); break;
    case Qt::Key_Down: VScroll->setValue(VScroll->value() + VScroll->singleStep()); break;
    // The function keys take the same guarded route as the toolbar buttons.
    case Qt::Key_F2: RunCommand(&TStandardPreview::PrintReport); break;
    case Qt::Key_F3: RunCommand(&TStandardPreview::Find); break;
    case Qt::Key_F10: RunCommand(&TStandardPreview::OpenReport); break;
    case Qt::Key_F11: RunCommand(&TStandardPreview::SaveReport); break;
    // The main keyboard's plus and minus keys (not the keypad's) page forward and back.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (!keypad)
            Next();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (!keypad)
            Prev();
        break;
    default: break;
    }
}

bool TStandardPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ZoomBtn || watched == ZoomBtn->lineEdit()) {
        if (event->type() == QEvent::Wheel) {
            // The wheel scrolls the pages, never the zoom box's lines.
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter applies the typed zoom and is consumed, so the box doesn't act on it too.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                ApplyZoomText();
                return true;
            }
            // Only digits, "%", backspace and the decimal separator reach the box as characters.
            const QString text = key->text();
            // Keys without text, such as arrows, and Delete pass as editing keys; any other
            // character outside the set is dropped.
            if (!text.isEmpty() && key->key() != Qt::Key_Delete) {
                const QChar c = text.at(0);
                const bool allowed = c == u'\b' || c == u'%' || (c >= u'0' && c <= u'9')
                    || c == DefaultFormatSettings().DecimalSeparator;
                if (!allowed)
                    return true;
            }
        }
    }
    return TnbPreview::eventFilter(watched, event);
}

void TStandardPreview::wheelEvent(QWheelEvent* event)
{
    // Touchpads and fine wheels send parts of a notch (120 units): one step per whole notch, the
    // rest kept for the next event in the same direction.
    const int delta = event->angleDelta().y();
    // A change of direction drops the rest. Deltas 40, 40 and 40 make one step on the third; a
    // delta of 200 makes one step and keeps 80.
    if ((delta > 0 && FWheelRest < 0) || (delta < 0 && FWheelRest > 0))
        FWheelRest = 0;
    FWheelRest += delta;
    for (; FWheelRest >= kWheelNotch; FWheelRest -= kWheelNotch)
        WheelUp();
    for (; FWheelRest <= -kWheelNotch; FWheelRest += kWheelNotch)
        WheelDown();
    event->accept();
}

void TStandardPreview::WheelUp()
{
    // Moves up by the small step, 20.
    VScroll->setValue(VScroll->value() - VScroll->singleStep());
}

void TStandardPreview::WheelDown()
{
    VScroll->setValue(VScroll->value() + VScroll->singleStep());
}

void TStandardPreview::SetToolbarVisible(bool show)
{
    // AlignControls reads ToolbarHeight, and a height of 0 hides the toolbar.
    ToolbarHeight = show ? kToolbarHeight : 0;
    StatusBar->resize(StatusBar->width(), ToolbarHeight);
    AlignControls();
}

void TStandardPreview::SetFullScreen(bool on)
{
    if (on != FullScreen) {
        if (on) {
            // The window state and the toolbar setting are restored when full screen ends.
            SavedWindowState = windowState();
            SavedShowToolbar = ShowToolbar;
            SetToolbarVisible(false);
            // Maximised without a border: the window system's full screen.
            setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
            BPanel->hide();
            VPanel->hide();
            HPanel->hide();
            // The page strip shows only with ShowAuxPanels, which on leaving also decides whether
            // LeftPanel shows.
            if (ShowAuxPanels) {
                PagePanel->move(PagePanel->x(), height() - PagePanel->height());
                PagePanel->show();
            }
        } else {
            SetToolbarVisible(SavedShowToolbar);
            PagePanel->hide();
            PagePanel->move(PagePanel->x(), 0);
            BPanel->show();
            VPanel->show();
            HPanel->show();
            LeftPanel->setVisible(ShowAuxPanels);
            setWindowState(SavedWindowState);
        }
        AlignControls();
    }
    if (!(HScroll->value() == 0 && HScroll->maximum() > 70)) {
        // A scroll position shows the same place only at the same zoom: at a percentage the view
        // stays where it is, while a fitting mode's zoom follows the new client size and the rows
        // move, so the view goes back to the page it showed.
        PaintPanel->KeepPosition = ZoomMode == 0;
        // Forces SetZoom past its no-change test, so the panel repaints at the new size even at
        // the same zoom.
        PrevZoom = 0;
        ZoomFromMode();
        PaintPanel->KeepPosition = false;
    }
    // Set after the layout, so PaintPagePaint picks the strip or the label by the new state.
    FullScreen = on;
    PaintPagePaint();
}

void TStandardPreview::PopupContextMenu(const QPoint& panelPos)
{
    const QString text = ZoomBtn->currentText();
    for (QAction* item : PopupMenu->actions()) {
        if (!item->isCheckable())
            continue;
        bool checked = false;
        // In percentage mode the line matching the box text is checked, so a typed zoom such as
        // "80%" checks none; a fitting mode checks its name.
        if (ZoomMode == 0)
            checked = item->text() == text;
        else
            checked = item->text() == kModeNames[ZoomMode - 1];
        item->setChecked(checked);
    }
    // panelPos is in PaintPanel's coordinates.
    PopupMenu->popup(PaintPanel->mapToGlobal(panelPos));
}

bool TStandardPreview::IsZoomItemChecked(const QString& caption) const
{
    // The first checkable item with that caption decides; without one the answer is false.
    for (QAction* item : PopupMenu->actions())
        if (item->isCheckable() && item->text() == caption)
            return item->isChecked();
    return false;
}
