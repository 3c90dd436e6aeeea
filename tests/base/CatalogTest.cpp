/*
 * Tests the catalog reader together with the catpack tool. Members are written as loose files in a
 * scratch folder, packed with the real tool, opened and read back; the last fixture builds
 * catalogs byte by byte so that chosen fields can be wrong. The tests share process-wide state:
 * the open catalogHandle, the two read slots, the working folder and the error hook. CatalogTest
 * sets up the folder and the hook and puts them back, but a test has to close its own slots,
 * because a third open is refused.
 */
#include "base/Catalog.h"

#include "base/Compressor.h"
#include "base/Utilities.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The hook is a plain function without a context argument, so it reaches the running test's list
// through this pointer. It is null between tests, and messages are then dropped.
std::vector<std::string>* loggedErrors = nullptr;
void RecordLogError(const char* message, const char* function)
{
    if (loggedErrors)
        loggedErrors->push_back(std::string(function) + " " + message);
}

// Pseudo-random bytes that do not deflate, so a member made of them ends up stored. The same size
// and seed give the same bytes, so a test can rebuild the expected content. The top byte is taken
// because the low bits of such a generator repeat quickly.
std::string Noise(size_t size, uint32_t seed)
{
    std::string s(size, '\0');
    for (char& c : s) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return s;
}

// Repetitive lines that deflate well, so members made of them end up packed. The final cut makes
// the length exact, even in the middle of a line.
std::string Text(size_t size)
{
    std::string s;
    while (s.size() < size)
        s += "HMS Warspite, 15in/42 Mk I, range " + std::to_string(s.size() % 997) + " yards\r\n";
    s.resize(size);
    return s;
}

// Works in a scratch folder as the game works in its data folder; the catalog
// is packed from a sub-folder, so its members are not also loose files here.
class CatalogTest : public testing::Test {
protected:
    void SetUp() override
    {
        oldCwd = fs::current_path();
        fs::current_path(scratch.Path());
        errors.clear();
        loggedErrors = &errors;
        SetLogErrorHook(&RecordLogError);
    }
    void TearDown() override
    {
        // The catalog is closed and the working folder left before the scratch member is
        // destroyed, so neither still holds on to that folder. The hook goes as well, since errors
        // dies with the fixture.
        CloseCatalog(catalogHandle);
        SetLogErrorHook(nullptr);
        loggedErrors = nullptr;
        fs::current_path(oldCwd);
    }

    void Put(const std::string& path, const std::string& bytes)
    {
        if (fs::path(path).has_parent_path())
            fs::create_directories(fs::path(path).parent_path());
        // A failed ASSERT leaves just this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(testsupport::WriteFile(path, bytes)) << path;
    }

    // Runs the tool through the shell with its output silenced. The result is the raw status of
    // std::system, so compare it with 0 and read nothing more into it.
    int Pack(const std::string& out, const std::string& folder)
    {
        std::string command = testsupport::BinPath("catpack") + " '" + out + "' '" + folder + "' >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    // Every byte of an open slot, read in pieces of the given size.
    std::string ReadAll(int slot, int piece)
    {
        std::string all;
        std::vector<char> buffer(static_cast<size_t>(piece));
        // The count is a backstop: a reader that never reports the end fails the comparison
        // instead of hanging the test.
        for (int guard = 0; guard < 10000000; ++guard) {
            int got = ReadCatFile(buffer.data(), 1, piece, slot);
            if (got <= 0)
                break;
            all.append(buffer.data(), static_cast<size_t>(got));
        }
        return all;
    }

    testsupport::ScratchDir scratch;
    fs::path oldCwd;
    std::vector<std::string> errors;
};

// Keys use forward slashes as on disk; GamePath turns them into the form the reader takes.
// Together the entries cover packed and stored members, sizes below, at and above the 65536-byte
// buffer, an empty file, and noise followed by text under a name of mixed case.
const std::map<std::string, std::string>& Members()
{
    static const std::map<std::string, std::string> members = {
        { "Data/CampaignData.dat", Text(5000) }, // packed, small
        { "Meshes/Grid.z3d", Noise(3000, 1) }, // stored, small
        { "Meshes/Ships/USN/Iowa_LOD0.z3d", Text(300000) }, // packed, beyond the fixed buffer
        { "Textures/Sea.bmp", Noise(150000, 2) }, // stored, beyond the fixed buffer
        { "DataTags/SmallTag.BMP", Text(65536) }, // exactly the fixed buffer
        { "empty.txt", "" },
        { "Sounds/MIXED case/Boom.Wav", Noise(70000, 3) + Text(70000) },
    };
    return members;
}

std::string GamePath(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

TEST_F(CatalogTest, EveryPackedMemberReadsBackByteIdentical)
{
    for (const auto& [path, bytes] : Members())
        Put("pack/" + path, bytes);
    ASSERT_EQ(Pack("Game.cat", "pack"), 0);
    // The file on disk is Game.cat, so the open has to find it regardless of letter case.
    ASSERT_EQ(OpenCatalog("GAME.CAT"), 0);
    EXPECT_EQ(catalogHandle, 0);
    EXPECT_EQ(CatalogEntryCount(), static_cast<int>(Members().size()));

    // The packer must pack what pays and store the rest.
    std::string raw;
    ASSERT_TRUE(testsupport::ReadFile("Game.cat", raw));
    EXPECT_LT(raw.size(), 700000u);

    for (const auto& [path, bytes] : Members()) {
        std::string gamePath = GamePath(path);
        for (const std::string& asked : { gamePath, [&] {
                                             std::string lower = gamePath;
                                             for (char& c : lower)
                                                 c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                                             return lower;
                                         }() }) {
            // Pieces of 1000 split the larger members into many reads, 65536 matches the buffer,
            // and 400000 exceeds the largest member (300000). Seven members, two spellings and
            // three sizes make 42 opens; with two slots, a close that did not free its slot would
            // stop the test at the third.
            for (int piece : { 1000, 65536, 400000 }) {
                int slot = OpenFileInCat(asked.c_str(), catalogHandle);
                ASSERT_GE(slot, 0) << asked;
                std::string back = ReadAll(slot, piece);
                EXPECT_TRUE(back == bytes)
                    << asked << " in pieces of " << piece << ": " << back.size() << " of " << bytes.size();
                EXPECT_TRUE(CloseCatFile(slot, 0));
            }
        }
    }

    // Letter case does not matter, the separator does.
    platform::LogCapture capture;
    EXPECT_EQ(OpenFileInCat("Meshes/Grid.z3d", catalogHandle), -1);
    EXPECT_TRUE(capture.Contains("File not found in the catalog or on disk: Meshes/Grid.z3d\n"));

    // A loose file that is not a member comes from the disk, with the disk's own end-of-file rule.
    Put("Loose/Only.txt", "on disk");
    int slot = OpenFileInCat("LOOSE\\only.TXT", catalogHandle);
    ASSERT_GE(slot, 0);
    char buffer[32];
    uint32_t got = 99;
    ASSERT_TRUE(ReadFileInCat(slot, buffer, sizeof(buffer), &got));
    EXPECT_EQ(std::string(buffer, got), "on disk");
    // From the disk, a read at the end succeeds with 0 bytes; from a catalog member it returns
    // false, as the next test checks.
    EXPECT_TRUE(ReadFileInCat(slot, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(CloseFileInCat(slot));
    EXPECT_TRUE(errors.empty());
}

TEST_F(CatalogTest, SlotsReadAlternatelyAndEndCleanly)
{
    for (const auto& [path, bytes] : Members())
        Put("pack/" + path, bytes);
    ASSERT_EQ(Pack("Game.cat", "pack"), 0);
    ASSERT_EQ(OpenCatalog("Game.cat"), 0);

    const std::string& stored = Members().at("Textures/Sea.bmp");
    const std::string& packed = Members().at("Meshes/Ships/USN/Iowa_LOD0.z3d");
    // One stored and one packed member are open together, so a position or buffer shared between
    // the slots would mix their bytes.
    int a = OpenCatFile("Textures\\Sea.bmp", catalogHandle);
    int b = OpenCatFile("Meshes\\Ships\\USN\\Iowa_LOD0.z3d", catalogHandle);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(OpenCatFile("Meshes\\Grid.z3d", catalogHandle), -1); // a third is refused
    std::string readA;
    std::string readB;
    char buffer[777];
    for (;;) {
        int gotA = ReadCatFile(buffer, 1, sizeof(buffer), a);
        readA.append(buffer, static_cast<size_t>(gotA));
        // Asks for 111 items of 7 bytes. The result must count bytes: 300000 leaves a last piece
        // of 78, no multiple of 7, and the text would come out short if items were counted.
        int gotB = ReadCatFile(buffer, 7, sizeof(buffer) / 7, b);
        readB.append(buffer, static_cast<size_t>(gotB));
        // The stored member (150000 bytes) ends long before the packed one (300000), so it is read
        // at its end many times and must go on returning 0.
        if (gotA == 0 && gotB == 0)
            break;
    }
    EXPECT_TRUE(readA == stored);
    EXPECT_TRUE(readB == packed);
    uint32_t got = 5;
    EXPECT_FALSE(ReadFileInCat(a, buffer, 10, &got)); // past the end
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(CloseCatFile(a));
    EXPECT_FALSE(CloseCatFile(a)); // already free
    int c = OpenCatFile("Meshes\\Grid.z3d", catalogHandle);
    EXPECT_EQ(c, 0); // the lowest free slot
    CloseCatFile(c);
    CloseCatFile(b);

    // The rest of a member, then nothing.
    int s = OpenCatFile("Meshes\\Grid.z3d", catalogHandle);
    std::vector<char> big(5000);
    EXPECT_EQ(ReadCatFile(big.data(), 1, 5000, s), 3000);
    EXPECT_EQ(ReadCatFile(big.data(), 1, 5000, s), 0);
    CloseCatFile(s);

    int e = OpenCatFile("EMPTY.TXT", catalogHandle);
    ASSERT_GE(e, 0);
    // An empty member opens like the others, but its first read is already at the end.
    EXPECT_FALSE(ReadFileInCat(e, buffer, 10, &got));
    CloseCatFile(e);

    EXPECT_FALSE(ReadFileInCat(-1, buffer, 10, &got));
    EXPECT_FALSE(ReadFileInCat(2, buffer, 10, &got));
    EXPECT_FALSE(ReadFileInCat(1, buffer, 10, &got)); // free

    // Extracting writes the same bytes to a file.
    ASSERT_TRUE(ExtractFileFromCat("sounds\\mixed CASE\\boom.wav", "Boom.out", catalogHandle));
    std::string extracted;
    ASSERT_TRUE(testsupport::ReadFile("Boom.out", extracted));
    EXPECT_TRUE(extracted == Members().at("Sounds/MIXED case/Boom.Wav"));
    EXPECT_FALSE(ExtractFileFromCat("Not\\There.bin", "x.out", catalogHandle));
}

TEST_F(CatalogTest, ACatalogCutShortUnderneathNeverYieldsStaleBytes)
{
    // Two packed members share one buffer: a short read of the second must not inflate the first's leftovers.
    Put("pack/A.txt", Text(20000));
    // The same text as A. Leftovers of A in the buffer would inflate to exactly the right bytes,
    // so the open of B has to fail outright to show that they were not used.
    Put("pack/B.txt", Text(20000));
    Put("pack/C.bin", Noise(9000, 5));
    ASSERT_EQ(Pack("Cut.cat", "pack"), 0);
    ASSERT_EQ(OpenCatalog("Cut.cat"), 0);
    int a = OpenCatFile("A.txt", catalogHandle);
    ASSERT_GE(a, 0);
    CloseCatFile(a);

    // The catalog loses its tail (C.bin, stored last, and nothing else) while open.
    std::string raw;
    ASSERT_TRUE(testsupport::ReadFile("Cut.cat", raw));
    fs::resize_file("Cut.cat", raw.size() - 4000);
    // Opening still works although the tail is gone; the loss shows when reading. 9000 less the
    // 4000 cut leaves 5000, which comes as 3000 and then 2000 before the end.
    int c = OpenCatFile("C.bin", catalogHandle);
    ASSERT_GE(c, 0);
    std::string back = ReadAll(c, 3000);
    EXPECT_EQ(back.size(), 5000u);
    EXPECT_TRUE(back == Noise(9000, 5).substr(0, 5000));
    uint32_t got = 1;
    char buffer[16];
    EXPECT_FALSE(ReadFileInCat(c, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 0u);
    CloseCatFile(c);

    // Now cut into B's packed data.
    fs::resize_file("Cut.cat", raw.size() - 9000 - 10);
    // The cut takes all of C and the last 10 bytes of B. A packed member fails at the open, not at
    // the first read. The list is emptied first so that an error found below belongs to B.
    errors.clear();
    EXPECT_EQ(OpenCatFile("B.txt", catalogHandle), -1);
    EXPECT_FALSE(errors.empty());
}

TEST_F(CatalogTest, WithoutACatalogEveryFileComesFromTheDisk)
{
    EXPECT_EQ(OpenCatalog("Missing.cat"), -1);
    EXPECT_EQ(catalogHandle, -1);
    Put("Ini/VktLib.ini", "[VKTLIB]\n");
    // With the handle at -1 the open goes to the disk, again without regard to letter case.
    int slot = OpenCatFile("INI\\vktlib.ini", catalogHandle);
    ASSERT_GE(slot, 0);
    char buffer[16];
    EXPECT_EQ(ReadCatFile(buffer, 1, sizeof(buffer), slot), 9);
    CloseCatFile(slot);
    EXPECT_TRUE(errors.empty()); // a missing catalog is not reported
}

TEST_F(CatalogTest, PackerIsDeterministicAndLeavesItsOwnOutputOut)
{
    for (const auto& [path, bytes] : Members())
        Put("data/" + path, bytes);
    ASSERT_EQ(Pack("data/Demo.cat", "data"), 0);
    std::string first;
    ASSERT_TRUE(testsupport::ReadFile("data/Demo.cat", first));
    ASSERT_EQ(Pack("data/Demo.cat", "data"), 0); // the old catalog sits in the folder now
    std::string second;
    ASSERT_TRUE(testsupport::ReadFile("data/Demo.cat", second));
    // Had the packer taken in its own output, the second catalog would hold an eighth member and
    // differ from the first.
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(fs::exists("data/Demo.cat.tmp"));

    ASSERT_EQ(OpenCatalog("data\\Demo.cat"), 0);
    EXPECT_EQ(CatalogEntryCount(), static_cast<int>(Members().size()));
    CloseCatalog(catalogHandle);

    // An empty folder gives a catalog of no members.
    fs::create_directories("nothing");
    ASSERT_EQ(Pack("Empty.cat", "nothing"), 0);
    ASSERT_EQ(OpenCatalog("Empty.cat"), 0);
    EXPECT_EQ(CatalogEntryCount(), 0);
    // With no entries there is no home slot to start from, so the lookup has to answer without
    // reducing the hash by the count.
    EXPECT_EQ(FindInCat("ANYTHING"), -1);
}

TEST_F(CatalogTest, PackerWithAListTakesOnlyTheListedFiles)
{
    Put("game/Data/Guns.txt", "guns");
    Put("game/Meshes/Sky.z3d", Text(4000));
    Put("game/SavedGames/Mine.tm", "a save the game wrote");
    Put("game/Debug.log", "log");
    std::string folder = (fs::current_path() / "game").string();
    // Absolute and relative entries, a blank line and a repeat are all accepted.
    Put("list.txt", folder + "/Data/Guns.txt\n\nMeshes/Sky.z3d\nMeshes/Sky.z3d\n");
    std::string command = testsupport::BinPath("catpack") + " game/Demo.cat game list.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(OpenCatalog("game\\Demo.cat"), 0);
    // Three entries name two files, so the repeat was dropped; the save and the log lie in the
    // folder but not on the list.
    EXPECT_EQ(CatalogEntryCount(), 2);
    EXPECT_GE(FindInCat("DATA\\GUNS.TXT"), 0);
    EXPECT_GE(FindInCat("MESHES\\SKY.Z3D"), 0);
    EXPECT_EQ(FindInCat("SAVEDGAMES\\MINE.TM"), -1);
    CloseCatalog(catalogHandle);

    // list.txt does exist beside the game folder, so the first case is refused for where it lies
    // and not for being missing. A refused run must leave no catalog at all.
    struct Case {
        const char* list;
        const char* why;
    } refused[] = {
        { "../list.txt\n", "a file outside the folder" },
        { "Data/Missing.txt\n", "a file that does not exist" },
    };
    for (const Case& c : refused) {
        Put("bad.txt", c.list);
        std::string bad = testsupport::BinPath("catpack") + " Bad.cat game bad.txt >/dev/null 2>&1";
        EXPECT_NE(std::system(bad.c_str()), 0) << c.why;
        EXPECT_FALSE(fs::exists("Bad.cat")) << c.why;
    }
}

TEST_F(CatalogTest, WholeFilesAreReadUpToTheirLimit)
{
    Put("pack/Meshes/Ten.z3d", "0123456789");
    ASSERT_EQ(Pack("Game.cat", "pack"), 0);
    ASSERT_EQ(OpenCatalog("Game.cat"), 0);
    Put("Loose.bmp", "abc");
    struct Case {
        const char* path;
        size_t limit;
        bool ok;
        const char* bytes;
    } cases[] = {
        { "Meshes\\Ten.z3d", 10, true, "0123456789" },
        { "Meshes\\Ten.z3d", 9, false, "" }, // never a silently cut file
        { "Loose.bmp", 3, true, "abc" },
        { "Loose.bmp", 2, false, "" },
        { "Missing.bmp", 100, false, "" },
    };
    for (const Case& c : cases) {
        // Filled beforehand, so a failed read must empty the vector and a good one must replace
        // what was there.
        std::vector<uint8_t> bytes { 1, 2 };
        EXPECT_EQ(ReadWholeCatFile(c.path, bytes, c.limit), c.ok) << c.path << " " << c.limit;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.path << " " << c.limit;
    }
    // Both slots are free again after every read.
    int first = OpenCatFile("Loose.bmp", catalogHandle);
    // Two opens at once need both slots, so a slot kept by one of the reads above, failed ones
    // included, shows up here.
    int second = OpenCatFile("Loose.bmp", catalogHandle);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    CloseCatFile(first);
    CloseCatFile(second);
}

TEST_F(CatalogTest, PackerRefusesPathsTheReaderCouldNotTellApart)
{
    // Two names whose CRCs collide (found once by a birthday search).
    const std::string first = "FQV477DY";
    const std::string second = "WTW2RQRG";
    // The test means nothing unless the two names really collide, so that is settled first. The
    // reader finds members by this hash and could give one file's bytes for the other's name.
    ASSERT_EQ(CatalogPathHash(first), CatalogPathHash(second));
    Put("clash/" + first, "one");
    Put("clash/" + second, "two");
    EXPECT_NE(Pack("Clash.cat", "clash"), 0);
    EXPECT_FALSE(fs::exists("Clash.cat"));
    EXPECT_FALSE(fs::exists("Clash.cat.tmp"));

    // Names that differ only in letter case hash alike too.
    Put("cases/Guns.txt", "a");
    Put("cases/GUNS.TXT", "b");
    EXPECT_NE(Pack("Cases.cat", "cases"), 0);
    EXPECT_FALSE(fs::exists("Cases.cat"));
}

// Hand-built catalogs with one fault each.
struct RawMember {
    std::string path;
    std::string data; // as stored
    uint32_t size;
    // Length of data for a packed member; 0 marks a stored one, whose length is then size.
    uint32_t packedSize;
};

class DamagedCatalogTest : public CatalogTest {
protected:
    // A well-formed catalog of the members, every member in its home slot or chained.
    std::string Build(const std::vector<RawMember>& members, std::vector<CatalogEntry>& entries)
    {
        size_t n = members.size();
        entries.assign(n, CatalogEntry {});
        std::vector<bool> used(n, false);
        std::vector<int> slotOf(n, -1);
        // Members whose home slot (hash modulo n) is free take it first. Chains start at the home
        // slot, so it must belong to a member that hashes there before the rest are spread over
        // the gaps.
        for (size_t m = 0; m < n; ++m) {
            size_t home = CatalogPathHash(members[m].path) % n;
            if (!used[home]) {
                used[home] = true;
                slotOf[m] = static_cast<int>(home);
            }
        }
        for (size_t m = 0; m < n; ++m) {
            if (slotOf[m] >= 0)
                continue;
            size_t free = 0;
            while (used[free])
                ++free;
            used[free] = true;
            slotOf[m] = static_cast<int>(free);
        }
        for (CatalogEntry& e : entries)
            e.next = -1;
        // Data begins after the header, the 24-byte entries and the name records, in the order
        // Write puts them.
        uint32_t offset = static_cast<uint32_t>(kCatalogHeaderSize + n * (24 + kCatalogNameRecordSize));
        std::string data;
        for (size_t m = 0; m < n; ++m) {
            CatalogEntry& e = entries[static_cast<size_t>(slotOf[m])];
            e.hash = CatalogPathHash(members[m].path);
            e.offset = offset + static_cast<uint32_t>(data.size());
            e.size = members[m].size;
            e.packedSize = members[m].packedSize;
            data += members[m].data;
            // A member away from home is hung on the end of its home slot's chain. If two of three
            // members hash to slot 2, the first gets it, the second gets a gap such as 0, and
            // entries[2].next becomes 0.
            size_t at = e.hash % n;
            if (static_cast<int>(at) != slotOf[m]) {
                while (entries[at].next >= 0)
                    at = static_cast<size_t>(entries[at].next);
                entries[at].next = slotOf[m];
            }
        }
        return data;
    }

    // count goes into the header as given and is not taken from entries, so a test can make the
    // two disagree.
    std::string Write(const std::vector<CatalogEntry>& entries, const std::string& data, int32_t count)
    {
        std::string file(kCatalogHeaderSize, '\0');
        uint32_t version = kCatalogVersion;
        std::memcpy(&file[0], &version, 4);
        std::memcpy(&file[5], &count, 4);
        for (const CatalogEntry& e : entries) {
            uint8_t raw[24];
            EncodeCatalogEntry(e, raw);
            file.append(reinterpret_cast<const char*>(raw), 24);
        }
        // The name records stay zero. The well-formed catalog still opens its members, so the
        // reader finds them by the hash.
        file.append(entries.size() * kCatalogNameRecordSize, '\0');
        return file + data;
    }
};

std::string Deflated(const std::string& plain)
{
    std::vector<char> out(plain.size() + 64);
    int packed = 0;
    EXPECT_EQ(compressor.CompressBuffer(
                  plain.data(), static_cast<int>(plain.size()), out.data(), static_cast<int>(out.size()), packed),
        1);
    return std::string(out.data(), static_cast<size_t>(packed));
}

TEST_F(DamagedCatalogTest, FaultsFailCleanly)
{
    const std::string plain = Text(4000);
    const std::string packed = Deflated(plain);
    const std::vector<RawMember> members = {
        { "A.TXT", "stored bytes", 12, 0 },
        { "B.TXT", packed, static_cast<uint32_t>(plain.size()), static_cast<uint32_t>(packed.size()) },
        { "C.TXT", "c", 1, 0 },
    };
    std::vector<CatalogEntry> good;
    const std::string data = Build(members, good);
    // Build may put a member in any slot, so the cases look theirs up by hash. The fallback 0 is
    // not reached for the names used here.
    auto slotOf = [&](const char* path) {
        for (size_t i = 0; i < good.size(); ++i) {
            if (good[i].hash == CatalogPathHash(path))
                return i;
        }
        return size_t(0);
    };

    // kNoCatalog: the catalog itself is refused. kNotFound: it opens, but the name is not in it,
    // so the disk is tried. kOpenFails: the member is found but its data cannot be used, and an
    // error is reported.
    enum Expect { kNoCatalog, kNotFound, kOpenFails };
    struct Case {
        const char* name;
        std::function<std::string()> make;
        const char* path;
        Expect expect;
    };
    // The faults are made in copies, so good stays intact for the next case. A count of 0x7FFFFFFF
    // times 24 bytes does not fit 32 bits, so a size check done in 32 bits would wrap and could
    // accept that directory.
    std::vector<Case> cases = {
        { "wrong version",
            [&] {
                std::string f = Write(good, data, 3);
                f[0] = 1;
                return f;
            },
            "A.TXT", kNoCatalog },
        { "shorter than its header", [&] { return Write(good, data, 3).substr(0, 6); }, "A.TXT", kNoCatalog },
        { "directory beyond the file", [&] { return Write(good, data, 3).substr(0, 9 + 24 * 2); }, "A.TXT",
            kNoCatalog },
        { "negative count", [&] { return Write(good, data, -5); }, "A.TXT", kNoCatalog },
        { "huge count", [&] { return Write(good, data, 0x7FFFFFFF); }, "A.TXT", kNoCatalog },
        { "no entries", [&] { return Write({}, "", 0); }, "A.TXT", kNotFound },
        { "next out of range",
            [&] {
                std::vector<CatalogEntry> e = good;
                for (CatalogEntry& x : e)
                    x.hash ^= 0x1; // nothing matches, every chain is walked
                // All three slots get a bad link, as the walk may start at any of them: 7 and 3
                // lie beyond the last slot (2), and -2 is negative without being the usual end
                // mark -1.
                e[0].next = 7;
                e[1].next = -2;
                e[2].next = 3;
                return Write(e, data, 3);
            },
            "A.TXT", kNotFound },
        { "chain loops",
            [&] {
                std::vector<CatalogEntry> e = good;
                for (CatalogEntry& x : e)
                    x.hash ^= 0x1;
                // The ring joins all three slots, so wherever the walk starts it meets no end; the
                // lookup has to limit its steps.
                e[0].next = 1;
                e[1].next = 2;
                e[2].next = 0;
                return Write(e, data, 3);
            },
            "A.TXT", kNotFound },
        { "stored data beyond the file",
            [&] {
                std::vector<CatalogEntry> e = good;
                // Read as a signed 32-bit number this is -16, which a signed comparison with the
                // file size would let through.
                e[slotOf("A.TXT")].offset = 0xFFFFFFF0u;
                return Write(e, data, 3);
            },
            "A.TXT", kOpenFails },
        { "stored size beyond the file",
            [&] {
                std::vector<CatalogEntry> e = good;
                e[slotOf("A.TXT")].size = 100000;
                return Write(e, data, 3);
            },
            "A.TXT", kOpenFails },
        { "packed size beyond the file",
            [&] {
                std::vector<CatalogEntry> e = good;
                e[slotOf("B.TXT")].packedSize = 1000000;
                return Write(e, data, 3);
            },
            "B.TXT", kOpenFails },
        { "inflates to fewer bytes than its size",
            [&] {
                std::vector<CatalogEntry> e = good;
                // The stream gives 4000 bytes and the entry now claims 4010.
                e[slotOf("B.TXT")].size += 10;
                return Write(e, data, 3);
            },
            "B.TXT", kOpenFails },
        { "inflates to more bytes than its size",
            [&] {
                std::vector<CatalogEntry> e = good;
                // Now 3990 for a stream of 4000: the surplus must neither overrun the buffer nor
                // be dropped in silence.
                e[slotOf("B.TXT")].size -= 10;
                return Write(e, data, 3);
            },
            "B.TXT", kOpenFails },
        { "claims an impossible inflated size",
            [&] {
                std::vector<CatalogEntry> e = good;
                e[slotOf("B.TXT")].size = 0xFFFFFF00u;
                return Write(e, data, 3);
            },
            "B.TXT", kOpenFails },
        { "packed data not a stream",
            [&] {
                std::vector<CatalogEntry> e = good;
                // Points B at A's 12 plain bytes. They lie inside the file, so range checks pass
                // and the inflating has to notice.
                e[slotOf("B.TXT")].offset = e[slotOf("A.TXT")].offset;
                e[slotOf("B.TXT")].packedSize = 12;
                return Write(e, data, 3);
            },
            "B.TXT", kOpenFails },
    };

    // The well-formed original opens every member.
    Put("Good.cat", Write(good, data, 3));
    // Shows first that Build and Write make valid catalogs; otherwise the failures below would
    // prove nothing.
    ASSERT_EQ(OpenCatalog("Good.cat"), 0);
    for (const RawMember& m : members) {
        int slot = OpenCatFile(m.path.c_str(), catalogHandle);
        ASSERT_GE(slot, 0) << m.path;
        EXPECT_EQ(ReadAll(slot, 1000), m.packedSize ? plain : m.data) << m.path;
        CloseCatFile(slot);
    }

    for (const Case& c : cases) {
        Put("Bad.cat", c.make());
        errors.clear();
        int opened = OpenCatalog("Bad.cat");
        if (c.expect == kNoCatalog) {
            EXPECT_EQ(opened, -1) << c.name;
            // Good.cat is still open when the first case runs, so a refused open must also give up
            // the catalog held before.
            EXPECT_EQ(catalogHandle, -1) << c.name;
            EXPECT_FALSE(errors.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(opened, 0) << c.name;
        platform::LogCapture capture;
        EXPECT_EQ(OpenCatFile(c.path, catalogHandle), -1) << c.name;
        if (c.expect == kNotFound)
            EXPECT_TRUE(capture.Contains("File not found in the catalog or on disk")) << c.name;
        else
            EXPECT_FALSE(errors.empty()) << c.name;
        // A failed open must hand back the slot it took, or two failures would block the reader.
        EXPECT_EQ(FindFreeCatSlot(), 0) << c.name << ": the slot stays free";
        // The loose file still serves when the catalog does not.
        Put(c.path, "loose");
        if (c.expect == kNotFound) {
            int slot = OpenCatFile(c.path, catalogHandle);
            EXPECT_GE(slot, 0) << c.name;
            EXPECT_EQ(ReadAll(slot, 100), "loose") << c.name;
            CloseCatFile(slot);
        }
        // Removed so that the next case, often with the same name, does not find it on the disk.
        fs::remove(c.path);
        CloseCatalog(catalogHandle);
    }

    Put("Bad.cat", Write(good, data, 3));
    ASSERT_EQ(OpenCatalog("Bad.cat"), 0);
    std::vector<std::string> versions;
    for (const std::string& e : errors)
        versions.push_back(e);
    errors.clear();
    Put("Bad.cat", [&] {
        std::string f = Write(good, data, 3);
        f[0] = 1;
        return f;
    }());
    EXPECT_EQ(OpenCatalog("Bad.cat"), -1);
    ASSERT_EQ(errors.size(), 1u);
    // RecordLogError joins function and message with a space, hence this form of the text.
    EXPECT_EQ(errors[0], "OpenCatalog() Catalog File Version Number mismatch.");
}

} // namespace
