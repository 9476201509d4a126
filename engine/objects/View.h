#pragma once

#include "engine/objects/ViewNames.h"
#include "platform/gui/Canvas.h"
#include "platform/core/StringList.h"

#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TField;
class TnbBand;
class TnbPage;
class TnbReport;
class TnbView;
class TStream;

// Object type codes stored as the first byte of every object record.
enum TnbObjectType : uint8_t { otMemo = 0, otPicture = 1, otBand = 2, otSubReport = 3, otAddIn = 10 };

// Frame line bits of TnbView::FrameLines.
enum TnbFrameLine : uint16_t { flRight = 1, flBottom = 2, flLeft = 4, flTop = 8, flAll = 15 };

// Bit 0 of Flags: every class of object grows with its content while preparing.
constexpr uint16_t flStretched = 1;

// The report designer window the engine is attached to, if any (none in this system).
class TnbDesigner {
public:
    virtual ~TnbDesigner() = default;
    virtual TnbPage* CurrentPage() = 0;
    virtual void TemplateLoaded() = 0;
    virtual void ViewChanged(TnbView* view) = 0;
};

// One command an object adds to a designer's popup menu; the caption "-" is a separator.
struct TnbPopupItem {
    QString Caption;
    bool Checkable = false;
    bool Checked = false;
    std::function<void(TnbPopupItem& item)> OnClick;
};
using TnbPopupMenu = std::vector<TnbPopupItem>;

// The rectangle of the object's text and its margins. Right and bottom are exclusive.
struct TnbRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TnbRect&) const = default;
    // The same area in Qt's form (x, y, width, height); a canvas clips to it.
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

// Base of every object a design page holds: geometry in page pixels, frame, fill, display
// format, source lines, name and visibility.
class TnbView {
public:
    // A new object with the defaults and a name no other object of the report bears, made of
    // the class name without its "Tnb" prefix and "View" suffix and a number ("Memo3").
    explicit TnbView(TnbReport* report, const QString& className = QStringLiteral("TnbView"));
    virtual ~TnbView();
    TnbView(const TnbView&) = delete;
    TnbView& operator=(const TnbView&) = delete;

    // The class name stored for add-in objects and used to name new objects.
    virtual QString ClassName() const { return QStringLiteral("TnbView"); }

    // The virtual operations the engine drives every object through.
    virtual bool IsDataBand() const { return false; }
    virtual void CalcInnerRect();
    virtual void PaintBackground();
    virtual void PaintFrame();
    virtual void Assign(const TnbView& source);
    // Every class draws itself; the base has nothing to draw.
    virtual void Draw(TCanvas& canvas);
    // The base record of a template, in the form of Engine().TemplateVersion when reading; a
    // record with impossible geometry is refused with an Exception.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream);
    // Refuses, with an Exception naming the object, what the reader would refuse in the
    // object's record, so that the writer never saves a template that does not read back.
    virtual void CheckRecord() const;
    virtual void LoadBlobField(TField& field);
    virtual void AddPopupItems(TnbPopupMenu& menu);
    // A checkable designer command that sets or clears one option bit on every selected object
    // of the designer's current page.
    TnbPopupItem OptionPopupItem(const QString& caption, uint16_t bit);
    virtual QRegion GetCoverRegion(bool extended);

    // Makes canvas the one the object draws on and the object the engine's ActiveView.
    void AttachCanvas(TCanvas& canvas);

    TnbViewName Name;
    TnbReport* Report = nullptr;
    TnbBand* ParentBand = nullptr;
    TCanvas* Canvas = nullptr;
    TnbRect InnerRect;
    int32_t GapX = 0;
    int32_t GapY = 0;
    TStringList DisplayLines;
    int32_t DesignX = 0, DesignY = 0, DesignDY = -1, DesignDX = 0;
    int32_t PendingY = -1;
    uint8_t BandKind = 0;
    uint16_t FrameLines = 0;
    uint8_t ObjectType = otMemo;
    uint8_t Selected = 0;
    QRect SplitRect;
    int32_t X = 0, Y = 0, DX = 0, DY = 0;
    uint16_t Flags = 0;
    int32_t FrameWidth = 1;
    TColor FrameColor = clBlack;
    uint16_t FrameStyle = 0;
    TColor FillColor = clNone;
    uint32_t Format = 0;
    QString FormatStr;
    TStringList Memo;
    uint8_t Visible = 1;

private:
    void AssignUniqueName(const QString& className);
    // The position, size and frame width the reader takes.
    void CheckGeometry() const;
};

// The first object of the report's design pages, in page and object order, whose name equals
// name ignoring ASCII case and which is not except; none without a report.
TnbView* FindView(const TnbReport* report, const QString& name, const TnbView* except);

// Limits a template's geometry must keep; beyond them a record is refused as corrupt.
constexpr int32_t kMaxViewCoordinate = 1000000;
constexpr int32_t kMaxFrameWidth = 1000;
