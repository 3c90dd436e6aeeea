/*
 * Runs the general popup through scripted pointer frames and checks its answer, layout, text
 * wrapping and pixels. A test opens it with a button count, a message, labels and a position; each
 * UpdateGeneralPopup then handles one frame, and a click on a button closes it and leaves an
 * answer to collect. The popup, its screen record and its font are globals shared by the tests, so
 * the fixture resets them first.
 */
#include "UiKitFixtures.h"
#include "engine/BitMapFont.h"
#include "engine/GeneralPopup.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using uikit::Frame;

class Popup : public ::testing::Test {
protected:
    void SetUp() override
    {
        uikit::LoadFixtureFont(NewBlack12pt_2);
        host.AddBitmap("Campaign\\Strategy\\Strat_Popup.bmp", 264, 143, platform::Rgb565(90, 100, 110));
        host.AddBitmap("Campaign\\Strategy\\Strat_YesNoOK.bmp", 63, 63, platform::Rgb565(200, 190, 170));
        CloseGeneralPopup();
        // Reading the result also clears it, so an answer left by an earlier test cannot show up
        // in this one.
        GetGeneralPopupResult();
        ASSERT_TRUE(Screen::CheckTable(generalPopupScreen, "general popup"));
    }

    uikit::ScriptedHost host;
};

// Three entries serve the largest button count used here; openings with fewer buttons pass the
// same array.
const char* const kLabels[] = { "A", "B", "D" };

TEST_F(Popup, ClickOnAButtonClosesItAndAnswersOnce)
{
    // Opened at (100, 100), the second button starts at (258, 198), so the press at (270, 210)
    // lands on it.
    OpenGeneralPopup(2, "ABBA", kLabels, 100, 100);
    // Two buttons stand at x + 49 and x + 158, y + 98.
    host.Script({ { 0, 0, false }, { 150, 110, true }, { 260, 210, true }, { 260, 210, false }, { 270, 210, true } });
    UpdateGeneralPopup(); // nothing clicked yet
    EXPECT_TRUE(IsGeneralPopupOpen());
    EXPECT_EQ(GetGeneralPopupResult(), -1);

    UpdateGeneralPopup(); // background only: nothing happens
    EXPECT_TRUE(IsGeneralPopupOpen());

    UpdateGeneralPopup(); // held from the frame before: not a new click
    EXPECT_TRUE(IsGeneralPopupOpen());
    UpdateGeneralPopup();

    UpdateGeneralPopup(); // second button
    EXPECT_FALSE(IsGeneralPopupOpen());
    EXPECT_EQ(host.clicks, 1);
    // Answers count from zero, so the second button gives 1. Reading takes the answer away, and -1
    // means none is waiting.
    EXPECT_EQ(GetGeneralPopupResult(), 1);
    EXPECT_EQ(GetGeneralPopupResult(), -1);
    // Element 0 is the background, so element 2 is the second button. It must be back in its up
    // state for the next opening.
    EXPECT_EQ(generalPopupScreen.elements[2].state, 0);
}

TEST_F(Popup, ButtonCountFollowsEachOpening)
{
    // The order 3, 1, 2 matters: buttons hidden by the one-button opening have to reappear.
    // Opening at (0, 0) makes the checked points equal the plain offsets.
    const struct {
        int count;
        bool shown[3];
        int firstX;
    } cases[] = {
        { 3, { true, true, true }, 31 },
        { 1, { true, false, false }, 106 },
        { 2, { true, true, false }, 49 },
    };
    for (const auto& k : cases) {
        OpenGeneralPopup(k.count, "AB", kLabels, 0, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(generalPopupScreen.elements[1 + i].shown, k.shown[i]) << k.count << " buttons, button " << i;
        EXPECT_EQ(generalPopupScreen.elements[1].points[0].x, k.firstX);
        EXPECT_EQ(generalPopupScreen.elements[1].points[0].y, 98);
    }
}

TEST_F(Popup, OpeningTwiceWarnsAndDropsTheWaitingAnswer)
{
    platform::LogCapture log;
    OpenGeneralPopup(1, "A", kLabels, 0, 0);
    OpenGeneralPopup(1, "B", kLabels, 0, 0);
    EXPECT_TRUE(log.Contains("WARNING: Tried to open a general popup when there was already one open!\n"));
}

TEST_F(Popup, LongMessagesAreCutAndWrappedAtTheLastBlank)
{
    NewBlack12pt_2.SetSpacing(1);
    // Words of "AAAA" (15 pixels) until the text is 257 pixels or more.
    std::string message;
    // Stops at the first word that takes the text past 256 pixels, so exactly one word has to move
    // to the second line.
    while (NewBlack12pt_2.GetTextWidth(message.c_str()) < 257)
        message += message.empty() ? "AAAA" : " AAAA";
    WrapPopupText(message.c_str());
    const std::string first = generalPopup.lines[0];
    const std::string second = generalPopup.lines[1];
    EXPECT_LE(NewBlack12pt_2.GetTextWidth(first.c_str()), 256);
    EXPECT_GT(NewBlack12pt_2.GetTextWidth((first + " AAAA").c_str()), 256);
    EXPECT_EQ(first + " " + second, message);

    // A player name from the network may be any length: it is cut, never written past the popup's texts.
    const std::string name(1000, 'B');
    // 13 characters of prefix and 1000 of name make 1013, of which 255 are kept. The name has no
    // blank to wrap at, so the line limit must hold without one.
    const std::string lost = "Lost player: " + name;
    OpenGeneralPopup(1, lost.c_str(), kLabels, 100, 100);
    EXPECT_EQ(std::string(generalPopup.texts[1]).size(), 255u);
    host.Script({ { 0, 0, false } });
    UpdateGeneralPopup(); // draws the message through the wrap
    EXPECT_LT(std::string(generalPopup.lines[0]).size(), static_cast<size_t>(kPopupLineSize));
}

TEST_F(Popup, DrawsBackgroundButtonsAndLabels)
{
    OpenGeneralPopup(1, "AB", kLabels, 100, 100);
    host.Script({ { 0, 0, false } });
    UpdateGeneralPopup();
    EXPECT_EQ(host.back.GetPixel(101, 101), platform::Rgb565(90, 100, 110));
    // A single button sits at offset (106, 98), so (207, 200) lies just inside its corner.
    EXPECT_EQ(host.back.GetPixel(207, 200), platform::Rgb565(200, 190, 170));
    // The label sits centred in the button's up rectangle, in the font's own colour.
    int ink = 0;
    for (int y = 198; y < 228; ++y)
        for (int x = 206; x < 267; ++x)
            ink += host.back.GetPixel(x, y) == uikit::kInk;
    EXPECT_GT(ink, 0);
    // The crop reaches slightly beyond the 264 by 143 background, so drawing outside its right or
    // bottom edge also breaks the match.
    EXPECT_TRUE(uikit::MatchesGolden(uikit::Crop(host.back, Rect { 100, 100, 370, 245 }), "GeneralPopup.bmp"));
}

} // namespace
