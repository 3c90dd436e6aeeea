// Start-up to the main screen (goal: under 1 s after the build, without the
// title splash) and the processor time of the front end left idle on the
// main screen (goal: under 5 % of a core). Each run is a child process, as
// the program starts once per process; it runs on the null video back end in
// the generated data folder, with the splash switched off as the goal says.

#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "platform/Time.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a child reports through its pipe: seconds to the first main screen, and processor and wall seconds idle.
struct Report {
    double startUp = 0.0;
    double idleCpu = 0.0;
    double idleWall = 0.0;
};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program in a child until it has shown the main screen for idleSeconds.
bool RunChild(double idleSeconds, Report& report)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("TM_VIDEO", "null", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        if (chdir(TM_GAMEDATA_DIR) != 0)
            _exit(2);
        const double start = Now();
        Report r;
        double idleStart = -1.0, cpuStart = 0.0;
        SetWrapperIdleHook([&] {
            if (Wrapper().wrapperScreen != 0)
                return;
            const double now = Now();
            if (idleStart < 0.0) {
                r.startUp = now - start;
                idleStart = now;
                cpuStart = CpuSeconds();
            }
            if (now - idleStart >= idleSeconds) {
                r.idleWall = now - idleStart;
                r.idleCpu = CpuSeconds() - cpuStart;
                Wrapper().quitProgram = 1;
                WrapperState().done = 1;
            }
        });
        if (!game.StartUp())
            _exit(4);
        game.showTitleSwitch = 0;
        if (!game.StartEngine())
            _exit(5);
        game.StartAudio();
        game.RunTopLoop();
        game.ShutDown();
        const ssize_t written = write(fds[1], &r, sizeof r);
        _exit(written == sizeof r ? 0 : 3);
    }
    close(fds[1]);
    const bool ok = read(fds[0], &report, sizeof report) == sizeof report;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartUpToMainScreen(benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state) {
        Report r;
        if (!RunChild(0.0, r)) {
            state.SkipWithError("the program did not reach its main screen");
            return;
        }
        total += r.startUp;
        state.SetIterationTime(r.startUp);
    }
    state.counters["startup_s"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartUpToMainScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleMainScreenCpu(benchmark::State& state)
{
    double share = 0.0;
    for (auto _ : state) {
        Report r;
        if (!RunChild(3.0, r)) {
            state.SkipWithError("the program did not reach its main screen");
            return;
        }
        share += r.idleWall > 0.0 ? r.idleCpu / r.idleWall : 0.0;
    }
    state.counters["core_percent"] = 100.0 * share / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleMainScreenCpu)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
