#pragma once

// Prepared pages made in the test and preview windows that are shown, probed and freed safely.

#include "engine/output/EMFPages.h"
#include "engine/EngineState.h"
#include "engine/template/Page.h"
#include "engine/Report.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Dialogs.h"
#include "platform/locale/FormatSettings.h"
#include "preview/PaintPanel.h"
#include "preview/PreviewUnits.h"
#include "preview/StandardPreview.h"
#include "support/QtPrinters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace PreviewTest {

// Appends a prepared page on the paper of a design page, drawn by draw, and completes it.
inline void AddPage(TnbReport& report, const std::function<void(TCanvas&)>& draw = {}, int code = 9,
                    uint8_t orientation = 0, int width = 0, int height = 0)
{
    TnbPage design(code, width, height, orientation, &report);
    report.EMFPages->Add(&design);
    if (draw)
        draw(*Engine().OutputCanvas);
    report.EMFPages->CloseCanvas(report.EMFPages->Count() - 1);
}

// A filled rectangle without an outline, in a colour.
inline void Box(TCanvas& canvas, const QRect& rect, TColor color)
{
    canvas.Brush.Color = color;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(rect);
}

inline void Text(TCanvas& canvas, int x, int y, const QString& text, TColor color = clBlack)
{
    canvas.Font.Color = color;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(x, y, text);
}

// The rows of a file list, a line of texts each: name, size, type, date.
inline QStringList FileRows(const QTreeView& view)
{
    QStringList rows;
    const QAbstractItemModel* model = view.model();
    for (int r = 0; r < model->rowCount(view.rootIndex()); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(view.rootIndex()); ++c)
            cells << model->index(r, c, view.rootIndex()).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// Lets queued calls (the zoom box's rewrite) and deferred deletions run.
inline void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens a combo box's list with a click on its arrow and clicks a line, as the user does: the
// list takes no click before a double-click interval has passed since it opened.
inline void ChooseLine(QComboBox* box, const QString& line)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible()) << "the arrow drops the list down";
    const QModelIndex index = box->model()->index(box->findText(line), 0);
    ASSERT_TRUE(index.isValid()) << line.toStdString();
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint at = list->visualRect(index).center();
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Pump();
}

inline int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

inline bool IsBlack(QRgb c)
{
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}
inline bool IsWhite(QRgb c)
{
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}
inline bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
inline bool IsBlue(QRgb c)
{
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 200;
}

// The engine with windows, a recording user interface and Italian number settings.
class TPreviewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartWindowedEngineUnits();
        ResetEngineState();
        FSavedSettings = DefaultFormatSettings();
        DefaultFormatSettings() = TFormatSettings::Italian();
        Ui = std::make_unique<TScopedRecordingUserInterface>();
        Report = std::make_unique<TnbReport>();
        Report->Title = QStringLiteral("Clienti");
    }
    void TearDown() override
    {
        delete Preview.data();
        Pump();
        Report.reset();
        Ui.reset();
        DefaultFormatSettings() = FSavedSettings;
    }

    // A preview on the report's pages, shown at a size whose page panel is panelWidth by
    // panelHeight pixels.
    TStandardPreview& Show(int panelWidth = 900, int panelHeight = 700)
    {
        Preview = new TStandardPreview();
        Preview->Report = Report.get();
        Preview->show();
        const int extent = Preview->VPanel->width();
        Preview->resize(panelWidth + extent, panelHeight + 24 + 24 + Preview->HPanel->height());
        Pump();
        EXPECT_EQ(Preview->PaintPanel->size(), QSize(panelWidth, panelHeight));
        return *Preview;
    }

    QImage PanelImage() { return Preview->PaintPanel->grab().toImage(); }
    TRecordingUserInterface& Recorded() { return Ui->Ui; }

    std::unique_ptr<TScopedRecordingUserInterface> Ui;
    std::unique_ptr<TnbReport> Report;
    QPointer<TStandardPreview> Preview;

private:
    TFormatSettings FSavedSettings;
};

} // namespace PreviewTest
