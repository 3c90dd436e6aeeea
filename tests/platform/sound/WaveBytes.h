#pragma once
// Builds the bytes of small .wav files for the sound tests, field by field, so
// each case can spoil exactly one of them.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace wavebytes {

struct Fields {
    const char* riff = "RIFF";
    int64_t riffSize = -1; // -1: the true size
    const char* wave = "WAVE";
    const char* fmt = "fmt ";
    uint32_t fmtSize = 16;
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    int64_t bytesPerSec = -1; // -1: consistent
    int32_t block = -1; // -1: consistent
    uint16_t bits = 16;
    std::string extraBeforeData; // bytes between the format and the data chunk
    const char* data = "data";
    int64_t dataSize = -1; // -1: the samples' size
    std::vector<uint8_t> samples;
};

inline void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline void Put16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

inline std::string Build(const Fields& f)
{
    uint32_t block = f.block >= 0 ? static_cast<uint32_t>(f.block) : f.channels * f.bits / 8u;
    uint32_t rate = f.bytesPerSec >= 0 ? static_cast<uint32_t>(f.bytesPerSec) : f.rate * block;
    std::string s;
    s.append(f.riff, 4);
    uint32_t total = static_cast<uint32_t>(36 + f.extraBeforeData.size() + f.samples.size());
    Put32(s, f.riffSize >= 0 ? static_cast<uint32_t>(f.riffSize) : total);
    s.append(f.wave, 4);
    s.append(f.fmt, 4);
    Put32(s, f.fmtSize);
    Put16(s, f.tag);
    Put16(s, f.channels);
    Put32(s, f.rate);
    Put32(s, rate);
    Put16(s, static_cast<uint16_t>(block));
    Put16(s, f.bits);
    s += f.extraBeforeData;
    s.append(f.data, 4);
    Put32(s, f.dataSize >= 0 ? static_cast<uint32_t>(f.dataSize) : static_cast<uint32_t>(f.samples.size()));
    s.append(f.samples.begin(), f.samples.end());
    return s;
}

// Mono 16-bit samples of a sine; amplitude 0..1 of full scale.
inline std::vector<uint8_t> Tone(double hz, double seconds, double amplitude, int rate = 22050, int channels = 1)
{
    std::vector<uint8_t> out;
    int n = static_cast<int>(seconds * rate);
    for (int i = 0; i < n; ++i) {
        auto v = static_cast<int16_t>(std::lround(32767.0 * amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c) {
            out.push_back(static_cast<uint8_t>(v & 0xff));
            out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
        }
    }
    return out;
}

// Samples 0, 1, 2, ... as bytes, to follow where a stream read from.
inline std::vector<uint8_t> Ramp(size_t n)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(i * 7 + 1);
    return out;
}

} // namespace wavebytes
