/*
 * Turns an options image into the bytes of its file and back, with integers stored as four bytes,
 * lowest first. The writer starts from a zero-filled header, appends the screen blocks and ends
 * with the marker. The reader walks the same order with one running offset and works on a copy of
 * the caller's image, which it hands over after the last check. Both take the control counts from
 * the layout, so a file has to be read with the counts it was written with.
 */
#include "frontend/OptionsFile.h"

#include <cstdio>
#include <cstring>

namespace {

int32_t ReadInt(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
        | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void WriteInt(std::vector<uint8_t>& out, int32_t value)
{
    // The unsigned copy keeps the shifts well defined for negative values: -2 goes out as FE FF FF
    // FF, and ReadInt gives -2 back.
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

const char kEndMarker[] = "End of File.\n";

} // namespace

std::string OptionsHeaderText()
{
    char text[kOptionsHeaderSize];
    std::snprintf(text, sizeof text, "Thalassomachia Options File Version %d", kOptionsFileVersion);
    return text;
}

bool ParseOptionsFile(
    const uint8_t* data, size_t size, const OptionsLayout& layout, OptionsImage& image, std::string& fault)
{
    // The least size is 50 + 4 + 16 = 70 bytes, so the header and the screen count can be read
    // without further checks.
    if (!data || size < kOptionsHeaderSize + 4 + kOptionsEndSize) {
        fault = "the file is too short";
        return false;
    }
    char header[kOptionsHeaderSize];
    std::memcpy(header, data, kOptionsHeaderSize);
    // A header without a zero byte would otherwise make the comparison run past the array.
    header[kOptionsHeaderSize - 1] = '\0';
    if (OptionsHeaderText() != header) {
        fault = "the header is not that of this version";
        return false;
    }
    const int32_t screens = ReadInt(data + kOptionsHeaderSize);
    if (screens < 1 || screens > kOptionScreens) {
        fault = "the screen count is outside 1 to 6";
        return false;
    }
    // Starting from the caller's image keeps the fixed words, and any screens past the file's
    // count, as they were.
    OptionsImage read = image;
    read.screenCount = screens;
    size_t at = kOptionsHeaderSize + 4;
    for (int s = 0; s < screens; ++s) {
        if (size - at < 4) {
            fault = "the file ends inside screen " + std::to_string(s);
            return false;
        }
        const int32_t count = ReadInt(data + at);
        at += 4;
        if (count != layout.controlCount[s]) {
            fault = "screen " + std::to_string(s) + " holds " + std::to_string(count) + " controls, not "
                + std::to_string(layout.controlCount[s]);
            return false;
        }
        // Dividing the rest avoids a product that might overflow: 71 bytes left hold 1 record, so
        // a count of 2 fails.
        if ((size - at) / kOptionsRecordSize < static_cast<size_t>(count)) {
            fault = "the file ends inside the controls of screen " + std::to_string(s);
            return false;
        }
        for (int c = 0; c < count; ++c, at += kOptionsRecordSize) {
            const uint8_t* r = data + at;
            OptionControl& control = read.controls[s][c];
            const int32_t state = ReadInt(r);
            if (state < 0 || state >= layout.stateCount[s][c]) {
                fault = "control " + std::to_string(c) + " of screen " + std::to_string(s) + " has state "
                    + std::to_string(state);
                return false;
            }
            control.state = state;
            for (int w = 0; w < 4; ++w)
                control.params[4 + w] = ReadInt(r + 4 + 4 * w);
            for (int w = 0; w < 4; ++w) {
                if (!(layout.fixedWords[s][c] & (1u << w)))
                    control.params[w] = ReadInt(r + 20 + 4 * w);
            }
            // Negative volumes are valid, because the Audio page stores a muted volume as its
            // negative, such as -95.
            if (layout.isVolume[s][c] && (control.params[0] < -100 || control.params[0] > 100)) {
                fault = "control " + std::to_string(c) + " of screen " + std::to_string(s) + " has volume "
                    + std::to_string(control.params[0]);
                return false;
            }
        }
    }
    // Exactly 16 bytes must remain, so extra data after the marker is a fault too.
    if (size - at != kOptionsEndSize) {
        fault = "the end marker is not where the blocks end";
        return false;
    }
    char end[kOptionsEndSize];
    std::memcpy(end, data + at, kOptionsEndSize);
    end[kOptionsEndSize - 1] = '\0';
    if (std::strcmp(end, kEndMarker) != 0) {
        fault = "the end marker is wrong";
        return false;
    }
    image = read;
    return true;
}

std::vector<uint8_t> FormatOptionsFile(const OptionsImage& image, const OptionsLayout& layout)
{
    std::vector<uint8_t> out(kOptionsHeaderSize, 0);
    const std::string header = OptionsHeaderText();
    // The text has 38 characters, which leaves 12 zero bytes in the header.
    std::memcpy(out.data(), header.c_str(), header.size());
    const int screens = image.screenCount < 0 ? 0
        : image.screenCount > kOptionScreens  ? kOptionScreens
                                              : image.screenCount;
    WriteInt(out, screens);
    for (int s = 0; s < screens; ++s) {
        // The clamp keeps c inside the image's arrays, and the clamped count is the one written.
        const int count = layout.controlCount[s] < 0   ? 0
            : layout.controlCount[s] > kOptionControls ? kOptionControls
                                                       : layout.controlCount[s];
        WriteInt(out, count);
        for (int c = 0; c < count; ++c) {
            const OptionControl& control = image.controls[s][c];
            WriteInt(out, control.state);
            for (int w = 4; w < 8; ++w)
                WriteInt(out, control.params[w]);
            for (int w = 0; w < 4; ++w)
                WriteInt(out, control.params[w]);
        }
    }
    const size_t end = out.size();
    out.resize(end + kOptionsEndSize, 0);
    // The marker's 13 characters are followed by 3 zero bytes from the resize.
    std::memcpy(out.data() + end, kEndMarker, sizeof kEndMarker - 1);
    return out;
}
