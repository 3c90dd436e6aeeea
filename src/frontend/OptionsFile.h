#pragma once
// The bytes of "Options.dat": a 50-byte header, the screen count, one block
// per preference page (its control count, then 36 bytes per control: the
// state, params words 4-7, params words 0-3) and a 16-byte end marker. The
// reader checks the whole file against the pages' own layout before anything
// is taken from it, so a bad file changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kOptionScreens = 6;
constexpr int kOptionControls = 40;
constexpr int kOptionsFileVersion = 15;
constexpr int kOptionsHeaderSize = 50;
constexpr int kOptionsRecordSize = 36;
constexpr int kOptionsEndSize = 16;

struct OptionControl {
    int32_t state = 0;
    int32_t params[8] = {};
};

// What a page allows: how many controls it stores, how many states each has,
// which control's params word 0 is a volume, and which words of a control are
// fixed links the file may not change (bit w for word w).
struct OptionsLayout {
    int32_t controlCount[kOptionScreens] = {};
    int32_t stateCount[kOptionScreens][kOptionControls] = {};
    uint8_t isVolume[kOptionScreens][kOptionControls] = {};
    uint8_t fixedWords[kOptionScreens][kOptionControls] = {};
};

struct OptionsImage {
    int32_t screenCount = 0;
    OptionControl controls[kOptionScreens][kOptionControls];
};

// The header text of the current version.
std::string OptionsHeaderText();

// Checks a whole file against the layout and fills image; on a fault image is
// left as it was, fault names it, and the result is false.
bool ParseOptionsFile(
    const uint8_t* data, size_t size, const OptionsLayout& layout, OptionsImage& image, std::string& fault);

// The file of the first screenCount screens of image, each with the layout's control count.
std::vector<uint8_t> FormatOptionsFile(const OptionsImage& image, const OptionsLayout& layout);
