// battlesim --data DIR (--scenario PATH | --load PATH) [--seed N] [--step SECONDS]
//           [--until MINUTES | --until-end] [--all-ai | --no-ai] [--accelerate] [--trace KIND]
//           [--turn MINUTES:HEADING] [--open-fire] [--star-shells] [--fire-torpedoes] [--dud-torpedoes]
//           [--save-at MINUTES PATH] [--seed-after-save N] [--save-as-is]
//           [--host PORT | --join ADDRESS:PORT] [--speed FACTOR]
//
// Loads a scenario or a saved game the way the game does (the working folder
// is the data folder), steps the battle with a fixed step and prints one line
// per ship, then the result and a checksum of the battle state.

#include "BattleHarness.h"
#include "FormationTrace.h"
#include "NetworkBattle.h"
#include "ReplayTrace.h"
#include "TorpedoTrace.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "battleview/Camera.h"
#include "battleview/Map.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/Bitmap.h"
#include "engine/Engine3D.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "scene/Flares.h"
#include "scene/FunnelSmoke.h"
#include "scene/OCEAN.h"
#include "scene/PATHPLOTTER.h"
#include "scene/SKY.h"
#include "ships/Collisions.h"
#include "ships/Combat.h"
#include "ships/MessageQueue.h"
#include "ships/SmokeScreen.h"
#include "ships/Targeting.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Written to stderr, so a script that reads the results from stdout does not get it. The callers
// return 2 right after it, the exit code for a bad command line.
void Usage()
{
    fprintf(stderr,
        "usage: battlesim --data DIR (--scenario PATH | --load PATH) [--seed N] [--step SECONDS]\n"
        "                 [--until MINUTES | --until-end] [--all-ai | --no-ai] [--accelerate] [--trace KIND]\n"
        "                 [--turn MINUTES:HEADING] [--open-fire] [--star-shells] [--fire-torpedoes]\n"
        "                 [--dud-torpedoes]\n"
        "                 [--save-at MINUTES PATH] [--seed-after-save N] [--save-as-is]\n"
        "                 [--map-command ID]... [--map-picture MINUTES PATH]\n"
        "                 [--record PATH | --replay PATH] [--3d-world null|gl] [--draw-every N]\n"
        "                 [--host PORT | --join ADDRESS:PORT] [--speed FACTOR]\n"
        "  --host PORT         a network battle: host it on PORT (and PORT+1 for session queries) with\n"
        "                      the scenario, wait for one joiner, play Force A under the computer\n"
        "  --join ADDR:PORT    join the network battle there; the scenario comes from the host;\n"
        "                      play Force B under the computer. Both print \"sync:\" at the end\n"
        "  --speed FACTOR      a network battle's game seconds per second of the clock (1)\n"
        "  --accelerate        run to the end as the game's ACCELERATE END does: 3-s steps whatever\n"
        "                      --step says, the player's divisions under the computer, nothing visual\n"
        "  --trace steps       print the clock and ship count every game minute\n"
        "  --trace ships       print each ship's changes of state, collisions, flooding and\n"
        "                      division as they happen, and every report posted\n"
        "  --trace formation   print each division's course and station error every game minute\n"
        "  --turn M:H          at game minute M order the player's divisions onto heading H\n"
        "  --trace gunnery     print every salvo, hit, fire and critical hit with the clock\n"
        "  --trace torpedo     print torpedo salvos, hits, duds, flotation lost and spread lifetimes\n"
        "  --trace checksum    print the checksum of the battle state after every step (to find\n"
        "                      the first step at which two runs part)\n"
        "  --trace camera      run the camera each step as a frame would; print each event report\n"
        "                      (clock, code, slot, cut or not, line) and each second's type and pose\n"
        "  --open-fire         every ship's batteries take the nearest enemy in sight\n"
        "                      (--all-ai, --no-ai and --open-fire act at the start of a scenario;\n"
        "                      a saved game keeps its division control and batteries' orders)\n"
        "  --star-shells       every ship's star shells are switched on at the nearest enemy in\n"
        "                      sight (the computer never orders them; the player does)\n"
        "  --fire-torpedoes    each ship fires one spread of all its mounts that reach the nearest\n"
        "                      enemy as soon as they can (a fire order for runs without the AI)\n"
        "  --dud-torpedoes     play with the realism setting that lets torpedoes fail\n"
        "  --save-at M PATH    save the battle at game minute M and go on; print the clock and the\n"
        "                      smoke puffs and flares in the air when it saves\n"
        "  --load PATH         start from a saved game instead of a scenario\n"
        "  --map-picture M P   at game minute M draw the tactical map and write the screen as a\n"
        "                      24-bit BMP to P; every --map-command ID is handled by the map first\n"
        "  --3d-world B        run the battle with its 3D world (sea, sky, moon, swell, wakes, beams,\n"
        "                      running lights, plot ribbons) in a scene drawn each step on the null\n"
        "                      or the GL back end, from behind the player's first ship; the result\n"
        "                      and checksum are those of the run without it; the effects draw and\n"
        "                      the funnels smoke\n"
        "  --draw-every N      with --3d-world, draw one frame every N steps (1), moving the scene\n"
        "                      by the time of those steps\n"
        "  --record PATH       record the battle's replay log into PATH, printing each event\n"
        "  --replay PATH       after the scenario loads, play the log PATH once through in 1-s\n"
        "                      steps, printing each event and every ship's last pose, and stop\n"
        "  --seed-after-save N the generator's seed right after saving and right after\n"
        "                      loading (a saved game holds no seed; default 1)\n"
        "  --save-as-is        after saving, go on without first setting what the saved game\n"
        "                      does not hold as a load sets it (frame slots, shell ring, AI\n"
        "                      clocks, line of sight, elevations, decals, the runner's set-up)\n");
}

// Hook for --trace gunnery: puts the battle clock in front of the line it is handed. The seconds
// are padded to five characters, so 7.5 prints as 07.50 and the lines stay aligned.
void PrintCombatLine(const char* line)
{
    const GameWorld& w = World();
    printf("trace: %02d:%02d:%05.2f %s\n", w.hours, w.minutes, static_cast<double>(w.seconds), line);
}

// With no player at the panels and no division AI, nothing opens fire: every
// ship's batteries are set to take the nearest enemy in sight.
void OpenFire()
{
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        // Bounded by kShipsPerSide as well as by the side's count, and empty slots are skipped, so
        // a gap in the ship list does no harm here.
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s)
                continue;
            s->mainTargetMode = kTargetModeNearest;
            s->secondaryTargetMode = kTargetModeNearest;
        }
    }
}

// The player's order that the computer never gives: every ship fires star shells at the
// nearest enemy in sight.
void FireStarShells()
{
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s)
                continue;
            s->starShellsOnOwn = 1;
            s->starShellTargetMode = kTargetModeNearest;
        }
    }
}

// The 3D view of --3d-world: one frame after each step, as the game's battle frame draws it.
void DrawWorldFrame(Engine3D& engine, platform::Surface& backBuffer, float dt)
{
    GameWorld& w = World();
    const Ship* lead = w.GetShip(w.playerSide, 0);
    // Without a first ship the camera keeps the pose it had, and the frame is still drawn.
    if (lead) {
        Vec3 p = lead->GetPosition();
        // The heading is in degrees and is turned into radians here; 0 points along +z and 90
        // along +x.
        float h = lead->GetHeading() * 0.017453292f;
        // The eye stands 300 units behind the ship at a height of 40. With heading 90 the sine is
        // 1 and the cosine 0, so the eye is at p.x - 300, p.z and the view direction is (300, -40,
        // 0): level with the ship's track and tilted down to the point on the water at its
        // position.
        Vec3 eye { p.x - 300.0f * std::sin(h), 40.0f, p.z - 300.0f * std::cos(h) };
        engine.cameraFrame->SetPosition(nullptr, eye);
        engine.cameraFrame->SetOrientation(nullptr, { p.x - eye.x, -eye.y, p.z - eye.z }, { 0, 1, 0 });
    }
    engine.ClearZBuffer();
    // A paused battle passes 0 seconds to the sky, so drawing more frames does not move its time
    // on. The objects below get the full dt either way.
    if (w.sky)
        w.sky->Update(w.paused ? 0.0f : dt);
    if (w.ocean)
        w.ocean->Update();
    engine.MoveObjects(dt);
    engine.Render(w.ocean, w.sky, w.IsNight(), &backBuffer);
    // Comes after the render, so the plotters of this step are still there to be drawn and do not
    // pile up from frame to frame.
    DestroyAllPathPlotters();
}

} // namespace

// Indexed by Ship::state in the same order as kStateNames in BattleHarness.cpp; keep the two
// alike, so that the trace and the final "ship:" lines use the same words.
const char* const kTraceStateNames[5] = { "normal", "sinking", "sunk", "out-of-action", "disengaged" };

// What the ship trace compares from one step to the next.
struct TracedShip {
    int state = 0;
    int division = 0;
    float flotation = 0.0f;
    float collisionTimer = -1.0f;
};
// Indexed by side and slot like World().ships. RememberShips fills it before the first step and
// TraceShipChanges brings it up to date after each one.
TracedShip traced[2][kShipsPerSide];

// Takes the ships' present values as the baseline. Without it the first step would be compared
// with the defaults of TracedShip, and a ship that starts in division 3 would be reported as
// detached from 0 to 3.
void RememberShips()
{
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < World().shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = World().ships[side][i];
            traced[side][i] = { s->state, s->division, s->flotation, s->collisionTimer };
        }
    }
}

// The seconds are cut, not rounded, so 59.9 prints as 59 and never as 60.
void TraceTime(char* when, size_t size)
{
    const GameWorld& w = World();
    snprintf(when, size, "%02d:%02d:%02d", w.hours, w.minutes, static_cast<int>(w.seconds));
}

// Called from the collision code through the observer, so it prints in the middle of a step, ahead
// of the lines TraceShipChanges prints for the same step.
void TraceCollision(const Ship* a, const Ship* b, float rel, int zone, bool squareHit)
{
    char when[16];
    TraceTime(when, sizeof when);
    printf("trace: %s %d %d %s collides with %d %d %s: course %.1f, zone %d%s\n", when, a->side, a->index, a->name,
        b->side, b->index, b->name, rel, zone, squareHit ? ", square hit" : "");
}

// The same change of division can show twice in the trace: here with the collision as its cause,
// and again from TraceShipChanges as a difference between two steps.
void TraceDetach(const Ship* ship, int from, int to)
{
    char when[16];
    TraceTime(when, sizeof when);
    printf("trace: %s %d %d %s leaves division %d after the collision, now in %d\n", when, ship->side, ship->index,
        ship->name, from, to);
}

// Compares each ship with its copy in traced, prints one line per difference and then replaces the
// copy. A change is therefore reported once, and several changes within one step appear as a
// single jump from the first value to the last.
void TraceShipChanges()
{
    const GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            TracedShip& was = traced[side][i];
            char when[16];
            snprintf(when, sizeof when, "%02d:%02d:%02d", w.hours, w.minutes, static_cast<int>(w.seconds));
            // Only a rise of more than 0.5 s counts as a new collision: from 2.0 to 10.0 prints,
            // while a fall from 10.0 to 9.9 or a small rise to 10.3 does not.
            if (s->collisionTimer > was.collisionTimer + 0.5f)
                printf("trace: %s %d %d %s collision, timer %.1f s\n", when, side, i, s->name, s->collisionTimer);
            // Only losses are printed. A rise is taken over silently below and becomes the value
            // the next loss is measured from.
            if (s->flotation < was.flotation)
                printf(
                    "trace: %s %d %d %s flotation %.1f -> %.1f\n", when, side, i, s->name, was.flotation, s->flotation);
            if (s->division != was.division)
                printf("trace: %s %d %d %s detached: division %d -> %d\n", when, side, i, s->name, was.division,
                    s->division);
            if (s->state != was.state) {
                // Keeps the index inside the five names; a state outside 0 to 4 is shown as
                // "normal", as SettleBattle does.
                int from = was.state >= 0 && was.state <= 4 ? was.state : 0;
                int to = s->state >= 0 && s->state <= 4 ? s->state : 0;
                printf("trace: %s %d %d %s state %s -> %s\n", when, side, i, s->name, kTraceStateNames[from],
                    kTraceStateNames[to]);
            }
            // Done even when nothing was printed, so the comparison always spans exactly one step
            // and small changes never add up to a late report.
            was = { s->state, s->division, s->flotation, s->collisionTimer };
        }
    }
}

// The map as the screen shows it at this moment, after the commands, written as a BMP.
bool WriteMapPicture(const std::vector<int>& commands, const std::string& path)
{
    LoadOtherFonts();
    platform::Surface screen(640, 480);
    // Handled in the order given on the command line, since a later command acts on the map as the
    // earlier ones left it.
    for (int id : commands)
        HandleMapCommand(id, 0);
    DrawMap(screen);
    ScreenShotWriter writer;
    writer.SetSurface(&screen);
    // The result is kept rather than returned at once, so that the map is shut down whether or not
    // the file could be written.
    const bool written = writer.Save(path.c_str());
    ShutDownMap();
    return written;
}

// A report that was not taken prints "refused" whatever cut says; cut only matters for one that
// was taken.
void TraceCameraReport(int code, int slot, bool taken, bool cut, const char* line)
{
    const GameWorld& w = World();
    printf("trace: %02d:%02d:%05.2f camera report %d slot %d %s \"%s\"\n", w.hours, w.minutes,
        static_cast<double>(w.seconds), code, slot,
        !taken    ? "refused"
            : cut ? "cut"
                  : "no cut",
        line);
}

void TraceCameraPose(const CAMERA& camera)
{
    const GameWorld& w = World();
    Vec3 p = camera.GetPosition();
    printf("trace: %02d:%02d:%05.2f camera type %d/%d at %.1f %.1f %.1f heading %.1f pitch %.1f\n", w.hours, w.minutes,
        static_cast<double>(w.seconds), camera.type, camera.subMode, static_cast<double>(p.x), static_cast<double>(p.y),
        static_cast<double>(p.z), static_cast<double>(camera.GetHeading()), static_cast<double>(camera.GetPitch()));
}

// Works in phases whose order matters: the options are parsed and checked, paths made absolute,
// the data folder entered, the optional 3D engine created, the tables loaded, and a battle started
// and stepped until it is over or its time limit comes. Exit code 2 means a bad command line and 1
// a failure later on; a network battle returns the result of RunNetworkBattle.
int main(int argc, char** argv)
{
    std::string dataFolder, scenario, trace, savePath, loadPath;
    // Negative means that no save is due. It is set back to -1 once the save is done, and the
    // check after the loop relies on that.
    double saveAt = -1.0;
    long seedAfterSave = 1;
    long seed = 1;
    double step = 0.1;
    double untilMinutes = -1.0;
    bool untilEnd = false;
    bool allAi = false;
    bool noAi = false;
    bool accelerate = false;
    bool openFire = false;
    bool starShells = false;
    bool fireTorpedoes = false;
    bool dudTorpedoes = false;
    bool alignAfterSave = true;
    double turnMinute = -1.0, turnHeading = 0.0;
    NetworkOptions network;
    bool networked = false;
    double mapMinute = -1.0;
    std::string mapPath;
    std::string worldBackend;
    int drawEvery = 1;
    std::vector<int> mapCommands;
    std::string recordPath, replayPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i on to the value it returns, so an option with two values calls it twice.
        // Whatever follows is taken as the value, even if it looks like an option: "--data --seed"
        // makes "--seed" the folder. At the end of the command line the program exits with 2.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "battlesim: %s needs a value\n", name);
                exit(2);
            }
            return argv[++i];
        };
        // The whole text has to be a number: "12x" and an empty text are refused through end, and
        // 1e999 through errno, which strtod sets only on an error and which is therefore cleared
        // first. strtod also reads "nan", so a range check on the result has to be written to fail
        // for it, as in !(n >= 1.0).
        auto number = [&](const char* name) -> double {
            const char* text = value(name);
            char* end = nullptr;
            errno = 0;
            double v = strtod(text, &end);
            if (errno != 0 || end == text || *end != '\0') {
                fprintf(stderr, "battlesim: %s needs a number, not \"%s\"\n", name, text);
                exit(2);
            }
            return v;
        };
        if (arg == "--data")
            dataFolder = value("--data");
        else if (arg == "--scenario")
            scenario = value("--scenario");
        else if (arg == "--seed")
            seed = static_cast<long>(number("--seed"));
        else if (arg == "--step")
            step = number("--step");
        else if (arg == "--until")
            untilMinutes = number("--until");
        else if (arg == "--until-end")
            untilEnd = true;
        else if (arg == "--all-ai")
            allAi = true;
        else if (arg == "--no-ai")
            noAi = true;
        else if (arg == "--accelerate")
            accelerate = true;
        else if (arg == "--open-fire")
            openFire = true;
        else if (arg == "--star-shells")
            starShells = true;
        else if (arg == "--fire-torpedoes")
            fireTorpedoes = true;
        else if (arg == "--dud-torpedoes")
            dudTorpedoes = true;
        else if (arg == "--trace")
            trace = value("--trace");
        else if (arg == "--save-at") {
            // The minute comes first and the path second; each call takes the next argument, so
            // the two lines cannot change places.
            saveAt = number("--save-at");
            savePath = value("--save-at");
        } else if (arg == "--load")
            loadPath = value("--load");
        else if (arg == "--3d-world") {
            worldBackend = value("--3d-world");
            if (worldBackend != "null" && worldBackend != "gl") {
                fprintf(stderr, "battlesim: --3d-world takes null or gl, not \"%s\"\n", worldBackend.c_str());
                return 2;
            }
        } else if (arg == "--draw-every") {
            double n = number("--draw-every");
            // The range test comes first because it turns away NaN and keeps the cast to int
            // within range. The second test then refuses fractions: 2.5 is cast to 2, which
            // differs.
            if (!(n >= 1.0 && n <= 100000.0) || n != static_cast<double>(static_cast<int>(n))) {
                fprintf(stderr, "battlesim: --draw-every takes a whole number from 1, not %g\n", n);
                return 2;
            }
            drawEvery = static_cast<int>(n);
        } else if (arg == "--map-picture") {
            mapMinute = number("--map-picture");
            mapPath = value("--map-picture");
        } else if (arg == "--map-command")
            mapCommands.push_back(static_cast<int>(number("--map-command")));
        else if (arg == "--host") {
            double port = number("--host");
            // 65535 is refused as well, because a host also uses PORT+1, and 65536 would not fit a
            // port number.
            if (!(port > 0 && port < 65535)) {
                Usage();
                return 2;
            }
            network.host = networked = true;
            network.port = static_cast<uint16_t>(port);
        } else if (arg == "--join") {
            std::string target = value("--join");
            // Splits at the last colon, so "a:b:5000" gives the address "a:b" and port 5000.
            // Without a colon the port becomes 0 and is refused below, before the position is used
            // to cut out the address. atoi gives 0 for text that is no number, which is refused
            // the same way.
            size_t colon = target.rfind(':');
            int port = colon == std::string::npos ? 0 : atoi(target.c_str() + colon + 1);
            if (colon == 0 || port <= 0 || port >= 65535) {
                fprintf(stderr, "battlesim: --join needs ADDRESS:PORT, not \"%s\"\n", target.c_str());
                return 2;
            }
            networked = true;
            network.address = target.substr(0, colon);
            network.port = static_cast<uint16_t>(port);
        } else if (arg == "--speed")
            network.speed = number("--speed");
        else if (arg == "--record")
            recordPath = value("--record");
        else if (arg == "--replay")
            replayPath = value("--replay");
        else if (arg == "--save-as-is")
            alignAfterSave = false;
        else if (arg == "--seed-after-save")
            seedAfterSave = static_cast<long>(number("--seed-after-save"));
        else if (arg == "--turn") {
            const char* text = value("--turn");
            char* end = nullptr;
            errno = 0;
            // strtod stops at the colon: "30:90" gives minute 30 with end on the ':', and the
            // heading is read from the character after it. When the first half is bad, the second
            // call reads the text from its start only to have a valid pointer; ok is already false
            // and the option is refused.
            turnMinute = strtod(text, &end);
            bool ok = errno == 0 && end != text && *end == ':';
            const char* headingText = ok ? end + 1 : text;
            turnHeading = strtod(headingText, &end);
            // errno is not cleared between the two calls, so this one test covers both numbers.
            // The heading runs from 0 up to but not including 360, and the negated comparisons
            // also refuse NaN.
            if (!ok || errno != 0 || end == headingText || *end != '\0' || !(turnMinute >= 0.0)
                || !(turnHeading >= 0.0 && turnHeading < 360.0)) {
                fprintf(stderr, "battlesim: --turn needs MINUTES:HEADING, not \"%s\"\n", text);
                return 2;
            }
        } else {
            Usage();
            return 2;
        }
    }
    // A joiner gets its scenario from the host, so it alone may give neither --scenario nor
    // --load.
    bool joining = networked && !network.host;
    // Comparing the two empty() results catches both or neither being given. The step has to be
    // above 0 and at most 60 seconds. A time limit or --until-end is required except for a replay,
    // which stops when its log has been played. Recording and replaying exclude each other, and a
    // network battle allows neither of them, nor a saved game.
    if (dataFolder.empty() || (!joining && scenario.empty() == loadPath.empty()) || !(step > 0.0) || step > 60.0
        || (untilMinutes < 0.0 && !untilEnd && replayPath.empty()) || (!recordPath.empty() && !replayPath.empty())
        || (networked && (!loadPath.empty() || !recordPath.empty() || !replayPath.empty() || !(network.speed > 0.0)))) {
        Usage();
        return 2;
    }
    // Refused here, because a misspelt kind would match none of the tests further down and the run
    // would print no trace at all.
    if (!trace.empty() && trace != "steps" && trace != "ships" && trace != "formation" && trace != "gunnery"
        && trace != "torpedo" && trace != "checksum" && trace != "camera") {
        fprintf(stderr, "battlesim: unknown trace kind \"%s\"\n", trace.c_str());
        return 2;
    }
    // Paths given relative to where the harness was started stay valid after the change of folder.
    char here[4096];
    if (!getcwd(here, sizeof here))
        here[0] = '\0';
    // Made absolute only if it can be read from the starting folder; any other scenario path stays
    // as given and is resolved from the data folder. The output paths below have no such test,
    // since their files need not exist yet.
    if (!scenario.empty() && scenario[0] != '/' && access(scenario.c_str(), R_OK) == 0)
        scenario = std::string(here) + "/" + scenario;
    if (!loadPath.empty() && loadPath[0] != '/')
        loadPath = std::string(here) + "/" + loadPath;
    if (!savePath.empty() && savePath[0] != '/')
        savePath = std::string(here) + "/" + savePath;
    if (!mapPath.empty() && mapPath[0] != '/')
        mapPath = std::string(here) + "/" + mapPath;
    if (!recordPath.empty() && recordPath[0] != '/')
        recordPath = std::string(here) + "/" + recordPath;
    if (!replayPath.empty() && replayPath[0] != '/')
        replayPath = std::string(here) + "/" + replayPath;
    // From here on a relative path means the data folder. The folder's own path is still taken
    // from the starting folder, so it is used just this once.
    if (chdir(dataFolder.c_str()) != 0) {
        fprintf(stderr, "battlesim: cannot enter data folder %s\n", dataFolder.c_str());
        return 1;
    }
    // The engine's 3D side comes before the battle's 3D world, which it lets make sea, sky and moon.
    std::unique_ptr<Engine3D> engine;
    std::unique_ptr<platform::Surface> backBuffer;
    if (!worldBackend.empty()) {
        // Lets SDL render without a display unless the caller has named a video driver. It has to
        // be in the environment before SDL starts its video, so it comes ahead of Init.
        if (worldBackend == "gl" && !getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Engine3DSettings settings;
        // The view covers the upper 320 rows of the 640 by 480 back buffer made below.
        settings.viewport = { 0, 0, 640, 320 };
        settings.viewDistance = 20000.0f;
        settings.backend = worldBackend == "gl" ? rm::BackendKind::Gl : rm::BackendKind::Null;
        engine = std::make_unique<Engine3D>();
        if (!engine->Init(settings)) {
            fprintf(stderr, "battlesim: no 3D device for --3d-world %s\n", worldBackend.c_str());
            return 1;
        }
        backBuffer = std::make_unique<platform::Surface>(640, 480);
        // Every effect the drawn battle can show, the funnels' smoke included.
        static const uint8_t funnelsSmoke = 1;
        // Only the address is stored, so the value is static and outlives this block; a plain
        // local would leave the pointer dangling during the battle.
        FUNNELSMOKE::preference = &funnelsSmoke;
    }
    if (!LoadHarnessData()) {
        fprintf(stderr, "battlesim: the data tables in %s are missing or broken\n", dataFolder.c_str());
        return 1;
    }
    // The network battle runs in its own function and shares only the engine and data set up
    // above. Just the options copied into network reach it; the recording, traces, saving and map
    // pictures below are not run for it.
    if (networked) {
        network.scenario = scenario;
        network.seed = seed;
        network.step = step;
        // -1 is passed for --until-end, which therefore wins when --until is given too.
        network.untilMinutes = untilEnd ? -1.0 : untilMinutes;
        return RunNetworkBattle(network);
    }
    // The camera is made before the battle loads, as the engine makes it with the scene.
    std::unique_ptr<CAMERA> camera;
    if (trace == "camera") {
        camera = std::make_unique<CAMERA>();
        // Installed before the battle loads, so a report made during loading or set-up would be
        // printed as well.
        SetCameraReportObserver(TraceCameraReport);
    }
    if (!recordPath.empty())
        StartRecordingTo(recordPath);
    if (!loadPath.empty()) {
        // The same order as in StartHarnessBattle: seed, load, set up, then switch off the
        // autosaves.
        SeedRandom(static_cast<int>(seed));
        if (!LoadGameFile(loadPath.c_str())) {
            fprintf(stderr, "battlesim: saved game %s was refused\n", loadPath.c_str());
            return 1;
        }
        SetUpBattle();
        // The harness writes no autosaves into the data folder.
        World().autosaveInterval = 0;
        // Seeds a second time after the set-up, because loading and setting up may have drawn
        // numbers. The run that wrote the file seeds with the same option right after saving, so
        // both go on from the same point of the generator.
        SeedRandom(static_cast<int>(seedAfterSave));
    } else if (!StartHarnessBattle(scenario.c_str(), seed)) {
        fprintf(stderr, "battlesim: scenario %s was refused\n", scenario.c_str());
        return 1;
    }
    // Without the AI every division sails as ordered: for runs that pin ship behaviour.
    // A saved game keeps which divisions the computer commands and its batteries' orders.
    bool fromScenario = loadPath.empty();
    // Both options may be given; --all-ai is applied second and wins.
    if (noAi && fromScenario)
        SetAllDivisionsAIControlled(false);
    if (allAi && fromScenario)
        SetAllDivisionsAIControlled(true);
    if (!replayPath.empty()) {
        // Plays the log to its end by itself, so a replay never reaches the loop below and prints
        // neither a result nor a checksum.
        if (!PlayRecording(replayPath)) {
            fprintf(stderr, "battlesim: the replay log %s holds no whole record\n", replayPath.c_str());
            return 1;
        }
        EndBattle();
        return 0;
    }
    GameWorld& w = World();
    // StartHarnessBattle has done this already for a scenario, but the branch for saved games has
    // not, and a game saved while paused should run too.
    w.paused = 0;
    // As the game's ACCELERATE END: the player's divisions go to the computer, 3-s steps, nothing visual.
    if (accelerate)
        World().AccelerateEnd();
    // No minute or second is -1, so the first step of a trace prints whatever the clock shows.
    int lastTraceMinute = -1;
    int lastCameraSecond = -1;
    if (openFire && fromScenario)
        OpenFire();
    if (starShells && fromScenario)
        FireStarShells();
    if (trace == "gunnery")
        SetCombatTraceHook(PrintCombatLine);
    FormationTrace formationTrace;
    double runSeconds = 0.0;
    int stepsSinceFrame = 0;
    // Without --turn the order counts as already given, so the loop needs only the one flag.
    bool turnOrdered = turnMinute < 0.0;
    if (trace == "torpedo")
        StartTorpedoTrace();
    // Set after the battle has loaded, so the load cannot overwrite it.
    if (dudTorpedoes)
        World().dudTorpedoes = 1;
    bool traceShips = trace == "ships";
    if (traceShips) {
        MessageQueue::SetLogPosts(true);
        CollisionObserver observer;
        observer.collided = TraceCollision;
        observer.detached = TraceDetach;
        SetCollisionObserver(observer);
        platform::SetLogToStderr(true);
        // Taken as the last thing before the loop, so that nothing done during set-up is reported
        // as a change.
        RememberShips();
    }
    // Each pass first does what is due at the present clock (stop, save, map, turn), then takes
    // one step, then draws and traces. What is due acts on the state the last step left, so a save
    // at minute 0 holds the battle as it was set up.
    while (!World().battleOver) {
        // Tested ahead of the save, so --save-at has to come before --until: with both at 10 the
        // loop ends first and the run reports that nothing was saved. A map picture for that
        // minute is still drawn after the loop.
        if (!untilEnd && w.elapsedMinutes >= untilMinutes)
            break;
        if (saveAt >= 0.0 && w.elapsedMinutes >= saveAt) {
            if (!SaveGameFile(savePath.c_str(), "battlesim")) {
                fprintf(stderr, "battlesim: the battle could not be saved to %s\n", savePath.c_str());
                return 1;
            }
            printf("saved: %02d:%02d:%05.2f with %d smoke puffs and %d flares in the air\n", w.hours, w.minutes,
                static_cast<double>(w.seconds), static_cast<int>(SMOKESCREEN::Puffs().size()), FlareCount());
            if (alignAfterSave) {
                // What the file does not hold is set as a load sets it, and the battle
                // runner's set-up runs again as it does after a load.
                KeepTurretBearings();
                ResetStateASaveDoesNotHold();
                SetUpBattle();
                // Repeated after SetUpBattle, as on the load path, so that the run that goes on
                // and a run that loads the file have the same settings.
                w.autosaveInterval = 0;
                w.paused = 0;
            }
            // Done with --save-as-is as well: whatever else differs, this run and one that loads
            // the file draw the same random numbers from here on.
            SeedRandom(static_cast<int>(seedAfterSave));
            // Marks the save as done; otherwise it would be repeated at every later step.
            saveAt = -1.0;
        }
        if (mapMinute >= 0.0 && w.elapsedMinutes >= mapMinute) {
            if (!WriteMapPicture(mapCommands, mapPath)) {
                fprintf(stderr, "battlesim: the map could not be written to %s\n", mapPath.c_str());
                return 1;
            }
            mapMinute = -1.0;
        }
        // Measured in seconds run since the loop began, unlike the save and the map, which go by
        // the battle's elapsedMinutes. With --turn 5:90 the order is given once 300 seconds have
        // run, about 3000 steps of 0.1 s.
        if (!turnOrdered && runSeconds >= turnMinute * 60.0) {
            turnOrdered = true;
            for (DIVISION_C& d : divisions[w.playerSide]) {
                // Empty divisions and those under the computer are passed over, so after --all-ai
                // the order reaches no division.
                if (d.GetShipCount() > 0 && !d.IsAIControlled())
                    d.SetCourse(static_cast<float>(turnHeading), false);
            }
        }
        // Noted before the step, because runSeconds has to count the step by the mode it was taken
        // in, whatever the flag says afterwards.
        bool accelerated = w.accelerating;
        float taken = StepBattleFrame(static_cast<float>(step));
        // The counter goes up only when there is an engine and the battle is not accelerating,
        // since && stops before the increment. With --draw-every 5 and a step of 0.1 s, every
        // fifth step draws a frame and moves the scene by 0.5 s, so scene time keeps up with
        // battle time.
        if (engine && !w.accelerating && ++stepsSinceFrame >= drawEvery) {
            DrawWorldFrame(*engine, *backBuffer, static_cast<float>(step * stepsSinceFrame));
            stepsSinceFrame = 0;
        }
        // An accelerated step does not follow --step, so the length StepBattleFrame returned is
        // added instead.
        runSeconds += accelerated ? static_cast<double>(taken) : step;
        // Ordered again after each step, as a ship may come within reach of an enemy only later in
        // the battle.
        if (fireTorpedoes)
            OrderTorpedoFire();
        if (traceShips) {
            TraceShipChanges();
            // trace holds a single kind, so this and the later continues skip only tests that
            // could not match anyway.
            continue;
        }
        if (camera) {
            // As a frame would: the step, then the culling of the render.
            camera->Update(static_cast<float>(step));
            camera->CullShipVisuals();
            int second = static_cast<int>(runSeconds);
            // Prints once per whole second run: with steps of 0.1 s that is about every tenth
            // step, while with steps of 1 s or more it is each step.
            if (second != lastCameraSecond) {
                lastCameraSecond = second;
                TraceCameraPose(*camera);
            }
            continue;
        }
        if (trace == "checksum") {
            printf(
                "trace: %02d:%02d:%05.2f %08x\n", w.hours, w.minutes, static_cast<double>(w.seconds), BattleChecksum());
            continue;
        }
        if (trace == "formation") {
            formationTrace.AfterStep();
        } else if (trace == "steps" && static_cast<int>(w.elapsedMinutes) != lastTraceMinute) {
            lastTraceMinute = static_cast<int>(w.elapsedMinutes);
            printf(
                "trace: %02d:%02d:%02d elapsed %d\n", w.hours, w.minutes, static_cast<int>(w.seconds), lastTraceMinute);
        }
    }
    // Still set only if the save never took place. This counts as a failure and ends the run
    // before any result is printed, so a caller cannot go on to load a file that was not written.
    if (saveAt >= 0.0) {
        fprintf(stderr, "battlesim: the battle ended before minute %.1f; nothing was saved\n", saveAt);
        return 1;
    }
    // A picture whose minute was not reached in the loop is drawn from the final state instead of
    // being refused. It comes before SettleBattle, so it shows the ships as the last step left
    // them.
    if (mapMinute >= 0.0 && !WriteMapPicture(mapCommands, mapPath)) {
        fprintf(stderr, "battlesim: the map could not be written to %s\n", mapPath.c_str());
        return 1;
    }
    FinishRecording();
    // Settling comes before the checksum, so when the battle is over the final checksum can differ
    // from the last line of --trace checksum, which was taken before the damaged ships were
    // resolved.
    fputs(SettleBattle().c_str(), stdout);
    if (trace == "formation")
        formationTrace.Finish();
    printf("checksum: %08x\n", BattleChecksum());
    // Comes after everything that reads ships and divisions: the result, the formation summary and
    // the checksum.
    EndBattle();
    camera.reset();
    if (engine) {
        // The world goes before the engine's scene and texture cache it lives in.
        World().Release3DWorld();
        engine.reset();
    }
    return 0;
}
