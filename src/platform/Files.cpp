/*
 * Turns game paths into host paths and does the file work on them with C stdio, POSIX calls and
 * std::filesystem. HostPath is the common step: the functions that touch the disk resolve their
 * path through it first, so callers can keep the game's spelling throughout. ListDirectory filters
 * names with MatchesPattern, and PathInFolder joins a name only after IsSafeFileName accepts it.
 * Failures come back as false, -1, a null pointer or an empty result. No lookup is remembered, so
 * each call sees the disk as it is then.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char above 127 can be,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Finds the entry of dir whose name equals component without regard to case.
bool FindNoCase(const std::string& dir, const std::string& component, std::string& found)
{
    // An empty dir stands for the first component of a relative path, so the working folder is
    // searched.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        // If several entries differ only in case, the first one the system lists is taken.
        if (EqualNoCase(e->d_name, component)) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

} // namespace

std::string HostPath(std::string_view gamePath)
{
    std::string path(gamePath);
    std::replace(path.begin(), path.end(), '\\', '/');

    std::string result;
    size_t pos = 0;
    // The loop drops empty components, so the leading slash has to be put in by hand. Doubled
    // slashes further on collapse for the same reason.
    if (!path.empty() && path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool resolving = true; // stop matching once a component is missing
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string component = path.substr(pos, next - pos);
        pos = next + 1;
        if (component.empty())
            continue;
        std::string dir = result;
        std::string candidate = dir.empty() ? component : (dir.back() == '/' ? dir + component : dir + "/" + component);
        // The given spelling is tried first and the folder is scanned only when that fails. With
        // ini/vktlib.ini on disk, "Ini\VktLib.ini" becomes "ini" and then "ini/vktlib.ini". After
        // the first component with no match, the rest are appended as given without further
        // lookups.
        if (resolving && component != "." && component != ".." && !Exists(candidate)) {
            std::string found;
            if (FindNoCase(dir, component, found))
                candidate = dir.empty() ? found : (dir.back() == '/' ? dir + found : dir + "/" + found);
            else
                resolving = false;
        }
        result = candidate;
    }
    return result;
}

FILE* OpenFile(std::string_view gamePath, const char* mode)
{
    std::string host = HostPath(gamePath);
    if (host.empty())
        return nullptr;
    return std::fopen(host.c_str(), mode);
}

bool FileExists(std::string_view gamePath)
{
    struct stat st;
    return ::stat(HostPath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view gamePath)
{
    struct stat st;
    return ::stat(HostPath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(std::string_view gamePath)
{
    struct stat st;
    if (::stat(HostPath(gamePath).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool ReadWholeFile(std::string_view gamePath, std::vector<uint8_t>& bytes, bool* opened)
{
    bytes.clear();
    FILE* file = OpenFile(gamePath, "rb");
    // Set before the early return, so the caller can tell a file that would not open from one that
    // failed while being read.
    if (opened)
        *opened = file != nullptr;
    if (!file)
        return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before the file is closed.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    return !readError;
}

bool MakeDirectory(std::string_view gamePath)
{
    std::error_code ec;
    std::string host = HostPath(gamePath);
    fs::create_directories(host, ec);
    // create_directories returns false for a folder that was already there, so the answer comes
    // from looking at the disk afterwards.
    return fs::is_directory(host, ec);
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists)
{
    std::error_code ec;
    auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(HostPath(from), HostPath(to), options, ec) && !ec;
}

bool RemoveFile(std::string_view gamePath)
{
    std::error_code ec;
    std::string host = HostPath(gamePath);
    // fs::remove would also delete an empty folder; the check for a regular file prevents that.
    return fs::is_regular_file(host, ec) && fs::remove(host, ec);
}

bool RenameFile(std::string_view from, std::string_view to)
{
    // rename cannot move a file between file systems, so both paths must lie on the same one.
    return std::rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0;
}

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match with one backtrack point.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || EqualNoCase(name.substr(n, 1), pattern.substr(p, 1)))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and first lets it match nothing; the next branch widens it when
            // that fails.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Lets the last star take one more character and tries again. For "a.b.tm" against
            // "*.tm" the star grows from nothing to "a", "a." and "a.b", after which ".tm"
            // matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end may match nothing, so "save*" accepts "save".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> ListDirectory(std::string_view folder, std::string_view pattern)
{
    std::vector<std::string> names;
    std::string host = HostPath(folder);
    DIR* d = ::opendir(host.empty() ? "." : host.c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        std::string full = (host.empty() ? std::string(".") : host) + "/" + name;
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (MatchesPattern(name, pattern))
            names.push_back(name);
    }
    ::closedir(d);
    // readdir promises no order. The comparison is by character code, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

bool IsSafeFileName(std::string_view name, size_t maxLength)
{
    // Refusing a leading dot also rules out "." and "..".
    if (name.empty() || name.size() > maxLength || name[0] == '.' || name[0] == ' ')
        return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            continue;
        switch (c) {
        case ' ':
        case '-':
        case '_':
        case '.':
        case '(':
        case ')':
        case '\'':
        case '!':
        case ',':
            continue;
        default:
            return false;
        }
    }
    return true;
}

std::string PathInFolder(std::string_view folder, std::string_view name)
{
    if (!IsSafeFileName(name))
        return std::string();
    // "Ini" and "a.ini" give "Ini\a.ini"; a folder that already ends in a separator gets no second
    // one, and an empty folder gives the bare name.
    std::string path(folder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    return path;
}

} // namespace platform
