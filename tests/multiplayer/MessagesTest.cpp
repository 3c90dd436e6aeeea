// The message layouts and their checks.

#include "multiplayer/Messages.h"

#include "platform/Log.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace mp;

// Pins the wire sizes both ends of a connection must agree on, so a changed struct shows up here
// first. An id outside the table gets a printable name and size 0 instead of an error.
TEST(Messages, NamesAndSizes)
{
    EXPECT_STREQ(GetMessageName(102), "FILE");
    EXPECT_STREQ(GetMessageName(3), "UNKNOWN");
    EXPECT_STREQ(GetMessageName(115), "READY TO QUIT");
    // The two figures fit 12 bytes for each further splash: 37 + 9 x 12 = 145.
    EXPECT_EQ(SplashSize(1), 37u);
    EXPECT_EQ(SplashSize(10), 145u);
    // A size of 0 means there is no fixed size to compare with. SPLASH gets it because its length
    // depends on its count, and the unknown id 3 gets it as well, so 0 alone does not tell a known
    // message from an unknown one.
    const std::pair<int, size_t> sizes[] = { { MSG_LOCAL_CHAT, 4093 }, { MSG_EXIT_HUDDLE, 1 }, { MSG_SLOT_INFO, 8 },
        { MSG_LOBBY_INFO, 408 }, { MSG_GOTO_HUDDLE, 452 }, { MSG_HUDDLE_INFO, 12 }, { MSG_HAVE_EXITED_HUDDLE, 28 },
        { MSG_POSITION_UPDATE, 20 }, { MSG_SHELL_HIT, 20 }, { MSG_VITAL_DATA, 24 }, { MSG_TORP_HIT, 28 },
        { MSG_SECONDARY, 204 }, { MSG_SPECIAL, 36 }, { MSG_SEARCHLIGHT, 72 }, { MSG_SEARCHLIGHT_OFF, 12 },
        { MSG_FLARE, 28 }, { MSG_TIME, 32 }, { MSG_GAMESPEED, 8 }, { MSG_GAMETEXT, 258 }, { MSG_GUNFIRE, 16 },
        { MSG_REALISM, 8 }, { MSG_NEWSMOKE, 124 }, { MSG_READY_TO_QUIT, 1 }, { MSG_FILE, 0 }, { MSG_SPLASH, 0 },
        { 3, 0 } };
    for (auto [id, size] : sizes)
        EXPECT_EQ(FixedSize(id), size) << GetMessageName(id);
}

TEST(Messages, DecodeWantsTheExactSize)
{
    // The buffer is longer than the 20-byte message, so the call that claims 21 bytes still points
    // at valid memory. Byte 0 is the id and byte 1 the ship; the rest are zero.
    uint8_t bytes[30] = { MSG_POSITION_UPDATE, 3 };
    PositionUpdateMsg m;
    EXPECT_TRUE(Decode(bytes, 20, m));
    EXPECT_EQ(m.ship, 3);
    EXPECT_FALSE(Decode(bytes, 19, m));
    EXPECT_FALSE(Decode(bytes, 21, m));
    // The length is the right one here, so only the null pointer can cause the refusal.
    EXPECT_FALSE(Decode<PositionUpdateMsg>(nullptr, 20, m));
}

TEST(Messages, BearingsAndShipIds)
{
    // A bearing is sent as one byte, 256 steps to the circle. 359.9 x 256 / 360 is about 255.9,
    // which rounds to 256 and must wrap to 0; cutting off the fraction would give 255.
    EXPECT_EQ(EncodeBearing(359.9f), 0);
    EXPECT_EQ(EncodeBearing(180.0f), 128);
    // A negative bearing is taken round the circle: -90 is 270, and 270 x 256 / 360 = 192.
    EXPECT_EQ(EncodeBearing(-90.0f), 192);
    // NaN needs a case of its own, because converting it to an integer is undefined in C++.
    EXPECT_EQ(EncodeBearing(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_FLOAT_EQ(DecodeBearing(128), 180.0f);
    int side, index;
    // With 14 ships to a side, side 1 index 13 is 1 x 14 + 13 = 27, the highest id in range; 28
    // would already begin side 2.
    DecodeShipId(EncodeShipId(1, 13), side, index);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(index, 13);
    EXPECT_FALSE(ShipIdInRange(28));
    EXPECT_FALSE(ShipIdInRange(255)); // 255 would be side 18
    EXPECT_FALSE(ShipIdInRange(-1));
}

TEST(Messages, MountBits)
{
    struct Case {
        bool main;
        int group, mount;
        int mask, bit;
    };
    // The cases fit this layout: main groups 0 to 9 use bits 20 to 29 of mask 2, and groups from
    // 10 on use the same bits of mask 1, so group 12 gives bit 22. Secondary groups 0 and 1 lie in
    // mask 2 and groups 2 and 3 in mask 1, the even group at 10 + mount and the odd one at the
    // mount number itself.
    const Case cases[] = { { true, 12, 0, 1, 22 }, { true, 0, 0, 2, 20 }, { true, 9, 0, 2, 29 }, { false, 1, 3, 2, 3 },
        { false, 0, 9, 2, 19 }, { false, 2, 0, 1, 10 }, { false, 3, 9, 1, 9 } };
    for (const Case& c : cases) {
        uint32_t m1 = 0, m2 = 0;
        SetMountBit(c.main, c.group, c.mount, m1, m2);
        // Comparing whole masks shows that exactly one bit was set and that the other mask was
        // left alone.
        EXPECT_EQ(c.mask == 1 ? m1 : m2, 1u << c.bit) << c.group << "/" << c.mount;
        EXPECT_EQ(c.mask == 1 ? m2 : m1, 0u);
        EXPECT_TRUE(TestMountBit(c.main, c.group, c.mount, m1, m2));
    }
    // Out-of-range groups and mounts must leave both masks untouched. Secondary group 0 mount 10,
    // for one, would otherwise land on bit 20 of mask 2, which belongs to main group 0. The four
    // calls share the masks, so a stray bit from one of them shows.
    uint32_t m1 = 0, m2 = 0;
    SetMountBit(true, 20, 0, m1, m2);
    SetMountBit(false, 4, 0, m1, m2);
    SetMountBit(false, 0, 10, m1, m2);
    SetMountBit(true, -1, 0, m1, m2);
    EXPECT_EQ(m1 | m2, 0u);
}

TEST(Messages, SplashCountMustMatchTheSize)
{
    // The buffer is sized for exactly two splashes, and the count is a four-byte integer at offset
    // 4. It is copied with memcpy, which needs no alignment.
    std::vector<uint8_t> bytes(SplashSize(2), 0);
    bytes[0] = MSG_SPLASH;
    int32_t count = 2;
    std::memcpy(&bytes[4], &count, 4);
    SplashEntry entries[kMaxSplashes];
    int n = 0;
    EXPECT_TRUE(DecodeSplash(bytes.data(), bytes.size(), n, entries));
    EXPECT_EQ(n, 2);
    platform::LogCapture log;
    // 1 and 3 are believable counts that do not fit the length. The others lie outside the
    // possible range, and 1000000 would run far past the entries array if it were used before
    // being checked.
    for (int32_t bad : { 0, -1, 3, 1, 1000000 }) {
        std::memcpy(&bytes[4], &bad, 4);
        EXPECT_FALSE(DecodeSplash(bytes.data(), bytes.size(), n, entries)) << bad;
    }
    EXPECT_TRUE(log.Contains("SPLASH refused: the count does not match the size"));
    // The right count goes back first, so that the NaN is the only thing left to refuse.
    std::memcpy(&bytes[4], &count, 4);
    float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bytes[8 + 12], &nan, 4);
    EXPECT_FALSE(DecodeSplash(bytes.data(), bytes.size(), n, entries));
    // Ten bytes hold the count but not the two splashes it claims.
    EXPECT_FALSE(DecodeSplash(bytes.data(), 10, n, entries));
}

// Each bad record is refused with a line; the good one beside it passes.
TEST(Messages, ChecksRefuseBadValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The check is stored as a function and runs only when a loop calls it, so building the table
    // logs nothing.
    struct Case {
        const char* what;
        std::function<bool()> check;
    };
    // Each helper starts from a record that passes and then applies one change, so a refusal can
    // be put down to that change. The unchanged records are themselves tested among the good
    // cases.
    auto vital = [](auto change) {
        VitalDataMsg m {};
        m.id = MSG_VITAL_DATA;
        m.ship = 5;
        m.structure = 100;
        m.flotation = 50;
        change(m);
        return CheckVitalData(m);
    };
    auto secondary = [](auto change) {
        SecondaryMsg m {};
        m.ship = 27;
        change(m);
        return CheckSecondary(m);
    };
    auto huddle = [](int seat, int camo) {
        HuddleInfoMsg m { MSG_HUDDLE_INFO, {}, seat, camo };
        return CheckHuddleInfo(m);
    };
    // Months count from 0, since 12 is refused below; 10 is therefore November.
    auto time = [](auto change) {
        TimeMsg m {};
        m.year = 1942;
        m.month = 10;
        m.day = 13;
        m.hour = 1;
        m.minute = 40;
        m.seconds = 12.5f;
        change(m);
        return CheckTime(m);
    };
    // The good cases include values at the upper limits, such as seat 3 and camo 7. State 10001 is
    // an ordinary state 1 with 10000 added to mark the end copy, which is why 10005 fails below
    // just as 5 does.
    const Case good[] = {
        { "vital", [&] { return vital([](VitalDataMsg&) {}); } },
        { "vital end copy", [&] { return vital([](VitalDataMsg& m) { m.state = 10001; }); } },
        { "secondary", [&] { return secondary([](SecondaryMsg& m) { m.flags = kSecondaryEndCopyBit; }); } },
        { "huddle", [&] { return huddle(3, 7); } },
        { "time", [&] { return time([](TimeMsg&) {}); } },
    };
    for (const Case& c : good)
        EXPECT_TRUE(c.check()) << c.what;

    // The capture starts after the good records have run, so the line count at the end covers the
    // bad ones only.
    platform::LogCapture log;
    // Many of these values are the first one past a limit: ship 28, seat 4, camo 8, month 12 and
    // 60 seconds.
    const Case bad[] = {
        { "vital ship 28", [&] { return vital([](VitalDataMsg& m) { m.ship = 28; }); } },
        { "vital ship 255", [&] { return vital([](VitalDataMsg& m) { m.ship = 255; }); } },
        { "vital state 5", [&] { return vital([](VitalDataMsg& m) { m.state = 5; }); } },
        { "vital state -1", [&] { return vital([](VitalDataMsg& m) { m.state = -1; }); } },
        { "vital state 10005", [&] { return vital([](VitalDataMsg& m) { m.state = 10005; }); } },
        { "vital NaN", [&] { return vital([&](VitalDataMsg& m) { m.structure = nan; }); } },
        { "vital mask", [&] { return vital([](VitalDataMsg& m) { m.fireMask = 1u << 24; }); } },
        { "secondary 255", [&] { return secondary([](SecondaryMsg& m) { m.ship = 255; }); } },
        { "secondary flags", [&] { return secondary([](SecondaryMsg& m) { m.flags = 1u << 20; }); } },
        { "huddle seat 4", [&] { return huddle(4, 1); } },
        { "huddle seat -1", [&] { return huddle(-1, 1); } },
        { "huddle camo 8", [&] { return huddle(0, 8); } },
        { "time month 12", [&] { return time([](TimeMsg& m) { m.month = 12; }); } },
        { "time NaN", [&] { return time([&](TimeMsg& m) { m.seconds = nan; }); } },
        { "time seconds 60", [&] { return time([](TimeMsg& m) { m.seconds = 60.0f; }); } },
        { "gametext unterminated",
            [] {
                GameTextMsg m;
                // Filling the whole struct leaves no terminating zero in the text. The toAll flag
                // is then set back to 1, so the missing end is what gets refused.
                std::memset(&m, 'a', sizeof m);
                m.toAll = 1;
                return CheckGameText(m);
            } },
        { "chat unterminated",
            [] {
                // Being static keeps this 4093-byte message off the stack.
                static ChatMsg m;
                std::memset(&m, 'a', sizeof m);
                return CheckChat(m);
            } },
        { "lobby force 5",
            [] {
                LobbyInfoMsg m {};
                m.forceASetting = 5;
                return CheckLobbyInfo(m);
            } },
        { "lobby file size",
            [] {
                LobbyInfoMsg m {};
                m.fileSize = 100000;
                return CheckLobbyInfo(m);
            } },
        { "lobby seat name",
            [] {
                LobbyInfoMsg m {};
                // All kNameBytes are filled, leaving no room for a terminator. Using seat 7 shows
                // that the check goes beyond the first seats.
                std::memset(m.seats[7].name, 'x', kNameBytes);
                return CheckLobbyInfo(m);
            } },
        { "goto side",
            [] {
                GotoHuddleMsg m {};
                m.players[2].player = 4;
                m.players[2].side = -1;
                return CheckGotoHuddle(m);
            } },
        { "newsmoke count",
            [] {
                NewSmokeMsg m {};
                m.count = 11;
                return CheckNewSmoke(m);
            } },
        { "shell hit gun row",
            [] {
                ShellHitMsg m {};
                m.gunRow = 56;
                // The second argument is the number of gun rows, so with 56 rows the last valid
                // one is 55.
                return CheckShellHit(m, 56);
            } },
        { "torp hit warhead",
            [] {
                TorpHitMsg m {};
                m.warhead = -3;
                return CheckTorpHit(m);
            } },
        { "special index",
            [] {
                SpecialMsg m {};
                m.index = 14;
                return CheckSpecial(m);
            } },
        { "searchlight mount",
            [] {
                SearchlightMsg m {};
                m.lights[0].mount = 4;
                return CheckSearchlight(m);
            } },
        { "searchlight target",
            [] {
                SearchlightMsg m {};
                // Mount 1 is below the refused mount 4, which leaves target 40 as the bad value.
                m.lights[1].mount = 1;
                m.lights[1].target = 40;
                return CheckSearchlight(m);
            } },
        { "searchlight off mount",
            [] {
                SearchlightOffMsg m {};
                m.mount = -1;
                return CheckSearchlightOff(m);
            } },
        { "flare NaN",
            [&] {
                FlareMsg m {};
                m.ship = -1;
                m.y = nan;
                return CheckFlare(m);
            } },
        { "gunfire ship",
            [] {
                GunfireMsg m {};
                m.ship = -1;
                return CheckGunfire(m);
            } },
        { "position NaN",
            [&] {
                PositionUpdateMsg m {};
                m.heading = nan;
                return CheckPosition(m);
            } },
    };
    for (const Case& c : bad)
        EXPECT_FALSE(c.check()) << c.what;
    size_t lines = 0;
    for (char ch : log.Text())
        lines += ch == '\n';
    // Each refusal must write exactly one line: a check has to log its reason and return at the
    // first fault, neither failing silently nor reporting twice. A new check that logs two reasons
    // for one record breaks this count.
    EXPECT_EQ(lines, std::size(bad));
}
