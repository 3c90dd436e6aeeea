// soundmake <descriptions> <data folder> <output folder>: writes every sound
// the descriptions name under the output folder (game paths, backslashes made
// slashes). Exits 1 with a line on the first fault.

#include "SoundMaker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: soundmake <Sounds.txt> <data folder> <output folder>\n");
        return 1;
    }
    std::vector<soundmake::Description> list;
    std::string error;
    if (!soundmake::ReadDescriptions(argv[1], list, error)) {
        std::fprintf(stderr, "soundmake: %s\n", error.c_str());
        return 1;
    }
    for (const soundmake::Description& d : list) {
        soundmake::Audio audio;
        if (!soundmake::MakeSound(d, argv[2], audio, error)) {
            std::fprintf(stderr, "soundmake: %s (line %d): %s\n", d.path.c_str(), d.line, error.c_str());
            return 1;
        }
        std::string relative = d.path;
        for (char& c : relative) {
            if (c == '\\')
                c = '/';
        }
        std::filesystem::path out = std::filesystem::path(argv[3]) / relative;
        std::filesystem::create_directories(out.parent_path());
        std::vector<uint8_t> bytes = soundmake::EncodeWave(audio);
        // Written aside and renamed, so a broken run never leaves half a file that looks made.
        std::string temp = out.string() + ".part";
        {
            std::ofstream file(temp, std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!file) {
                std::fprintf(stderr, "soundmake: cannot write %s\n", temp.c_str());
                return 1;
            }
        }
        std::filesystem::rename(temp, out);
    }
    return 0;
}
