#pragma once
// Every report a ship or division can post, by message type.

struct MessageTableRow {
    const char* format; // "%s" is the ship, "%d" the parameter
    unsigned char red, green, blue;
    int priority; // 1, 5 or 9; higher pushes lower out of a full queue
    int voice; // radio voice code 0..11, kNoVoice for none
};

constexpr int kMessageTypeCount = 45;
constexpr int kNoVoice = 12;

extern const MessageTableRow MessageTable[kMessageTypeCount];

// Message types posted by name elsewhere.
namespace Msg {
constexpr int Sinking = 0;
constexpr int Sunk = 1;
constexpr int OutOfAction = 2;
constexpr int DetachedMistakenManeuver = 3;
constexpr int DetachedCollision = 4;
constexpr int DetachedRudderJammed = 5;
constexpr int HitByTorpedo = 6;
constexpr int NewContact = 7;
constexpr int Disengaged = 8;
constexpr int EvadingTorpedoes = 9;
constexpr int SlowingDivision = 10;
constexpr int EnemySunk = 11;
constexpr int EnemyHitByTorpedo = 12;
constexpr int MaximumSpeed = 25;
constexpr int MagazineExplodes = 43;
constexpr int DetachedPropulsionDisabled = 44;
} // namespace Msg
