#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfMetafile.h"
#include "platform/metafile/PageStore.h"
#include "platform/core/Streams.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A page whose bytes are mostly one picture: sides of some hundred pixels make pages of megabytes,
// so a few of them fill several of the store's blocks.
TMetafile RecordPage(int side, int shade, bool kept)
{
    TMetafile mf;
    mf.SetWidth(side);
    mf.SetHeight(side);
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb((x + shade) & 0xFF, (y * 3 + shade) & 0xFF, shade & 0xFF));
    {
        TMetafileCanvas canvas(mf, kept);
        canvas.StretchDraw(QRect(0, 0, side, side), image);
        canvas.TextOut(10, 10, QStringLiteral("Pagina %1").arg(shade));
    }
    return mf;
}

// Pages of about 1, 3 and 12 MB: the last is larger than a block.
const int kSides[] = {600, 1000, 600, 2000, 1000, 1000, 600};

TEST(PageStore, KeptPagesHoldTheRecordedBytesForAsLongAsAnyCopyOfThemLives)
{
    const size_t blocksBefore = PageStore::Usage().Blocks;
    std::vector<TMetafile> expected;
    std::vector<TMetafile> kept;
    for (int i = 0; i < int(std::size(kSides)); ++i) {
        expected.push_back(RecordPage(kSides[i], i * 37, false));
        kept.push_back(RecordPage(kSides[i], i * 37, true));
    }
    EXPECT_GE(PageStore::Usage().Blocks, blocksBefore + 3) << "the pages need several blocks";
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].Data(), expected[i].Data());
        EXPECT_EQ(kept[i].Width(), kSides[i]);
    }

    // A copy of one page outlives every other page placed with it, and so do bytes of a page
    // given to another metafile.
    const TMetafile survivor = kept[2];
    TMetafile checked, recorded;
    checked.SetData(kept[4].Data());
    recorded.AssignRecorded(kept[5].Data());
    kept.clear();
    EXPECT_EQ(checked.Data(), expected[4].Data());
    EXPECT_EQ(recorded.Data(), expected[5].Data());
    EXPECT_EQ(survivor.Data(), expected[2].Data());
    TMemoryStream saved;
    survivor.SaveToStream(saved);
    EXPECT_EQ(saved.Data(), expected[2].Data());

    kept.push_back(survivor);
    kept.clear();
    // Only the survivor's block is still mapped; blocks return to the system with their last page.
    EXPECT_LE(PageStore::Usage().Blocks, blocksBefore + 1);
}

TEST(PageStore, AMetafileGivenOtherBytesLetsItsStoredPageGo)
{
    const TMetafile plain = RecordPage(100, 1, false);
    const struct {
        const char* Name;
        std::function<void(TMetafile&)> Replace;
    } cases[] = {
        {"cleared", [](TMetafile& mf) { mf.Clear(); }},
        {"given checked bytes", [&](TMetafile& mf) { mf.SetData(plain.Data()); }},
        {"given recorded bytes", [&](TMetafile& mf) { mf.AssignRecorded(plain.Data()); }},
        {"recorded again", [](TMetafile& mf) { TMetafileCanvas canvas(mf); }},
        {"assigned another", [&](TMetafile& mf) { mf = plain; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t blocksBefore = PageStore::Usage().Blocks;
        TMetafile mf = RecordPage(600, 2, true);
        ASSERT_EQ(PageStore::Usage().Blocks, blocksBefore + 1);
        c.Replace(mf);
        EXPECT_EQ(PageStore::Usage().Blocks, blocksBefore);
    }
}

} // namespace
