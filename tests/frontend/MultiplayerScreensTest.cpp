// The network screens in the front end's own loop, driven by injected input,
// with sessions on the loopback network.

#include "FrontEndFixture.h"
#include "engine/UiHost.h"
#include "frontend/FrontEndInternal.h"
#include "multiplayer/LobbyScreens.h"
#include "panels/HoverHelp.h"
#include "platform/KeyCodes.h"
#include "platform/net/Loopback.h"
#include "support/GoldenFrame.h"

#include <cstring>

using namespace platform;

namespace {

// Fixture for tests that run the network screens through the front end's loop. Session objects
// come from a factory that draws on the fixture's own loopback network, so a session made by a
// screen and one built in a test body share a network and can find each other.
class NetworkScreens : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to check for
        // it and leave too.
        if (IsSkipped())
            return;
        InstallLobbyScreens();
        // The lobby state is shared by all tests in the process. Without a fresh value, a name or
        // address typed in one test would still be in the entry fields of the next.
        LobbyScreens() = LobbyScreenState {};
        SetSessionFactory(
            [this] { return std::make_unique<MULTIPLAYER>(network.MakeSession(), network.MakeDiscovery()); });
    }
    void TearDown() override
    {
        // The session object goes first, while the network that made its session and discovery
        // still exists. The factory is cleared next because its lambda holds this fixture's
        // address.
        DeleteSessionObject();
        SetSessionFactory(nullptr);
        SetMultiplayerScreens(nullptr);
        FrontEndTest::TearDown();
    }

    static std::function<void()> Key(uint8_t key, bool down)
    {
        // Returns a step for Run's list; the key changes when the step is called, not when the
        // list is built. Press and release are separate steps, so a test can let the loop run
        // while the key is held.
        return [key, down] { InjectKey(key, down); };
    }

    // Refers to the live screen table, so after Run it shows the state and action that the screens
    // last wrote there.
    const WrapperButton& Button(int screen, int button) const { return WrapperScreenTable()[screen].buttons[button]; }

    // The centre of a button's box on a screen.
    static std::function<void()> ClickButton(int screen, int button)
    {
        // The rectangle is read while the step list is being built, before Run starts, so the
        // button must already have its final place in the table by then.
        const WrapperRect& r = WrapperScreenTable()[screen].buttons[button].destination;
        return Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // TearDown deletes the session object before this member is destroyed.
    platform::net::LoopbackNetwork network;
};

} // namespace

TEST_F(NetworkScreens, TheMainScreenOffersMultiplayerAndANameIsNeededToGoOn)
{
    Run(0, { Nothing(), ClickButton(0, kMainMultiplayer), Nothing() });
    ASSERT_EQ(Wrapper().wrapperScreen, 5);

    // Enter with no name does nothing; Next stays greyed.
    Run(5, { Nothing(), Key(DIK_RETURN, true), Nothing(), Key(DIK_RETURN, false), Nothing() });
    EXPECT_EQ(Wrapper().wrapperScreen, 5);
    // Look and response are separate fields of a button, so the test checks that Next is both
    // drawn grey and inert.
    EXPECT_EQ(Button(5, 1).state, kButtonGreyed);
    EXPECT_EQ(Button(5, 1).action, kActionInert);

    Run(5,
        { Type({ DIK_N, DIK_E, DIK_L }), Nothing(), Key(DIK_RETURN, true), Nothing(), Key(DIK_RETURN, false),
            Nothing() });
    // The keys are injected without Shift, which gives lower case letters.
    EXPECT_STREQ(LobbyScreens().playerNameEntry, "nel");
    EXPECT_EQ(Wrapper().wrapperScreen, 6);
}

TEST_F(NetworkScreens, TheAddressMovesOnByTabOnlyFromAFilledFieldAndNeedsAllFour)
{
    Run(8, { Nothing(), Key(DIK_TAB, true), Nothing(), Key(DIK_TAB, false), Nothing() });
    EXPECT_EQ(LobbyScreens().hostAddressField, 0) << "Tab from an empty field does not move";

    // Four digits are typed into a field that keeps three: field 0 ends as "192" and the last 1 is
    // dropped. Had it spilled into field 1, that field would be filled and the held Tab could have
    // moved on to field 2.
    Run(8,
        { Type({ DIK_1, DIK_9, DIK_2, DIK_1 }), Nothing(), Key(DIK_TAB, true), Nothing(), Key(DIK_TAB, false),
            Type({ DIK_1 }), Nothing(), Key(DIK_RETURN, true), Nothing(), Key(DIK_RETURN, false), Nothing() });
    EXPECT_STREQ(LobbyScreens().hostAddressFields[0], "192");
    EXPECT_EQ(LobbyScreens().hostAddressField, 1) << "Tab stops at the empty field it moved to";
    EXPECT_STREQ(LobbyScreens().hostAddressFields[1], "1");
    EXPECT_EQ(Wrapper().wrapperScreen, 8) << "Enter with empty fields does nothing";
    // Two of the four fields hold text at this point, so the button that goes on stays grey.
    EXPECT_EQ(Button(8, 4).state, kButtonGreyed);
}

TEST_F(NetworkScreens, TheHostSettingsLimitEachForceByTheOther)
{
    const WrapperRect& three = WrapperScreenTable()[11].buttons[9].destination;
    Run(11, { Nothing(), Click(three.left + 5, three.top + 5), Nothing() });
    EXPECT_EQ(LobbyScreens().hostForceA, 3);
    // The expected limits fit a total of four: 3 chosen for Force A leaves 1 for Force B.
    EXPECT_EQ(LobbyScreens().forceBMaximum, 1);
    EXPECT_EQ(LobbyScreens().forceAMaximum, 3);
}

TEST_F(NetworkScreens, AJoinerSeesNoStartAndTakesOnlySeatsTheForcesAllow)
{
    // The connection screen makes the session object.
    Run(6, { Nothing(), ClickButton(6, 1), Nothing() });
    // This pointer is good until the Back click at the end of the test deletes the object; after
    // that only SessionObject() may be asked.
    MULTIPLAYER* joiner = SessionObject();
    ASSERT_NE(joiner, nullptr);
    EXPECT_EQ(LobbyScreens().chosenConnection, &joiner->connections[1]);

    // This local hides the fixture's own host member. It is built directly and not through the
    // factory, so the screens keep working on the joiner, and the test has to run the host's
    // message handling itself.
    MULTIPLAYER host(network.MakeSession(), network.MakeDiscovery());
    host.playerName = "Host";
    host.sessionName = "Savo";
    ASSERT_TRUE(host.NewSession());
    joiner->playerName = "Join";
    joiner->NewConnection(&joiner->connections[1]);
    // The host's session must be open before this search, or the list stays empty and there is
    // nothing to join.
    joiner->EnumSessions();
    ASSERT_FALSE(joiner->sessions.empty());
    // A session is chosen by a text key of host, colon and port, built from the address that the
    // search found.
    joiner->chosenSession
        = joiner->sessions[0].found.address.host + ":" + std::to_string(joiner->sessions[0].found.address.port);
    ASSERT_TRUE(joiner->JoinSession());
    host.MultGetMessage();
    // What the host's LOBBY INFO would have said.
    joiner->forceASetting = 1;
    joiner->forceBSetting = 2;

    // Button 3 asks for a Force A seat beyond the setting of 1 and must change nothing. Button 6
    // leads to seat 5, which Force B's setting of 2 allows.
    Run(12, { Nothing(), ClickButton(12, 3), Nothing(), ClickButton(12, 6), Nothing() });
    EXPECT_EQ(Button(12, 0).state, kButtonOwnDrawing) << "Start is the host's";
    EXPECT_EQ(Button(12, 0).action, kActionInert);
    EXPECT_EQ(Button(12, 3).action, kActionInert) << "Force A has one seat";
    EXPECT_EQ(Button(12, 6).action, kActionHandler);
    EXPECT_EQ(joiner->lobbySeat, 5);
    EXPECT_STREQ(joiner->lobbySlots[5].name, "Join");
    // An id of 0 marks a free seat. Comparing the two conditions checks in one pass that seat 5 is
    // taken and that the other seven are free.
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(joiner->lobbySlots[s].id != 0, s == 5) << "seat " << s;
    host.UpdateLobby();
    EXPECT_EQ(host.lobbySlots[5].id, joiner->localId) << "the seat taken is announced";

    // Back leaves the session and deletes the object.
    Run(12, { Nothing(), ClickButton(12, 11), Nothing() });
    EXPECT_EQ(SessionObject(), nullptr);
    EXPECT_EQ(Wrapper().wrapperScreen, 0);
}

TEST_F(NetworkScreens, ClaimingASecondColumnLeavesTheFirstAndInOneDivisionModeReleasesItsSeat)
{
    ASSERT_TRUE(World().LoadScenario("Scenarios\\Guadalcanal I.sch"));
    Run(6, { Nothing(), ClickButton(6, 2), Nothing() });
    MULTIPLAYER* m = SessionObject();
    ASSERT_NE(m, nullptr);
    m->playerName = "Host";
    ASSERT_TRUE(m->NewSession());
    // The side with at least two division columns.
    int side = -1;
    int columns[2] = { -1, -1 };
    for (int s = 0; s < 2 && side < 0; ++s) {
        // The columns are built for the player's side, so it is set before each call. The loop
        // stops at the first side that fits and leaves playerSide there for the screen.
        World().playerSide = s;
        int counts[4];
        int indices[4][10];
        frontend::BuildColumns(false, counts, indices);
        int found = 0;
        // Stopping at two keeps the writes inside columns. A side with counts 3, 0, 0, 0 fills one
        // entry and fails; if the next has 2, 0, 1, 0, its columns 0 and 2 overwrite that entry.
        for (int c = 0; c < 4 && found < 2; ++c) {
            if (counts[c] > 0)
                columns[found++] = c;
        }
        if (found == 2)
            side = s;
    }
    ASSERT_GE(side, 0);
    m->LocalPlayer()->side = side;
    // The session and the world each hold a copy of this mode, so the test changes both together.
    m->singleDivisionMode = 1;
    World().singleDivisionMode = 1;

    // Column c is claimed with button 8 + c, its plate is button 12 + c and its arrows start at
    // button 16 + 2c. Column 2 thus uses buttons 10, 14 and 20.
    Run(13, { Nothing(), ClickButton(13, 8 + columns[0]), Nothing(), ClickButton(13, 8 + columns[1]), Nothing() });
    const LobbyScreenState& s = LobbyScreens();
    EXPECT_EQ(s.huddleColumnMine[columns[0]], 0);
    EXPECT_EQ(s.huddleColumnMine[columns[1]], 1);
    EXPECT_EQ(s.huddleColumn, columns[1]);
    // The checks above read the screen's own state; these two read the session's seats, where the
    // release must show as well.
    EXPECT_EQ(m->divisionSlots[side][columns[0]].id, 0u) << "one division mode: the earlier seat is released";
    EXPECT_EQ(m->divisionSlots[side][columns[1]].id, m->localId);
    EXPECT_EQ(Button(13, 12 + columns[1]).state, kButtonSelected) << "the claimed column's plate is lit";
    // Hover help: each column with ships names its panel and swatch; the claimed one its two arrows too.
    const int o = 152 * columns[1];
    const WrapperRect& arrow = Button(13, 16 + 2 * columns[1]).destination;
    int divisionRows = 0, camouflageRows = 0, scrollRows = 0;
    bool claimedSwatch = false, claimedArrow = false;
    const HelpTable help = GetHelpTable(HelpTableId::Context31);
    // Rows 2 to 17 are sixteen, room for four columns with a panel, a swatch and two arrows each.
    // The count check covers a shorter table.
    for (int r = 2; r <= 17 && r < help.count; ++r) {
        const TooltipRecord& row = help.rows[r];
        // Copying into a string makes the comparisons below go by characters and not by pointer.
        const std::string text = row.text;
        divisionRows += text == "Select Division";
        camouflageRows += text == "Camouflage Pattern";
        scrollRows += text == "Scroll";
        // Columns are 152 pixels apart, so column 2's swatch is expected at 74 + 304 = 378.
        claimedSwatch |= text == "Camouflage Pattern" && row.left == 74 + o && row.top == 220 && row.style == 1;
        claimedArrow |= text == "Scroll" && row.left == arrow.left && row.top == arrow.top;
    }
    int withShips = 0;
    {
        int counts[4];
        int indices[4][10];
        frontend::BuildColumns(false, counts, indices);
        for (int c = 0; c < 4; ++c)
            withShips += counts[c] > 0;
    }
    EXPECT_EQ(divisionRows, withShips);
    EXPECT_EQ(camouflageRows, withShips);
    EXPECT_EQ(scrollRows, 2) << "only the claimed column's arrows";
    EXPECT_TRUE(claimedSwatch);
    EXPECT_TRUE(claimedArrow);

    // All divisions: a second claim keeps the first seat.
    m->singleDivisionMode = 0;
    // With the mode off in both places, claiming the first column again must leave the second
    // one's seat alone.
    World().singleDivisionMode = 0;
    Run(13, { Nothing(), ClickButton(13, 8 + columns[0]), Nothing() });
    EXPECT_EQ(m->divisionSlots[side][columns[0]].id, m->localId);
    EXPECT_EQ(m->divisionSlots[side][columns[1]].id, m->localId);
}

TEST_F(NetworkScreens, EveryBitmapTheScreensAndPanelsLoadExistsAtItsSize)
{
    struct Size {
        const char* path;
        int width, height;
    };
    const Size sizes[] = {
        { "WrapperScreens\\WrapperButtonsGrayedOut.bmp", 30, 30 },
        { "WrapperScreens\\MPIntroBase.bmp", 640, 480 },
        { "WrapperScreens\\CreateJoinButtonsL.bmp", 201, 122 },
        { "WrapperScreens\\CreateJoinButtonsD.bmp", 201, 122 },
        { "WrapperScreens\\PlayernameWindow.bmp", 262, 43 },
        { "WrapperScreens\\IPAddressWindow.bmp", 260, 43 },
        { "WrapperScreens\\SessionsWindow.bmp", 336, 310 },
        { "WrapperScreens\\SessionButtonsL.bmp", 444, 37 },
        { "WrapperScreens\\SessionButtonsD.bmp", 444, 37 },
        { "WrapperScreens\\MP_Exclusions.bmp", 30, 60 },
        { "WrapperScreens\\HostCreateBase.bmp", 640, 480 },
        { "WrapperScreens\\HostCreateL.bmp", 507, 72 },
        { "WrapperScreens\\HostCreateD.bmp", 507, 72 },
        { "WrapperScreens\\HostCreateGray.bmp", 507, 72 },
        { "WrapperScreens\\LobbyBase.bmp", 640, 480 },
        { "WrapperScreens\\LobbyButtonsL.bmp", 399, 36 },
        { "WrapperScreens\\LobbyButtonsD.bmp", 399, 36 },
        { "BitMaps\\ChatStrip.bmp", 640, 34 },
        { "Bitmaps\\MPPausedBG.bmp", 640, 480 },
        { "Bitmaps\\MPButtons.bmp", 32, 94 },
        { "Bitmaps\\Strat_Popup.bmp", 264, 143 },
    };
    for (const Size& s : sizes) {
        platform::Surface picture;
        // A picture that fails to load ends the test here, since its size would mean nothing; a
        // wrong size is reported and the loop goes on.
        ASSERT_TRUE(engine::UiLoadBitmap(s.path, picture)) << s.path;
        EXPECT_EQ(picture.Width(), s.width) << s.path;
        EXPECT_EQ(picture.Height(), s.height) << s.path;
    }
}

TEST_F(NetworkScreens, GoldenPicturesOfTheConnectionSessionHostAndLobbyScreens)
{
    // Parks the pointer in the corner, so that a position left by an earlier test cannot affect
    // the pictures.
    platform::InjectMouseMove(0, 0);
    platform::PumpEvents();
    Run(6, { ClickButton(6, 2), Nothing() });
    Draw(6);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/net_screen6"));
    MULTIPLAYER* m = SessionObject();
    ASSERT_NE(m, nullptr);
    // No session has been opened on the network yet, which gives screen 9 its empty list.
    m->NewConnection(&m->connections[1]);
    Draw(9);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/net_screen9_empty"));
    Draw(11);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/net_screen11"));

    // Scenario, name and force settings are fixed before the lobby is drawn, since the golden
    // picture depends on them. The session is opened before the seat is taken.
    ASSERT_TRUE(World().LoadScenario("Scenarios\\Tutorial I.sch"));
    m->playerName = "Tovey";
    m->forceASetting = 2;
    m->forceBSetting = 1;
    ASSERT_TRUE(m->NewSession());
    m->TakeLobbySeat(1);
    Draw(12);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/net_screen12"));
}
