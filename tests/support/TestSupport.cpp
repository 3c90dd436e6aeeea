/*
 * Implements the helpers the tests share: paths below folders fixed at compile time, whole-file
 * reading and writing, scratch folders and shell commands. File errors come back as false rather
 * than as exceptions, and UpdateGolden reports a flag that the test main sets before the tests
 * run.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace testsupport {

bool updateGoldenFlag = false;

std::string FixturePath(const std::string& relative)
{
    return std::string(TM_FIXTURES_DIR) + "/" + relative;
}
std::string GoldenPath(const std::string& relative)
{
    return std::string(TM_GOLDEN_DIR) + "/" + relative;
}
std::string GamedataPath(const std::string& relative)
{
    return std::string(TM_GAMEDATA_DIR) + "/" + relative;
}
std::string BinPath(const std::string& program)
{
    return std::string(TM_BIN_DIR) + "/" + program;
}
bool UpdateGolden()
{
    return updateGoldenFlag;
}

ScratchDir::ScratchDir()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Parameterised tests have slashes in their names, which would otherwise nest folders.
    for (char& c : name) {
        if (c == '/' || c == ' ')
            c = '_';
    }
    path = (std::filesystem::current_path() / ("scratch_" + name)).string();
    // Clears what a run that died before its destructor left behind.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // The error_code form does not throw on a failed removal; an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(path, ec);
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

std::string RunCommand(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return output;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // This is a wait status, not the exit code: on Linux, exit code 1 arrives as 256.
    int rc = pclose(pipe);
    if (status)
        *status = rc;
    return output;
}

} // namespace testsupport
