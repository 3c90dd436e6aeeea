// Two whole programs on one machine fight a network battle, each driven as a
// player drives it: one hosts a generated battle, the other finds it by the
// typed address and joins; they take seats in the lobby, leave the huddle,
// chat in the battle, the host ends it, and both wait for each other's last
// state and reach the result screen.

#include "battle/GameWorld.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "multiplayer/LobbyScreens.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "platform/Time.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The generated data folder seen through links, with settings of its own: the network ports of this run.
std::string DataFolderCopy(const std::string& folder, int port)
{
    fs::create_directory(folder);
    auto file = [&](const std::string& name) { return folder + "/" + name; };
    for (const fs::directory_entry& e : fs::directory_iterator(testsupport::GamedataPath(""))) {
        std::string name = e.path().filename().string();
        if (name == "SavedGames" || name == "Options.dat" || name == "Replay.dat" || name == "Ini")
            continue;
        fs::create_symlink(e.path(), file(name));
    }
    fs::create_directory(file("SavedGames"));
    fs::create_directory(file("Ini"));
    for (const fs::directory_entry& e : fs::directory_iterator(testsupport::GamedataPath("Ini"))) {
        std::string name = e.path().filename().string();
        if (name != "VktLib.ini") {
            fs::create_symlink(e.path(), file("Ini/" + name));
            continue;
        }
        std::ifstream in(e.path());
        std::ofstream out(file("Ini/" + name));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("NETPORT", 0) == 0)
                line = "NETPORT = " + std::to_string(port);
            else if (line.rfind("NETQUERYPORT", 0) == 0)
                line = "NETQUERYPORT = " + std::to_string(port + 1);
            out << line << "\n";
        }
    }
    return folder;
}

int KeyOf(char c)
{
    const char* rows[] = { "1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm" };
    const int firsts[] = { platform::DIK_1, 0x10, platform::DIK_A, 0x2C };
    for (int r = 0; r < 4; ++r) {
        if (const char* at = std::strchr(rows[r], c))
            return firsts[r] + static_cast<int>(at - rows[r]);
    }
    return c == '.' ? platform::DIK_PERIOD : c == '\n' ? platform::DIK_RETURN : -1;
}

void Type(const std::string& text)
{
    for (char c : text) {
        int key = KeyOf(c);
        if (key < 0)
            continue;
        platform::InjectKey(static_cast<uint8_t>(key), true);
        platform::InjectKey(static_cast<uint8_t>(key), false);
    }
}

void Click(int x, int y)
{
    platform::InjectMouseMove(x, y);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
}

struct Action {
    std::function<bool()> ready;
    std::function<void()> act;
};

struct Driver {
    std::vector<Action> actions;
    size_t next = 0;
    int passes = 0;
    int cooldown = 0;
    std::vector<int> screensSeen;
    std::vector<uint8_t> keysToRelease;
    bool releaseButton = false;
    std::string chatSeen;
    uint32_t sync = 0;
    std::string title; // the scenario fought, as the result screen shows it
    int battleFrames = 0;
};

Driver driver;

bool OnScreen(int s)
{
    return Wrapper().wrapperScreen == s;
}

// The state both machines must agree on once the end copies are in.
uint32_t SyncChecksum()
{
    GameWorld& w = World();
    uint32_t crc = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            if (!s)
                continue;
            uint32_t values[3] = { static_cast<uint32_t>(s->state), 0, 0 };
            std::memcpy(&values[1], &s->structure, 4);
            std::memcpy(&values[2], &s->flotation, 4);
            for (uint32_t v : values)
                crc = crc * 16777619u ^ v;
        }
    }
    return crc;
}

bool BattleStarted()
{
    MULTIPLAYER* m = SessionObject();
    return m && game.redirect == 0 && m->redirectScreen == 0 && !World().paused && driver.battleFrames > 30;
}

void Drive()
{
    for (uint8_t key : driver.keysToRelease)
        platform::InjectKey(key, false);
    driver.keysToRelease.clear();
    if (driver.releaseButton)
        platform::InjectMouseButton(0, false);
    driver.releaseButton = false;
    ++driver.passes;
    // -1 stands for the battle.
    const int screen
        = game.world.battleOver || !SessionObject() || multiplayerSession == nullptr ? Wrapper().wrapperScreen : -1;
    if (driver.screensSeen.empty() || driver.screensSeen.back() != screen)
        driver.screensSeen.push_back(screen);
    if (screen == 17 && driver.sync == 0) {
        driver.sync = SyncChecksum() | 1u;
        driver.title = game.world.title;
    }
    if (driver.passes > 12000) {
        // Stuck: end the program as closing the window would.
        Wrapper().quitProgram = 1;
        WrapperState().done = 1;
        game.quitRequested = 1;
        return;
    }
    if (driver.cooldown > 0) {
        --driver.cooldown;
        return;
    }
    if (driver.next < driver.actions.size() && driver.actions[driver.next].ready()) {
        driver.actions[driver.next++].act();
        driver.cooldown = 4;
    }
}

void DriveBattle()
{
    ++driver.battleFrames;
    if (MULTIPLAYER* m = SessionObject()) {
        for (const BattleChatLine& line : m->battleChat) {
            if (driver.chatSeen.find(line.text) == std::string::npos)
                driver.chatSeen += line.text + ";";
        }
    }
    Drive();
}

void Hold(std::initializer_list<uint8_t> keys)
{
    for (uint8_t k : keys) {
        platform::InjectKey(k, true);
        driver.keysToRelease.push_back(k);
    }
}

Action On(int screen, std::function<void()> act)
{
    return { [screen] { return OnScreen(screen); }, std::move(act) };
}

Action ClickOn(int screen, int x, int y)
{
    return On(screen, [x, y] { Click(x, y); });
}

// From the main screen to the connection choice with a player name.
void Introduce(std::vector<Action>& a, const std::string& name)
{
    a.push_back(ClickOn(0, 170, 359)); // Multiplayer
    a.push_back(On(5, [name] { Type(name); }));
    a.push_back(ClickOn(5, 555, 400)); // Next
    a.push_back(ClickOn(6, 330, 190)); // TCP/IP Internet
    a.push_back(ClickOn(6, 555, 400)); // Next
}

// After the result: Close, then Exit from the main screen through the credits.
void Leave(std::vector<Action>& a)
{
    a.push_back(ClickOn(17, 599, 443));
    a.push_back(ClickOn(0, 170, 400));
    a.push_back(ClickOn(19, 320, 240));
    a.push_back(ClickOn(20, 320, 240));
}

std::vector<Action> HostScript(bool generated)
{
    std::vector<Action> a;
    Introduce(a, "host");
    a.push_back(ClickOn(7, 330, 190)); // Create
    a.push_back(ClickOn(7, 555, 400)); // Next
    a.push_back(On(10, [] { Type("sea"); }));
    a.push_back(ClickOn(10, 555, 400)); // Next
    if (generated) {
        a.push_back(ClickOn(11, 160, 90)); // the Battle Generator row
        a.push_back(ClickOn(11, 583, 448)); // Create: the session opens, the battle is generated
        a.push_back(ClickOn(15, 606, 440)); // Generate: on to the lobby
    } else {
        a.push_back(ClickOn(11, 160, 140)); // the first listed scenario
        a.push_back(ClickOn(11, 583, 448)); // Create: the session opens with its file
    }
    a.push_back(ClickOn(12, 150, 225)); // Force A, first seat
    a.push_back({ [] {
                     MULTIPLAYER* m = SessionObject();
                     return OnScreen(12) && m && m->players.size() == 2 && m->EveryoneSeated();
                 },
        [] { Click(584, 406); } }); // Start
    a.push_back(ClickOn(13, 581, 453)); // Continue
    // In the battle: once the joiner's line has arrived, END GAME from the F11 pop-out.
    a.push_back({ [] { return BattleStarted() && driver.chatSeen.find("join: hello") != std::string::npos; },
        [] { platform::InjectKey(platform::DIK_F11, true); } });
    a.push_back({ [] { return !World().battleOver; },
        [] {
            // The battle reads the button from frame to frame: down now, up at the next frame.
            platform::InjectKey(platform::DIK_F11, false);
            platform::InjectMouseMove(570, 38);
            platform::InjectMouseButton(0, true);
            driver.releaseButton = true;
        } });
    Leave(a);
    return a;
}

std::vector<Action> JoinerScript()
{
    std::vector<Action> a;
    Introduce(a, "join");
    a.push_back(ClickOn(7, 330, 245)); // Join
    a.push_back(ClickOn(7, 555, 400)); // Next
    const int fields[4] = { 228, 293, 357, 422 };
    const char* parts[4] = { "127", "0", "0", "1" };
    for (int f = 0; f < 4; ++f) {
        a.push_back(ClickOn(8, fields[f], 237));
        a.push_back(On(8, [part = std::string(parts[f])] { Type(part); }));
    }
    a.push_back(ClickOn(8, 555, 400)); // Next
    a.push_back({ [] { return OnScreen(9) && SessionObject() && !SessionObject()->sessions.empty(); },
        [] { Click(300, 120); } }); // the first session's row
    a.push_back({ [] { return OnScreen(9) && !LobbyScreens().chosenSession.empty(); },
        [] { Click(473, 404); } }); // Join: the lobby and the battle arrive
    a.push_back(ClickOn(12, 450, 225)); // Force B, first seat
    a.push_back(ClickOn(13, 581, 453)); // Continue, once the host has started the huddle
    // In the battle: Shift+Return opens the chat to all; the line, then Return sends it.
    a.push_back({ BattleStarted, [] { Hold({ platform::DIK_LSHIFT, platform::DIK_RETURN }); } });
    a.push_back({ [] { return game.redirect == 4; }, [] { Type("hello\n"); } });
    Leave(a);
    return a;
}

std::string Seen()
{
    std::string text;
    for (int s : driver.screensSeen)
        text += std::to_string(s) + " ";
    return text;
}

pid_t RunPlayer(const std::string& folder, int port, bool host, bool generated = true)
{
    DataFolderCopy(folder, port);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    setenv("TM_VIDEO", "null", 1);
    // Two programs keep their pace by the clock, as players' machines do (the tests' sleeps are otherwise none).
    platform::SetSleepFunction(nullptr);
    if (chdir(folder.c_str()) != 0)
        _exit(3);
    driver.actions = host ? HostScript(generated) : JoinerScript();
    SetWrapperIdleHook(Drive);
    game.battleFrameHook = DriveBattle;
    int result = RunGame();
    FILE* report = std::fopen("report.txt", "w");
    if (report) {
        std::fprintf(report, "result %d steps %s %zu/%zu\nscreens %s\nchat %s\nsync %08x\ntitle %s\n", result,
            driver.next == driver.actions.size() ? "all" : "stuck", driver.next, driver.actions.size(), Seen().c_str(),
            driver.chatSeen.c_str(), driver.sync, driver.title.c_str());
        std::fclose(report);
    }
    std::fflush(nullptr);
    _exit(result == 0 ? 0 : 4);
}

std::string Report(const std::string& folder)
{
    std::ifstream in(folder + "/report.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Line(const std::string& report, const std::string& key)
{
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

} // namespace

TEST(NetworkRun, TwoProgramsHostJoinChatFightAndBothReachTheResult)
{
    testsupport::ScratchDir dir;
    const std::string hostDir = dir.File("host");
    const std::string joinerDir = dir.File("joiner");
    // Ports of this run only, so that runs side by side do not meet.
    const int port = 30000 + static_cast<int>(getpid() % 5000) * 2;
    pid_t host = RunPlayer(hostDir, port, true);
    ASSERT_GT(host, 0);
    pid_t joiner = RunPlayer(joinerDir, port, false);
    ASSERT_GT(joiner, 0);
    int hostStatus = 0, joinerStatus = 0;
    waitpid(joiner, &joinerStatus, 0);
    waitpid(host, &hostStatus, 0);
    const std::string hostReport = Report(hostDir);
    const std::string joinerReport = Report(joinerDir);
    std::printf("host:\n%sjoiner:\n%s", hostReport.c_str(), joinerReport.c_str());
    EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0);
    EXPECT_TRUE(WIFEXITED(joinerStatus) && WEXITSTATUS(joinerStatus) == 0);
    EXPECT_EQ(Line(hostReport, "result").rfind("0 steps all", 0), 0u);
    EXPECT_EQ(Line(joinerReport, "result").rfind("0 steps all", 0), 0u);
    // Both went from the lobby through the huddle into the battle and on to the result.
    EXPECT_NE(Line(hostReport, "screens").find("11 15 12 13 -1 17 0 19 20"), std::string::npos);
    EXPECT_NE(Line(joinerReport, "screens").find("8 9 12 13 -1 17 0 19 20"), std::string::npos);
    EXPECT_NE(Line(hostReport, "chat").find("join: hello"), std::string::npos);
    const std::string sync = Line(hostReport, "sync");
    EXPECT_NE(sync, "00000000");
    EXPECT_EQ(sync, Line(joinerReport, "sync")) << "both machines end with the same state of every ship";
}

TEST(NetworkRun, AListedScenarioGoesToTheJoinerAndBothFightIt)
{
    testsupport::ScratchDir dir;
    const std::string hostDir = dir.File("host");
    const std::string joinerDir = dir.File("joiner");
    const int port = 30001 + static_cast<int>(getpid() % 5000) * 2;
    pid_t host = RunPlayer(hostDir, port, true, false);
    ASSERT_GT(host, 0);
    pid_t joiner = RunPlayer(joinerDir, port, false);
    ASSERT_GT(joiner, 0);
    int hostStatus = 0, joinerStatus = 0;
    waitpid(joiner, &joinerStatus, 0);
    waitpid(host, &hostStatus, 0);
    const std::string hostReport = Report(hostDir);
    const std::string joinerReport = Report(joinerDir);
    std::printf("host:\n%sjoiner:\n%s", hostReport.c_str(), joinerReport.c_str());
    EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0);
    EXPECT_TRUE(WIFEXITED(joinerStatus) && WEXITSTATUS(joinerStatus) == 0);
    EXPECT_NE(Line(hostReport, "screens").find("11 12 13 -1 17 0 19 20"), std::string::npos);
    EXPECT_NE(Line(joinerReport, "screens").find("8 9 12 13 -1 17 0 19 20"), std::string::npos);
    const std::string title = Line(hostReport, "title");
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, Line(joinerReport, "title")) << "the joiner fought the host's scenario";
    const std::string sync = Line(hostReport, "sync");
    EXPECT_NE(sync, "00000000");
    EXPECT_EQ(sync, Line(joinerReport, "sync"));
}
