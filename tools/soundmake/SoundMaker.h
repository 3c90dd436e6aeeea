#pragma once
// The sound maker: every sound file of the game, synthesised from the
// descriptions in data/sounds (fixed seeds, so each run writes the same bytes),
// radio voices spoken by espeak-ng and then put through a radio's band.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soundmake {

constexpr int kRate = 22050;

struct Description {
    std::string path; // game path of the file written, "Sfx\..."
    std::string kind;
    uint32_t seed = 1;
    std::map<std::string, std::string> params;
    std::string text; // voices: the words; music: the score file
    int line = 0;
};

// Mono or interleaved stereo samples in -1..1.
struct Audio {
    int channels = 1;
    std::vector<float> samples;
    size_t Frames() const { return samples.size() / static_cast<size_t>(channels); }
};

// Reads the description list; false with a message naming the line.
bool ReadDescriptions(const std::string& path, std::vector<Description>& out, std::string& error);
// Makes one sound; false with a message when its description is wrong.
bool MakeSound(const Description& d, const std::string& dataFolder, Audio& out, std::string& error);
// The exact 44-byte-header 16-bit PCM file the game's reader accepts.
std::vector<uint8_t> EncodeWave(const Audio& audio);

// Pieces the tests check on their own.
Audio RadioBand(const std::vector<float>& speech, uint32_t seed);
bool ParseScore(const std::string& text, int& tempo, int& repeat, std::string& error,
    std::vector<std::vector<std::pair<std::vector<int>, double>>>* tracks = nullptr,
    std::vector<std::string>* instruments = nullptr);

} // namespace soundmake
