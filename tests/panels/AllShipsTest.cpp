// The All Ships screen: where each kind of ship lands in the 28 slots, the
// order of sightings, the division gaps and captions, the Continue box and
// the ends of the modal loop.

#include "panels/AllShips.h"

#include "PanelFixture.h"
#include "engine/BitMapFont.h"
#include "engine/UiHost.h"

#include <array>
#include <memory>

namespace platform::detail {
extern bool quitRequested;
}

namespace {

using namespace panels;

class AllShips : public paneltest::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panels::Init_Ship_List();
        for (int i = 0; i < 3; ++i)
            w.visibleToPlayer[w.playerSide][i] = 4;
        for (int i = 0; i < 2; ++i)
            w.visibleToPlayer[w.enemySide][i] = 2;
    }
    int SlotOf(const Ship* s)
    {
        for (int i = 0; i < kShipListSlots; ++i)
            if (KnownShipList()[i] == s)
                return i;
        return -1;
    }
    platform::Surface screen { 640, 480 };
};

TEST_F(AllShips, SlotsByKindInABattle)
{
    struct Expect {
        int own[3];
        int enemy[2];
    };
    const struct {
        const char* name;
        int ownStates[3];
        bool enemiesSeen;
        Expect slots;
    } cases[] = {
        { "two in, one sunk, two enemies", { 0, 2, 0 }, true, { { 0, 13, 1 }, { 27, 26 } } },
        { "all own out, enemies listed", { 2, 3, 4 }, true, { { 11, 12, 13 }, { 27, 26 } } },
        { "no enemy listed, one out", { 0, 0, 1 }, false, { { 0, 1, 13 }, { -1, -1 } } },
        { "all in", { 0, 0, 0 }, true, { { 0, 1, 2 }, { 27, 26 } } },
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i)
            Own(i)->state = c.ownStates[i];
        for (int i = 0; i < 2; ++i)
            w.visibleToPlayer[w.enemySide][i] = c.enemiesSeen ? 2 : 0;
        DrawAllShipsScreen(screen, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(SlotOf(Own(i)), c.slots.own[i]) << c.name << " own " << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(SlotOf(Enemy(i)), c.slots.enemy[i]) << c.name << " enemy " << i;
        // The first caption stands above slot 0 whatever it holds.
        EXPECT_GE(AllShipsCaptionCount(), 1) << c.name;
    }
    for (int i = 0; i < 3; ++i)
        Own(i)->state = 0;
}

TEST_F(AllShips, LaterSightingsStandFirstAndShowLower)
{
    w.RecordSighting(Enemy(0));
    w.RecordSighting(Enemy(1));
    w.RecordSighting(Enemy(0));
    // Without the hook the battle keeps no order; with it, each ship once.
    EXPECT_EQ(SightingCount(), 0);
    InstallDivisionPanelHooks();
    w.RecordSighting(Enemy(0));
    w.RecordSighting(Enemy(1));
    w.RecordSighting(Enemy(0));
    EXPECT_EQ(SightingCount(), 2);
    EXPECT_TRUE(Sighted_Before(Enemy(0), Enemy(1)));
    EXPECT_FALSE(Sighted_Before(Enemy(1), Enemy(0)));
    DrawAllShipsScreen(screen, 0);
    // B (sighted later) stands in front in the list, so A takes slot 27, the top of column 3.
    EXPECT_EQ(SlotOf(Enemy(0)), 27);
    EXPECT_EQ(SlotOf(Enemy(1)), 26);
    EXPECT_LT(AllShipsRowPlace(27).y, AllShipsRowPlace(26).y);
    EXPECT_EQ(AllShipsRowPlace(27).x, 449);
    standin::SetPanelHooks(standin::PanelHooks {});
}

TEST_F(AllShips, BattleStartFillsTheFullListAndSpreadingTwiceChangesNothing)
{
    InstallDivisionPanelHooks();
    SetUpBattle();
    standin::SetPanelHooks(standin::PanelHooks {});
    ShipList& full = FullShipList();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(full[i], Own(i));
    EXPECT_EQ(full[3]->side, w.enemySide);
    DrawAllShipsScreen(screen, 2);
    EXPECT_EQ(full[27]->side, w.enemySide);
    EXPECT_EQ(full[26]->side, w.enemySide);
    std::array<Ship*, kShipListSlots> once;
    for (int i = 0; i < kShipListSlots; ++i)
        once[i] = full[i];
    Spread_Ship_List(full, 2);
    DrawAllShipsScreen(screen, 2);
    for (int i = 0; i < kShipListSlots; ++i)
        EXPECT_EQ(full[i], once[i]) << i;
}

TEST_F(AllShips, MultiplayerDivisionModeListsTheOwnDivisionFirst)
{
    QuietNetwork session;
    multiplayerSession = &session;
    w.singleDivisionMode = 1;
    const int division = Own(2)->division;
    Own(2)->division = division + 1;
    w.selectedShip = 2;
    // A ship of the player's side known only as a contact does not count as own.
    w.visibleToPlayer[w.playerSide][1] = 1;
    DrawAllShipsScreen(screen, 1);
    EXPECT_EQ(SlotOf(Own(2)), 0);
    EXPECT_EQ(SlotOf(Own(0)), 1);
    EXPECT_EQ(SlotOf(Own(1)), 27);
    // In a network battle only the first caption is drawn.
    EXPECT_EQ(AllShipsCaptionCount(), 1);
    EXPECT_FALSE(Is_Division_Break(1, KnownShipList(), 0, 1));
    Own(2)->division = division;
    w.singleDivisionMode = 0;
    w.selectedShip = 0;
}

// Services that name a commander for every ship, as a network battle's players do.
class NamingServices : public StandInPanelServices {
public:
    const char* ControllerName(const Ship*) const override { return "ANNE"; }
};

TEST_F(AllShips, NetworkBattleNamesTheCommanderBesideTheFirstCaption)
{
    battletest::InDataFolder in(testsupport::GamedataPath(""));
    if (!in.ok)
        GTEST_SKIP() << "the generated data set is not built";
    LoadOtherFonts();
    QuietNetwork session;
    multiplayerSession = &session;
    auto caption = [&]() {
        screen.Fill(0);
        DrawAllShipsScreen(screen, 0);
        std::vector<uint16_t> pixels;
        for (int y = 34; y <= 42; ++y)
            for (int x = 17; x <= 187; ++x)
                pixels.push_back(screen.GetPixel(x, y));
        return pixels;
    };
    const std::vector<uint16_t> plain = caption();
    NamingServices naming;
    SetPanelServices(&naming);
    const std::vector<uint16_t> named = caption();
    // The name is set right-aligned: only the right part of the caption box changes.
    int left = 0, right = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != named[i])
            ++((i % 171) < 85 ? left : right);
    }
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 0);
    SetPanelServices(host.get());
}

// Column 1 filled with ten ships of the player's side in the given divisions (by start).
class DivisionGaps : public AllShips {
protected:
    void Fill(const std::vector<int>& divisionsOfShips)
    {
        ShipList& full = FullShipList();
        for (Ship*& s : full)
            s = nullptr;
        fake.clear();
        for (size_t i = 0; i < divisionsOfShips.size(); ++i) {
            fake.push_back(std::make_unique<Ship>());
            Ship* s = fake.back().get();
            s->side = w.playerSide;
            s->index = static_cast<int>(i);
            s->division = s->originalDivision = divisionsOfShips[i];
            full[i] = s;
        }
    }
    std::vector<std::unique_ptr<Ship>> fake;
};

TEST_F(DivisionGaps, GapsAreHeldAndTheLastRowStaysOnTheScreen)
{
    const struct {
        std::vector<int> divisions;
        int gap;
    } cases[] = {
        { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { { 0, 0, 0, 1, 1, 1, 2, 2, 2, 2 }, 20 }, // (440 - 370) / 2 = 35, held to 20
        { { 0, 0, 1, 1, 2, 2, 3, 3, 4, 5 }, 13 }, // five breaks: 14 would end the last row at y 481
        { { 0, 1, 2, 3, 4, 5, 6, 7, 7, 7 }, 9 }, // seven breaks: 10 likewise
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 8 }, 8 }, // eight breaks: 8 x 8 = 64 fits
        { { 0, 0, 1 }, 20 },
    };
    for (const auto& c : cases) {
        Fill(c.divisions);
        EXPECT_EQ(Division_Gap(FullShipList(), 0, 2), c.gap);
        DrawAllShipsScreen(screen, 2);
        const int last = static_cast<int>(c.divisions.size()) - 1;
        EXPECT_LE(AllShipsRowPlace(last).y + 35, 480) << c.gap;
    }
}

TEST_F(AllShips, ContinueBoxAndTheEndsOfTheLoop)
{
    const struct {
        int x, y;
        bool on;
    } cases[]
        = { { 584, 428, true }, { 614, 458, true }, { 615, 440, false }, { 600, 427, false }, { 600, 459, false } };
    for (const auto& c : cases)
        EXPECT_EQ(IsOnAllShipsContinue(c.x, c.y), c.on) << c.x << "," << c.y;

    engine::UiHost saved = engine::Ui();
    int frames = 0;
    engine::Ui().flip = [&] { ++frames; };
    engine::Ui().cursor = [] { return Point { 614, 458 }; };
    engine::Ui().leftButtonDown = [&] { return frames >= 3; };
    RunAllShipsScreen(screen, 2);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(host->panelChanged, 1);
    EXPECT_EQ(host->clickLatch, 1.0f);

    // A closed window ends it too, though Continue is never pressed.
    frames = 0;
    engine::Ui().leftButtonDown = [] { return false; };
    platform::detail::quitRequested = true;
    RunAllShipsScreen(screen, 2);
    platform::detail::quitRequested = false;
    EXPECT_EQ(frames, 1);
    engine::Ui() = saved;
}

} // namespace
