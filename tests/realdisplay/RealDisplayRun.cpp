// The whole program on a real X display with the GL back end, played by
// injected X input as a player would: main screen, Atlantic Encounter, Player
// Options, huddle, the battle run to its end from its END GAME pop-out, the
// final result, Exit and both credit pages. The program must end with code 0.
//
// usage: realdisplay_run GAME_BINARY DATA_FOLDER
// Starts its own Xvfb (640x480, so the window is the picture at scale 1),
// recognises the front-end screens by their base bitmaps from the data folder
// and waits for each before clicking. Exit 0 passed, 1 failed, 77 skipped
// (no Xvfb to be had).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Drives a game binary from outside, with synthetic pointer and key events sent to a private X
// server, and judges progress only by the pictures grabbed from its window. Run owns the server,
// the game process, the display connection and a scratch folder, and releases them in Stop. Main
// loads the reference bitmaps first, then starts the server and the game, because the game
// inherits DISPLAY from the server step. From there it alternates between waiting for a
// recognisable picture and clicking, and finally checks the exit status.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSkip = 77;

// A picture as 16-bit 5-6-5 values: the game's surfaces are 5-6-5, so the
// low bits of what the display shows say nothing.
struct Picture {
    int width = 0;
    int height = 0;
    // Rows run from the top down, width values to a row.
    std::vector<uint16_t> pixels;
    // There is no bounds check, so callers must stay inside width and height.
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Keeps the top 5, 6 and 5 bits of the channels: (8, 4, 8) becomes 0x0821, and anything below
// those steps vanishes.
uint16_t To565(unsigned r, unsigned g, unsigned b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A 24-bit bottom-up BMP, as the art tool writes them.
bool ReadBmp24(const fs::path& path, Picture& out)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The two BMP headers take 14 + 40 = 54 bytes, so this check also covers the fixed offsets
    // read below. A file that cannot be opened gives an empty vector and is refused here.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M')
        return false;
    // The top byte is widened to unsigned before the shift, because shifting it by 24 as an int
    // could run into the sign bit.
    auto u32
        = [&](size_t at) { return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24; };
    const uint32_t offset = u32(10);
    const int w = static_cast<int>(u32(18));
    // A top-down BMP stores a negative height, which the check below refuses.
    const int h = static_cast<int>(u32(22));
    if (d[28] != 24 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16,
    // while 640 needs 1920 and takes no padding.
    const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    if (offset + row * h > d.size())
        return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // The last stored row is the top of the picture, so y = 0 reads row h - 1. The bytes of a
        // pixel are in the order blue, green, red.
        const uint8_t* p = d.data() + offset + row * (h - 1 - y);
        for (int x = 0; x < w; ++x)
            out.pixels[static_cast<size_t>(y) * w + x] = To565(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
    }
    return true;
}

// Channels are widened by shifting alone, so white is stored as 248, 252, 248; To565 turns that
// back into the same 16-bit value.
bool WriteBmp24(const fs::path& path, const Picture& picture)
{
    const size_t row = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t(3);
    // The zero filling supplies the row padding and the header fields not set below, among them
    // the one that means no compression.
    std::vector<uint8_t> d(54 + row * picture.height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            d[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    d[0] = 'B';
    d[1] = 'M';
    put32(2, static_cast<uint32_t>(d.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(picture.width));
    put32(22, static_cast<uint32_t>(picture.height));
    d[26] = 1;
    d[28] = 24;
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* p = d.data() + 54 + row * (picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            const uint16_t c = picture.At(x, y);
            p[3 * x] = static_cast<uint8_t>((c & 0x1F) << 3);
            p[3 * x + 1] = static_cast<uint8_t>(((c >> 5) & 0x3F) << 2);
            p[3 * x + 2] = static_cast<uint8_t>((c >> 11) << 3);
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
    return static_cast<bool>(out);
}

// The number is what Identify returns and what the steps in Main name as their screen and next.
struct Screen {
    int number;
    const char* base;
    Picture picture;
};

class Run {
public:
    // Covers the early returns in Main, so no child process or folder outlives the run.
    ~Run() { Stop(); }

    int Main(const std::string& game, const std::string& data);

private:
    bool StartServer();
    bool StartGame(const std::string& game);
    bool FindWindow(double seconds);
    bool Grab(Picture& out);
    int Identify(const Picture& shown) const;
    bool WaitFor(const std::string& what, double seconds, const std::function<bool(const Picture&)>& done);
    bool WaitForScreen(int screen, double seconds);
    void Click(int x, int y);
    void Key(KeySym key);
    bool GameEnded(int& status);
    bool Fail(const std::string& why);
    int Failed(const std::string& why)
    {
        Fail(why);
        return 1;
    }
    void Stop();

    // An empty path means there is no folder to remove.
    fs::path scratch;
    pid_t server = -1;
    pid_t gamePid = -1;
    // Holds the raw wait status, since a child can be waited for only once.
    int gameStatus = -1;
    Display* display = nullptr;
    Window window = 0;
    std::vector<Screen> screens;
    // The latest grabbed picture, which Fail saves to disk.
    Picture last;
};

// Windows come and go under the program (the GL device's hidden one, a window
// made again): a request about one that is gone is not an error of the run.
int xErrors = 0;
// Xlib's default handler would end this process on the first such error; the value returned from a
// handler is ignored.
int CountXError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// Waits up to seconds for fd to become readable.
bool Readable(int fd, double seconds)
{
    // A timeout gives 0 and an error gives -1, and both count as not readable.
    pollfd p { fd, POLLIN, 0 };
    return poll(&p, 1, static_cast<int>(seconds * 1000)) > 0;
}

std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The bound includes the size itself, so an empty last entry is tried too. With "/a:/b" start
    // goes 0, 3, 6 and the loop ends, 6 being past the length of 5.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

bool Run::StartServer()
{
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        return false;
    // Xvfb picks a free display number itself and writes it to this pipe once it is ready, so runs
    // side by side do not clash over a fixed number.
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
        // Reached only if execl failed. Leaving by _exit skips the parent's exit handlers and
        // buffered output, which the child has copies of.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies or was never started shows up as end
    // of file instead of holding the read for the full wait.
    close(fds[1]);
    std::string number;
    char c;
    while (Readable(fds[0], 30) && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return false;
    const std::string name = ":" + number;
    // The game is forked later and finds the server through this variable; "99" from the pipe
    // becomes ":99".
    setenv("DISPLAY", name.c_str(), 1);
    XSetErrorHandler(CountXError);
    // Tries for about ten seconds: 100 attempts, 100 ms apart.
    for (int i = 0; i < 100 && !display; ++i) {
        display = XOpenDisplay(name.c_str());
        if (!display)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return display != nullptr;
}

bool Run::StartGame(const std::string& game)
{
    const fs::path log = scratch / "game.log";
    gamePid = fork();
    if (gamePid == 0) {
        // The game runs inside the folder of links, which is why main makes its path absolute
        // beforehand.
        if (chdir((scratch / "data").c_str()) != 0)
            _exit(126);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("TM_VIDEO");
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Tells only that the fork worked. If the binary cannot be run, the child ends with 127 and
    // GameEnded reports it later.
    return gamePid > 0;
}

bool Run::GameEnded(int& status)
{
    // Once the child has been collected, later calls answer from the stored status, so asking
    // again is harmless.
    if (gamePid <= 0) {
        status = gameStatus;
        return true;
    }
    int s = 0;
    if (waitpid(gamePid, &s, WNOHANG) != gamePid)
        return false;
    // Clearing the pid keeps Stop from signalling a number the system may have given to another
    // process.
    gamePid = -1;
    gameStatus = s;
    status = s;
    return true;
}

bool Run::FindWindow(double seconds)
{
    window = 0;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (Clock::now() < end) {
        int status;
        if (GameEnded(status))
            return false;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !window; ++i) {
                XWindowAttributes a;
                char* name = nullptr;
                // The name is fetched last, only for a visible window of at least 640x480, which
                // passes over hidden helper windows. Xlib allocates the string, so it is freed
                // below whether or not it matched.
                if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width >= kWidth
                    && a.height >= kHeight && XFetchName(display, children[i], &name) && name) {
                    if (std::strcmp(name, "Thalassomachia") == 0)
                        window = children[i];
                }
                if (name)
                    XFree(name);
            }
            if (children)
                XFree(children);
        }
        if (window)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The window's picture brought to 640x480 (the window may be a whole multiple of it).
bool Run::Grab(Picture& out)
{
    XWindowAttributes a;
    // The remembered window may have been destroyed or hidden, so it is looked up again for up to
    // 10 seconds; one call can therefore outlast its caller's polling interval.
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) {
        window = 0;
        if (!FindWindow(10) || !XGetWindowAttributes(display, window, &a))
            return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.width = kWidth;
    out.height = kHeight;
    out.pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Takes one source pixel for each target pixel: in a window 1280 wide, x = 100 reads
            // column 200. The shifts fit the 24-bit screen that StartServer asks for.
            const unsigned long p = XGetPixel(image, x * a.width / kWidth, y * a.height / kHeight);
            out.pixels[static_cast<size_t>(y) * kWidth + x] = To565((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    }
    XDestroyImage(image);
    return true;
}

// The front-end screen whose base bitmap most of the picture shows, -1 when none does.
int Run::Identify(const Picture& shown) const
{
    int best = -1;
    // A screen has to match at more than 40 percent of the sampled points, which leaves room for
    // text and buttons drawn over its base.
    double bestShare = 0.4;
    for (const Screen& s : screens) {
        int same = 0;
        int all = 0;
        // The grid has 80 columns and 60 rows, 4800 points, so a match needs more than 1920 equal
        // ones.
        for (int y = 2; y < kHeight; y += 8) {
            for (int x = 2; x < kWidth; x += 8, ++all)
                same += shown.At(x, y) == s.picture.At(x, y);
        }
        const double share = static_cast<double>(same) / all;
        if (share > bestShare) {
            bestShare = share;
            best = s.number;
        }
    }
    return best;
}

bool Run::WaitFor(const std::string& what, double seconds, const std::function<bool(const Picture&)>& done)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (Clock::now() < end) {
        int status;
        if (GameEnded(status))
            return Failed("the program ended while waiting for " + what);
        if (Grab(last) && done(last))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return Fail("no " + what + " within " + std::to_string(static_cast<int>(seconds)) + " s");
}

bool Run::WaitForScreen(int screen, double seconds)
{
    return WaitFor(
        "screen " + std::to_string(screen), seconds, [&](const Picture& p) { return Identify(p) == screen; });
}

// Takes coordinates in the 640x480 picture, scales them to the window and then moves them to root
// coordinates, because XTest moves the pointer on the screen and not in a window. In a 1280x960
// window (170, 280) becomes (340, 560) before the window's own offset is added.
void Run::Click(int x, int y)
{
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(
        display, window, DefaultRootWindow(display), x * a.width / kWidth, y * a.height / kHeight, &rx, &ry, &child);
    XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
    // Xlib holds requests in a buffer; without the flush the pause would pass before the server
    // had seen the motion.
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    // Press and release are kept apart so that a program looking at the button once a frame can
    // see it down.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

void Run::Key(KeySym key)
{
    // XTest wants the server's key code, which depends on its keyboard map, so the symbol is
    // translated first.
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

bool Run::Fail(const std::string& why)
{
    std::fprintf(stderr, "realdisplay_run: %s\n", why.c_str());
    // The picture goes to the current folder, not to scratch, because Stop deletes scratch.
    if (!last.pixels.empty() && WriteBmp24("realdisplay_last.bmp", last))
        std::fprintf(stderr, "realdisplay_run: the last picture is in %s\n",
            (fs::current_path() / "realdisplay_last.bmp").c_str());
    // The game's output has to be copied out now, for the same reason.
    std::ifstream log(scratch / "game.log");
    std::string line;
    while (std::getline(log, line)) {
        if (line.rfind("ALSA lib", 0) != 0)
            std::fprintf(stderr, "game: %s\n", line.c_str());
    }
    return false;
}

// The order matters: the game goes before the server it draws on, and the connection is closed
// while the server still runs, since Xlib ends the process when a connection breaks. Each handle
// is reset once released, so a second call does nothing.
void Run::Stop()
{
    if (gamePid > 0) {
        kill(gamePid, SIGKILL);
        waitpid(gamePid, nullptr, 0);
        gamePid = -1;
    }
    if (display) {
        XCloseDisplay(display);
        display = nullptr;
    }
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = -1;
    }
    if (!scratch.empty()) {
        std::error_code ignored;
        // Removing the tree deletes the links themselves and does not follow them, so the real
        // data folder keeps its files. The error code form does not throw on a failed removal,
        // which matters in a destructor.
        fs::remove_all(scratch, ignored);
        scratch.clear();
    }
}

int Run::Main(const std::string& game, const std::string& data)
{
    const std::pair<int, const char*> bases[] = { { 0, "StartBase.bmp" }, { 2, "OptionBase.bmp" },
        { 3, "BaseNoFrame.bmp" }, { 17, "VictoryBaseAfterGame.bmp" }, { 19, "CreditScreenKZD.bmp" } };
    for (const auto& [number, name] : bases) {
        Screen s { number, name, {} };
        // The size check protects Identify, which reads these pictures at fixed positions without
        // bounds checks. Doing it before anything is started makes a wrong data folder fail at
        // once.
        if (!ReadBmp24(fs::path(data) / "WrapperScreens" / name, s.picture) || s.picture.width != kWidth
            || s.picture.height != kHeight)
            return Fail(std::string("no 640x480 ") + name + " in " + data);
        screens.push_back(std::move(s));
    }

    // The program writes its saves and options beside its data: a folder of links of our own.
    char pattern[] = "/tmp/realdisplay.XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    if (!mkdtemp(pattern))
        return 1;
    scratch = pattern;
    fs::create_directory(scratch / "data");
    for (const fs::directory_entry& e : fs::directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        // Saves, options and the replay are left out, so the game starts without the player's own
        // and its new ones stay in scratch.
        if (name != "SavedGames" && name != "Options.dat" && name != "Replay.dat")
            fs::create_symlink(fs::absolute(e.path()), scratch / "data" / name);
    }
    fs::create_directory(scratch / "data" / "SavedGames");

    if (!StartServer()) {
        std::printf("realdisplay_run: skipped: no X server could be started (Xvfb is missing or failed)\n");
        return kSkip;
    }
    if (!StartGame(game))
        return Failed("cannot start " + game);
    if (!FindWindow(60))
        return Failed("the program's window did not appear");

    struct Step {
        int screen;
        int x, y;
        int next; // the screen the click leads to; -1 the battle
    };
    const Step road[] = {
        { 0, 170, 280, 2 }, // Atlantic Encounter
        { 2, 474, 403, 3 }, // Continue
        { 3, 581, 453, -1 }, // Continue: the battle
    };
    for (const Step& step : road) {
        if (!WaitForScreen(step.screen, 60))
            return 1;
        // A click the screen was not ready for is made again.
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            Click(step.x, step.y);
            // Loading the battle may take up to 60 seconds; the other screens get 10 before the
            // click is repeated.
            const Clock::time_point end = Clock::now() + std::chrono::seconds(step.next < 0 ? 60 : 10);
            while (!moved && Clock::now() < end) {
                int status;
                if (GameEnded(status))
                    return Failed("the program ended on screen " + std::to_string(step.screen));
                // Any picture other than the current screen counts as moved, even an unrecognised
                // one halfway through a change. Arrival is checked by the wait at the top of the
                // next round, or by the battle wait after the last step.
                moved = Grab(last) && Identify(last) != step.screen;
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        }
        if (!moved)
            return Failed("screen " + std::to_string(step.screen) + " did not take the click");
    }

    // The battle: F11 opens the END GAME pop-out over the function bar; its
    // ACCELERATE END runs the battle to its end.
    if (!WaitFor("battle picture", 120, [&](const Picture& p) { return Identify(p) == -1; }))
        return 1;
    // Gives the battle picture a moment to settle, because it becomes the reference the pop-out is
    // measured against.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture before;
    Grab(before);
    Key(XK_F11);
    // The area compared is 56 by 17, 952 pixels, and more than 200 must differ, so small changes
    // in the battle picture behind it do not pass for the pop-out.
    auto popOutShown = [&](const Picture& p) {
        int changed = 0;
        for (int y = 30; y < 47; ++y) {
            for (int x = 530; x < 586; ++x)
                changed += p.At(x, y) != before.At(x, y);
        }
        return changed > 200;
    };
    if (!WaitFor("END GAME pop-out", 20, popOutShown))
        return 1;
    // This point lies inside the area just seen to change.
    Click(541, 38);
    if (!WaitForScreen(17, 300))
        return 1;

    const Step out[] = {
        { 17, 599, 443, 0 }, // Close
        { 0, 170, 400, 19 }, // Exit
    };
    for (const Step& step : out) {
        if (!WaitForScreen(step.screen, 60))
            return 1;
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            Click(step.x, step.y);
            const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
            while (!moved && Clock::now() < end) {
                // Here the expected screen itself must appear, unlike on the way in, where leaving
                // the old one was enough.
                moved = Grab(last) && Identify(last) == step.next;
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        }
        if (!moved)
            return Failed("screen " + std::to_string(step.screen) + " did not lead to " + std::to_string(step.next));
    }
    // The two credit pages share their base: the second shows other names.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Picture firstPage;
    Grab(firstPage);
    // Identify alone cannot tell the pages apart, so more than 2000 of the 307200 pixels must also
    // have changed since the first page was grabbed.
    auto otherPage = [&](const Picture& p) {
        int changed = 0;
        for (size_t i = 0; i < p.pixels.size(); ++i)
            changed += p.pixels[i] != firstPage.pixels[i];
        return Identify(p) == 19 && changed > 2000;
    };
    bool turned = false;
    for (int attempt = 0; attempt < 3 && !turned; ++attempt) {
        Click(320, 240);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
        while (!turned && Clock::now() < end) {
            turned = Grab(last) && otherPage(last);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    }
    if (!turned)
        return Failed("the first credit page did not turn");
    Click(320, 240); // the second credit page ends the program

    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    int status = -1;
    while (!GameEnded(status) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Asking again separates an ended program from a timeout: after an end the stored status comes
    // back, after a timeout the child is still running.
    if (!GameEnded(status))
        return Failed("the program did not end after the credits");
    // The signal case comes first, because the exit code has a meaning only for a program that
    // ended by itself.
    if (WIFSIGNALED(status))
        return Failed("the program ended by signal " + std::to_string(WTERMSIG(status)));
    if (WEXITSTATUS(status) != 0)
        return Failed("the program ended with code " + std::to_string(WEXITSTATUS(status)));
    std::printf("realdisplay_run: the program played to the credits and ended with code 0\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: realdisplay_run GAME_BINARY DATA_FOLDER\n");
        return 2;
    }
    Run run;
    // Both paths are made absolute here, since the child changes its folder before it starts the
    // binary.
    return run.Main(fs::absolute(argv[1]).string(), fs::absolute(argv[2]).string());
}
