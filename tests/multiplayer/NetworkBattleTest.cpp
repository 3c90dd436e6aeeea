// Two battlesim processes play a network battle over ENet on 127.0.0.1: both
// must print the same ships, result and "sync:" line. Killing either side
// lets the other finish within the bounds of its waits.

#include "support/TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// The lines a network battle prints: ships, result and sync.
std::string Summary(const std::string& output)
{
    std::string out;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind("ship: ", 0) == 0 || line.rfind("result: ", 0) == 0 || line.rfind("sync: ", 0) == 0)
            out += line + "\n";
        at = end == std::string::npos ? output.size() : end + 1;
    }
    return out;
}

// Ports of their own for each test program run, two per pair (the game port and the query port).
uint16_t PortFor(int pair)
{
    return static_cast<uint16_t>(30000 + (getpid() % 2000) * 16 + pair * 2);
}

struct Pair {
    std::string host, joiner;
    int hostStatus = -1, joinerStatus = -1;
};

Pair RunPair(const std::string& scenario, int seed, uint16_t port, const std::string& extra = "")
{
    std::string data = testsupport::GamedataPath("");
    std::string sim = testsupport::BinPath("battlesim");
    std::string common = " --data " + Quote(data) + " --seed " + std::to_string(seed) + " --speed 2000 " + extra;
    Pair p;
    std::thread hostThread([&] {
        p.host = testsupport::RunCommand(sim + common + " --until-end --scenario "
                + Quote(data + "/Scenarios/Tests/" + scenario) + " --host " + std::to_string(port) + " 2>/dev/null",
            &p.hostStatus);
    });
    usleep(200000);
    p.joiner = testsupport::RunCommand(
        sim + common + " --until-end --join 127.0.0.1:" + std::to_string(port) + " 2>/dev/null", &p.joinerStatus);
    hostThread.join();
    return p;
}

} // namespace

TEST(NetworkBattles, BothSidesPrintTheSameResult)
{
    int run = 0;
    for (int seed : { 3, 5, 9 }) {
        Pair p = RunPair("Night Torpedo Attack.scn", seed, PortFor(run++));
        EXPECT_EQ(p.hostStatus, 0) << seed;
        EXPECT_EQ(p.joinerStatus, 0) << seed;
        std::string summary = Summary(p.host);
        EXPECT_NE(summary.find("sync: "), std::string::npos) << p.host;
        EXPECT_NE(summary.find("result: over"), std::string::npos) << p.host;
        EXPECT_EQ(summary, Summary(p.joiner)) << "seed " << seed;
    }
}

TEST(NetworkBattles, KillingEitherSideLetsTheOtherFinish)
{
    std::string data = testsupport::GamedataPath("");
    std::string sim = testsupport::BinPath("battlesim");
    for (bool killHost : { false, true }) {
        uint16_t port = PortFor(killHost ? 5 : 4);
        std::string scenario = Quote(data + "/Scenarios/Tests/Night Torpedo Attack.scn");
        std::string common = " --data " + Quote(data) + " --seed 4 --speed 200 --until-end";
        pid_t hostPid = fork();
        if (hostPid == 0) {
            execl("/bin/sh", "sh", "-c",
                (sim + common + " --scenario " + scenario + " --host " + std::to_string(port)
                    + " >host.out 2>/dev/null")
                    .c_str(),
                nullptr);
            _exit(127);
        }
        usleep(200000);
        pid_t joinPid = fork();
        if (joinPid == 0) {
            execl("/bin/sh", "sh", "-c",
                ("exec " + sim + common + " --join 127.0.0.1:" + std::to_string(port) + " >join.out 2>/dev/null")
                    .c_str(),
                nullptr);
            _exit(127);
        }
        // Into the battle, then one side is gone at once.
        sleep(3);
        pid_t victim = killHost ? hostPid : joinPid;
        if (killHost) {
            // The host runs under sh: end the battlesim itself.
            std::string pids = testsupport::RunCommand("pgrep -P " + std::to_string(hostPid));
            if (!pids.empty())
                kill(std::stoi(pids), SIGKILL);
        }
        kill(victim, SIGKILL);
        pid_t survivor = killHost ? joinPid : hostPid;
        int status = 0;
        // The survivor plays on (the host with the lost side under its computer) or ends at once (a joiner
        // whose session is lost); either way it ends and prints.
        for (int i = 0; i < 1200 && waitpid(survivor, &status, WNOHANG) == 0; ++i)
            usleep(100000);
        bool ended = waitpid(survivor, &status, WNOHANG) != 0 || WIFEXITED(status);
        if (!ended)
            kill(survivor, SIGKILL);
        waitpid(victim, nullptr, 0);
        waitpid(survivor, nullptr, 0);
        EXPECT_TRUE(ended) << (killHost ? "joiner" : "host") << " did not finish";
        std::string out;
        testsupport::ReadFile(killHost ? "join.out" : "host.out", out);
        EXPECT_NE(out.find("sync: "), std::string::npos) << out;
    }
}
