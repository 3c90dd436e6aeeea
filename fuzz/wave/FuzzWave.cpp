// The wave reader on arbitrary bytes: it refuses, or its data points lie inside
// the file with a format whose fields agree, and reads (looping or not) end.
#include "fuzz/FuzzFile.h"
#include "platform/Log.h"
#include "platform/sound/Wave.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file("fuzz.wav");
    if (!file.Write(data, size))
        return 0;
    for (bool loop : { false, true }) {
        platform::sound::WAVE w(loop);
        if (!w.OpenFile(file.Path()))
            continue;
        const auto& f = w.format;
        if (w.dataStart != 44 || w.dataEnd > static_cast<long>(size) || w.dataEnd <= w.dataStart)
            std::abort();
        if (f.blockAlign == 0 || f.avgBytesPerSec != f.samplesPerSec * f.blockAlign)
            std::abort();
        std::vector<uint8_t> out(w.DataSize() + 77);
        w.ReadData(static_cast<uint32_t>(out.size()), out.data());
        if (!loop && w.moreData != 0)
            std::abort();
    }
    return 0;
}
