/*
 * Saves the running campaign to a file under SavedGames, loads it back, and reads a few header
 * fields without a full load. SaveCampaign has WriteCampaignBytes lay the state out as plain
 * bytes, then packs what follows a fixed plain header and appends a CRC. Loading runs the other
 * way: ReadStoredCampaign checks the CRC and inflates, ParsePlain reads and range-checks into a
 * LoadedCampaign, and only then does Commit replace Campaign(), masterShipList and randomSeed.
 * WriteCampaignBytes and ParsePlain must keep the same field order, since the main fields carry no
 * tags.
 */
#include "base/Compressor.h"
#include "base/DataTables.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "campaign/Campaign.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

const char kTitle[] = "Thalassomachia Vol. 1";
// Indexed by nationIndex. Entry 4 also serves CampaignDescription() as the fallback for an index
// outside 0 to 4.
const char* const kNavyNames[5] = { "USN", "RN", "KM", "IJN", "Random" };
// The block after the quota misses that keeps what the format has no field for.
const uint32_t kExtraTag = 0x31585343; // "CSX1"
// Two 4-byte integers, difficulty and fantasyLocation; ParsePlain refuses a block of another
// length.
const int kExtraSize = 8;
const int kMaxRecords = 100000;
// 64 MiB. It bounds both the stored file and the inflate buffer, which also keeps those sizes
// within an int.
const int kMaxInflated = 64 << 20;

// Cuts at the first dot, not the last, so "a.b.ctm" gives "a". A null name gives an empty string.
std::string BaseName(const char* name)
{
    std::string base = name ? name : "";
    size_t dot = base.find('.');
    if (dot != std::string::npos)
        base.resize(dot);
    return base;
}

// Appends values to one growing byte vector. Integers go in as they lie in memory, so the byte
// order in the file is that of the machine, and Reader takes them back the same way.
class Writer {
public:
    void Int(int32_t v) { Bytes(&v, 4); }
    void Byte(uint8_t v) { bytes.push_back(v); }
    void Bytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void Date(const GAMEDATE& d)
    {
        uint8_t raw[16];
        d.ToBytes(raw);
        Bytes(raw, 16);
    }
    std::vector<uint8_t> bytes;
};

// Walks a buffer it does not own, which must outlive it. The position never passes the size, so
// size - pos cannot wrap around. A read that fails leaves the position where it was.
class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : data(data)
        , size(size)
    {
    }
    bool Int(int32_t& v) { return Bytes(&v, 4); }
    bool Byte(uint8_t& v) { return Bytes(&v, 1); }
    bool Bytes(void* out, size_t n)
    {
        if (size - pos < n)
            return false;
        memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    bool Date(GAMEDATE& d)
    {
        // The position moves on only after FromBytes has accepted the 16 bytes, so a false result
        // means either too few bytes left or a date it rejects.
        if (size - pos < 16 || !d.FromBytes(data + pos, 16))
            return false;
        pos += 16;
        return true;
    }
    size_t Left() const { return size - pos; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Returns false every time, so that a check can log its reason and leave in one statement.
bool Refuse(const char* why)
{
    platform::DebugPrintf("LoadCampaign() - refused: %s\n", why);
    return false;
}

// Years have two digits, 35 to 99. The first of the month is built to learn the month's length, so
// 31 April stops at DaysInMonth() before the full date is set. The stored day number must then
// equal the one worked out from day, month and year, because later comparisons use dayNumber
// alone.
bool ValidDate(int day, int month, int year, int dayNumber)
{
    if (month < 1 || month > 12 || year < 35 || year > 99 || day < 1)
        return false;
    GAMEDATE check(1, month, year);
    if (day > check.DaysInMonth())
        return false;
    check.Set(day, month, year);
    return check.dayNumber == dayNumber;
}

bool ValidDate(const GAMEDATE& d)
{
    return ValidDate(d.day, d.month, d.year, d.dayNumber);
}

bool ValidDate(const MasterShipDate& d)
{
    return ValidDate(d.day, d.month, d.year, d.dayNumber);
}

// Looks for a terminator within the field itself, so text that fills the whole array is refused
// before a string function reads it.
bool Terminated(const char* text, size_t size)
{
    return memchr(text, '\0', size) != nullptr;
}

// A ship record of navy n as the save holds it; class and type are taken from
// the class table, not from the file.
bool CheckShip(MasterShip& s, int navy)
{
    if (s.navy != navy)
        return Refuse("a ship is filed under another navy");
    // These checks must come before FindShipClass(), which takes className as a string.
    if (!Terminated(s.className, sizeof s.className) || !Terminated(s.name, sizeof s.name)
        || !Terminated(s.shortName, sizeof s.shortName) || !Terminated(s.typeText, sizeof s.typeText))
        return Refuse("a ship's name or type is not terminated");
    const GameWorld& w = World();
    // A negative index means the class table has no such class. The ship is still accepted then,
    // with an empty typeText and type SHIP_NONE.
    s.classIndex = FindShipClass(w.shipClasses, w.shipClassCount, s.className);
    memset(s.typeText, 0, sizeof s.typeText);
    if (s.classIndex >= 0) {
        const char* typeName = w.shipClasses[s.classIndex].typeName;
        // At most size - 1 characters are copied into the cleared field, so the last byte stays
        // zero and the text ends inside the array.
        memcpy(s.typeText, typeName, strnlen(typeName, sizeof s.typeText - 1));
        s.type = ShipTypeFromName(s.typeText);
    } else {
        s.type = SHIP_NONE;
    }
    if (s.inCampaign > 1 || s.inLastBattle > 1)
        return Refuse("a ship's flag is not 0 or 1");
    if (s.status < kAvailable || s.status > kReinforcement)
        return Refuse("a ship's status is out of range");
    // The strategy screen picks a meter image by subtracting 2 from a rating or by taking it from
    // 5, so 2 to 5 gives images 0 to 3.
    if (s.crewQuality < 2 || s.crewQuality > 5 || s.crewFatigue < 2 || s.crewFatigue > 5 || s.nightTraining < 2
        || s.nightTraining > 5)
        return Refuse("a ship's crew rating is out of range");
    if (!ValidDate(s.inServiceFrom) || !ValidDate(s.inServiceUntil) || !ValidDate(s.availableFrom)
        || !ValidDate(s.fourthDate))
        return Refuse("a ship's date is not a date");
    if (s.repairDays < 0 || s.repairDays > 100000 || s.turnsActive < 0 || s.turnsIdle < 0)
        return Refuse("a ship's repair days or turn counters are out of range");
    // NaN or infinity would spread through later arithmetic on the damage values, and comparisons
    // with NaN come out false.
    if (!std::isfinite(s.hitDamagePercent) || !std::isfinite(s.floatDamagePercent) || !std::isfinite(s.hitPoints)
        || !std::isfinite(s.floatPoints))
        return Refuse("a ship's damage is not a number");
    if (s.battleState < 0 || s.battleState > 4)
        return Refuse("a ship's battle state is out of range");
    return true;
}

// Holds a campaign while it is being checked, so that a refused file leaves the running one
// untouched. It owns the ship arrays in tables until Commit() takes them over, and copying is
// barred because two copies would free the same arrays.
struct LoadedCampaign {
    int32_t navies[2];
    GAMEDATE currentDate;
    GAMEDATE startDate;
    int32_t nationIndex, weeklyTurns;
    uint8_t battleInProgress;
    int32_t victoryPoints, lossCounter, campaignLength, turn, repairClass, quotaMisses;
    uint32_t seed;
    ScheduleEntry schedule[kScheduleEntries];
    int32_t startQuota[6], reinforcementQuota[6];
    // This default and the one for fantasyLocation stand when the save ends after the quota
    // misses, without the extra block.
    int32_t difficulty = 1;
    int32_t fantasyLocation = 1;
    MasterShipTable tables[kNavies];

    LoadedCampaign() = default;
    LoadedCampaign(const LoadedCampaign&) = delete;
    LoadedCampaign& operator=(const LoadedCampaign&) = delete;
    ~LoadedCampaign()
    {
        // Frees the arrays ParsePlain had allocated before it refused the data. After Commit() the
        // tables are empty and nothing is freed here.
        for (MasterShipTable& t : tables)
            delete[] t.ships;
    }
};

// Reads the fields in the order WriteCampaignBytes writes them and refuses at the first one that
// is missing or out of range. The global campaign is not touched, and c may be partly filled when
// the result is false.
bool ParsePlain(const uint8_t* data, size_t size, LoadedCampaign& c)
{
    Reader in(data, size);
    int32_t format = 0;
    char title[44], description[51];
    // Title and description are read only to step over them; their text is not compared or kept.
    if (!in.Int(format) || !in.Bytes(title, sizeof title) || !in.Bytes(description, sizeof description))
        return Refuse("the file is cut short");
    if (format != kCampaignSaveFormat)
        return Refuse("not a campaign save of this version");
    if (!in.Byte(c.battleInProgress) || !in.Int(c.navies[0]) || !in.Int(c.navies[1]) || !in.Date(c.currentDate)
        || !in.Int(c.nationIndex) || !in.Int(c.weeklyTurns))
        return Refuse("the file is cut short");
    if (c.battleInProgress > 1)
        return Refuse("the battle flag is not 0 or 1");
    if (c.navies[0] < 0 || c.navies[0] > 3 || c.navies[1] < 0 || c.navies[1] > 3 || c.navies[0] == c.navies[1])
        return Refuse("the navies are out of range");
    // A historical campaign is played as the player's own navy, so nationIndex must equal
    // navies[0] unless it is kFantasyNation.
    if (c.nationIndex < 0 || c.nationIndex > kFantasyNation
        || (c.nationIndex != kFantasyNation && c.nationIndex != c.navies[0]))
        return Refuse("the nation does not match the navies");
    if (c.weeklyTurns < 0 || c.weeklyTurns > 1)
        return Refuse("the turn length is not 0 or 1");
    if (!ValidDate(c.currentDate))
        return Refuse("the current date is not a date");
    int32_t counts[kNavies];
    for (int32_t& n : counts) {
        if (!in.Int(n))
            return Refuse("the file is cut short");
        if (n < 0 || n > kMaxRecords)
            return Refuse("a navy's ship count is out of range");
    }
    for (int n = 0; n < kNavies; ++n) {
        // Checked before the allocation, so a count larger than the data could hold reserves no
        // memory. Dividing the bytes left, in place of multiplying the count, cannot overflow.
        if (in.Left() / sizeof(MasterShip) < static_cast<size_t>(counts[n]))
            return Refuse("the file holds fewer ships than its counts");
        // An empty navy still gets an array of one cleared record, so its ships pointer is not
        // null while its count is 0.
        c.tables[n].ships = new (std::nothrow) MasterShip[counts[n] > 0 ? counts[n] : 1]();
        if (!c.tables[n].ships)
            return Refuse("no memory for the ships");
        c.tables[n].count = counts[n];
        for (int i = 0; i < counts[n]; ++i) {
            MasterShip& s = c.tables[n].ships[i];
            // The result needs no test, since the bytes for all counts[n] ships were found to be
            // there before the loop.
            in.Bytes(&s, sizeof s);
            if (!CheckShip(s, n))
                return false;
        }
    }
    if (!in.Int(c.victoryPoints) || !in.Int(c.lossCounter) || !in.Bytes(&c.seed, 4) || !in.Date(c.startDate)
        || !in.Int(c.campaignLength) || !in.Int(c.turn))
        return Refuse("the file is cut short");
    // Start and current date may be equal, as in a campaign saved on its first day; only a later
    // start is refused.
    if (!ValidDate(c.startDate) || c.startDate.dayNumber > c.currentDate.dayNumber)
        return Refuse("the start date is not a date before the current one");
    if (c.campaignLength < 1 || c.campaignLength > kScheduleEntries || c.turn < 0 || c.turn > kScheduleEntries)
        return Refuse("the length or turn is out of range");
    for (ScheduleEntry& e : c.schedule) {
        if (!in.Int(e.battleType) || !in.Int(e.sideRole) || !in.Int(e.battleSize))
            return Refuse("the file is cut short");
        if (e.battleType < 0 || e.battleType > kNoBattle || e.sideRole < 0 || e.sideRole > 1 || e.battleSize < 0
            || e.battleSize > 2)
            return Refuse("a schedule entry is out of range");
    }
    for (int32_t& q : c.startQuota) {
        if (!in.Int(q) || q < 0 || q > kMaxRecords)
            return Refuse("a start quota is out of range");
    }
    for (int32_t& q : c.reinforcementQuota) {
        if (!in.Int(q) || q < 0 || q > kMaxRecords)
            return Refuse("a reinforcement quota is out of range");
    }
    if (!in.Int(c.repairClass) || !in.Int(c.quotaMisses))
        return Refuse("the file is cut short");
    if (c.repairClass < 0 || c.repairClass > 2)
        return Refuse("the repair class is out of range");
    if (c.quotaMisses < 0 || c.quotaMisses > 100000)
        return Refuse("the quota misses are out of range");
    // The extra block is optional, but if anything is left it must be exactly this block: tag,
    // length and two values, 16 bytes in all, with nothing after them.
    if (in.Left() != 0) {
        int32_t tag = 0, length = 0;
        if (!in.Int(tag) || !in.Int(length) || static_cast<uint32_t>(tag) != kExtraTag || length != kExtraSize
            || !in.Int(c.difficulty) || !in.Int(c.fantasyLocation) || in.Left() != 0)
            return Refuse("the file has bytes past its end");
        if (c.difficulty < 0 || c.difficulty > 3 || c.fantasyLocation < 0 || c.fantasyLocation > 1)
            return Refuse("the difficulty or location is out of range");
    }
    return true;
}

// Moves a checked campaign into the globals. Nothing here can fail, so the change is whole once
// begun. Pointers into the earlier ship lists are invalid afterwards.
void Commit(LoadedCampaign& c)
{
    CampaignState& cs = Campaign();
    for (int n = 0; n < kNavies; ++n) {
        delete[] masterShipList[n].ships;
        masterShipList[n] = c.tables[n];
        // Clears the source table so that the LoadedCampaign destructor does not free the array
        // masterShipList now owns.
        c.tables[n] = MasterShipTable {};
    }
    cs.battleInProgress = c.battleInProgress;
    cs.navies[0] = c.navies[0];
    cs.navies[1] = c.navies[1];
    cs.currentDate = c.currentDate;
    cs.nationIndex = c.nationIndex;
    cs.weeklyTurns = c.weeklyTurns;
    // The fantasy flag is not stored in the file but worked out from the nation.
    cs.fantasy = c.nationIndex == kFantasyNation ? 1 : 0;
    cs.victoryPoints = c.victoryPoints;
    cs.lossCounter = c.lossCounter;
    randomSeed = static_cast<int32_t>(c.seed);
    cs.startDate = c.startDate;
    cs.campaignLength = c.campaignLength;
    cs.turn = c.turn;
    memcpy(cs.schedule, c.schedule, sizeof cs.schedule);
    memcpy(cs.startQuota, c.startQuota, sizeof cs.startQuota);
    memcpy(cs.reinforcementQuota, c.reinforcementQuota, sizeof cs.reinforcementQuota);
    cs.repairClass = c.repairClass;
    cs.quotaMisses = c.quotaMisses;
    cs.difficulty = c.difficulty;
    cs.fantasyLocation = c.fantasyLocation;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = platform::OpenFile(path, "wb");
    if (!file)
        return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even when the write came up short. The result of fclose counts too,
    // because buffered bytes may reach the disk only then and fail there.
    return fclose(file) == 0 && ok;
}

} // namespace

std::string CampaignDescription()
{
    const CampaignState& cs = Campaign();
    char text[160];
    snprintf(text, sizeof text, "%s %d,%d  - %s Campaign", cs.currentDate.MonthAbbrev(), cs.currentDate.GetDay(),
        cs.currentDate.GetYear(), kNavyNames[cs.nationIndex >= 0 && cs.nationIndex <= 4 ? cs.nationIndex : 4]);
    return text;
}

// Turns a save name into its path under SavedGames, dropping whatever extension came with it, so
// "Atlantic.ctm" leads to Atlantic.csv. An empty string means the name was refused, and callers
// must test for it.
std::string CampaignSavePath(const char* name)
{
    std::string base = BaseName(name);
    if (!platform::IsSafeFileName(base, 24))
        return {};
    return platform::PathInFolder("SavedGames", base + ".csv");
}

std::vector<uint8_t> WriteCampaignBytes(const char* description)
{
    const CampaignState& cs = Campaign();
    Writer out;
    out.Int(kCampaignSaveFormat);
    char title[44] = {};
    // sizeof counts the terminator as well; the rest of the 44 bytes stays zero.
    memcpy(title, kTitle, sizeof kTitle);
    out.Bytes(title, sizeof title);
    char text[51] = {};
    // Descriptions longer than 50 characters are cut, so the 51-byte field keeps its terminator.
    snprintf(text, sizeof text, "%s", description ? description : "");
    out.Bytes(text, sizeof text);
    // This byte stands at offset 99, after 4 + 44 + 51 bytes, with the navies at 100 and 104.
    // ReadCampaignSaveInfo() seeks there directly, so fields added or resized ahead of it would
    // break that function.
    out.Byte(cs.battleInProgress);
    out.Int(cs.navies[0]);
    out.Int(cs.navies[1]);
    out.Date(cs.currentDate);
    out.Int(cs.nationIndex);
    out.Int(cs.weeklyTurns);
    // The counts for all navies come first and the ships follow in a second pass, as ParsePlain
    // expects.
    for (const MasterShipTable& t : masterShipList)
        out.Int(t.count);
    for (const MasterShipTable& t : masterShipList) {
        // Ships are written as memory images, so the layout of MasterShip is part of the file
        // format; changing the struct makes earlier saves unreadable.
        if (t.count > 0)
            out.Bytes(t.ships, sizeof(MasterShip) * static_cast<size_t>(t.count));
    }
    out.Int(cs.victoryPoints);
    out.Int(cs.lossCounter);
    out.Int(randomSeed);
    out.Date(cs.startDate);
    out.Int(cs.campaignLength);
    out.Int(cs.turn);
    for (const ScheduleEntry& e : cs.schedule) {
        out.Int(e.battleType);
        out.Int(e.sideRole);
        out.Int(e.battleSize);
    }
    for (int32_t q : cs.startQuota)
        out.Int(q);
    for (int32_t q : cs.reinforcementQuota)
        out.Int(q);
    out.Int(cs.repairClass);
    out.Int(cs.quotaMisses);
    out.Int(static_cast<int32_t>(kExtraTag));
    out.Int(kExtraSize);
    out.Int(cs.difficulty);
    out.Int(cs.fantasyLocation);
    return out.bytes;
}

bool ReadCampaignBytes(const uint8_t* data, size_t size)
{
    // Parsing into a local and committing afterwards makes the load all or nothing.
    LoadedCampaign loaded;
    if (!ParsePlain(data, size, loaded))
        return false;
    Commit(loaded);
    return true;
}

bool ReadStoredCampaign(const uint8_t* data, size_t size)
{
    if (size < static_cast<size_t>(kCampaignPlainHeader) + 4 || size > static_cast<size_t>(kMaxInflated))
        return Refuse("the file is too short or too long");
    // SaveCampaign appends the CRC low byte first, so running the CRC over the contents and the
    // stored value together gives 0 for an intact file.
    if (UpdateCrc(static_cast<int>(size), 0, data) != 0)
        return Refuse("the CRC does not check");
    const int packed = static_cast<int>(size) - kCampaignPlainHeader - 4;
    std::vector<uint8_t> plain(data, data + kCampaignPlainHeader);
    // The inflated length is not stored, so the buffer starts at 256 KiB and doubles up to 64 MiB,
    // with each try inflating from the beginning.
    int capacity = 256 << 10;
    for (;;) {
        std::vector<uint8_t> body(static_cast<size_t>(capacity));
        int inflated = 0;
        int result = compressor.DecompressBuffer(data + kCampaignPlainHeader, packed, body.data(), capacity, &inflated);
        if (result == Compressor::kStreamEnd) {
            plain.insert(plain.end(), body.begin(), body.begin() + inflated);
            break;
        }
        // Output that stopped short of filling the buffer was not held up by lack of room, so a
        // larger buffer would not help and the data is refused.
        if (inflated < capacity || capacity >= kMaxInflated)
            return Refuse("the compressed part does not inflate");
        capacity *= 2;
    }
    return ReadCampaignBytes(plain.data(), plain.size());
}

// Writes the file as plain header, packed body and 4 CRC bytes. Each failure is logged and returns
// false before the earlier save has been replaced.
bool SaveCampaign(const char* name)
{
    CampaignState& cs = Campaign();
    std::string path = CampaignSavePath(name);
    if (path.empty()) {
        platform::DebugPrintf("SaveCampaign() - \"%s\" is not a plain file name\n", name ? name : "");
        return false;
    }
    if (!platform::DirectoryExists("SavedGames"))
        platform::MakeDirectory("SavedGames");
    // The battle goes first: a campaign file that says it holds a battle must find it.
    if (cs.battleInProgress && !SaveGame(name, "")) {
        platform::DebugPrintf("SaveCampaign() - the battle of \"%s\" could not be saved\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> plain = WriteCampaignBytes(CampaignDescription().c_str());
    const int bodyLength = static_cast<int>(plain.size()) - kCampaignPlainHeader;
    std::vector<uint8_t> stored(plain.begin(), plain.begin() + kCampaignPlainHeader);
    // Room for the largest packed size is set aside behind the header; the vector is trimmed to
    // the real length once that is known.
    stored.resize(static_cast<size_t>(kCampaignPlainHeader + Compressor::PackedBound(bodyLength)));
    int packedLength = 0;
    int result = compressor.CompressBuffer(plain.data() + kCampaignPlainHeader, bodyLength,
        stored.data() + kCampaignPlainHeader, Compressor::PackedBound(bodyLength), packedLength);
    if (result != Compressor::kStreamEnd) {
        platform::DebugPrintf("SaveCampaign() - \"%s\" could not be compressed (%d)\n", path.c_str(), result);
        return false;
    }
    stored.resize(static_cast<size_t>(kCampaignPlainHeader + packedLength));
    // The CRC covers header and packed body, and is taken before its own four bytes are added.
    uint32_t crc = UpdateCrc(static_cast<int>(stored.size()), 0, stored.data());
    for (int i = 0; i < 4; ++i)
        stored.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    // Written aside and renamed, so a failure keeps the earlier save.
    std::string part = path + ".part";
    if (!WriteAll(part, stored) || !platform::RenameFile(part, path)) {
        platform::RemoveFile(part);
        platform::DebugPrintf("SaveCampaign() - \"%s\" could not be written\n", path.c_str());
        return false;
    }
    return true;
}

bool LoadCampaign(const char* name)
{
    CampaignState& cs = Campaign();
    std::string path = CampaignSavePath(name);
    if (path.empty())
        return Refuse("the name is not a plain file name");
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return Refuse("the file does not open");
    // Must be noted before the load, because Commit() overwrites battleInProgress with the flag
    // from the file.
    const bool inBattle = cs.campaignActive && cs.battleInProgress;
    if (!ReadStoredCampaign(bytes.data(), bytes.size()))
        return false;
    snprintf(cs.saveName, sizeof cs.saveName, "%s.ctm", BaseName(name).c_str());
    cs.loadedFromSave = 1;
    // The battle that was running belongs to the campaign just replaced.
    if (inBattle)
        World().battleOver = 1;
    return true;
}

// Looks only at the first four bytes, which lie in the plain header, so nothing is inflated and no
// CRC is checked. A true result does not promise that LoadCampaign() will accept the file.
bool IsCampaignSave(const char* name)
{
    std::string path = CampaignSavePath(name);
    if (path.empty())
        return false;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    int32_t format = 0;
    bool ok = fread(&format, sizeof format, 1, file) == 1 && format == kCampaignSaveFormat;
    fclose(file);
    return ok;
}

bool ReadCampaignSaveInfo(const char* name, int* playerNavy, int* opposingNavy, int* battleInProgress)
{
    std::string path = CampaignSavePath(name);
    if (path.empty())
        return false;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    uint8_t bytes[9];
    // Takes the battle flag and both navies from offset 99 to 107 without inflating anything.
    // These nine bytes must therefore stay inside the plain header.
    bool ok = fseek(file, 99, SEEK_SET) == 0 && fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    fclose(file);
    if (!ok)
        return false;
    int32_t navies[2];
    // The integers start at an odd address in the buffer, so they are copied out and not read
    // through a cast pointer.
    memcpy(navies, bytes + 1, sizeof navies);
    // Each output pointer may be null if the caller does not want that value, and none is written
    // unless the read succeeded.
    if (playerNavy)
        *playerNavy = navies[0];
    if (opposingNavy)
        *opposingNavy = navies[1];
    if (battleInProgress)
        *battleInProgress = bytes[0];
    return true;
}
