// The network screens in the front end's own loop, driven by injected input,
// with sessions on the loopback network.

#include "FrontEndFixture.h"
#include "frontend/FrontEndInternal.h"
#include "multiplayer/LobbyScreens.h"
#include "platform/KeyCodes.h"
#include "platform/net/Loopback.h"

#include <cstring>

using namespace platform;

namespace {

class NetworkScreens : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        if (IsSkipped())
            return;
        InstallLobbyScreens();
        LobbyScreens() = LobbyScreenState {};
        SetSessionFactory(
            [this] { return std::make_unique<MULTIPLAYER>(network.MakeSession(), network.MakeDiscovery()); });
    }
    void TearDown() override
    {
        DeleteSessionObject();
        SetSessionFactory(nullptr);
        SetMultiplayerScreens(nullptr);
        FrontEndTest::TearDown();
    }

    static std::function<void()> Key(uint8_t key, bool down)
    {
        return [key, down] { InjectKey(key, down); };
    }

    const WrapperButton& Button(int screen, int button) const { return WrapperScreenTable()[screen].buttons[button]; }

    // The centre of a button's box on a screen.
    static std::function<void()> ClickButton(int screen, int button)
    {
        const WrapperRect& r = WrapperScreenTable()[screen].buttons[button].destination;
        return Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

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
    EXPECT_EQ(Button(5, 1).state, kButtonGreyed);
    EXPECT_EQ(Button(5, 1).action, kActionInert);

    Run(5,
        { Type({ DIK_N, DIK_E, DIK_L }), Nothing(), Key(DIK_RETURN, true), Nothing(), Key(DIK_RETURN, false),
            Nothing() });
    EXPECT_STREQ(LobbyScreens().playerNameEntry, "nel");
    EXPECT_EQ(Wrapper().wrapperScreen, 6);
}

TEST_F(NetworkScreens, TheAddressMovesOnByTabOnlyFromAFilledFieldAndNeedsAllFour)
{
    Run(8, { Nothing(), Key(DIK_TAB, true), Nothing(), Key(DIK_TAB, false), Nothing() });
    EXPECT_EQ(LobbyScreens().hostAddressField, 0) << "Tab from an empty field does not move";

    Run(8,
        { Type({ DIK_1, DIK_9, DIK_2, DIK_1 }), Nothing(), Key(DIK_TAB, true), Nothing(), Key(DIK_TAB, false),
            Type({ DIK_1 }), Nothing(), Key(DIK_RETURN, true), Nothing(), Key(DIK_RETURN, false), Nothing() });
    EXPECT_STREQ(LobbyScreens().hostAddressFields[0], "192");
    EXPECT_EQ(LobbyScreens().hostAddressField, 1) << "Tab stops at the empty field it moved to";
    EXPECT_STREQ(LobbyScreens().hostAddressFields[1], "1");
    EXPECT_EQ(Wrapper().wrapperScreen, 8) << "Enter with empty fields does nothing";
    EXPECT_EQ(Button(8, 4).state, kButtonGreyed);
}

TEST_F(NetworkScreens, TheHostSettingsLimitEachForceByTheOther)
{
    const WrapperRect& three = WrapperScreenTable()[11].buttons[9].destination;
    Run(11, { Nothing(), Click(three.left + 5, three.top + 5), Nothing() });
    EXPECT_EQ(LobbyScreens().hostForceA, 3);
    EXPECT_EQ(LobbyScreens().forceBMaximum, 1);
    EXPECT_EQ(LobbyScreens().forceAMaximum, 3);
}

TEST_F(NetworkScreens, AJoinerSeesNoStartAndTakesOnlySeatsTheForcesAllow)
{
    // The connection screen makes the session object.
    Run(6, { Nothing(), ClickButton(6, 1), Nothing() });
    MULTIPLAYER* joiner = SessionObject();
    ASSERT_NE(joiner, nullptr);
    EXPECT_EQ(LobbyScreens().chosenConnection, &joiner->connections[1]);

    MULTIPLAYER host(network.MakeSession(), network.MakeDiscovery());
    host.playerName = "Host";
    host.sessionName = "Savo";
    ASSERT_TRUE(host.NewSession());
    joiner->playerName = "Join";
    joiner->NewConnection(&joiner->connections[1]);
    joiner->EnumSessions();
    ASSERT_FALSE(joiner->sessions.empty());
    joiner->chosenSession
        = joiner->sessions[0].found.address.host + ":" + std::to_string(joiner->sessions[0].found.address.port);
    ASSERT_TRUE(joiner->JoinSession());
    host.MultGetMessage();
    // What the host's LOBBY INFO would have said.
    joiner->forceASetting = 1;
    joiner->forceBSetting = 2;

    Run(12, { Nothing(), ClickButton(12, 3), Nothing(), ClickButton(12, 6), Nothing() });
    EXPECT_EQ(Button(12, 0).state, kButtonOwnDrawing) << "Start is the host's";
    EXPECT_EQ(Button(12, 0).action, kActionInert);
    EXPECT_EQ(Button(12, 3).action, kActionInert) << "Force A has one seat";
    EXPECT_EQ(Button(12, 6).action, kActionHandler);
    EXPECT_EQ(joiner->lobbySeat, 5);
    EXPECT_STREQ(joiner->lobbySlots[5].name, "Join");
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(joiner->lobbySlots[s].id != 0, s == 5) << "seat " << s;
    host.UpdateLobby();
    EXPECT_EQ(host.lobbySlots[5].id, joiner->localId) << "the seat taken is announced";

    // Back leaves the session and deletes the object.
    Run(12, { Nothing(), ClickButton(12, 11), Nothing() });
    EXPECT_EQ(SessionObject(), nullptr);
    EXPECT_EQ(Wrapper().wrapperScreen, 0);
}
