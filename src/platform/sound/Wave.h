#pragma once
// The reader of the game's sound files: PCM .wav files of exactly one layout
// ("RIFF", "WAVE", a 16-byte "fmt " chunk, then "data" at byte 36). Anything
// else is refused with one diagnostic line, so a bad file never becomes a
// wrong or endless stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform::sound {

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t size = 0; // always 0: the files carry no extra format bytes
};

// Silence is the middle of the range: 0x80 for 8-bit samples, 0 otherwise.
void FillSilence(uint8_t* buffer, size_t count, int bitsPerSample);

class WAVE {
public:
    explicit WAVE(bool loop);
    ~WAVE();
    WAVE(const WAVE&) = delete;
    WAVE& operator=(const WAVE&) = delete;

    // Opens a game path (backslashes, any case) and positions at the first sample.
    bool OpenFile(const char* path);
    bool ReadHeader();
    bool ReadFormat();
    bool FindDataPoints();
    // Always fills count bytes: past the end of a non-looping file (or of a
    // file cut short under it) the rest is silence and moreData becomes 0.
    void ReadData(uint32_t count, uint8_t* buffer);
    bool CloseFile();
    bool SetPointer(long offset);

    uint32_t DataSize() const { return dataStart >= 0 ? static_cast<uint32_t>(dataEnd - dataStart) : 0; }

    FILE* file = nullptr;
    long dataStart = -1;
    long dataEnd = -1;
    long current = -1;
    char path[256] = {};
    bool loop = false;
    int moreData = -1;
    WaveFormat format;
};

} // namespace platform::sound
