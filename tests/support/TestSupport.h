#pragma once
// Helpers shared by every test program: where fixtures, golden files and the
// generated data live, a scratch folder per test, and capture of the log sink.

#include <string>
#include <vector>

namespace testsupport {

std::string FixturePath(const std::string& relative);
std::string GoldenPath(const std::string& relative);
std::string GamedataPath(const std::string& relative);
std::string BinPath(const std::string& program);

// True when tests were started with --update-golden: golden files are rewritten, not compared.
bool UpdateGolden();

// A fresh empty folder for one test, removed when the object dies.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

bool WriteFile(const std::string& path, const std::string& bytes);
bool ReadFile(const std::string& path, std::string& bytes);

// Runs a shell command and returns what it printed; *status (when given) gets
// pclose's status, or -1 when the command could not be started.
std::string RunCommand(const std::string& command, int* status = nullptr);

} // namespace testsupport
