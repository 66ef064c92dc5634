// The block progress bar: its geometry, the filled count and the redraw rule.
#include "shell/ProgressBarEx.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using dk::shell::ProgressBarEx;

namespace {

// A fixed-height host with a label panel of the given width; the bar sizes its blocks from these
// and puts its picture in the panel's pixmap.
struct Stand {
    QWidget host;
    QLabel *panel;
    ProgressBarEx bar;
    Stand(int hostHeight, int panelWidth)
    {
        host.setFixedHeight(hostHeight);
        host.resize(600, hostHeight);
        panel = new QLabel(&host);
        panel->setFixedWidth(panelWidth);
        bar.setHost(&host, panel);
    }
    QColor pixel(int x, int y) const { return bar.picture().toImage().pixelColor(x, y); }
};

TEST(ProgressBarEx, BlocksFitTheStatusBarPanelToAWholeNumberOfBlocks)
{
    Stand s(21, 200);
    EXPECT_EQ(s.bar.blockHeight(), 13);
    EXPECT_EQ(s.bar.blockWidth(), 9);
    EXPECT_EQ(s.bar.gap(), 3);
    EXPECT_EQ(s.bar.margin(), 2);
    EXPECT_EQ(s.bar.blockCount(), 16);
    // The height is the block height plus the margin on each side: 13 + 2 × 2 = 17.
    EXPECT_EQ(s.bar.picture().size(), QSize(195, 17));
}

TEST(ProgressBarEx, FilledBlocksAreTheRoundedShareOfTheRange)
{
    Stand s(21, 200);
    s.bar.setMax(10);
    struct Case { int value; int filled; };
    // Filled blocks are value/max × 16, rounded: 5 gives 8, 6 gives 9.6 → 10, and 1 gives 1.6 → 2.
    for (const Case &c : {Case{5, 8}, Case{6, 10}, Case{10, 16}, Case{0, 0}, Case{1, 2}}) {
        s.bar.setValue(c.value);
        EXPECT_EQ(s.bar.filledDrawn(), c.filled) << c.value;
    }
    s.bar.setValue(6);
    const QColor fore = s.bar.foreColor();
    const QColor back = s.bar.backColor();
    // blocks start at x = 2, 14, 26 ...; the tenth is filled, the eleventh is not
    EXPECT_EQ(s.pixel(2 + 9 * 12 + 4, 8), fore);
    EXPECT_EQ(s.pixel(2 + 10 * 12 + 4, 8), back);
    EXPECT_EQ(s.pixel(2 + 9 * 12 + 10 + 1, 8), back); // the gap
    EXPECT_EQ(s.panel->pixmap().size(), QSize(195, 17));
}

TEST(ProgressBarEx, DrawsOnlyWhenTheFilledCountChanges)
{
    Stand s(21, 200);
    s.bar.setMax(1000);
    const int before = s.bar.drawings();
    for (int v = 0; v <= 31; ++v) // 0..31 of 1000 fill 0 blocks until 31 (0.496 rounds to 0)
        s.bar.setValue(v);
    EXPECT_EQ(s.bar.drawings(), before);
    s.bar.setValue(32); // 0.512 blocks: one
    EXPECT_EQ(s.bar.drawings(), before + 1);
    // 40 of 1000 is 0.64 blocks, still one, so nothing is redrawn.
    s.bar.setValue(40);
    EXPECT_EQ(s.bar.drawings(), before + 1);
}

// The default range is 0 to 100; a bound that would not stay below the other is refused and leaves
// the range unchanged.
TEST(ProgressBarEx, RangeMustStayOrderedAndValuesAreClamped)
{
    Stand s(21, 200);
    EXPECT_FALSE(s.bar.setMin(100));
    EXPECT_EQ(s.bar.min(), 0);
    EXPECT_FALSE(s.bar.setMax(0));
    EXPECT_EQ(s.bar.max(), 100);
    EXPECT_TRUE(s.bar.setMin(10));
    s.bar.setValue(5);
    EXPECT_EQ(s.bar.value(), 10);
    // 500 is clamped to the maximum of 100, which fills all 16 blocks.
    s.bar.setValue(500);
    EXPECT_EQ(s.bar.value(), 100);
    EXPECT_EQ(s.bar.filledDrawn(), 16);
}

} // namespace
