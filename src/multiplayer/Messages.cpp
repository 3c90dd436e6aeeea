/*
 * Vets what other machines send in a battle: tables give each message id a name and an exact size,
 * and a check per record type tests its values before they can serve as an index, a count or a
 * coordinate. The checks read whole structs, so the size has to be matched first; DecodeSplash
 * does both jobs itself because its length varies. The bearing and mount helpers at the end pack
 * angles into bytes and mounts into bit masks, and unpack them by the same rules. Nothing here
 * keeps state between calls.
 */
#include "multiplayer/Messages.h"

#include "platform/Log.h"

#include <cmath>

namespace mp {

namespace {

// The id is a signed int32, not a MessageId, so that the closing row can hold -1, which no
// one-byte id can equal.
struct NameRow {
    char name[52];
    int32_t id;
};

// The search runs from the top until it meets the -1 row, so that row has to stay last; a row
// placed after it would not be found.
const NameRow kMessageNames[] = {
    { "NONE", 0 },
    { "ERROR", 1 },
    { "LOCAL CHAT", 5 },
    { "GLOBAL CHAT", 6 },
    { "EXIT HUDDLE", 7 },
    { "SLOT INFO", 8 },
    { "WANNA LOBBY", 9 },
    { "LOBBY INFO", 10 },
    { "GOTO HUDDLE", 11 },
    { "HUDDLE INFO", 12 },
    { "HAVE EXITED HUDDLE", 13 },
    { "TEXT", 14 },
    { "POSITION UPDATE", 15 },
    { "SHELL HIT", 16 },
    { "SYNC", 17 },
    { "VITAL DATA", 18 },
    { "END SCENARIO", 19 },
    { "TORP HIT", 20 },
    { "PAUSE", 100 },
    { "UNPAUSE", 101 },
    { "FILE", 102 },
    { "SPLASH", 103 },
    { "SECONDARY", 104 },
    { "SPECIAL", 105 },
    { "SEARCHLIGHT", 106 },
    { "SEARCHLIGHT OFF", 107 },
    { "FLARE", 108 },
    { "TIME", 109 },
    { "GAMESPEED", 110 },
    { "GAMETEXT", 111 },
    { "GUNFIRE", 112 },
    { "REALISM", 113 },
    { "NEWSMOKE", 114 },
    { "READY TO QUIT", 115 },
    { "UNKNOWN", -1 },
};
// Changing the table means changing this count too: ids 0 and 1, 5 to 20 and 100 to 115 make 34
// rows, and the -1 row makes 35.
static_assert(sizeof(kMessageNames) / sizeof(kMessageNames[0]) == 35);

// The result is false in every case, so a check can log its reason and fail in a single return
// statement.
bool Refuse(const char* what, const char* why)
{
    platform::DebugPrintf("MULTIPLAYER - WARNING: %s refused: %s\n", what, why);
    return false;
}

// A comparison with NaN is false, so a test such as x > 1e7f alone would let NaN through. The
// checks therefore call this beside their bounds.
bool Finite(float v)
{
    return std::isfinite(v);
}

// A ship32 names a ship (0-27) or none (-1).
bool Ship32OrNone(int32_t v)
{
    return v == -1 || ShipIdInRange(v);
}

// Logs nothing itself; the calling check knows the message's name and reports the refusal.
bool SeatsOk(const SeatRecord* seats, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!TextTerminated(seats[i].name, kNameBytes))
            return false;
    }
    return true;
}

} // namespace

// An unlisted id ends on the -1 row and yields "UNKNOWN", so the result is never null and can go
// straight into a log line.
const char* GetMessageName(int id)
{
    const NameRow* row = kMessageNames;
    while (row->id != -1 && row->id != id)
        ++row;
    return row->name;
}

// Ids that share a layout share a case: the 1 is the size of BareMsg and the 8 that of IntMsg. A
// new fixed-size message needs a case here, or it falls to the default and reports 0.
size_t FixedSize(int id)
{
    switch (id) {
    case MSG_LOCAL_CHAT:
    case MSG_GLOBAL_CHAT:
        return sizeof(ChatMsg);
    case MSG_EXIT_HUDDLE:
    case MSG_END_SCENARIO:
    case MSG_PAUSE:
    case MSG_UNPAUSE:
    case MSG_READY_TO_QUIT:
        return 1;
    case MSG_SLOT_INFO:
    case MSG_WANNA_LOBBY:
    case MSG_SYNC:
    case MSG_GAMESPEED:
    case MSG_REALISM:
        return 8;
    case MSG_LOBBY_INFO:
        return sizeof(LobbyInfoMsg);
    case MSG_GOTO_HUDDLE:
        return sizeof(GotoHuddleMsg);
    case MSG_HUDDLE_INFO:
        return sizeof(HuddleInfoMsg);
    case MSG_HAVE_EXITED_HUDDLE:
        return sizeof(HaveExitedHuddleMsg);
    case MSG_POSITION_UPDATE:
        return sizeof(PositionUpdateMsg);
    case MSG_SHELL_HIT:
        return sizeof(ShellHitMsg);
    case MSG_VITAL_DATA:
        return sizeof(VitalDataMsg);
    case MSG_TORP_HIT:
        return sizeof(TorpHitMsg);
    case MSG_SECONDARY:
        return sizeof(SecondaryMsg);
    case MSG_SPECIAL:
        return sizeof(SpecialMsg);
    case MSG_SEARCHLIGHT:
        return sizeof(SearchlightMsg);
    case MSG_SEARCHLIGHT_OFF:
        return sizeof(SearchlightOffMsg);
    case MSG_FLARE:
        return sizeof(FlareMsg);
    case MSG_TIME:
        return sizeof(TimeMsg);
    case MSG_GAMETEXT:
        return sizeof(GameTextMsg);
    case MSG_GUNFIRE:
        return sizeof(GunfireMsg);
    case MSG_NEWSMOKE:
        return sizeof(NewSmokeMsg);
    default:
        return 0;
    }
}

// Looks at no more than room bytes, so it can be used on text that may lack a terminator. An empty
// text passes, and bytes after the first zero are ignored.
bool TextTerminated(const char* text, size_t room)
{
    return std::memchr(text, 0, room) != nullptr;
}

bool CheckChat(const ChatMsg& m)
{
    return TextTerminated(m.text, sizeof m.text) || Refuse("chat", "the text has no end");
}

bool CheckLobbyInfo(const LobbyInfoMsg& m)
{
    if (m.forceASetting < 0 || m.forceASetting > 4 || m.forceBSetting < 0 || m.forceBSetting > 4)
        return Refuse("LOBBY INFO", "a force setting is outside 0-4");
    if (m.fileSize < 0 || m.fileSize > kMaxFileSize)
        return Refuse("LOBBY INFO", "the file size is outside 0-99999");
    if (!TextTerminated(m.scenarioPath, sizeof m.scenarioPath) || !SeatsOk(m.seats, kLobbySeats))
        return Refuse("LOBBY INFO", "a text has no end");
    if (m.singleDivisionMode > 1)
        return Refuse("LOBBY INFO", "the single-division flag is not 0 or 1");
    return true;
}

bool CheckGotoHuddle(const GotoHuddleMsg& m)
{
    for (const PlayerRecord& p : m.players) {
        if (!TextTerminated(p.name, kNameBytes))
            return Refuse("GOTO HUDDLE", "a name has no end");
        // Player 0 marks an unused record, whose side is not looked at; its name must still be
        // terminated.
        if (p.player != 0 && (p.side < 0 || p.side > 1))
            return Refuse("GOTO HUDDLE", "a player's side is not 0 or 1");
    }
    // The two sides' seats lie one after the other, so the 2 by 4 array is walked as one run of 8.
    if (!SeatsOk(&m.seats[0][0], 2 * kHuddleSeats))
        return Refuse("GOTO HUDDLE", "a name has no end");
    return true;
}

bool CheckHuddleInfo(const HuddleInfoMsg& m)
{
    if (m.seat < 0 || m.seat >= kHuddleSeats)
        return Refuse("HUDDLE INFO", "the seat is outside 0-3");
    if (m.camouflage < 0 || m.camouflage > 7)
        return Refuse("HUDDLE INFO", "the camouflage is outside 0-7");
    return true;
}

bool CheckPosition(const PositionUpdateMsg& m)
{
    if (!ShipIdInRange(m.ship))
        return Refuse("POSITION UPDATE", "no such ship");
    if (!Finite(m.x) || !Finite(m.z) || !Finite(m.heading) || !Finite(m.speed) || std::fabs(m.x) > 1e7f
        || std::fabs(m.z) > 1e7f || std::fabs(m.speed) > 100.0f)
        return Refuse("POSITION UPDATE", "a value is not a number or out of bounds");
    return true;
}

// The gun table is not known here, so the caller passes its row count. gunRow is unsigned and
// needs only the upper bound; a count of 0 refuses every hit.
bool CheckShellHit(const ShellHitMsg& m, int gunCount)
{
    if (!ShipIdInRange(m.shooter) || !ShipIdInRange(m.target))
        return Refuse("SHELL HIT", "no such ship");
    if (m.gunRow >= gunCount)
        return Refuse("SHELL HIT", "the gun row is outside the gun table");
    if (!Finite(m.rangePercent) || !Finite(m.hitChance) || m.rangePercent < 0.0f || m.rangePercent > 1000.0f
        || m.hitChance < 0.0f || m.hitChance > 100.0f)
        return Refuse("SHELL HIT", "a value is not a number or out of bounds");
    if (m.ammunition < 0 || m.ammunition > 3)
        return Refuse("SHELL HIT", "the ammunition is outside 0-3");
    return true;
}

bool CheckVitalData(const VitalDataMsg& m)
{
    if (!ShipIdInRange(m.ship))
        return Refuse("VITAL DATA", "no such ship");
    // An end copy carries its state raised by kEndCopy, so 10003 is judged as state 3, while 9999
    // is left as it is and refused.
    int32_t state = m.state >= kEndCopy ? m.state - kEndCopy : m.state;
    if (state < 0 || state > 4)
        return Refuse("VITAL DATA", "the state is outside 0-4");
    if (!Finite(m.structure) || !Finite(m.flotation) || m.structure < -1e6f || m.structure > 1e6f || m.flotation < -1e6f
        || m.flotation > 1e6f)
        return Refuse("VITAL DATA", "a value is not a number or out of bounds");
    // Slots use bits 0 to 23. Joining the masks tests both at once: a set bit 24 in either leaves
    // 1 after the shift.
    if ((m.fireMask | m.smokeMask) >> 24)
        return Refuse("VITAL DATA", "a mask names a slot beyond the 24");
    return true;
}

bool CheckTorpHit(const TorpHitMsg& m)
{
    if (!ShipIdInRange(m.ship))
        return Refuse("TORP HIT", "no such ship");
    if (!Finite(m.runTimeCopy) || !Finite(m.speedCopy) || !Finite(m.runTime) || !Finite(m.speed))
        return Refuse("TORP HIT", "a value is not a number");
    if (m.warhead < 0 || m.warhead > 2000)
        return Refuse("TORP HIT", "the warhead is out of bounds");
    return true;
}

bool CheckSecondary(const SecondaryMsg& m)
{
    if (!ShipIdInRange(m.ship))
        return Refuse("SECONDARY", "no such ship");
    // Bits 0 to 17 may be set, which includes kSecondaryEndCopyBit at bit 14.
    if (m.flags >> 18)
        return Refuse("SECONDARY", "unknown flag bits");
    return true;
}

// The ship comes as a separate side and index here, so each is bounded by itself: an index of 14
// on side 0 would otherwise become ship id 14, the first ship of side 1.
bool CheckSpecial(const SpecialMsg& m)
{
    if (m.side < 0 || m.side > 1 || m.index < 0 || m.index >= 14)
        return Refuse("SPECIAL", "no such ship");
    if (m.sinkingStyle < 0 || m.sinkingStyle > 5)
        return Refuse("SPECIAL", "the sinking style is out of bounds");
    return true;
}

bool CheckSearchlight(const SearchlightMsg& m)
{
    if (!ShipIdInRange(m.ship))
        return Refuse("SEARCHLIGHT", "no such ship");
    for (const SearchlightRecord& r : m.lights) {
        if (r.mount < -1 || r.mount > 3)
            return Refuse("SEARCHLIGHT", "a mount is outside 0-3");
        // A mount of -1 marks an empty record, so its target and angles may hold anything. A lit
        // mount may have target -1, meaning no ship.
        if (r.mount >= 0 && (!Ship32OrNone(r.target) || !Finite(r.angle1) || !Finite(r.angle2)))
            return Refuse("SEARCHLIGHT", "a target or an angle is not valid");
    }
    return true;
}

bool CheckSearchlightOff(const SearchlightOffMsg& m)
{
    if (!ShipIdInRange(m.ship))
        return Refuse("SEARCHLIGHT OFF", "no such ship");
    if (m.mount < 0 || m.mount > 3)
        return Refuse("SEARCHLIGHT OFF", "the mount is outside 0-3");
    return true;
}

bool CheckFlare(const FlareMsg& m)
{
    if (!Ship32OrNone(m.ship))
        return Refuse("FLARE", "no such ship");
    if (!Finite(m.x) || !Finite(m.y) || !Finite(m.z) || std::fabs(m.x) > 1e7f || std::fabs(m.y) > 1e5f
        || std::fabs(m.z) > 1e7f)
        return Refuse("FLARE", "a value is not a number or out of bounds");
    return true;
}

bool CheckTime(const TimeMsg& m)
{
    // Months count from 0, so December is 11. Seconds may be fractional but must stay below 60.
    if (m.year < 1935 || m.year > 1999 || m.month < 0 || m.month > 11 || m.day < 1 || m.day > 31 || m.hour < 0
        || m.hour > 23 || m.minute < 0 || m.minute > 59 || !Finite(m.seconds) || m.seconds < 0.0f || m.seconds >= 60.0f)
        return Refuse("TIME", "a field of the date or time is out of bounds");
    return true;
}

bool CheckGameText(const GameTextMsg& m)
{
    if (!TextTerminated(m.text, sizeof m.text))
        return Refuse("GAMETEXT", "the text has no end");
    if (m.toAll > 1)
        return Refuse("GAMETEXT", "the to-all flag is not 0 or 1");
    return true;
}

bool CheckGunfire(const GunfireMsg& m)
{
    if (!ShipIdInRange(m.ship))
        return Refuse("GUNFIRE", "no such ship");
    // MountBit gives out bits 0 to 29, so either of the top two bits in either mask names nothing.
    if ((m.mask1 | m.mask2) >> 30)
        return Refuse("GUNFIRE", "a mask names no mount");
    return true;
}

bool CheckNewSmoke(const NewSmokeMsg& m)
{
    if (m.count > kSmokeEntries)
        return Refuse("NEWSMOKE", "the count is above 10");
    // Runs only after the count is known to fit the array. Entries past the count are not
    // examined, and a count of 0 passes.
    for (int i = 0; i < m.count; ++i) {
        const SmokeEntry& e = m.entries[i];
        if (!Finite(e.x) || !Finite(e.y) || !Finite(e.z) || std::fabs(e.x) > 1e7f || std::fabs(e.z) > 1e7f
            || std::fabs(e.y) > 1e5f)
            return Refuse("NEWSMOKE", "a position is not a number or out of bounds");
    }
    return true;
}

// The entries array must have room for kMaxSplashes. On a refusal count keeps its old value, but
// entries may already be overwritten, so use them only when the result is true.
bool DecodeSplash(const uint8_t* data, size_t size, int& count, SplashEntry* entries)
{
    SplashHead head;
    // The smallest message holds one entry and takes 37 bytes, so past this test the head can be
    // copied whole.
    if (!data || size < SplashSize(1))
        return Refuse("SPLASH", "too short");
    std::memcpy(&head, data, sizeof head);
    // The range is tested before SplashSize, which would turn a negative count into a huge size.
    // Two entries need exactly 12 x 2 + 25 = 49 bytes: 8 of head, 24 of entries and 17 that are
    // not read.
    if (head.count < 1 || head.count > kMaxSplashes || size != SplashSize(head.count))
        return Refuse("SPLASH", "the count does not match the size");
    std::memcpy(entries, data + sizeof head, sizeof(SplashEntry) * static_cast<size_t>(head.count));
    for (int i = 0; i < head.count; ++i) {
        const SplashEntry& e = entries[i];
        if (!Finite(e.x) || !Finite(e.z) || !Finite(e.size) || std::fabs(e.x) > 1e7f || std::fabs(e.z) > 1e7f
            || e.size < 0.0f || e.size > 100.0f)
            return Refuse("SPLASH", "an entry is not a number or out of bounds");
    }
    count = head.count;
    return true;
}

uint8_t EncodeBearing(float degrees)
{
    // Converting NaN or infinity to an integer is undefined, so such a bearing is sent as 0.
    if (!std::isfinite(degrees))
        return 0;
    // The remainder keeps the sign of its input: -90 stays -90 and becomes 270 below.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // 270 degrees gives 192. 359.9 rounds up to 256, which the mask turns into 0, the same
    // direction as 360.
    return static_cast<uint8_t>(static_cast<int>(a * 0.7111111f + 0.5f) & 0xff);
}

// One step is 360/256 degrees, so 192 gives back 270 exactly; other angles can come back up to
// about 0.7 degrees off.
float DecodeBearing(uint8_t b)
{
    return b * 1.40625f;
}

namespace {
// mask (1 or 2) and bit of a mount; false for one that does not exist.
bool MountBit(bool main, int turretOrGroup, int mount, int& mask, int& bit)
{
    // Turrets take bits 20 to 29, ten to a mask, and mount is ignored: turret 13 is bit 23 of mask
    // 1.
    if (main) {
        if (turretOrGroup < 0 || turretOrGroup >= 20)
            return false;
        mask = turretOrGroup < 10 ? 2 : 1;
        bit = 20 + turretOrGroup % 10;
        return true;
    }
    if (turretOrGroup < 0 || turretOrGroup > 3 || mount < 0 || mount >= 10)
        return false;
    // Groups 0 and 1 go to mask 2, groups 2 and 3 to mask 1. The even group of each pair has bits
    // 10 to 19 and the odd one 0 to 9, so group 2, mount 3 is bit 13 of mask 1 and no two mounts
    // share a bit.
    mask = turretOrGroup < 2 ? 2 : 1;
    bit = (turretOrGroup % 2 == 0 ? 10 : 0) + mount;
    return true;
}
} // namespace

// Only adds bits, so the caller clears both masks before the first mount. A mount that does not
// exist changes neither.
void SetMountBit(bool main, int turretOrGroup, int mount, uint32_t& mask1, uint32_t& mask2)
{
    int mask, bit;
    if (MountBit(main, turretOrGroup, mount, mask, bit))
        (mask == 1 ? mask1 : mask2) |= 1u << bit;
}

bool TestMountBit(bool main, int turretOrGroup, int mount, uint32_t mask1, uint32_t mask2)
{
    int mask, bit;
    // MountBit must come first: when it fails, mask and bit are unset, and the && keeps them from
    // being read.
    return MountBit(main, turretOrGroup, mount, mask, bit) && ((mask == 1 ? mask1 : mask2) >> bit & 1u);
}

} // namespace mp
