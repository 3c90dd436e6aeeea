/*
 * Turns posted reports into a short on-screen list and radio calls, all held in file-level state
 * shared by both sides. Post filters a report and makes room for it, then hands it to Add, which
 * asks for the voice before deciding whether to store any text. Draw ages the entries and drops
 * expired ones, while FormatEntry builds the wording on demand from the message table. Entries
 * keep the ship pointer rather than a copy, so a ship must outlive its entries.
 */
#include "ships/MessageQueue.h"

#include "engine/Sounds.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "ships/BattleContext.h"
#include "ships/MessageTable.h"
#include "ships/Ship.h"

#include <cstdio>
#include <string>

namespace {

// Slots 0 to entryCount - 1 are in use, in posting order with the oldest first.
MessageEntry entries[MessageQueue::kMaxEntries];
int entryCount = 0;
bool logPosts = false;
int voicesQueued = 0;
int lastVoice = -1;

// The table's formats hold only "%s", "%d" and "%%"; filling them by hand
// keeps the format out of printf's reach.
std::string Fill(const char* format, const char* name, int parameter)
{
    std::string out;
    // With name "X" and parameter 3, "%s: %d%%" becomes "X: 3%". Any other percent sign is copied
    // as it stands.
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += name;
            ++p;
        } else if (p[0] == '%' && p[1] == 'd') {
            out += std::to_string(parameter);
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// A ship going down or out of action may post only the report of that state. The state has to be
// set before posting: Sunk posted while the ship is still in the sinking state is dropped.
bool PassesStateFilter(int type, const Ship* ship)
{
    switch (ship->state) {
    case SHIPSTATE_SUNK:
        return type == Msg::Sunk || type == Msg::EnemySunk;
    case SHIPSTATE_OUT_OF_ACTION:
        return type == Msg::OutOfAction;
    case SHIPSTATE_SINKING:
        return type == Msg::Sinking;
    default:
        return true;
    }
}

// In single-division mode the player hears only of his own division, and of
// the enemy only while that division holds a contact on some enemy ship.
bool PassesDivisionFilter(const Ship* ship)
{
    if (!Battle().singleDivisionMode)
        return true;
    const BattleContext& w = Battle();
    if (ship->side == w.playerSide)
        return ship->division == Battle().playerDivision;
    // Relies on the sides being numbered 0 and 1.
    int other = 1 - w.playerSide;
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* own = w.GetShip(w.playerSide, i);
        if (!own || !own->inUse || own->division != Battle().playerDivision)
            continue;
        for (int j = 0; j < kShipsPerSide; ++j) {
            if (own->contactLevel[other][j] > 0)
                return true;
        }
    }
    return false;
}

// How the player knows an enemy ship at a detection level: the same texts as
// the engine's contact texts, kept here so the queue links without the UI kit.
std::string ContactName(const Ship& ship, int level)
{
    // At level 2 only a type is given, and CL reads as CA and BC as BB, so the player cannot tell
    // those pairs apart.
    switch (level) {
    case 1:
        return "Contact";
    case 2:
        if (std::string(ship.typeText) == "CL")
            return "CA";
        if (std::string(ship.typeText) == "BC")
            return "BB";
        return ship.typeText;
    case 3:
    case 4:
        return ship.shortName;
    default:
        return "None";
    }
}

int Priority(int type)
{
    return MessageTable[type].priority;
}

} // namespace

void MessageQueue::Post(int type, Ship* ship, int parameter)
{
    if (type < 0 || type >= kMessageTypeCount || !ship) {
        platform::DebugPrintf(
            "MessageQueue::Post() - WARNING: message type %d for %s dropped\n", type, ship ? "a ship" : "no ship");
        return;
    }
    if (!PassesStateFilter(type, ship) || !PassesDivisionFilter(ship))
        return;
    if (entryCount >= kMaxEntries) {
        // The oldest entry of lower priority goes first. If there is none, the entry with the
        // least time left goes, even when it outranks the new report; on a tie the lower index
        // goes.
        int victim = -1;
        for (int i = 0; i < entryCount; ++i) {
            if (Priority(entries[i].type) < Priority(type)) {
                victim = i;
                break;
            }
        }
        if (victim < 0) {
            victim = 0;
            for (int i = 1; i < entryCount; ++i) {
                if (entries[i].timeLeft < entries[victim].timeLeft)
                    victim = i;
            }
        }
        Remove(victim);
    }
    Add(type, ship, parameter);
}

void MessageQueue::Add(int type, Ship* ship, int parameter)
{
    if (type < 0 || type >= kMessageTypeCount)
        return;
    // Comes before the text checks below, so a report is still voiced when message text is off or
    // the queue is full.
    if (MessageTable[type].voice != kNoVoice)
        QueueVoice(type, ship);
    const BattleContext& w = Battle();
    // Stored at posting time, so later changes in detection do not alter the wording. FormatEntry
    // uses it only for ships not on the player's side.
    int level = 0;
    if (ship && ship->index >= 0 && ship->index < kShipsPerSide)
        level = w.visibleToPlayer[w.enemySide == 0 ? 0 : 1][ship->index]; // the side that is not the player's
    if (logPosts) {
        const char* name = ship ? (ship->shortName[0] ? ship->shortName : ship->name) : "";
        platform::DebugPrintf("MessageQueue: %s\n", Fill(MessageTable[type].format, name, parameter).c_str());
    }
    if (!Battle().gameMessageText || entryCount >= kMaxEntries)
        return;
    MessageEntry& e = entries[entryCount++];
    e.type = type;
    e.ship = ship;
    e.parameter = parameter;
    e.detectionLevel = level;
    e.timeLeft = kShowSeconds;
}

void MessageQueue::Remove(int n)
{
    if (entryCount <= 0) {
        platform::DebugPrintf("Trying to remove a message when there are none.\n");
        return;
    }
    if (n < 0 || n >= entryCount)
        return;
    // Shifting down, rather than moving the last entry into the gap, keeps the posting order that
    // Post relies on.
    for (int i = n; i + 1 < entryCount; ++i)
        entries[i] = entries[i + 1];
    --entryCount;
}

void MessageQueue::QueueVoice(int type, Ship* ship)
{
    const BattleContext& w = Battle();
    if (w.accelerating)
        return;
    // Reports skipped during acceleration are not counted and leave lastVoice unchanged.
    ++voicesQueued;
    lastVoice = MessageTable[type].voice;
    // The report is spoken in the language of the player's navy.
    if (ship && w.playerSide >= 0 && w.playerSide < 2)
        PlayRadioMessage(type, w.sideNavy[w.playerSide], ship->side == w.playerSide);
}

void MessageQueue::Reset()
{
    // The logPosts setting survives a reset.
    entryCount = 0;
    voicesQueued = 0;
    lastVoice = -1;
    platform::RemoveFile("MessageQueueLog.txt");
}

void MessageQueue::Draw(float dt)
{
    if (!Battle().gameMessageText)
        return;
    float factor = SpeedFactor(Battle().gameSpeed, 1.0f);
    for (int i = 0; i < entryCount; ++i)
        entries[i].timeLeft -= dt / factor;
    // Runs backwards because Remove shifts later entries down; a forward loop would skip the one
    // after each removal.
    for (int i = entryCount - 1; i >= 0; --i) {
        if (entries[i].timeLeft < 0.0f)
            Remove(i);
    }
}

int MessageQueue::Count()
{
    return entryCount;
}

const MessageEntry& MessageQueue::Entry(int n)
{
    // Gives a bad index a valid reference to an empty entry.
    static const MessageEntry none {};
    return n >= 0 && n < entryCount ? entries[n] : none;
}

bool MessageQueue::FormatEntry(int n, char* text, size_t size)
{
    if (n < 0 || n >= entryCount || !text || size == 0)
        return false;
    const MessageEntry& e = entries[n];
    std::string name;
    if (e.ship && e.ship->side == Battle().playerSide) {
        name = e.ship->shortName;
    } else if (e.ship) {
        name = ContactName(*e.ship, e.detectionLevel);
    }
    // Text longer than the buffer is cut off and still terminated.
    snprintf(text, size, "%s", Fill(MessageTable[e.type].format, name.c_str(), e.parameter).c_str());
    return true;
}

void MessageQueue::SetLogPosts(bool on)
{
    logPosts = on;
}

int MessageQueue::VoicesQueued()
{
    return voicesQueued;
}

int MessageQueue::LastVoice()
{
    return lastVoice;
}
