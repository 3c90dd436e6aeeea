#pragma once
// A data folder of this process: every entry of the generated set linked in, so that saves land in it.

#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <unistd.h>

class DataFolder {
public:
    DataFolder()
    {
        namespace fs = std::filesystem;
        const fs::path data = testsupport::GamedataPath("");
        if (!fs::exists(data / "Ini"))
            return;
        // Test programs run one test per process side by side: the folder is named by the process.
        path = (fs::current_path() / ("data_" + std::to_string(getpid()))).string();
        fs::remove_all(path);
        fs::create_directories(fs::path(path) / "SavedGames");
        for (const fs::directory_entry& e : fs::directory_iterator(data)) {
            if (e.path().filename() != "SavedGames")
                fs::create_symlink(e.path(), fs::path(path) / e.path().filename());
        }
        ok = true;
    }
    ~DataFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
    bool ok = false;
};
