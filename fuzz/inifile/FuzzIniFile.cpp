// The ini reader on arbitrary text: every group and key is looked up in every
// form, then the content is written and read back, which must give the same
// groups and keys.

#include "base/IniFile.h"
#include "fuzz/FuzzFile.h"
#include "platform/Log.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file("inifile");
    static const std::string written = "/tmp/fuzz_inifile_" + std::to_string(getpid()) + ".ini";
    if (!file.Write(data, size))
        return 0;
    INIFILE ini(file.Path());
    for (int g = 0; g < ini.GroupCount(); ++g) {
        const IniGroup* group = ini.GroupAt(g);
        if (!ini.SelectGroup(group->name))
            std::abort();
        bool first = true; // only the first group of a name is ever selected
        for (int e = 0; e < g; ++e)
            first = first && std::strcmp(ini.GroupAt(e)->name, group->name) != 0;
        if (!first)
            continue;
        for (int k = 0; k < group->keyCount; ++k) {
            const char* key = group->keys[k].name;
            uint8_t b;
            int i;
            float f;
            char text[kIniTextLength + 1];
            if (!ini.GetBool(key, b) || !ini.GetInt(key, i) || !ini.GetFloat(key, f) || !ini.GetString(key, text))
                std::abort();
        }
    }

    if (!ini.Write(written.c_str()))
        return 0;
    INIFILE back(written.c_str());
    if (back.GroupCount() != ini.GroupCount())
        std::abort();
    for (int g = 0; g < ini.GroupCount(); ++g) {
        const IniGroup* a = ini.GroupAt(g);
        const IniGroup* b = back.GroupAt(g);
        if (std::strcmp(a->name, b->name) != 0 || a->keyCount != b->keyCount)
            std::abort();
        for (int k = 0; k < a->keyCount; ++k) {
            if (std::strcmp(a->keys[k].name, b->keys[k].name) != 0
                || std::strcmp(a->keys[k].text, b->keys[k].text) != 0)
                std::abort();
        }
    }
    return 0;
}
