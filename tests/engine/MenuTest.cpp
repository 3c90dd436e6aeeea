/*
 * Drives menus, single menu items and sliding drawers through hit tests, blits and draws, then
 * checks state, log lines and back-buffer pixels. Where pictures matter, a scripted host supplies
 * bitmaps by folder and name, and host.back receives the drawing. Clicks and draws work together
 * across frames: a hit on a parent item opens its sub-menu, and the next Draw shows it. The steps
 * within a test therefore build on each other and cannot be reordered.
 */
#include "engine/Menu.h"

#include "UiKitFixtures.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuHitTest, AnswersTheItemUnderThePoint)
{
    Menu menu;
    ASSERT_TRUE(menu.AddItem(0, 0, 10, 10, false, 1, 11));
    ASSERT_TRUE(menu.AddItem(10, 0, 20, 10, false, 2, 22)); // shares the edge x = 10
    ASSERT_TRUE(menu.AddItem(30, 0, 40, 10, true, 3, 33));
    // Sub-menus are addressed by the item's index, not its id: the item with id 3 was added third,
    // so its index is 2.
    menu.GetSubMenu(2)->AddItem(100, 100, 120, 120, false, 7, 77);

    // The rows run in order on one menu. The (35, 5) row opens the sub-menu that makes (5, 5)
    // answer nothing and (110, 110) answer 7.
    const struct {
        int x, y;
        bool toggle;
        int id, value;
    } steps[] = {
        { 5, 5, true, 1, 11 }, { 10, 5, true, 2, 22 }, // on the shared edge the later item wins
        { 50, 50, true, 0, 0 }, // nothing there
        { 35, 5, true, 3, 33 }, // opens the sub-menu
        { 5, 5, true, 0, 0 }, // parent items are dead while a sub-menu is open
        { 110, 110, true, 7, 77 }, // the open sub-menu answers
    };
    for (const auto& s : steps) {
        // A new command for each step keeps the previous hit from passing as this step's answer.
        MenuCommand command;
        menu.HitTest(s.x, s.y, command, s.toggle);
        EXPECT_EQ(command.id, s.id) << s.x << "," << s.y;
        EXPECT_EQ(command.value, s.value) << s.x << "," << s.y;
    }
    // The hit inside the sub-menu in the last row left it open, so CloseAll has something to
    // close.
    EXPECT_TRUE(menu.AnyOpen());
    menu.CloseAll();
    EXPECT_FALSE(menu.AnyOpen());
}

TEST(MenuHitTest, HoldsAtMost160Items)
{
    Menu menu;
    for (int i = 0; i < Menu::kMaxItems; ++i)
        ASSERT_TRUE(menu.AddItem(i, 0, i, 0, false, i + 1, 0));
    // The refused add must leave the count at kMaxItems, which the next check confirms.
    EXPECT_FALSE(menu.AddItem(0, 0, 1, 1, false, 999, 0));
    EXPECT_EQ(menu.GetCount(), Menu::kMaxItems);
    menu.SetItemRect(5, 300, 300, 310, 310);
    EXPECT_EQ(menu.GetItemRect(5).left, 300);
}

TEST(MenuItemLoad, MissingBitmapLogsAndAnswersWithoutABox)
{
    uikit::ScriptedHost host;
    platform::LogCapture log;
    MenuItem item;
    EXPECT_FALSE(item.Load("MenuInterface", "Gone.bmp", 0, 0, 10, 10, kMenuBltWait, true));
    EXPECT_FALSE(item.HasSurface());
    EXPECT_TRUE(log.Contains("MenuItem::Load() - could not read \"MenuInterface\\Gone.bmp\""));
    // A failed load leaves the item usable: blitting without a surface answers false.
    EXPECT_FALSE(item.BltFast(host.back));

    // Where a box can be shown it names the file.
    std::vector<std::string> boxes;
    // The callback holds boxes by reference, so it is valid only while this test's locals live.
    engine::Ui().messageBox = [&boxes](const std::string& text, const std::string& caption) {
        boxes.push_back(caption + ":" + text);
        return true;
    };
    EXPECT_FALSE(item.Load("MenuInterface", "Gone.bmp", 0, 0, 10, 10, kMenuBltWait, true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Menu Load Error:Gone.bmp");

    // A name that is not a BMP is skipped with a note and counts as done.
    log.Clear();
    EXPECT_TRUE(item.Load("MenuInterface", "Photo.jpg", 0, 0, 10, 10, kMenuBltWait, true));
    EXPECT_TRUE(log.Contains("Trying to load a jpeg!"));
}

TEST(MenuItemBlt, CutsAtTheDestinationEdgeWithoutSqueezing)
{
    uikit::ScriptedHost host;
    host.AddBitmap("MenuInterface\\Bar.bmp", 40, 10, platform::Rgb565(255, 0, 0));
    MenuItem item;
    ASSERT_TRUE(item.Load("MenuInterface", "Bar.bmp", 620, 0, 660, 10, kMenuBltWait, true));
    // Blt rewrites both rectangles when it cuts, so the test passes local copies. The 40-pixel bar
    // starts at x = 620 on a 640-wide buffer: 20 columns fit, giving dst.right 640 and src.right
    // 20.
    Rect dst = item.GetDestRect();
    Rect src = item.GetSourceRect();
    EXPECT_TRUE(item.Blt(host.back, dst, src, kMenuBltWait));
    EXPECT_EQ(dst.right, 640);
    EXPECT_EQ(src.right, 20);
    EXPECT_EQ(host.back.GetPixel(639, 5), platform::Rgb565(255, 0, 0));

    // Cutting on the left moves both rectangles by the same amount. With dst.left at -5, five
    // source columns are skipped, so src.left goes from 0 to 5 and the picture keeps its scale.
    Rect offLeft { -5, 0, 35, 10 };
    Rect whole { 0, 0, 40, 10 };
    EXPECT_TRUE(item.Blt(host.back, offLeft, whole, kMenuBltWait | kMenuBltKeySrc));
    EXPECT_EQ(offLeft.left, 0);
    EXPECT_EQ(whole.left, 5);
}

TEST(MenuDraw, LoadsOpenMenusAndReleasesClosedOnes)
{
    uikit::ScriptedHost host;
    host.AddBitmap("MenuInterface\\Main.bmp", 20, 20, platform::Rgb565(0, 255, 0));
    host.AddBitmap("MenuInterface\\Sub.bmp", 10, 10, platform::Rgb565(0, 0, 255));
    Menu menu;
    menu.Load("MenuInterface", "Main.bmp", 0, 0, 20, 20, kMenuBltWait, false);
    menu.AddItem(0, 0, 19, 19, true, 1, 0);
    menu.GetSubMenu(0)->Load("MenuInterface", "Sub.bmp", 100, 100, 110, 110, kMenuBltWait, false);

    menu.open = true;
    menu.Draw();
    EXPECT_TRUE(menu.HasSurface());
    EXPECT_EQ(host.back.GetPixel(5, 5), platform::Rgb565(0, 255, 0));
    // The sub-menu is still closed, so its area stays black although its bitmap is registered.
    EXPECT_EQ(host.back.GetPixel(105, 105), 0);

    MenuCommand command;
    // Hitting the parent item with toggle set opens sub-menu 0; its picture is checked after the
    // following Draw.
    menu.HitTest(5, 5, command, true);
    menu.Draw();
    EXPECT_TRUE(menu.GetSubMenu(0)->HasSurface());
    EXPECT_EQ(host.back.GetPixel(105, 105), platform::Rgb565(0, 0, 255));

    // The root's open flag is cleared directly and CloseAll shuts the sub-menu. Both surfaces are
    // checked after one more Draw, the call that sees the closed state.
    menu.open = false;
    menu.CloseAll();
    menu.Draw();
    EXPECT_FALSE(menu.HasSurface());
    EXPECT_FALSE(menu.GetSubMenu(0)->HasSurface());
}

TEST(SlidingMenu, OpensFromItsHandleStripAndStaysWhileHovered)
{
    uikit::ScriptedHost host;
    host.AddBitmap("MenuInterface\\FunctionBar\\Bar.bmp", 100, 40, platform::Rgb565(200, 200, 0));
    SlidingMenu drawer(SlidingMenu::Left);
    drawer.Load("MenuInterface\\FunctionBar", "Bar.bmp", 0, 100, 100, 140, kMenuBltWait, true);
    drawer.AddItem(0, 100, 49, 139, true, 1, 0);
    drawer.AddItem(50, 100, 99, 139, true, 2, 0);

    // Each Draw moves the drawer half its travel and stops at 0 or 1. The bar is 100 pixels wide,
    // so the 10 % strip covers about x 0 to 10: x = 5 starts the slide, x = 50 does not. Halves
    // are exact in a float, so plain equality works.
    const struct {
        int x, y;
        float progress;
    } steps[] = {
        { 50, 120, 0.0f }, // on the drawer but outside the 10 % strip: stays shut
        { 5, 120, 0.5f }, // the strip
        { 50, 120, 1.0f }, // now anywhere on it keeps it coming
        { 90, 120, 1.0f },
        { 300, 300, 0.5f }, // away: slides back
        { 300, 300, 0.0f },
        { 300, 300, 0.0f },
    };
    for (const auto& s : steps) {
        drawer.Draw(s.x, s.y);
        EXPECT_EQ(drawer.GetProgress(), s.progress) << s.x << "," << s.y;
    }
}

TEST(SlidingMenu, ClickTogglesOneSubMenuAtATime)
{
    uikit::ScriptedHost host;
    SlidingMenu drawer(SlidingMenu::Left);
    // No picture is loaded here: clicks are resolved from the item rectangles alone.
    drawer.AddItem(0, 0, 9, 9, true, 1, 10);
    drawer.AddItem(10, 0, 19, 9, true, 2, 20);
    drawer.GetSubMenu(0)->AddItem(100, 0, 109, 9, false, 5, 50);

    float pressed = 0.0f;
    MenuCommand command;
    drawer.Click(5, 5, command, true, pressed);
    EXPECT_EQ(command.id, 1);
    EXPECT_EQ(pressed, 1.0f);
    EXPECT_TRUE(drawer.IsSubMenuOpen(0));

    command = MenuCommand {};
    drawer.Click(105, 5, command, true, pressed);
    EXPECT_EQ(command.id, 5); // the open sub-menu's item

    drawer.Click(15, 5, command, true, pressed);
    EXPECT_FALSE(drawer.IsSubMenuOpen(0)); // opening one closes every other
    EXPECT_TRUE(drawer.IsSubMenuOpen(1));
    drawer.Click(15, 5, command, true, pressed);
    EXPECT_FALSE(drawer.IsSubMenuOpen(1)); // a second click closes it

    // A drawer that starts to slide back closes its sub-menus.
    drawer.Click(5, 5, command, true, pressed);
    // Put fully out with sub-menu 0 open, so one Draw with the pointer far away must both retreat
    // to 0.5 and close it.
    drawer.SetProgress(1.0f);
    drawer.Draw(600, 400);
    EXPECT_EQ(drawer.GetProgress(), 0.5f);
    EXPECT_FALSE(drawer.AnyOpen());
}

} // namespace
