// The ship popup: its layout from the anchor upward, the second column, and
// what a press does in multiple and single choice.

#include "panels/ShipPopup.h"

#include "PanelFixture.h"

namespace {

using namespace panels;

// Each test builds a request, lays it out or clicks it at a chosen anchor, and reads the rows back
// through L(). The layout is shared state, so a test that needs a row's place after further
// presses copies the Rect first.
class ShipPopup : public paneltest::PanelFixture {
protected:
    // The first three ships are Own(0) to Own(2). Later ones alternate between two enemies, so a
    // long request holds the same ship several times: index 3 is Enemy(1), 4 is Enemy(0), 5 is
    // Enemy(1) again.
    ShipPopupRequest Request(int ships, bool multiple)
    {
        ShipPopupRequest r;
        r.open = true;
        if (multiple)
            r.AskMultiple();
        else
            r.AskSingle();
        for (int i = 0; i < ships; ++i)
            r.Add(i < 3 ? Own(i) : Enemy(i % 2), false);
        return r;
    }
    static Point Centre(const Rect& r) { return Point { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }
    const ShipPopupLayout& L() { return GetShipPopupLayout(); }
};

TEST_F(ShipPopup, LayoutGrowsUpFromTheAnchor)
{
    // Multiple choice puts Close, None and All before the ships, so 3 ships give 6 rows. With no
    // ships only Close is left. Single choice has None alone, so 5 ships give 6 rows, and with no
    // ships there is no row at all.
    const struct {
        int ships;
        bool multiple;
        int rows;
        bool close, none, all;
    } cases[] = {
        { 3, true, 6, true, true, true },
        { 0, true, 1, true, false, false },
        { 5, false, 6, false, true, false },
        { 0, false, 0, false, false, false },
    };
    for (const auto& c : cases) {
        ShipPopupRequest r = Request(c.ships, c.multiple);
        LayoutShipPopup(Point { 320, 470 }, r);
        EXPECT_EQ(L().rowCount, c.rows) << c.ships << " " << c.multiple;
        EXPECT_EQ(L().hasClose, c.close);
        EXPECT_EQ(L().hasNone, c.none);
        EXPECT_EQ(L().hasAll, c.all);
        // Rows past the count must read -1, also when an earlier case with more rows had filled
        // them.
        for (int i = L().rowCount; i < kPopupRows; ++i)
            EXPECT_EQ(L().rows[i].left, -1);
    }
    ShipPopupRequest r = Request(3, true);
    LayoutShipPopup(Point { 320, 470 }, r);
    // Button rows are 16 high and ship rows 35, stacked upward from the anchor's y: 470, 454, 438,
    // 422, then 387, 352 and 317. The width is 96, from 320 to 416.
    EXPECT_EQ(L().rows[0].top, 454);
    EXPECT_EQ(L().rows[0].bottom, 470);
    EXPECT_EQ(L().rows[1].top, 438);
    EXPECT_EQ(L().rows[2].top, 422);
    EXPECT_EQ(L().rows[3].top, 387);
    EXPECT_EQ(L().rows[3].bottom, 422);
    EXPECT_EQ(L().rows[5].top, 317);
    EXPECT_EQ(L().rows[5].right, 416);
}

TEST_F(ShipPopup, LongListsWrapBesideTheFirstColumn)
{
    // Twelve ship rows of 35 do not fit above y 400 with the three button rows.
    const struct {
        int anchorX;
        int secondColumnX;
    } cases[] = { { 600, 504 }, { 300, 396 }, { 543, 639 }, { 544, 448 } };
    // The second column lies 96 to the right of the first while the anchor's x is at most 543 (543
    // + 96 = 639). From 544 on it goes to the left instead (544 - 96 = 448).
    for (const auto& c : cases) {
        ShipPopupRequest r = Request(12, true);
        LayoutShipPopup(Point { c.anchorX, 400 }, r);
        ASSERT_EQ(L().rowCount, 15);
        int wrapped = -1;
        // The search starts at row 3 because the three button rows stay at the anchor. They reach
        // up to y 352, which leaves room for ten ship rows, the tenth ending at y 2.
        for (int k = 3; k < L().rowCount; ++k) {
            if (L().rows[k].left != c.anchorX) {
                wrapped = k;
                break;
            }
        }
        ASSERT_GT(wrapped, 3);
        EXPECT_EQ(L().rows[wrapped].left, c.secondColumnX) << c.anchorX;
        // The second column starts one ship row above the anchor.
        EXPECT_EQ(L().rows[wrapped].bottom, 400 - 35);
        for (int k = 0; k < L().rowCount; ++k)
            EXPECT_GE(L().rows[k].top, 0);
    }
}

TEST_F(ShipPopup, MultipleChoiceTogglesAndClosesOnlyOnClose)
{
    ShipPopupRequest r = Request(3, true);
    const Point anchor { 320, 470 };
    LayoutShipPopup(anchor, r);
    // In multiple choice ship j has row 3 + j, so row 4 is the ship with index 1.
    const Rect close = L().rows[0], none = L().rows[1], all = L().rows[2], second = L().rows[4];

    HandleShipPopupClick(Centre(all), anchor, r);
    EXPECT_TRUE(r.open);
    EXPECT_TRUE(r.ticked[0] && r.ticked[1] && r.ticked[2]);
    HandleShipPopupClick(Centre(second), anchor, r);
    EXPECT_TRUE(r.open);
    EXPECT_TRUE(r.ticked[0] && !r.ticked[1] && r.ticked[2]);
    HandleShipPopupClick(Centre(none), anchor, r);
    EXPECT_TRUE(!r.ticked[0] && !r.ticked[1] && !r.ticked[2]);
    // Ticking leaves the latch alone, so the next press can follow at once. Only the press that
    // closes the popup sets it to 1.
    EXPECT_EQ(host->clickLatch, 0.0f);
    // Between the columns' edge and beyond: nothing.
    HandleShipPopupClick(Point { 417, 460 }, anchor, r);
    EXPECT_TRUE(r.open);
    HandleShipPopupClick(Centre(close), anchor, r);
    EXPECT_FALSE(r.open);
    EXPECT_EQ(host->clickLatch, 1.0f);
    EXPECT_EQ(host->panelChanged, 1);
}

TEST_F(ShipPopup, EdgesAreInclusiveAndTheSharedRowOfNoneAndAllTicks)
{
    ShipPopupRequest r = Request(3, true);
    const Point anchor { 320, 470 };
    // The pixel row y 438 belongs to both "None" (438..454) and "All" (422..438).
    HandleShipPopupClick(Point { 320, 438 }, anchor, r);
    EXPECT_TRUE(r.ticked[0] && r.ticked[1] && r.ticked[2]);
    // The right edge x 416 is inside, 417 is not.
    r = Request(3, true);
    HandleShipPopupClick(Point { 416, 400 }, anchor, r);
    EXPECT_TRUE(r.ticked[0]);
    r = Request(3, true);
    HandleShipPopupClick(Point { 417, 400 }, anchor, r);
    EXPECT_FALSE(r.ticked[0]);
}

TEST_F(ShipPopup, SingleChoicePicksOneAndCloses)
{
    const Point anchor { 289, 418 };
    ShipPopupRequest r = Request(5, false);
    LayoutShipPopup(anchor, r);
    // In single choice ship j has row 1 + j, after None, so row 3 is the ship with index 2.
    const Rect third = L().rows[3];
    HandleShipPopupClick(Centre(third), anchor, r);
    EXPECT_FALSE(r.open);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(r.ticked[j], j == 2);
    // The ticked ship clicked again: nothing ticked.
    r.open = true;
    HandleShipPopupClick(Centre(third), anchor, r);
    EXPECT_FALSE(r.open);
    for (int j = 0; j < 5; ++j)
        EXPECT_FALSE(r.ticked[j]);
    // "None" unticks and closes.
    r.open = true;
    // Ship 4 is ticked by hand, as the press before left no tick for None to clear.
    r.ticked[4] = true;
    LayoutShipPopup(anchor, r);
    HandleShipPopupClick(Centre(L().rows[0]), anchor, r);
    EXPECT_FALSE(r.open);
    EXPECT_FALSE(r.ticked[4]);
    // A miss leaves it open.
    r.open = true;
    HandleShipPopupClick(Point { 10, 10 }, anchor, r);
    EXPECT_TRUE(r.open);
}

TEST_F(ShipPopup, WithoutRowsTheNextClickCloses)
{
    ShipPopupRequest r = Request(0, false);
    // A popup without rows offers nothing to hit, so a press anywhere, even far from the anchor,
    // has to close it.
    HandleShipPopupClick(Point { 0, 0 }, Point { 231, 415 }, r);
    EXPECT_FALSE(r.open);
    EXPECT_EQ(host->clickLatch, 1.0f);
    // A closed request takes no click but still marks the panel changed.
    host->panelChanged = 0;
    ShipPopupRequest closed = Request(3, true);
    closed.open = false;
    HandleShipPopupClick(Point { 320, 460 }, Point { 320, 470 }, closed);
    EXPECT_EQ(host->panelChanged, 1);
    EXPECT_FALSE(closed.ticked[0]);
}

TEST_F(ShipPopup, RequestHoldsAtMost28Ships)
{
    ShipPopupRequest r;
    // The same ship is added each time: duplicates are accepted and count towards the limit. The
    // 29th Add returns false and leaves the count at 28.
    for (int i = 0; i < 28; ++i)
        EXPECT_TRUE(r.Add(Own(0), false));
    EXPECT_FALSE(r.Add(Own(0), false));
    EXPECT_EQ(r.count, 28);
}

} // namespace
