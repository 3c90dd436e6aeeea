// The battle kept in step: every machine runs the whole battle, each ship is
// commanded on one machine only, which sends its state on a schedule of
// ticks and its events as they happen; the others overwrite their copies.
// What a peer says about a ship is taken only for ships remote here.

#include "battle/GameWorld.h"
#include "divisions/DivisionAI.h"
#include "frontend/Options.h"
#include "multiplayer/MULTIPLAYER.h"
#include "platform/Log.h"
#include "scene/Flares.h"
#include "ships/Combat.h"
#include "ships/NetworkHooks.h"
#include "ships/Shells.h"
#include "ships/SmokeScreen.h"
#include "ships/Torpedo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace mp;
using platform::DebugOutput;
using platform::DebugPrintf;

namespace {

// Turns an id from a message into a ship, or null when the id is out of range, the slot is past
// the side's count, or the ship is missing or not in use. The range test must come before the
// decoding, whose results index the ship table.
Ship* ShipById(int id)
{
    if (!ShipIdInRange(id))
        return nullptr;
    int side, index;
    DecodeShipId(id, side, index);
    GameWorld& w = World();
    if (index >= w.shipCount[side])
        return nullptr;
    Ship* s = w.ships[side][index];
    return s && s->inUse ? s : nullptr;
}

// The plain 32-bit id used by the searchlight, flare and gunfire records, with -1 for no ship.
// Side 0, index 3 gives 3; side 1, index 3 gives kShipsPerSide + 3.
int32_t Ship32(const Ship* s)
{
    return s ? s->side * kShipsPerSide + s->index : -1;
}

// Controller 2 means commanded on another machine; 0 is the player here and 1 the AI here, as
// AssignShipsToAI sets them. A null ship is not remote.
bool IsRemote(const Ship* s)
{
    return s && s->controller == 2;
}

// A state message about a ship: only a ship commanded elsewhere may be overwritten.
Ship* RemoteShip(int id, const char* what)
{
    Ship* s = ShipById(id);
    if (!s) {
        DebugPrintf("MULTIPLAYER - WARNING: %s refused: no ship %d here\n", what, id);
        return nullptr;
    }
    if (!IsRemote(s)) {
        DebugPrintf("MULTIPLAYER - WARNING: %s refused: ship \"%s\" is commanded here\n", what, s->name);
        return nullptr;
    }
    return s;
}

// Packs the burning locations into one bit each, at g * 3 + l: group 2, letter 1 is bit 7. The
// stride of 3 leaves room for three letters per group; a fourth would run into the next group's
// bits. ApplyFireMask unpacks the same layout.
uint32_t BuildFireMask(const Ship& s)
{
    uint32_t mask = 0;
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (s.fireEffect[g][l])
                mask |= 1u << (g * 3 + l);
        }
    }
    return mask;
}

// Same bit layout as the fire mask, read from the smoke table.
uint32_t BuildSmokeMask(const Ship& s)
{
    uint32_t mask = 0;
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (s.damageSmoke[g][l])
                mask |= 1u << (g * 3 + l);
        }
    }
    return mask;
}

// Makes the part that belongs to a damage location visible in the first detail level before an
// effect starts there. A missing model, a part number outside the model or a part already shown
// leaves everything as it is.
void ShowLocationPart(Ship& s, int g, int l)
{
    int part = s.damagePart[g][l];
    if (s.lods[0] && part >= 0 && part < s.lods[0]->PartCount() && !s.lods[0]->PartShown(part))
        s.lods[0]->ShowPart(part);
}

// Starts a fire at locations whose bit is set and which do not burn yet, so the regular repeats of
// the mask add no second fire. A clear bit puts nothing out; ReceiveSecondaryData removes the
// effects when the fire level falls to 0.
void ApplyFireMask(Ship& s, uint32_t mask)
{
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (!(mask >> (g * 3 + l) & 1u) || s.fireEffect[g][l] || s.damagePart[g][l] < 0)
                continue;
            ShowLocationPart(s, g, l);
            EXPLOSION* fire = new EXPLOSION();
            fire->Init();
            fire->Start();
            // This entry is what the next mask is checked against; without it every vital data
            // message would start another fire here.
            s.fireEffect[g][l] = fire;
            World().ReportShipEvent(104, &s, nullptr, 4.0f);
        }
    }
}

// Skips locations that already burn or smoke. Run it after ApplyFireMask: a location set in both
// masks then gets the fire and no separate smoke.
void ApplySmokeMask(Ship& s, uint32_t mask)
{
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (!(mask >> (g * 3 + l) & 1u) || s.fireEffect[g][l] || s.damageSmoke[g][l] || s.damagePart[g][l] < 0)
                continue;
            ShowLocationPart(s, g, l);
            // When no smoke can be had the slot stays empty, and the next mask tries again.
            if (BLACKSMOKE* smoke = World().NewBlackSmoke()) {
                smoke->Init(1.0f);
                smoke->Start();
                s.damageSmoke[g][l] = smoke;
            }
        }
    }
}

// The damage record's systems 1 to 9 as repair times and their off-line flags.
struct SystemRef {
    // Points into a living Ship and owns nothing. It lets sending and receiving walk the nine
    // systems with the same loop.
    int32_t* time;
    uint8_t* offline;
};

// The order of this list is part of the message format: entry k supplies flag bit k and its repair
// time in SecondaryMsg. Moving an entry would make machines with different builds mix up their
// systems.
void Systems(Ship& s, SystemRef (&out)[9])
{
    out[0] = { &s.steeringDamage, &s.steeringRepairing };
    out[1] = { &s.propulsionDamage, &s.propulsionRepairing };
    out[2] = { &s.electricalDamage, &s.electricalRepairing };
    out[3] = { &s.damageControlDamage, &s.damageControlRepairing };
    out[4] = { &s.radarDamage, &s.radarRepairing };
    out[5] = { &s.closeInWeaponsDamage, &s.closeInWeaponsRepairing };
    out[6] = { &s.director1Damage, &s.director1Repairing };
    out[7] = { &s.director2Damage, &s.director2Repairing };
    out[8] = { &s.bridgeDamage, &s.bridgeRepairing };
}

// The order of the four values must match ReadMagazine.
void FillMagazine(Magazine4& out, const Magazine& m)
{
    out.values[0] = m.damage;
    out.values[1] = m.heRounds;
    out.values[2] = m.apRounds;
    out.values[3] = m.comRounds;
}

// Bounds the values before they reach the ship. Damage below zero becomes -1, so -7 gives -1, and
// 250000 gives 100000; round counts cannot go below 0.
void ReadMagazine(Magazine& m, const Magazine4& in)
{
    m.damage = in.values[0] < 0 ? -1 : std::min(in.values[0], 100000);
    m.heRounds = std::clamp(in.values[1], 0, 100000);
    m.apRounds = std::clamp(in.values[2], 0, 100000);
    m.comRounds = std::clamp(in.values[3], 0, 100000);
}

} // namespace

namespace {

// The cast holds because StartBattle stores a MULTIPLAYER there. Outside a network battle the
// pointer is null and the hooks below do nothing.
MULTIPLAYER* Serving()
{
    return static_cast<MULTIPLAYER*>(multiplayerSession);
}

// The ship code calls plain function pointers that carry no session, so this hook and the ones
// after it look up the serving session and pass the event on.
void ShellHitHook(int row)
{
    if (MULTIPLAYER* m = Serving())
        m->SendShellHit(row);
}

void TorpedoHitHook(const Torpedo& torpedo, const Ship& struck)
{
    if (MULTIPLAYER* m = Serving())
        m->SendTorpedoHit(torpedo, struck);
}

void SinkingHook(const Ship& s)
{
    if (MULTIPLAYER* m = Serving())
        m->SendSpecial(s);
}

void SearchlightOffHook(const Ship& s, int mount)
{
    if (MULTIPLAYER* m = Serving())
        m->SendSearchlightOff(s, mount);
}

void SmokeHook(const Vec3& point)
{
    if (MULTIPLAYER* m = Serving())
        m->QueueSmoke(point.x, point.y, point.z);
}

} // namespace

// Makes this session the one the hooks serve and resets all that the schedule, the batches and the
// pause keep between battles. It must run before the battle does, and EndBattle undoes the hooks.
void MULTIPLAYER::StartBattle()
{
    multiplayerSession = this;
    ShipNetworkHooks& hooks = NetworkHooks();
    hooks.shellHit = &ShellHitHook;
    hooks.torpedoHit = &TorpedoHitHook;
    hooks.startedSinking = &SinkingHook;
    hooks.searchlightOff = &SearchlightOffHook;
    SMOKESCREEN::queueForPeer = &SmokeHook;
    World().multiplayer = 1;
    tickCounter = 0;
    // Starting from the current clock puts the first tick a tenth of a second into the battle
    // instead of at once.
    lastTickSeconds = World().seconds;
    secondaryIndex = 0;
    splashTimer = 0.0f;
    splashCount = smokeCount = 0;
    // End copies left from an earlier battle would let EndWaitDone succeed before the new ones
    // have arrived.
    std::memset(endCopies, 0, sizeof endCopies);
    // A negative time marks a slot as free for ReceiveGunfire.
    for (GunfireSlot& g : gunfireSlots)
        g = { nullptr, -100.0f };
    localPaused = 0;
    pausedBy = 0;
    scenarioEnded = 0;
}

void MULTIPLAYER::EndBattle()
{
    // A session that is not the serving one must not remove the hooks of another; a second call
    // ends here too.
    if (multiplayerSession != this)
        return;
    multiplayerSession = nullptr;
    NetworkHooks() = ShipNetworkHooks {};
    SMOKESCREEN::queueForPeer = nullptr;
}

void MULTIPLAYER::SendShellHit(int row)
{
    if (row < 0 || row >= kShellRecords)
        return;
    const ShellRecord& r = ShellTable::shells[row];
    // Hits on ships commanded here are settled here, so a message goes out just for a remote
    // target, whose own machine applies the damage.
    if (!r.target || !r.shooter || !IsRemote(r.target))
        return;
    ShellHitMsg m {};
    m.id = MSG_SHELL_HIT;
    m.shooter = EncodeShipId(r.shooter->side, r.shooter->index);
    m.target = EncodeShipId(r.target->side, r.target->index);
    m.rangePercent = r.rangePercent;
    m.hitChance = r.hitChance;
    m.ammunition = r.ammunition;
    m.gunRow = r.gun;
    // The flags field carries the shell's secondary value, which the receiver hands on to
    // AddRemoteHit.
    m.flags = r.secondary;
    DebugPrintf("Sending hit: Source \"%s\", Dest \"%s\".\n", r.shooter->name, r.target->name);
    SendRecord(platform::net::kAllPlayers, m, false);
}

// Goes to all players whoever commands the struck ship; a receiver drops it unless the ship is
// commanded on its side.
void MULTIPLAYER::SendTorpedoHit(const Torpedo& torpedo, const Ship& struck)
{
    TorpHitMsg m {};
    m.id = MSG_TORP_HIT;
    m.ship = EncodeShipId(struck.side, struck.index);
    m.runTimeCopy = torpedo.displayTimeLeft;
    m.speedCopy = torpedo.displaySpeed;
    m.runTime = torpedo.timeLeft;
    // The record holds whole numbers here, so the fraction is lost: 12.9 arrives as 12. The same
    // goes for afterSpeed, which carries the distance at firing despite its name.
    m.warhead = static_cast<int32_t>(torpedo.warhead);
    m.speed = torpedo.speed;
    m.afterSpeed = static_cast<int32_t>(torpedo.distanceAtFiring);
    DebugPrintf("Sending torpedo hit: Dest \"%s\".\n", struck.name);
    SendRecord(platform::net::kAllPlayers, m, true);
}

void MULTIPLAYER::SendSpecial(const Ship& s)
{
    // The commanding machine alone reports a sinking. Receivers start their copy sinking too, and
    // this test keeps such a copy from sending the news round again.
    if (IsRemote(&s))
        return;
    SpecialMsg m {};
    m.id = MSG_SPECIAL;
    m.side = s.side;
    m.index = s.index;
    m.sinkingStyle = s.sinkingStyle;
    SendRecord(platform::net::kAllPlayers, m, false);
}

void MULTIPLAYER::SendSearchlightOff(const Ship& s, int mount)
{
    if (IsRemote(&s) || mount < 0 || mount >= kSearchlightMounts)
        return;
    SearchlightOffMsg m {};
    m.id = MSG_SEARCHLIGHT_OFF;
    m.ship = Ship32(&s);
    m.mount = mount;
    SendRecord(platform::net::kAllPlayers, m, false);
}

// The first two values lose their fractions on the way. A null ship travels as -1, and the
// receiver then launches the flare without a ship.
void MULTIPLAYER::SendFlare(float vx, float vz, float x, float y, float z, const Ship* ship)
{
    FlareMsg m {};
    m.id = MSG_FLARE;
    m.ship = Ship32(ship);
    m.valueA = static_cast<int32_t>(vx);
    m.valueB = static_cast<int32_t>(vz);
    m.x = x;
    m.y = y;
    m.z = z;
    SendRecord(platform::net::kAllPlayers, m, false);
}

// Returns the first listed player who has claimed the ship's division, or null while nobody has.
// Claims for the local player are added by UpkeepControlAndGunfire.
const PlayerNode* MULTIPLAYER::FindShipController(const Ship& s) const
{
    for (const PlayerNode& p : players) {
        if (p.HasControl(s.side, s.division))
            return &p;
    }
    return nullptr;
}

// Called once per battle step: it runs the sending schedule off the game clock, sends splashes on
// a timer of its own and then reads what has come in.
void MULTIPLAYER::StepBattle(float dt)
{
    GameWorld& w = World();
    for (GunfireSlot& g : gunfireSlots)
        g.seconds -= dt;
    float now = w.seconds;
    // A tick falls due after more than 0.1 of the clock's seconds: from 12.00, a step at 12.08
    // does nothing and one at 12.11 ticks. The first test covers a clock that went back, as from
    // 59.95 to 0.02 at a new minute. A step makes one tick at most, however long it was.
    if (now < lastTickSeconds || now > lastTickSeconds + 0.1f) {
        lastTickSeconds = now;
        ++tickCounter;
        if (tickCounter % 3 == 0)
            SendNextSecondaryData();
        // The added offsets spread the eight-tick messages over different ticks: positions on 8
        // and 16, vital data on 3 and 11, searchlights on 5 and 13, the time on 4 and 12. Smoke
        // goes on 10, 28 and so on.
        if (tickCounter % 8 == 0)
            SendPositions();
        if ((tickCounter + 5) % 8 == 0)
            SendAllVitalData(false);
        if ((tickCounter + 3) % 8 == 0)
            SendAllSearchlights();
        if ((tickCounter + 4) % 8 == 0)
            SendTime();
        if ((tickCounter + 8) % 18 == 0)
            FlushSmoke();
        if (tickCounter % 4 == 0)
            UpkeepControlAndGunfire();
    }
    // Counts step time, not ticks. A batch that fills earlier is sent by QueueSplash without
    // waiting for this.
    splashTimer += dt;
    if (splashTimer > 0.5f) {
        if (splashCount > 0)
            SendSplashes();
        splashTimer = 0.0f;
    }
    // Runs in every step, also between ticks, so incoming messages do not wait for the sending
    // schedule.
    ReceiveBattleMessages();
}

// Does two jobs in one walk over the ships: it claims for the local player the divisions of ships
// he commands, and it reports the mounts that have fired since the last call.
void MULTIPLAYER::UpkeepControlAndGunfire()
{
    GameWorld& w = World();
    PlayerNode* me = LocalPlayer();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s || !s->inUse)
                continue;
            // Ships under the AI here have controller 1 and claim nothing for the player.
            if (me && s->controller == 0 && !me->HasControl(side, s->division))
                me->AddControl(side, s->division);
            if (s->controller != 2 && (s->firedMountsA || s->firedMountsB)) {
                SendGunfire(*s, s->firedMountsA, s->firedMountsB);
                // Without this the same shots would go out again at the next call, four ticks
                // later.
                s->firedMountsA = s->firedMountsB = 0;
            }
        }
    }
}

// Calls f for each ship in use that this machine commands, the player's and the AI's alike, on
// both sides. The senders go through here so that no machine reports a ship it merely holds a copy
// of.
template <typename F> void MULTIPLAYER::ForOwnShips(F f)
{
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (s && s->inUse && s->controller != 2)
                f(*s);
        }
    }
}

// Height is left out of the record; the receiver keeps the height of its own copy.
void MULTIPLAYER::SendPositions()
{
    ForOwnShips([&](Ship& s) {
        PositionUpdateMsg m {};
        m.id = MSG_POSITION_UPDATE;
        m.ship = EncodeShipId(s.side, s.index);
        Vec3 p = s.GetPosition();
        m.x = p.x;
        m.z = p.z;
        m.heading = s.GetHeading();
        m.speed = s.speed;
        SendRecord(platform::net::kAllPlayers, m, false);
    });
}

// Sends damage, state and effect masks of one ship. An end copy is marked by adding kEndCopy to
// the state, which the receiver subtracts again, so ordinary states must stay below kEndCopy.
void MULTIPLAYER::SendVitalData(Ship& s, bool endCopy)
{
    VitalDataMsg m {};
    m.id = MSG_VITAL_DATA;
    m.ship = EncodeShipId(s.side, s.index);
    m.state = s.state + (endCopy ? kEndCopy : 0);
    m.fireMask = BuildFireMask(s);
    m.smokeMask = BuildSmokeMask(s);
    m.structure = s.structure;
    m.flotation = s.flotation;
    SendRecord(platform::net::kAllPlayers, m, endCopy);
}

void MULTIPLAYER::SendAllVitalData(bool endCopy)
{
    ForOwnShips([&](Ship& s) { SendVitalData(s, endCopy); });
}

// Sends the large record for one ship per call, going round the ships of the player's side. The
// index moves on before the look, so with 4 ships and index 2 it tries 3, then 0. It stops after
// one full round when no ship qualifies.
void MULTIPLAYER::SendNextSecondaryData()
{
    GameWorld& w = World();
    int side = w.playerSide;
    int count = std::min(w.shipCount[side], kShipsPerSide);
    for (int tried = 0; tried < count; ++tried) {
        secondaryIndex = secondaryIndex + 1 >= count ? 0 : secondaryIndex + 1;
        Ship* s = w.ships[side][secondaryIndex];
        if (s && s->inUse && s->controller != 2) {
            SendSecondaryData(*s, false);
            return;
        }
    }
}

// Packs a ship's systems, switches, magazines and mounts into one record. ReceiveSecondaryData
// reads the same layout, so a change here needs its counterpart there.
void MULTIPLAYER::SendSecondaryData(Ship& s, bool endCopy)
{
    SecondaryMsg m {};
    m.id = MSG_SECONDARY;
    m.ship = EncodeShipId(s.side, s.index);
    SystemRef systems[9];
    Systems(s, systems);
    // Bits 0 to 8 are the off-line flags of the nine systems, in the order given by Systems.
    for (int k = 0; k < 9; ++k) {
        if (*systems[k].offline)
            m.flags |= 1u << k;
    }
    // Bits 9 to 13 hold five on/off states, and the receiver shifts by the same numbers. The three
    // lights count as on when their value is exactly 1.
    m.flags |= (s.makingSmoke ? 1u : 0u) << 9;
    m.flags |= (s.evasiveSteering ? 1u : 0u) << 10;
    m.flags |= (s.searchlightsOn == 1 ? 1u : 0u) << 11;
    m.flags |= (s.starShellsOn == 1 ? 1u : 0u) << 12;
    m.flags |= (s.lightsShown == 1 ? 1u : 0u) << 13;
    if (endCopy)
        m.flags |= kSecondaryEndCopyBit;
    // The first system has a field of its own, so systemRepair starts with the second: system
    // index 3 stands in systemRepair[2].
    m.system1Repair = *systems[0].time;
    for (int k = 1; k < 9; ++k)
        m.systemRepair[k - 1] = *systems[k].time;
    // The clamp comes before the cast because a float outside a byte's range has no defined
    // conversion. Fractions are dropped: 72.9 is sent as 72.
    m.valueA = static_cast<uint8_t>(std::clamp(s.propulsionPercent, 0.0f, 255.0f));
    m.valueB = static_cast<uint8_t>(std::clamp(s.propulsionRepairTime, 0.0f, 255.0f));
    // Carries the low byte alone; ReceiveSecondaryData takes the full value from systemRepair[2]
    // instead.
    m.system4Low = static_cast<uint8_t>(s.damageControlDamage);
    m.valueC = static_cast<uint8_t>(std::clamp(s.closeInWeaponsPercent, 0.0f, 255.0f));
    m.fireLevel = static_cast<uint8_t>(s.fireCount);
    FillMagazine(m.mainA, s.magazineA);
    FillMagazine(m.mainB, s.magazineB);
    FillMagazine(m.secondaryA, s.secondaryMagazineA);
    FillMagazine(m.secondaryB, s.secondaryMagazineB);
    // Five bytes per mount in a fixed order, which the receiver reads back by the same positions.
    for (int t = 0; t < kTorpedoMounts; ++t) {
        const TorpedoMount& tm = s.torpedoMounts[t];
        m.torpedoMounts[t][0] = static_cast<uint8_t>(tm.tubeCount);
        m.torpedoMounts[t][1] = static_cast<uint8_t>(tm.spareSalvos);
        m.torpedoMounts[t][2] = static_cast<uint8_t>(tm.salvosFired);
        m.torpedoMounts[t][3] = static_cast<uint8_t>(tm.torpedoesLeft);
        m.torpedoMounts[t][4] = static_cast<uint8_t>(tm.torpedoesInLastSalvo);
    }
    for (int t = 0; t < kMainTurretSlots; ++t) {
        const Turret& turret = s.mainTurrets[t];
        // Status -1 marks a destroyed mount. It goes out as a bit in the two masks, while an
        // absent mount sends bearing 0, which the receiver passes over.
        if (turret.status == -1)
            SetMountBit(true, t, 0, m.destroyedMask1, m.destroyedMask2);
        m.turretBearings[t] = turret.present ? EncodeBearing(turret.training) : 0;
    }
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int k = 0; k < kSecondaryMountsPerSide; ++k) {
            const Turret& mount = s.secondaryMounts[g][k];
            if (mount.status == -1)
                SetMountBit(false, g, k, m.destroyedMask1, m.destroyedMask2);
            m.mountBearings[g][k] = mount.present ? EncodeBearing(mount.training) : 0;
        }
    }
    SendRecord(platform::net::kAllPlayers, m, endCopy);
}

// Overwrites the local copy of a remote ship with the sender's record. RemoteShip refuses ids of
// ships commanded here before anything is written.
void MULTIPLAYER::ReceiveSecondaryData(const SecondaryMsg& m)
{
    Ship* found = RemoteShip(m.ship, "SECONDARY");
    if (!found)
        return;
    Ship& s = *found;
    DebugPrintf("Receiving secondary data for ship: \"%s\".\n", s.name);
    SystemRef systems[9];
    Systems(s, systems);
    *systems[0].time = std::max(m.system1Repair, -1);
    // Repair times may go no lower than -1, so a received -50 is stored as -1.
    for (int k = 1; k < 9; ++k)
        *systems[k].time = std::max(m.systemRepair[k - 1], -1);
    for (int k = 0; k < 9; ++k)
        *systems[k].offline = m.flags >> k & 1u;
    s.makingSmoke = m.flags >> 9 & 1u;
    s.evasiveSteering = m.flags >> 10 & 1u;
    s.searchlightsOn = m.flags >> 11 & 1u;
    s.starShellsOn = m.flags >> 12 & 1u;
    s.lightsShown = m.flags >> 13 & 1u;
    // A byte can hold up to 255 but a percentage ends at 100, so 180 is taken as 100.
    s.propulsionPercent = std::min<float>(m.valueA, 100.0f);
    s.propulsionRepairTime = m.valueB;
    s.closeInWeaponsPercent = std::min<float>(m.valueC, 100.0f);
    ReadMagazine(s.magazineA, m.mainA);
    ReadMagazine(s.magazineB, m.mainB);
    ReadMagazine(s.secondaryMagazineA, m.secondaryA);
    ReadMagazine(s.secondaryMagazineB, m.secondaryB);
    // Must come before fireCount is overwritten, because the old count tells whether there are
    // effects to remove. This is how a fire that is out on the commanding machine goes out here.
    if (s.fireCount > 0 && m.fireLevel == 0)
        s.RemoveFireEffects();
    s.fireCount = m.fireLevel;
    for (int t = 0; t < kMainTurretSlots; ++t) {
        Turret& turret = s.mainTurrets[t];
        // The bit comes again with every record, so the status test lets the destruction run once
        // per turret. A clear bit does not bring a destroyed turret back.
        if (TestMountBit(true, t, 0, m.destroyedMask1, m.destroyedMask2) && turret.status != -1 && turret.present)
            s.TurretDestroyed(&turret);
        if (turret.present)
            turret.training = DecodeBearing(m.turretBearings[t]);
    }
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int k = 0; k < kSecondaryMountsPerSide; ++k) {
            Turret& mount = s.secondaryMounts[g][k];
            if (TestMountBit(false, g, k, m.destroyedMask1, m.destroyedMask2) && mount.status != -1 && mount.present)
                s.TurretDestroyed(&mount);
            if (mount.present)
                mount.training = DecodeBearing(m.mountBearings[g][k]);
        }
    }
    for (int t = 0; t < kTorpedoMounts; ++t) {
        TorpedoMount& tm = s.torpedoMounts[t];
        // A mount this copy does not have keeps its values, whatever the record says about it.
        if (!tm.present)
            continue;
        tm.tubeCount = m.torpedoMounts[t][0];
        tm.spareSalvos = m.torpedoMounts[t][1];
        tm.salvosFired = m.torpedoMounts[t][2];
        tm.torpedoesLeft = m.torpedoMounts[t][3];
        tm.torpedoesInLastSalvo = m.torpedoMounts[t][4];
    }
    DebugPrintf("DONE Receiving secondary data for ship: \"%s\".\n", s.name);
}

// Sends the lit searchlights by night, and nothing for a ship that has none lit. A light going out
// is therefore not seen here; SendSearchlightOff reports it.
void MULTIPLAYER::SendAllSearchlights()
{
    if (!World().IsNight())
        return;
    ForOwnShips([&](Ship& s) {
        SearchlightMsg m {};
        m.id = MSG_SEARCHLIGHT;
        m.ship = Ship32(&s);
        bool any = false;
        for (int k = 0; k < kSearchlightMounts; ++k) {
            const SearchLight& l = s.searchlights[k];
            // Entries start as unlit, marked by mount -1, and the receiver skips those.
            m.lights[k].mount = -1;
            if (l.present && l.light && l.light->on == 1) {
                m.lights[k] = { Ship32(l.target), k, l.light->elevation, l.light->bearing };
                any = true;
            }
        }
        if (any)
            SendRecord(platform::net::kAllPlayers, m, false);
    });
}

// The host's clock is the one the machines follow; receivers refuse this message from any other
// player.
void MULTIPLAYER::SendTime()
{
    if (!isHost)
        return;
    GameWorld& w = World();
    TimeMsg m {};
    m.id = MSG_TIME;
    m.year = w.year;
    m.month = w.month;
    m.day = w.day;
    m.hour = w.hours;
    m.minute = w.minutes;
    m.seconds = w.seconds;
    SendRecord(platform::net::kAllPlayers, m, false);
}

void MULTIPLAYER::QueueSmoke(float x, float y, float z)
{
    // Flushing first empties the batch, so the new entry has a place and none is lost.
    if (smokeCount >= kSmokeEntries)
        FlushSmoke();
    smokeBatch[smokeCount++] = { x, y, z };
}

void MULTIPLAYER::FlushSmoke()
{
    NewSmokeMsg m {};
    m.id = MSG_NEWSMOKE;
    m.count = static_cast<uint8_t>(smokeCount);
    // Copies the whole batch whatever its fill; the count tells the receiver how many entries to
    // use.
    std::memcpy(m.entries, smokeBatch, sizeof m.entries);
    SendRecord(platform::net::kAllPlayers, m, false);
    smokeCount = 0;
}

void MULTIPLAYER::QueueSplash(float x, float z, float size)
{
    // A full batch goes at once rather than lose the splashes after it.
    if (splashCount >= kMaxSplashes)
        SendSplashes();
    splashBatch[splashCount++] = { x, z, size };
}

// Builds the message by hand because its length depends on the count: the head first, then that
// many entries directly behind it. The batch counts as empty afterwards.
void MULTIPLAYER::SendSplashes()
{
    std::vector<uint8_t> bytes(SplashSize(splashCount), 0);
    SplashHead head { MSG_SPLASH, {}, splashCount };
    std::memcpy(bytes.data(), &head, sizeof head);
    std::memcpy(bytes.data() + sizeof head, splashBatch, sizeof(SplashEntry) * static_cast<size_t>(splashCount));
    Send(platform::net::kAllPlayers, bytes.data(), bytes.size(), false);
    splashCount = 0;
}

void MULTIPLAYER::SendGunfire(const Ship& s, uint32_t mask1, uint32_t mask2)
{
    GunfireMsg m { MSG_GUNFIRE, {}, Ship32(&s), mask1, mask2 };
    SendRecord(platform::net::kAllPlayers, m, false);
}

// The value is an index that receivers accept from 0 to 3.
void MULTIPLAYER::SendGameSpeed()
{
    IntMsg m { MSG_GAMESPEED, {}, World().gameSpeed };
    SendRecord(platform::net::kAllPlayers, m, false);
}

// Marks this machine as the pauser and switches the session to the pause page. The world's paused
// flag is not touched here.
void MULTIPLAYER::SendPause()
{
    localPaused = 1;
    redirectScreen = 3;
    BareMsg m { MSG_PAUSE };
    SendRecord(platform::net::kAllPlayers, m, true);
    DebugOutput("Sending Pause\n");
}

// Serves both as the end of a pause and as the start signal after the opponent wait. It leaves the
// world's paused flag to the caller.
void MULTIPLAYER::SendUnpause()
{
    redirectScreen = 0;
    localPaused = 0;
    BareMsg m { MSG_UNPAUSE };
    SendRecord(platform::net::kAllPlayers, m, true);
    DebugOutput("Sending Unpause\n");
}

void MULTIPLAYER::SendScenarioEnd()
{
    // The last regular states go out before the end message, because a peer that receives the end
    // marks its battle as over. The copies marked as final follow later, in EndWaitPass.
    ForOwnShips([&](Ship& s) {
        SendVitalData(s, false);
        SendSecondaryData(s, false);
    });
    BareMsg m { MSG_END_SCENARIO };
    SendRecord(platform::net::kAllPlayers, m, true);
    DebugOutput("Sending scenario end\n");
    scenarioEnded = 1;
}

// Replays the shots of a remote ship: it notes the ship as firing for 20 seconds, fires the
// barrels of the named mounts and plays one sound per battery.
void MULTIPLAYER::ReceiveGunfire(const GunfireMsg& m)
{
    Ship* s = RemoteShip(m.ship, "GUNFIRE");
    if (!s)
        return;
    GunfireSlot* slot = nullptr;
    // A ship that already has a slot keeps it, so its time is renewed and it does not take up two.
    for (GunfireSlot& g : gunfireSlots) {
        if (g.ship == s) {
            slot = &g;
            break;
        }
    }
    if (!slot) {
        for (GunfireSlot& g : gunfireSlots) {
            if (g.seconds < 0.0f) {
                slot = &g;
                break;
            }
        }
    }
    // With no free slot, the one closest to its end gives way: of slots with 4, 11 and 17 seconds
    // left, the one with 4 is taken.
    if (!slot)
        slot = &*std::min_element(std::begin(gunfireSlots), std::end(gunfireSlots),
            [](const GunfireSlot& a, const GunfireSlot& b) { return a.seconds < b.seconds; });
    *slot = { s, 20.0f };
    Vec3 p = s->GetPosition();
    int count = 0;
    for (int t = 0; t < kMainTurretSlots; ++t) {
        if (!TestMountBit(true, t, 0, m.mask1, m.mask2))
            continue;
        Turret& turret = s->mainTurrets[t];
        if (!turret.present) {
            DebugOutput("---------------------- Received invalid turret data\n");
            continue;
        }
        for (Barrel& b : turret.barrels) {
            if (b.present) {
                b.Fire(nullptr, 0, 0.0f, 0, 1);
                ++count;
            }
        }
    }
    // The sound number follows the barrels fired, with 5 as the highest: 3 barrels play sound 3,
    // and 9 play sound 5.
    if (count > 0)
        World().PlaySoundAt(std::min(count, 5), 0, p.x, p.y, p.z);
    count = 0;
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int k = 0; k < kSecondaryMountsPerSide; ++k) {
            if (!TestMountBit(false, g, k, m.mask1, m.mask2))
                continue;
            Turret& mount = s->secondaryMounts[g][k];
            if (!mount.present) {
                DebugOutput("---------------------- Received invalid secondary turret data\n");
                continue;
            }
            for (Barrel& b : mount.barrels) {
                if (b.present) {
                    b.Fire(nullptr, 0, 0.0f, 1, 1);
                    ++count;
                }
            }
        }
    }
    // Secondary guns use the next five numbers, so 3 barrels play sound 8 and 5 or more play sound
    // 10.
    if (count > 0)
        World().PlaySoundAt(5 + std::min(count, 5), 0, p.x, p.y, p.z);
}

// True while the ship's slot has time left. A lapsed slot is cleared on the way, so asking also
// tidies the table.
bool MULTIPLAYER::IsFiring(const Ship* s)
{
    for (GunfireSlot& g : gunfireSlots) {
        if (g.ship == s) {
            if (g.seconds > 0.0f)
                return true;
            g.ship = nullptr;
        }
    }
    return false;
}

// Reads messages until none is left. A record is decoded and its values checked, then the ship's
// command is checked, and then it is applied. A break inside a case leaves the switch, so a
// refused message is dropped and the loop goes on with the next.
void MULTIPLAYER::ReceiveBattleMessages()
{
    GameWorld& w = World();
    int splashesThisStep = 0;
    PlayerNode* sender = nullptr;
    while (int id = MultGetMessage(&sender)) {
        const uint8_t* bytes = Message();
        int size = MessageSize();
        switch (id) {
        case MSG_POSITION_UPDATE: {
            PositionUpdateMsg m;
            if (!Decode(bytes, size, m) || !CheckPosition(m))
                break;
            Ship* s = RemoteShip(m.ship, "POSITION UPDATE");
            if (!s)
                break;
            DebugPrintf("Received position info from ship \"%s\"\n", s->name);
            // Starts from the copy's own position because the message brings x and z but no
            // height.
            Vec3 p = s->GetPosition();
            p.x = m.x;
            p.z = m.z;
            s->SetPosition(p);
            // Brings the heading into 0 to 360, negative ones too: -30 becomes 330 and 725 becomes
            // 5. A single fmod would leave -30 negative.
            s->SetHeading(std::fmod(std::fmod(m.heading, 360.0f) + 360.0f, 360.0f));
            s->speed = m.speed;
            break;
        }
        case MSG_VITAL_DATA: {
            VitalDataMsg m;
            if (!Decode(bytes, size, m) || !CheckVitalData(m))
                break;
            bool endCopy = m.state >= kEndCopy;
            Ship* s = RemoteShip(m.ship, "VITAL DATA");
            if (!s)
                break;
            // A peer may already be in its end wait while the battle still runs here, so its final
            // copies are noted now as well.
            if (endCopy) {
                DebugPrintf("Got End Vitals from player %s (ship: %s)\n", sender ? sender->name.c_str() : "", s->name);
                endCopies[s->side][s->index].vitals = 1;
            }
            DebugPrintf("Received vitals from ship \"%s\"\n", s->name);
            s->structure = m.structure;
            s->flotation = m.flotation;
            s->state = endCopy ? m.state - kEndCopy : m.state;
            // Fire goes before smoke, because ApplySmokeMask leaves out locations that burn.
            ApplyFireMask(*s, m.fireMask);
            ApplySmokeMask(*s, m.smokeMask);
            break;
        }
        case MSG_SECONDARY: {
            SecondaryMsg m;
            if (!Decode(bytes, size, m) || !CheckSecondary(m))
                break;
            // Looked up without the remote test because ReceiveSecondaryData makes that test
            // itself and logs the refusal. IsRemote also turns away a null ship.
            Ship* s = ShipById(m.ship);
            if ((m.flags & kSecondaryEndCopyBit) && IsRemote(s)) {
                endCopies[s->side][s->index].secondary = 1;
                DebugPrintf(
                    "Got End Secondary from player %s (ship: %s)\n", sender ? sender->name.c_str() : "", s->name);
            }
            ReceiveSecondaryData(m);
            break;
        }
        case MSG_END_SCENARIO:
            DebugOutput("Received scenario end\n");
            w.battleOver = 1;
            DebugOutput("Game Over due to scenario end received.\n");
            scenarioEnded = 1;
            break;
        case MSG_PAUSE:
            DebugOutput("Received Pause\n");
            w.paused = 1;
            localPaused = 0;
            pausedBy = MessageFrom();
            redirectScreen = 3;
            break;
        case MSG_UNPAUSE:
            DebugOutput("Received UnPause\n");
            // The waiting side starts here too: the other side's UNPAUSE is its start.
            if (redirectScreen == 5 && isHost)
                AssignShipsToAI();
            w.paused = 0;
            redirectScreen = 0;
            pausedBy = 0;
            break;
        case MSG_SPLASH: {
            int count = 0;
            if (!DecodeSplash(bytes, static_cast<size_t>(size), count, splashIn))
                break;
            // A flood of splashes costs a peer nothing; this side starts a bounded number per step.
            for (int i = 0; i < count && splashesThisStep < kMaxSplashes; ++i, ++splashesThisStep) {
                DebugPrintf("Got a new splash at (%f,%f), size %f\n", splashIn[i].x, splashIn[i].z, splashIn[i].size);
                w.StartSplash(splashIn[i].size, splashIn[i].x, 0.0f, splashIn[i].z, 0);
            }
            break;
        }
        case MSG_SPECIAL: {
            SpecialMsg m;
            if (!Decode(bytes, size, m) || !CheckSpecial(m))
                break;
            Ship* s = RemoteShip(EncodeShipId(m.side, m.index), "SPECIAL");
            // A repeated message must not start the sinking over again.
            if (!s || s->state == SHIPSTATE_SINKING || s->state == SHIPSTATE_SUNK)
                break;
            s->StartSinking();
            // Set after StartSinking so that the sender's style has the last word.
            s->sinkingStyle = m.sinkingStyle;
            break;
        }
        case MSG_SEARCHLIGHT: {
            SearchlightMsg m;
            if (!Decode(bytes, size, m) || !CheckSearchlight(m))
                break;
            Ship* s = RemoteShip(m.ship, "SEARCHLIGHT");
            if (!s)
                break;
            for (const SearchlightRecord& r : m.lights) {
                if (r.mount < 0)
                    continue;
                SearchLight& l = s->searchlights[r.mount];
                if (!l.present)
                    continue;
                l.target = ShipById(r.target);
                // A light whose target is not known here is left as it is, neither turned nor lit.
                if (l.target && l.light) {
                    l.light->elevation = r.angle2;
                    // Wrapped in the same way as the heading: -90 becomes 270.
                    l.light->bearing = std::fmod(std::fmod(r.angle1, 360.0f) + 360.0f, 360.0f);
                    l.light->SetOn(true);
                }
            }
            break;
        }
        case MSG_SHELL_HIT: {
            ShellHitMsg m;
            if (!Decode(bytes, size, m) || !CheckShellHit(m, w.gunCount))
                break;
            // Only the sender's own ship hits, and only a ship commanded here takes the damage.
            Ship* shooter = RemoteShip(m.shooter, "SHELL HIT");
            Ship* target = ShipById(m.target);
            if (!shooter || !target || IsRemote(target))
                break;
            // Enters the hit as a row of the shell table, then applies it like a shell of this
            // machine. The target is commanded here, so SendShellHit would not send this row back.
            int row = ShellTable::AddRemoteHit(
                m.rangePercent, m.hitChance, shooter, target, m.ammunition, m.gunRow, m.flags);
            DebugPrintf(
                "A shell has struck the ship \"%s\", fired from the ship \"%s\".\n", target->name, shooter->name);
            ApplyShellHit(row);
            break;
        }
        case MSG_TORP_HIT: {
            TorpHitMsg m;
            if (!Decode(bytes, size, m) || !CheckTorpHit(m))
                break;
            Ship* struck = ShipById(m.ship);
            if (!struck || IsRemote(struck))
                break;
            DebugOutput("Received torpedo hit\n");
            // A temporary torpedo filled from the message, needed just for the ApplyHit call
            // below.
            Torpedo t;
            t.displayTimeLeft = m.runTimeCopy;
            t.displaySpeed = m.speedCopy;
            t.timeLeft = m.runTime;
            t.warhead = static_cast<float>(m.warhead);
            t.speed = m.speed;
            // afterSpeed holds the distance at firing, as SendTorpedoHit filled it.
            t.distanceAtFiring = static_cast<float>(m.afterSpeed);
            // Armed, at the ship it struck.
            t.runTime = 1000.0f;
            t.position = struck->GetPosition();
            t.ApplyHit(struck, true);
            break;
        }
        case MSG_FLARE: {
            FlareMsg m;
            if (!Decode(bytes, size, m) || !CheckFlare(m))
                break;
            // The limit is tested before the flare is made, so messages cannot push the number
            // past kMostFlares.
            if (FlareCount() >= FLARE::kMostFlares)
                break;
            FLARE* flare = new FLARE();
            flare->Launch(Vec3 { m.x, m.y, m.z }, static_cast<float>(m.valueA), static_cast<float>(m.valueB),
                m.ship >= 0 ? ShipById(m.ship) : nullptr);
            break;
        }
        case MSG_SEARCHLIGHT_OFF: {
            SearchlightOffMsg m;
            if (!Decode(bytes, size, m) || !CheckSearchlightOff(m))
                break;
            Ship* s = RemoteShip(m.ship, "SEARCHLIGHT OFF");
            if (!s || !s->searchlights[m.mount].present)
                break;
            if (s->searchlights[m.mount].light)
                s->searchlights[m.mount].light->SetOn(false);
            // The target is dropped even when the mount has no light object to switch off.
            s->searchlights[m.mount].target = nullptr;
            break;
        }
        case MSG_TIME: {
            TimeMsg m;
            if (MessageFrom() != hostId) {
                DebugPrintf("MULTIPLAYER - WARNING: TIME from player %u refused: not the host\n", MessageFrom());
                break;
            }
            if (!Decode(bytes, size, m) || !CheckTime(m))
                break;
            w.year = m.year;
            w.month = m.month;
            w.day = m.day;
            w.hours = m.hour;
            w.minutes = m.minute;
            // StepBattle compares this clock with its last tick, so a clock set back here counts
            // as one tick in the next step.
            w.seconds = m.seconds;
            break;
        }
        case MSG_GAMESPEED: {
            IntMsg m;
            if (!Decode(bytes, size, m))
                break;
            if (m.value < 0 || m.value > 3) {
                DebugPrintf("MULTIPLAYER - WARNING: GAMESPEED refused: index %d is outside 0-3\n", m.value);
                break;
            }
            w.gameSpeed = m.value;
            break;
        }
        case MSG_GUNFIRE: {
            GunfireMsg m;
            if (Decode(bytes, size, m) && CheckGunfire(m))
                ReceiveGunfire(m);
            break;
        }
        case MSG_NEWSMOKE: {
            NewSmokeMsg m;
            if (!Decode(bytes, size, m) || !CheckNewSmoke(m))
                break;
            for (int i = 0; i < m.count; ++i)
                SMOKESCREEN::MakePuff({ m.entries[i].x, m.entries[i].y, m.entries[i].z });
            break;
        }
        case MSG_REALISM: {
            IntMsg m;
            if (MessageFrom() != hostId) {
                DebugPrintf("MULTIPLAYER - WARNING: REALISM from player %u refused: not the host\n", MessageFrom());
                break;
            }
            if (Decode(bytes, size, m)) {
                // Bits outside the known choices are dropped before the value is stored or handed
                // to the callback.
                realismBits = static_cast<uint32_t>(m.value) & options::kRealismChoiceBits;
                if (onRealism)
                    onRealism(realismBits);
            }
            break;
        }
        case MSG_GAMETEXT: {
            GameTextMsg m;
            if (Decode(bytes, size, m) && CheckGameText(m))
                ReceiveGameText(m, sender);
            break;
        }
        case MSG_HAVE_EXITED_HUDDLE:
            // Sides that leave the huddle at once both wait in the battle; this lets each start.
            ReceiveHaveExitedHuddle(sender);
            break;
        default:
            break;
        }
    }
    // Tested after the queue has been emptied, so messages that arrived before the loss still take
    // effect. The battleOver test keeps this from repeating in later steps.
    if (sessionLost && !w.battleOver) {
        DebugOutput("MULTIPLAYER: the session is lost; the battle ends\n");
        w.battleOver = 1;
    }
}

// Gives every ship its controller, not just those of the AI: 0 when the local player holds its
// division, 2 when another player on that side does, and 1 when nobody does.
void MULTIPLAYER::AssignShipsToAI()
{
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s)
                continue;
            // Remote is the starting value, so a ship owned by another player needs no further
            // assignment below.
            s->controller = 2;
            const PlayerNode* owner = nullptr;
            for (const PlayerNode& p : players) {
                if (p.side == side && p.HasDivision(s->division)) {
                    owner = &p;
                    break;
                }
            }
            if (owner) {
                if (owner->id == localId)
                    s->controller = 0;
                DebugPrintf("Setting ship \"%s\" to locally controlled\n", s->name);
            } else {
                s->controller = 1;
                DebugPrintf("Setting ship \"%s\" to local AI controlled\n", s->name);
            }
        }
    }
    // Comes after the loop, when all controllers have their final values.
    InitDivisionAI();
}

void MULTIPLAYER::ReceiveGameText(const GameTextMsg& m, PlayerNode* sender)
{
    AppendBattleChat(sender ? sender->name.c_str() : "System", m.text, m.toAll);
}

// Keeps at most 20 lines by dropping the oldest. The name and text together are cut at 199
// characters: a name of 30, the separator and a text of 180 make 212, so the last 13 are lost. The
// new line starts at age 0, from which DrawBattleChat counts.
void MULTIPLAYER::AppendBattleChat(const char* who, const char* text, int toAll)
{
    if (battleChat.size() >= 20)
        battleChat.erase(battleChat.begin());
    std::string line = std::string(who) + ": " + text;
    if (line.size() > 199)
        line.resize(199);
    battleChat.push_back({ line, static_cast<uint8_t>(toAll), 0.0f });
}

// False while the other side is still in the huddle; side 0 waits for side1Exited and side 1 for
// side0Exited. Without a local player the side is -1 and there is no waiting. Once ready, it
// starts the battle here and tells the others.
bool MULTIPLAYER::CheckOpposingTeamReady()
{
    PlayerNode* me = LocalPlayer();
    int side = me ? me->side : -1;
    if ((side == 0 && !side1Exited) || (side == 1 && !side0Exited))
        return false;
    // The controllers are set before the unpause goes out and the battle moves, so no ship starts
    // with an old one.
    if (isHost)
        AssignShipsToAI();
    SendUnpause();
    World().paused = 0;
    redirectScreen = 0;
    return true;
}

void MULTIPLAYER::OnPlayerLostInBattle(const PlayerNode& lost)
{
    if (pausedBy == lost.id) {
        // Only the pauser could resume; with him gone the battle goes on.
        pausedBy = 0;
        World().paused = 0;
        redirectScreen = 0;
    }
}

// One round of the end wait: it reads the waiting messages, then sends this machine's part on a
// schedule counted in passes. The caller owns the counter, which goes up by one per call.
void MULTIPLAYER::EndWaitPass(int& pass, bool done)
{
    PlayerNode* sender = nullptr;
    while (int id = MultGetMessage(&sender)) {
        const char* who = sender ? sender->name.c_str() : "";
        if (id == MSG_VITAL_DATA) {
            VitalDataMsg m;
            // Regular vital data still in the queue is passed over; from here on only the copies
            // marked as final count.
            if (!Decode(Message(), MessageSize(), m) || !CheckVitalData(m) || m.state < kEndCopy)
                continue;
            Ship* s = RemoteShip(m.ship, "VITAL DATA");
            if (!s)
                continue;
            s->structure = m.structure;
            s->flotation = m.flotation;
            s->state = m.state - kEndCopy;
            ApplyFireMask(*s, m.fireMask);
            ApplySmokeMask(*s, m.smokeMask);
            endCopies[s->side][s->index].vitals = 1;
            DebugPrintf("Got End Vitals from player %s (ship: %s)\n", who, s->name);
        } else if (id == MSG_SECONDARY) {
            SecondaryMsg m;
            if (!Decode(Message(), MessageSize(), m) || !CheckSecondary(m) || !(m.flags & kSecondaryEndCopyBit))
                continue;
            Ship* s = RemoteShip(m.ship, "SECONDARY");
            if (!s)
                continue;
            ReceiveSecondaryData(m);
            endCopies[s->side][s->index].secondary = 1;
            DebugPrintf("Got End Secondary from player %s (ship: %s)\n", who, s->name);
        } else if (id == MSG_READY_TO_QUIT) {
            DebugPrintf("Got Ready_To_Quit from player %s\n", who);
        }
    }
    // Readiness is announced on passes 0, 7, 14 and so on, so a machine that joins the wait late
    // still hears it.
    if (pass % 7 == 0) {
        BareMsg ready { MSG_READY_TO_QUIT };
        SendRecord(platform::net::kAllPlayers, ready, true);
    }
    ++pass;
    // Counted after the increment: vital data goes out at 4, 8, 12 and secondary data at 2, 6, 10,
    // so the two do not fall together. On the last pass both are sent regardless, because this
    // machine leaves the wait and others may still lack its copies.
    if (pass % 4 == 0 || done)
        SendAllVitalData(true);
    if ((pass + 2) % 4 == 0 || done)
        ForOwnShips([&](Ship& s) { SendSecondaryData(s, true); });
}
