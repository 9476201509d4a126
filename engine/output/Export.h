#pragma once

#include "platform/gui/Canvas.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QByteArray;
class TEmfPlayer;
class TnbReport;
class TProgressFilterForm;
class TStream;
struct TEmfRecord;

// The base class of export filters: a filter writes the text runs of prepared pages, in position
// order, to the stream the engine opened for it. The engine calls, in this order: the constructor;
// Setup; when Setup returned true, BeginPage, AddText for each run and EndPage for every page,
// then EndDocument (also after a cancel); then the destructor.
class TnbExportFilter {
public:
    explicit TnbExportFilter(TStream& stream) : Stream(stream) {}
    virtual ~TnbExportFilter() = default;
    TnbExportFilter(const TnbExportFilter&) = delete;
    TnbExportFilter& operator=(const TnbExportFilter&) = delete;

    // Set by the engine after construction.
    TnbReport* Report = nullptr;
    QString FileName;

    // Asks for the filter's options; false cancels the export.
    virtual bool Setup() { return true; }
    // Never called by the engine; a filter may use it for its own start of document.
    virtual void BeginDocument() {}
    virtual void EndDocument() {}
    // The page's metafile size in pixels.
    virtual void BeginPage(int32_t /*width*/, int32_t /*height*/) {}
    virtual void EndPage() {}
    // One run at its reference point, in the page's logical units; font is valid only during
    // the call.
    virtual void AddText(int32_t /*x*/, int32_t /*y*/, const QString& /*text*/, const TFontDesc& /*font*/) {}

protected:
    TStream& Stream;
};

// A filter class: its virtual constructor. Two entries name the same class when they hold the
// same function.
using TnbExportFilterClass = std::unique_ptr<TnbExportFilter> (*)(TStream& stream);

template <class T> std::unique_ptr<TnbExportFilter> CreateExportFilter(TStream& stream)
{
    return std::make_unique<T>(stream);
}
template <class T> TnbExportFilterClass ExportFilterClassOf()
{
    return &CreateExportFilter<T>;
}

// One entry of the export filter table.
struct TnbExportFilterInfo {
    TnbExportFilterClass FilterClass = nullptr;
    QString Description; // in the preview's save dialog and the export progress window
    QString Mask;        // such as "*.txt"; the preview's extension is its text from the second character
};

constexpr int kMaxExportFilters = 32;

// The process-wide table; the used entries come first.
extern std::array<TnbExportFilterInfo, kMaxExportFilters> ExportFilters;
extern int ExportFilterCount;
// The progress window of the running export, and its Cancel.
extern TProgressFilterForm* ProgressFilterForm;
extern bool ExportCancelled;

// Appends an entry for a host's filter; a 33rd entry is refused with an error.
void RegisterExportFilter(TnbExportFilterClass filterClass, const QString& description, const QString& mask);

// One collected text run with the font and colour current when it was drawn.
struct Rec {
    int32_t X = 0, Y = 0;
    QString Text;
    QString FontName;
    int32_t FontHeight = 0;
    int32_t Color = 0;
    uint8_t Style = 0; // fsBold, fsItalic, fsUnderline
};

// The runs of one page, as collected in drawing order.
using TnbTextRuns = std::vector<Rec>;
// The indexes of the runs in position order, top to bottom, then left to right, by the
// coordinates' values (negative ones included); of several runs at one point, only the first
// drawn is listed.
void TextRunOrder(const TnbTextRuns& runs, std::vector<uint32_t>& order);

// Text with "0" prepended until it has width characters, for filters that write fixed-width
// numbers.
QString ZeroPad(const QString& text, int width);

// Collects the text runs of a metafile, read through the validating reader and played record by
// record, so that the fonts and colours that earlier records select are current at each text
// record. A damaged metafile raises EInvalidGraphic.
void EnumPageText(const QByteArray& metafile, const QRect& rect, TnbTextRuns& runs);
// The record routine of that enumeration: collects a text record's run, then plays the record.
bool CollectTextRecord(TEmfPlayer& player, const TEmfRecord& record, TnbTextRuns& runs);
