#pragma once
// The files layer in place of the Win32 file API. Paths keep the game's own
// spelling ("Ini\VktLib.ini"): backslashes become slashes and every component
// is matched against the disk without regard to letter case. Relative paths
// are taken from the working folder, which is the data folder at run time.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The host path for a game path: separators turned to '/', each existing
// component replaced by its spelling on disk; components that do not exist
// yet (a file about to be created) keep the spelling given.
std::string HostPath(std::string_view gamePath);

// fopen of a game path.
FILE* OpenFile(std::string_view gamePath, const char* mode);

bool FileExists(std::string_view gamePath);
bool DirectoryExists(std::string_view gamePath);
// Length in bytes, -1 when the file cannot be opened.
int64_t FileSize(std::string_view gamePath);

// Reads a whole file. False when it cannot be opened (opened set false) or a
// read fails part way (opened set true); bytes then hold nothing useful.
bool ReadWholeFile(std::string_view gamePath, std::vector<uint8_t>& bytes, bool* opened = nullptr);

// Creates the folder (and missing parents); true when it exists afterwards.
bool MakeDirectory(std::string_view gamePath);
// Copies a file; with failIfExists an existing destination is kept and false returned.
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);
bool RemoveFile(std::string_view gamePath);
// Renames, replacing the destination in one step (the last move of a safe save).
bool RenameFile(std::string_view from, std::string_view to);

// Names of the plain files in a folder that match a pattern such as "*.tm"
// ('*' and '?' wildcards, letter case ignored), sorted by name.
std::vector<std::string> ListDirectory(std::string_view folder, std::string_view pattern);

// Case-insensitive wildcard match of one name.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// True when a name from outside (typed, received, read from a file) is one
// plain file name that stays in its folder: letters, digits, blank and
// - _ . ( ) ' ! , only, no leading dot or blank, at most maxLength characters.
bool IsSafeFileName(std::string_view name, size_t maxLength = 64);

// folder + "\" + name when the name is safe, else an empty string.
std::string PathInFolder(std::string_view folder, std::string_view name);

} // namespace platform
