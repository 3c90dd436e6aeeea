// The two credit pages: role headings and names over the page's background.

#include "engine/BitMapFont.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"

using namespace frontend;

namespace {

// One printed row of a credit page. Heading and name are independent columns, so a row with only a
// name continues the block above it: the row at y 60 on the first page carries on the "Ship Data"
// text started at y 50.
struct CreditLine {
    int y;
    int headingX; // 0: no heading on this row
    // Draw decides by this pointer, not by headingX, so a row without a heading must hold null
    // here; a 0 in headingX alone would not hide it.
    const char* heading;
    const char* name; // null: no name on this row
};

// Positions are absolute, so a row inserted in the middle means shifting those below by hand. The
// "Art" row must keep the same y as kAlternativeRow, since Draw finds it by position and not by
// its text.
const CreditLine kPage1[] = {
    { 10, 150, "Game Design", "The Thalassomachia project" },
    { 20, 150, "Programming", "The Thalassomachia developers" },
    { 30, 150, "Simulation", "The Thalassomachia developers" },
    { 50, 150, "Ship Data", "Published particulars" },
    { 60, 0, nullptr, "of the ships of 1941-42" },
    { 80, 150, "Libraries", "SDL2" },
    { 90, 0, nullptr, "OpenAL Soft" },
    { 100, 0, nullptr, "FFmpeg" },
    { 110, 0, nullptr, "ENet" },
    { 120, 0, nullptr, "zlib" },
    { 140, 150, "OpenGL Access", "libepoxy" },
    { 150, 150, "Rendering", "Mesa" },
    { 160, 150, "Testing", "GoogleTest" },
    { 180, 150, "Benchmarks", "Google Benchmark" },
    { 190, 150, "Fuzzing", "libFuzzer" },
    { 200, 150, "Building", "CMake and Ninja" },
    { 220, 150, "Fonts", "DejaVu" },
    { 230, 150, "Font Baking", "FreeType" },
    { 240, 150, "Voices", "eSpeak NG" },
    { 250, 150, "Art", "artmake" },
    { 270, 150, "Ship Models", "modelmaker" },
    { 280, 150, "Sounds", "soundmake" },
    { 290, 150, "Textures", "texmake" },
    { 300, 150, "Scenarios", "The Thalassomachia project" },
    { 310, 0, nullptr, "Historical sources" },
    { 320, 0, nullptr, "The battle generator" },
    { 330, 0, nullptr, "The scenario checker" },
    { 350, 150, "Compiler", "GCC" },
    { 370, 150, "Sanitizers", "AddressSanitizer" },
    { 380, 0, nullptr, "UndefinedBehaviorSanitizer" },
    { 400, 150, "Display Testing", "Xvfb" },
    { 410, 0, nullptr, "SDL offscreen video" },
    { 430, 150, "Operating System", "Debian GNU/Linux" },
    { 450, 150, "Special Thanks", nullptr },
    { 460, 150, "Players", "Everyone who sails" },
    { 470, 0, nullptr, "with us" },
};

// The name of row 250 while 4, P and W are held together.
constexpr int kAlternativeRow = 250;
const char* const kAlternativeText = "Drawn line by line from text by the art tool";

// The entries near the end of the first half step their headings right by 5 and then 10 pixels;
// the name column stays where Draw puts it.
const CreditLine kPage2[] = {
    { 10, 150, "Catalog", "catpack" },
    { 20, 150, "Tables", "tablecheck" },
    { 30, 150, "Master List", "masterlist" },
    { 50, 150, "Profiles", "profilemake" },
    { 60, 150, "Cursors", "cursorart" },
    { 80, 150, "Navies", "United States Navy" },
    { 90, 0, nullptr, "Royal Navy" },
    { 100, 0, nullptr, "Kriegsmarine" },
    { 110, 0, nullptr, "Imperial Japanese Navy" },
    { 120, 0, nullptr, "and their sailors" },
    { 140, 150, "Compression", "zlib" },
    { 150, 0, nullptr, "deflate and inflate" },
    { 160, 0, nullptr, "by the zlib authors" },
    { 180, 150, "Window and Input", "SDL2" },
    { 200, 150, "3D Sound", "OpenAL Soft" },
    { 220, 150, "Films", "" },
    { 230, 155, "Decoding", "FFmpeg" },
    { 240, 155, "Resampling", "libswresample" },
    { 260, 160, "Network", "ENet" },
    { 270, 0, nullptr, "reliable UDP" },
    { 330, 160, "Thanks", "The Debian project" },
    { 340, 0, nullptr, "The SDL developers" },
    { 350, 0, nullptr, "The OpenAL Soft developers" },
    { 360, 0, nullptr, "The FFmpeg developers" },
    { 370, 0, nullptr, "The Mesa developers" },
    { 380, 0, nullptr, "The FreeType developers" },
    { 390, 0, nullptr, "The DejaVu fonts team" },
    { 400, 0, nullptr, "The eSpeak NG developers" },
    { 410, 0, nullptr, "The GoogleTest developers" },
    { 420, 0, nullptr, "The LLVM developers" },
    { 430, 0, nullptr, "The CMake developers" },
};

// Draws headings in the box from x 150, 155 or 160 up to 250 and names from 350 to 450. Each box
// is 12 pixels high while neighbouring rows can be 10 apart, so the boxes of y 50 and y 60 overlap
// by 2 pixels.
void Draw(const CreditLine* lines, int count, bool firstPage)
{
    for (int i = 0; i < count; ++i) {
        const CreditLine& l = lines[i];
        if (l.heading)
            Text(ArielAlph10ptBlack_2, l.heading, l.headingX, l.y, 250, l.y + 12, '$');
        if (!l.name)
            continue;
        if (firstPage && l.y == kAlternativeRow) {
            // The keys as the events handled so far left them.
            const uint8_t* keys = platform::KeyboardState();
            // The keys are looked at on each draw, so the usual name is back on the first draw
            // after one of the three is released.
            if (keys[platform::DIK_4] && keys[platform::DIK_P] && keys[platform::DIK_W]) {
                Text(ArielAlph10ptWhite_2, kAlternativeText, 350, l.y, 450, l.y + 12, '$');
                // Without this the usual name would be drawn over the alternative one.
                continue;
            }
        }
        Text(ArielAlph10ptBlack_2, l.name, 350, l.y, 450, l.y + 12, '$');
    }
}

} // namespace

// Picks the page by screen number and draws nothing on other screens. The row counts come from the
// array sizes, so adding a row to a table needs no change here.
void DrawCredits()
{
    const int screen = Wrapper().wrapperScreen;
    if (screen == 19)
        Draw(kPage1, static_cast<int>(sizeof kPage1 / sizeof kPage1[0]), true);
    else if (screen == 20)
        Draw(kPage2, static_cast<int>(sizeof kPage2 / sizeof kPage2[0]), false);
}
