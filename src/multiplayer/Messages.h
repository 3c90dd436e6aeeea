#pragma once
// The messages the machines of a network battle exchange: byte 0 the id,
// numbers little-endian, at fixed offsets. Each layout is a plain struct of
// exactly its size. Encode writes one; Decode copies a received message into
// its struct only when the size is right, and Check* then refuses a record
// whose values cannot be used (bad ship ids, seats, counts, texts, NaNs),
// logging why. Handlers see only records that passed both.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "messages are read in place as little-endian");

namespace mp {

enum MessageId : uint8_t {
    MSG_NONE = 0,
    MSG_ERROR = 1,
    MSG_LOCAL_CHAT = 5,
    MSG_GLOBAL_CHAT = 6,
    MSG_EXIT_HUDDLE = 7,
    MSG_SLOT_INFO = 8,
    MSG_WANNA_LOBBY = 9,
    MSG_LOBBY_INFO = 10,
    MSG_GOTO_HUDDLE = 11,
    MSG_HUDDLE_INFO = 12,
    MSG_HAVE_EXITED_HUDDLE = 13,
    MSG_TEXT = 14,
    MSG_POSITION_UPDATE = 15,
    MSG_SHELL_HIT = 16,
    MSG_SYNC = 17,
    MSG_VITAL_DATA = 18,
    MSG_END_SCENARIO = 19,
    MSG_TORP_HIT = 20,
    MSG_PAUSE = 100,
    MSG_UNPAUSE = 101,
    MSG_FILE = 102,
    MSG_SPLASH = 103,
    MSG_SECONDARY = 104,
    MSG_SPECIAL = 105,
    MSG_SEARCHLIGHT = 106,
    MSG_SEARCHLIGHT_OFF = 107,
    MSG_FLARE = 108,
    MSG_TIME = 109,
    MSG_GAMESPEED = 110,
    MSG_GAMETEXT = 111,
    MSG_GUNFIRE = 112,
    MSG_REALISM = 113,
    MSG_NEWSMOKE = 114,
    MSG_READY_TO_QUIT = 115,
};

const char* GetMessageName(int id);

// Ship ids on the wire: ship8 = side x 14 + index; ship32 the same as an int32, -1 for none.
inline uint8_t EncodeShipId(int side, int index)
{
    return static_cast<uint8_t>(side * 14 + index);
}
inline void DecodeShipId(int id, int& side, int& index)
{
    side = id / 14;
    index = id % 14;
}
// A ship id names side 0 or 1 and an index 0-13.
inline bool ShipIdInRange(int id)
{
    return id >= 0 && id < 28;
}

constexpr int kLobbySeats = 8;
constexpr int kHuddleSeats = 4;
constexpr int kRecordPlayers = 4;
constexpr int kNameBytes = 32;
constexpr int kChatBytes = 4092;
constexpr int kMaxFileSize = 99999;
constexpr int kMaxSplashes = 101;
constexpr int kSmokeEntries = 10;
constexpr int kGameTextBytes = 256;
constexpr int kGameTextTyped = 180;

struct ChatMsg { // LOCAL CHAT and GLOBAL CHAT
    uint8_t id;
    char text[kChatBytes];
};
static_assert(sizeof(ChatMsg) == 4093);

struct BareMsg { // EXIT HUDDLE, END SCENARIO, PAUSE, UNPAUSE, READY TO QUIT
    uint8_t id;
};
static_assert(sizeof(BareMsg) == 1);

struct IntMsg { // SLOT INFO (seat), WANNA LOBBY (5), SYNC (sequence), GAMESPEED (index), REALISM (bits)
    uint8_t id;
    uint8_t pad[3];
    int32_t value;
};
static_assert(sizeof(IntMsg) == 8);

struct SeatRecord {
    uint32_t player;
    char name[kNameBytes];
};
static_assert(sizeof(SeatRecord) == 36);

struct LobbyInfoMsg {
    uint8_t id;
    uint8_t pad[3];
    int32_t forceASetting;
    int32_t forceBSetting;
    int32_t fileSize;
    char scenarioPath[98];
    uint8_t pad2[2];
    SeatRecord seats[kLobbySeats];
    uint8_t singleDivisionMode;
    uint8_t pad3[3];
};
static_assert(sizeof(LobbyInfoMsg) == 408);
static_assert(offsetof(LobbyInfoMsg, seats) == 116);
static_assert(offsetof(LobbyInfoMsg, singleDivisionMode) == 404);

struct PlayerRecord {
    uint32_t player;
    char name[kNameBytes];
    int32_t side;
};
static_assert(sizeof(PlayerRecord) == 40);

struct GotoHuddleMsg {
    uint8_t id;
    uint8_t onlyPlayerOfSide;
    uint8_t pad[2];
    PlayerRecord players[kRecordPlayers];
    SeatRecord seats[2][kHuddleSeats];
};
static_assert(sizeof(GotoHuddleMsg) == 452);
static_assert(offsetof(GotoHuddleMsg, seats) == 164);

struct HuddleInfoMsg {
    uint8_t id;
    uint8_t pad[3];
    int32_t seat;
    int32_t camouflage;
};
static_assert(sizeof(HuddleInfoMsg) == 12);

struct HaveExitedHuddleMsg {
    uint8_t id;
    uint8_t pad[3];
    uint32_t player;
    int32_t side;
    uint8_t unused[16];
};
static_assert(sizeof(HaveExitedHuddleMsg) == 28);

struct PositionUpdateMsg {
    uint8_t id;
    uint8_t ship;
    uint8_t pad[2];
    float x, z, heading, speed;
};
static_assert(sizeof(PositionUpdateMsg) == 20);

struct ShellHitMsg {
    uint8_t id;
    uint8_t shooter;
    uint8_t target;
    uint8_t pad;
    float rangePercent;
    float hitChance;
    int32_t ammunition;
    uint8_t gunRow;
    uint8_t flags;
    uint8_t pad2[2];
};
static_assert(sizeof(ShellHitMsg) == 20);

struct VitalDataMsg {
    uint8_t id;
    uint8_t ship;
    uint8_t pad[2];
    int32_t state;
    uint32_t fireMask;
    uint32_t smokeMask;
    float structure;
    float flotation;
};
static_assert(sizeof(VitalDataMsg) == 24);
constexpr int32_t kEndCopy = 10000;

struct TorpHitMsg {
    uint8_t id;
    uint8_t ship;
    uint8_t pad[2];
    float runTimeCopy;
    float speedCopy;
    float runTime;
    int32_t warhead;
    float speed;
    int32_t afterSpeed;
};
static_assert(sizeof(TorpHitMsg) == 28);

struct FileHead {
    uint8_t id;
    uint8_t pad[3];
    uint32_t realismBits;
};
static_assert(sizeof(FileHead) == 8);

struct SplashEntry {
    float x, z, size;
};
struct SplashHead {
    uint8_t id;
    uint8_t pad[3];
    int32_t count;
};
static_assert(sizeof(SplashHead) == 8 && sizeof(SplashEntry) == 12);
constexpr size_t SplashSize(int count)
{
    return 12 * static_cast<size_t>(count) + 25;
}

struct Magazine4 {
    int32_t values[4];
};

struct SecondaryMsg {
    uint8_t id;
    uint8_t ship;
    uint8_t pad[2];
    uint32_t flags;
    int32_t system1Repair;
    uint32_t destroyedMask1;
    uint32_t destroyedMask2;
    uint8_t valueA;
    uint8_t valueB;
    uint8_t system4Low;
    uint8_t valueC;
    uint8_t fireLevel;
    uint8_t pad2[3];
    int32_t systemRepair[8]; // systems 2 to 9
    uint8_t turretBearings[20];
    uint8_t mountBearings[4][10];
    Magazine4 mainA, mainB, secondaryA, secondaryB;
    uint8_t torpedoMounts[4][5];
};
static_assert(sizeof(SecondaryMsg) == 204);
static_assert(offsetof(SecondaryMsg, systemRepair) == 28);
static_assert(offsetof(SecondaryMsg, turretBearings) == 60);
static_assert(offsetof(SecondaryMsg, mainA) == 120);
static_assert(offsetof(SecondaryMsg, torpedoMounts) == 184);
constexpr uint32_t kSecondaryEndCopyBit = 1u << 14;

struct SpecialMsg {
    uint8_t id;
    uint8_t zero;
    uint8_t pad[2];
    int32_t side;
    int32_t index;
    int32_t sinkingStyle;
    uint8_t unused[20];
};
static_assert(sizeof(SpecialMsg) == 36);

struct SearchlightRecord {
    int32_t target; // ship32
    int32_t mount; // 0-3, -1 empty
    float angle2;
    float angle1;
};
struct SearchlightMsg {
    uint8_t id;
    uint8_t pad[3];
    int32_t ship;
    SearchlightRecord lights[4];
};
static_assert(sizeof(SearchlightMsg) == 72);

struct SearchlightOffMsg {
    uint8_t id;
    uint8_t pad[3];
    int32_t ship;
    int32_t mount;
};
static_assert(sizeof(SearchlightOffMsg) == 12);

struct FlareMsg {
    uint8_t id;
    uint8_t pad[3];
    int32_t ship;
    int32_t valueA;
    int32_t valueB;
    float x, y, z;
};
static_assert(sizeof(FlareMsg) == 28);

struct TimeMsg {
    uint8_t id;
    uint8_t pad[3];
    int32_t year, month, day, hour, minute;
    float seconds;
    uint8_t unused[4];
};
static_assert(sizeof(TimeMsg) == 32);

struct GameTextMsg {
    uint8_t id;
    uint8_t toAll;
    char text[kGameTextBytes];
};
static_assert(sizeof(GameTextMsg) == 258);

struct GunfireMsg {
    uint8_t id;
    uint8_t pad[3];
    int32_t ship;
    uint32_t mask1;
    uint32_t mask2;
};
static_assert(sizeof(GunfireMsg) == 16);

struct SmokeEntry {
    float x, y, z;
};
struct NewSmokeMsg {
    uint8_t id;
    uint8_t count;
    uint8_t pad[2];
    SmokeEntry entries[kSmokeEntries];
};
static_assert(sizeof(NewSmokeMsg) == 124);

// A fixed-size record from received bytes: false (nothing written) unless the size is exact.
template <typename T> bool Decode(const uint8_t* data, size_t size, T& out)
{
    if (!data || size != sizeof(T))
        return false;
    std::memcpy(&out, data, sizeof(T));
    return true;
}

// The size a message of this id must have; 0 for the variable ones (SPLASH, FILE) and ids not sent.
size_t FixedSize(int id);

// Checks of what a record says, independent of the battle; each logs its refusal.
bool TextTerminated(const char* text, size_t room);
bool CheckChat(const ChatMsg& m);
bool CheckLobbyInfo(const LobbyInfoMsg& m);
bool CheckGotoHuddle(const GotoHuddleMsg& m);
bool CheckHuddleInfo(const HuddleInfoMsg& m);
bool CheckPosition(const PositionUpdateMsg& m);
bool CheckShellHit(const ShellHitMsg& m, int gunCount);
bool CheckVitalData(const VitalDataMsg& m);
bool CheckTorpHit(const TorpHitMsg& m);
bool CheckSecondary(const SecondaryMsg& m);
bool CheckSpecial(const SpecialMsg& m);
bool CheckSearchlight(const SearchlightMsg& m);
bool CheckSearchlightOff(const SearchlightOffMsg& m);
bool CheckFlare(const FlareMsg& m);
bool CheckTime(const TimeMsg& m);
bool CheckGameText(const GameTextMsg& m);
bool CheckGunfire(const GunfireMsg& m);
bool CheckNewSmoke(const NewSmokeMsg& m);
// SPLASH: the count and size agree, the count is 1..101 and every entry is finite.
bool DecodeSplash(const uint8_t* data, size_t size, int& count, SplashEntry* entries);

// Bearing bytes: degrees wrapped to 0-360, x 256/360, rounded, kept in one byte.
uint8_t EncodeBearing(float degrees);
float DecodeBearing(uint8_t b);

// Which of the two masks, and which bit, a mount of a ship maps to. main: turret 0-19; else group 0-3, mount 0-9.
void SetMountBit(bool main, int turretOrGroup, int mount, uint32_t& mask1, uint32_t& mask2);
bool TestMountBit(bool main, int turretOrGroup, int mount, uint32_t mask1, uint32_t mask2);

} // namespace mp
