// catpack OUT.cat FOLDER [LIST]
//
// Writes a data catalog of every regular file under FOLDER (the catalog itself
// and its temporary file excepted), or, with LIST, of the files it names one
// per line, so that what the game writes at run time beside its data (saves,
// logs, options) never ends up in the catalog. Members are named by their path relative
// to FOLDER with backslashes, taken in sorted order, packed with zlib when that
// makes them smaller and stored raw otherwise. The catalog is written under a
// temporary name and renamed into place, so a failed run leaves no half file.

#include "base/Catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

struct Member {
    std::string name; // game path with backslashes
    fs::path file;
    uint32_t hash = 0;
    CatalogEntry entry {};
};

int Fail(const std::string& text)
{
    std::fprintf(stderr, "catpack: %s\n", text.c_str());
    return 1;
}

bool ReadWhole(const fs::path& path, std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    unsigned char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void PutLe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Coalesced chains as the reader walks them: a member whose home slot
// (hash mod N) is free sits there; every other member takes the highest free
// slot and is linked to the end of the chain that starts at its home.
std::vector<int> PlaceMembers(std::vector<Member>& members)
{
    size_t n = members.size();
    std::vector<int> slotOf(n, -1);
    std::vector<int> memberAt(n, -1);
    for (size_t m = 0; m < n; ++m) {
        size_t home = members[m].hash % n;
        if (memberAt[home] < 0) {
            memberAt[home] = static_cast<int>(m);
            slotOf[m] = static_cast<int>(home);
        }
    }
    std::vector<int32_t> next(n, -1);
    size_t freeScan = n;
    for (size_t m = 0; m < n; ++m) {
        if (slotOf[m] >= 0)
            continue;
        while (freeScan > 0 && memberAt[freeScan - 1] >= 0)
            --freeScan;
        size_t slot = freeScan - 1; // there is one: as many slots as members
        memberAt[slot] = static_cast<int>(m);
        slotOf[m] = static_cast<int>(slot);
        size_t end = members[m].hash % n;
        while (next[end] >= 0)
            end = static_cast<size_t>(next[end]);
        next[end] = static_cast<int32_t>(slot);
    }
    for (size_t m = 0; m < n; ++m)
        members[m].entry.next = next[static_cast<size_t>(slotOf[m])];
    return memberAt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return Fail("usage: catpack OUT.cat FOLDER [LIST]");
    fs::path out = fs::absolute(argv[1]).lexically_normal();
    fs::path folder = fs::absolute(argv[2]).lexically_normal();
    fs::path temp = out;
    temp += ".tmp";
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Fail("not a folder: " + folder.string());

    std::vector<fs::path> files;
    if (argc == 4) {
        FILE* list = std::fopen(argv[3], "r");
        if (!list)
            return Fail(std::string("cannot read the list ") + argv[3]);
        char line[4096];
        int lineNumber = 0;
        while (std::fgets(line, sizeof(line), list)) {
            ++lineNumber;
            std::string entry(line);
            while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r'))
                entry.pop_back();
            if (entry.empty())
                continue;
            fs::path file = fs::path(entry).is_absolute() ? fs::path(entry) : folder / entry;
            file = file.lexically_normal();
            std::string relative = file.lexically_relative(folder).generic_string();
            if (relative.empty() || relative.rfind("..", 0) == 0) {
                std::fclose(list);
                return Fail(
                    std::string(argv[3]) + " line " + std::to_string(lineNumber) + ": outside the folder: " + entry);
            }
            if (!fs::is_regular_file(file, ec)) {
                std::fclose(list);
                return Fail(std::string(argv[3]) + " line " + std::to_string(lineNumber) + ": no such file: " + entry);
            }
            files.push_back(file);
        }
        std::fclose(list);
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
    } else {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_regular_file(ec))
                files.push_back(it->path().lexically_normal());
        }
        if (ec)
            return Fail("cannot list " + folder.string() + ": " + ec.message());
    }

    std::vector<Member> members;
    for (const fs::path& file : files) {
        if (file == out || file == temp)
            continue;
        std::string name = file.lexically_relative(folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        members.push_back({ name, file, CatalogPathHash(name), {} });
    }
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
    if (members.size() > 65535)
        return Fail("too many files for one catalog");

    std::map<uint32_t, const Member*> byHash;
    for (const Member& m : members) {
        if (m.name.size() > static_cast<size_t>(kCatalogMaxPath))
            return Fail("path longer than 255 characters: " + m.name);
        auto [at, fresh] = byHash.emplace(m.hash, &m);
        if (!fresh)
            return Fail(
                "paths share a hash, the reader could not tell them apart: " + at->second->name + " and " + m.name);
    }

    std::vector<int> memberAt = PlaceMembers(members);
    size_t n = members.size();
    uint64_t dataStart = kCatalogHeaderSize + n * (sizeof(CatalogEntry) + kCatalogNameRecordSize);

    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return Fail("cannot create " + temp.string());
    bool ok = true;
    std::vector<unsigned char> head(dataStart, 0);
    ok = std::fwrite(head.data(), 1, head.size(), f) == head.size(); // filled in at the end
    uint64_t offset = dataStart;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> packed;
    for (size_t m = 0; ok && m < n; ++m) {
        Member& member = members[m];
        if (!ReadWhole(member.file, bytes)) {
            ok = false;
            Fail("cannot read " + member.file.string());
            break;
        }
        uLongf packedLength = compressBound(static_cast<uLong>(bytes.size()));
        packed.resize(packedLength);
        bool pack = !bytes.empty()
            && compress2(
                   packed.data(), &packedLength, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION)
                == Z_OK
            && packedLength < bytes.size();
        const std::vector<unsigned char>& data = pack ? packed : bytes;
        size_t length = pack ? packedLength : bytes.size();
        if (bytes.size() > 0xFFFFFFFFu || offset + length > 0xFFFFFFFFu) {
            ok = false;
            Fail("catalog would exceed 4 GB at " + member.name);
            break;
        }
        member.entry.hash = member.hash;
        member.entry.offset = static_cast<uint32_t>(offset);
        member.entry.size = static_cast<uint32_t>(bytes.size());
        member.entry.packedSize = pack ? static_cast<uint32_t>(length) : 0;
        member.entry.usageCount = 0;
        ok = length == 0 || std::fwrite(data.data(), 1, length, f) == length;
        offset += length;
    }

    if (ok) {
        PutLe32(head.data(), static_cast<uint32_t>(kCatalogVersion));
        head[4] = 0;
        PutLe32(head.data() + 5, static_cast<uint32_t>(n));
        // Entry i of the directory holds the member placed in slot i. Its names
        // record holds the path, then offset, size and packed size; the game never reads it.
        for (size_t slot = 0; slot < n; ++slot) {
            Member& member = members[static_cast<size_t>(memberAt[slot])];
            member.entry.nameIndex = static_cast<uint16_t>(slot);
            EncodeCatalogEntry(member.entry, head.data() + kCatalogHeaderSize + slot * sizeof(CatalogEntry));
            unsigned char* record
                = head.data() + kCatalogHeaderSize + n * sizeof(CatalogEntry) + slot * kCatalogNameRecordSize;
            std::memcpy(record, member.name.data(), member.name.size());
            PutLe32(record + 256, member.entry.offset);
            PutLe32(record + 260, member.entry.size);
            PutLe32(record + 264, member.entry.packedSize);
        }
        ok = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(head.data(), 1, head.size(), f) == head.size();
        if (!ok)
            Fail("cannot write " + temp.string());
    }
    if (std::fclose(f) != 0)
        ok = false;
    if (ok) {
        fs::rename(temp, out, ec);
        ok = !ec;
        if (!ok)
            Fail("cannot rename " + temp.string() + ": " + ec.message());
    }
    if (!ok) {
        fs::remove(temp, ec);
        return 1;
    }
    std::printf("catpack: %zu members into %s\n", n, out.c_str());
    return 0;
}
