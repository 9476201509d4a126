#pragma once

#include "preview/Preview.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <span>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;
class QToolButton;
class TEmfPlayer;
struct TEmfRecord;
class TPaintPanel;
class TClickPanel;
class TStandardPreview;
class TPaintBox;

// Screen pixels per tenth of a millimetre at 100 %.
constexpr double kPreviewK = 397.0 / 1050.0;

// The drawing of one page: handed to every record of the page's metafile.
struct TPageDrawContext {
    int32_t PageIndex = 0;
    int32_t RecordOrdinal = 0; // the header has PageIndex * 10000, each record after it one more
    QRect TargetRect;
    double ScaleX = 0;
    double ScaleY = 0;
    TStandardPreview* Preview = nullptr;
    bool ForeignDC = false; // not the page panel's own canvas: play every record unchanged
};

// The standard preview window: the prepared pages as white sheets on a grey page panel, one
// below the other or two side by side, at a percentage or a fitting zoom; paging, scrolling,
// text search with a blinking hit, full screen, and the open, save, print and find commands.
class TStandardPreview : public TnbPreview {
    Q_OBJECT
public:
    explicit TStandardPreview(TComponent* owner = nullptr);
    ~TStandardPreview() override;

    QString ClassName() const override { return QStringLiteral("TStandardPreview"); }

    // Plays the page's metafile record by record: on the page panel culled to the clip box and
    // with the search hit highlighted, on any other device every record unchanged.
    void DrawPage(QPainter* dc, int pageIndex, const QRect& rect) override;

    // Commands.
    virtual void OpenReport();
    virtual void SaveReport();
    virtual void PrintReport();
    virtual void Find();
    virtual void First();
    virtual void Last();
    virtual void Next();
    virtual void Prev();
    virtual void PageWidth();
    virtual void OnePage();
    virtual void TwoPages();

    // Layout, zoom and paging.
    void FormShow();
    void FormResize();
    void GoToPage(int n);
    void SetZoom(double z);
    void ZoomFromMode();
    void ApplyZoomText();
    void ZoomBtnClick() { ApplyZoomText(); }
    QPoint PageOrigin(int index) const;
    void UpdateZoomText();
    void ZoomItemClick(const QString& caption);
    void SetSmallStep(int32_t s);
    void SetLargeStep(int32_t l);
    void PaintPagePaint();
    // The page label that full screen draws in its strip.
    QString FullScreenPageText() const;
    void VScrollChange();
    void HScrollChange();
    int PageCount() const;
    // Print and Find are offered only while there are pages.
    void UpdateCommands();
    bool ZoomBoxActive() const;

    // The search run: looks for the text through all pages and, when a hit is accepted, moves
    // the view to it and starts its blink. Returns whether a hit was found.
    bool SearchPages(const QString& text, bool matchCase, bool partOfWord, bool next, bool previous,
                     bool fromCurrent);
    void TimerTimer();
    // The rectangle of the hit on the panel.
    QRect FoundPanelRect() const;

    // Keyboard, wheel and full screen.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void WheelUp();
    void WheelDown();
    void SetFullScreen(bool on);
    void SetToolbarVisible(bool show);
    // The context menu with its check marks, at a point of the page panel.
    void PopupContextMenu(const QPoint& panelPos);
    bool IsZoomItemChecked(const QString& caption) const;

    // Controls.
    TClickPanel* StatusBar;
    QComboBox* ZoomBtn;
    QToolButton* OpenBtn;
    QToolButton* SaveBtn;
    QToolButton* PrintBtn;
    QToolButton* FindBtn;
    QToolButton* ScreenBtn;
    QToolButton* CloseBtn;
    TClickPanel* Panel0;
    TClickPanel* Panel1;
    TClickPanel* Panel2;
    QWidget* VPanel;
    QScrollBar* VScroll;
    QWidget* HPanel;
    QScrollBar* HScroll;
    TClickPanel* SpacePanel;
    QFrame* BPanel;
    QWidget* LeftPanel;
    QWidget* CenterPanel;
    QWidget* RightPanel;
    QToolButton* FullScrBtn;
    QToolButton* OnePageBtn;
    QToolButton* TwoPageBtn;
    QToolButton* WdtPageBtn;
    QToolButton* FirstBtn;
    QToolButton* PrevBtn;
    QLabel* LabelPage;
    QToolButton* NextBtn;
    QToolButton* LastBtn;
    TClickPanel* PagePanel;
    TPaintBox* PaintPage;
    QTimer* Timer;
    QMenu* PopupMenu;

    // State.
    TPaintPanel* PaintPanel;
    int32_t LastVPos = 0;
    int32_t LastHPos = 0;
    int32_t CurrentPage = 0;
    double Zoom = 0;
    bool Searching = false;
    bool Found = false;
    bool MatchCase = false;
    bool PartOfWord = false;
    bool SearchNext = false;
    bool SearchPrevious = false;
    bool SearchFromCurrent = false;
    bool Resized = false;
    Qt::WindowStates SavedWindowState;
    QString SearchText;
    QRect FoundRect; // relative to the page's corner; right() and bottom() are the stored edges
    int32_t FoundPage = 0;
    int32_t BlinkTick = 0;
    int32_t HitRecord = 0;
    int32_t LastHit = 0;
    int32_t HitCount = 0;
    int32_t WidestPage = 0;
    int32_t TallestPage = 0;
    double PrevZoom = 100;
    uint8_t ZoomMode = 0;
    uint8_t PrevZoomMode = 0;
    bool ShowToolbar = false;
    bool FullScreen = false;
    bool ShowAuxPanels = false;
    bool SavedShowToolbar = false;
    int32_t SmallStep = 0;
    int32_t LargeStep = 0;

    // Page geometry at a zoom: the drawing scales and the page's size on the panel.
    struct TPageGeometry {
        double ScaleX = 0, ScaleY = 0, W = 0, H = 0;
    };
    TPageGeometry PageGeometry(int index, double zoom) const;
    // The page's left edge on the panel before scrolling.
    int PageLeft(int index, double w) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TPaintPanel;
    // Lets pending events run before a command's work; true when they closed this window or
    // freed its report, and the command must touch neither.
    bool ReportLeftByEvents();
    // The window's set-up, step by step.
    struct TSpeedButtonRow;
    void FormCreate();
    void SetUpWindow();
    void CreateToolbar();
    void CreateZoomBox();
    void CreateScrollBars();
    void CreateBottomPanel();
    void CreatePageStrip();
    void CreateSpeedButtons(QWidget* parent, std::span<const TSpeedButtonRow> rows);
    void AddZoomModes();
    void ConnectControls();
    void BuildContextMenu();
    void AddButtonItem(QToolButton* button);
    void ScreenBtnClick();
    void CloseBtnClick();
    void AlignControls();
    void FormClose();
    bool EnumPageRecord(QPainter* dc, TEmfPlayer& player, const TEmfRecord& record, TPageDrawContext& context);
    bool RecordVisible(const TEmfRecord& record, const TEmfPlayer& player, const TPageDrawContext& context) const;
    bool SearchRecord(const TEmfRecord& record, const TEmfPlayer& player, TPageDrawContext& context);
    // Runs a command from a button, key or menu: a failure is shown in a message box, as the
    // platform's default handling does, instead of leaving the event loop.
    void RunCommand(void (TStandardPreview::*command)());
    int32_t ToolbarHeight = 24;
    static constexpr int kWheelNotch = 120;
    int FWheelRest = 0;
};

// The standard preview's page drawing without its window, for a print in a thread other than
// the GUI thread, where no widget may be made: every page is drawn on the printer as the
// standard preview draws it there. It shows nothing.
class TPreviewPageDrawer : public TnbPreviewWindow {
public:
    using TnbPreviewWindow::TnbPreviewWindow;

    QString ClassName() const override { return QStringLiteral("TPreviewPageDrawer"); }

    void SetCaption(const QString&) override {}
    // Refused: a window is shown only in the GUI thread.
    void ShowReport(TnbReport* report) override;
    void DrawPage(QPainter* dc, int pageIndex, const QRect& rect) override;
};
