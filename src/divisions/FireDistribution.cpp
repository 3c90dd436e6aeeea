// Division fire distribution: the ships of a division share out the enemies
// they see, two targets a ship for one weapon, near targets first, every seen
// enemy to some ship where possible, transports last.

#include "divisions/Division.h"
#include "ships/BattleContext.h"
#include "ships/Detection.h"
#include "ships/Ship.h"
#include "ships/Targeting.h"

#include <cstring>

namespace {

// A group is the unit of one distribution. The limit sizes the per-ship arrays and caps the depth
// of the search, whose branches multiply with each ship; DistributeFire splits longer divisions to
// stay within it.
constexpr int kMaxGroupShips = 5;
constexpr int kMaxCandidates = kMaxGroupShips * kSides * kShipsPerSide;
// A transport ranks after every warship.
constexpr float kTransportPenaltyM = 300000.0f;
// Stands above any sum of distances the search can reach, so a best value still equal to it means
// that no assignment was completed.
constexpr double kNoBranchYet = 1e19;

// One pairing of a ship with an enemy it sees. The same enemy appears once for each ship that sees
// it, and giving it away is recorded by clearing flags, not by removing entries, so indices stay
// valid across copies of a list.
struct Candidate {
    int member; // position in the group
    Ship* target;
    // Length of the ship's whole run of entries, the same in each of them. The passes below use it
    // to step from one ship to the next.
    int count;
    // Metres, with the transport penalty already added, so it serves for ranking and not as a true
    // range.
    float distance;
    bool open;
};

// Entries stand in runs, one run per ship in ascending group position. The search and the
// run-stepping loops rely on that order; sorting by distance destroys it once more than one ship
// is present.
struct CandidateList {
    Candidate c[kMaxCandidates];
    int n = 0;
};

// Returns the ship's own array, so writing through the pointer changes the ship. Any kind not
// named here ends up at the star shell targets.
Ship** KindTargets(Ship& s, int kind)
{
    switch (kind) {
    case kBatteryMain:
        return s.mainTargets;
    case kBatterySecondary:
        return s.secondaryTargets;
    case kBatterySearchlights:
        return s.searchlightTargets;
    default:
        return s.starShellTargets;
    }
}

// Searchlights and star shells share one control flag, so they join or leave the distribution
// together.
bool TakesPart(const Ship& s, int kind)
{
    if (kind == kBatteryMain)
        return s.mainDivisionControl != 0;
    if (kind == kBatterySecondary)
        return s.secondaryDivisionControl != 0;
    return s.illuminationDivisionControl != 0;
}

// Slots count from 1 here because slot 0 is the division's reference point and holds no ship.
// Callers must still check for null and for a ship no longer in use.
Ship* MemberShip(const DIVISION_C& d, int slot)
{
    if (slot < 1 || slot >= kDivisionSlots || d.side < 0 || d.side > 1)
        return nullptr;
    return Battle().GetShip(d.side, d.slots[slot].shipIndex);
}

// Stable exchange sort by distance, nearest first.
void SortByDistance(CandidateList& list)
{
    for (int a = 0; a < list.n; ++a) {
        for (int b = 0; b + 1 < list.n - a; ++b) {
            if (list.c[b + 1].distance < list.c[b].distance) {
                Candidate t = list.c[b];
                list.c[b] = list.c[b + 1];
                list.c[b + 1] = t;
            }
        }
    }
}

// Depth-first search for the assignment with the smallest total distance. The best result is not
// reset between runs, so an object serves one search only; RunSearch makes a new one each time.
struct Search {
    int wanted = 0;
    bool share = false;
    int lastMember = -1;
    double best = kNoBranchYet;
    int bestChosen[kMaxGroupShips] = {};
    int bestCount = 0;
    int chosen[kMaxGroupShips] = {};

    // Passes over closed entries and the rest of the current ship's run. A ship is skipped only
    // when it has nothing open.
    int NextOpen(const CandidateList& list, int from, int laterThanMember) const
    {
        for (int k = from; k < list.n; ++k) {
            if (list.c[k].open && list.c[k].member > laterThanMember)
                return k;
        }
        return -1;
    }

    // Tries the open candidates of one ship and recurses into the next ship. Example without
    // sharing: ship A sees X at 10 and Y at 12, ship B sees X at 11 and Y at 30. A on X leaves B
    // with Y, total 40; A on Y leaves B with X, total 23, which wins although A's nearest was X.
    void Visit(const CandidateList& list, int at, int placed, double total)
    {
        int member = list.c[at].member;
        // The final choice needs no branching, since the nearest open candidate always completes
        // the sum best. Reaching the last ship with more than one target still to place means the
        // branch cannot be completed.
        if (member == lastMember || placed == wanted - 1) {
            if (placed < wanted - 1)
                return;
            int nearest = -1;
            for (int k = at; k < list.n && list.c[k].member == member; ++k) {
                if (list.c[k].open && (nearest < 0 || list.c[k].distance < list.c[nearest].distance))
                    nearest = k;
            }
            if (nearest < 0)
                return;
            double sum = total + list.c[nearest].distance;
            // The strict comparison keeps the assignment found first when two totals are equal.
            if (sum < best) {
                best = sum;
                memcpy(bestChosen, chosen, sizeof chosen);
                bestChosen[placed] = nearest;
                bestCount = placed + 1;
            }
            return;
        }
        for (int k = at; k < list.n && list.c[k].member == member; ++k) {
            if (!list.c[k].open)
                continue;
            // Each branch closes enemies in its own copy, so the next candidate of this ship
            // starts again from the unchanged list.
            CandidateList copy = list;
            if (!share) {
                // Starting after k is enough, because earlier ships in the list have already been
                // placed or passed over.
                for (int j = k + 1; j < copy.n; ++j) {
                    if (copy.c[j].member != member && copy.c[j].target == list.c[k].target)
                        copy.c[j].open = false;
                }
            }
            int next = NextOpen(copy, k + 1, member);
            if (next < 0)
                continue;
            // A sibling branch at the same depth overwrites this entry, so nothing has to be
            // undone after the call.
            chosen[placed] = k;
            Visit(copy, next, placed + 1, total + list.c[k].distance);
        }
    }

    // Indices into `list` of the best assignment of `r` ships; the count placed (0 when none completes).
    int Run(const CandidateList& list, int r, bool mayShare, int* out)
    {
        wanted = r;
        share = mayShare;
        lastMember = -1;
        int first = -1;
        // Finds both ends in one pass: where the search starts, and the last ship that still has
        // anything open, which tells Visit when no ship can follow.
        for (int k = 0; k < list.n; ++k) {
            if (list.c[k].open) {
                lastMember = list.c[k].member;
                if (first < 0)
                    first = k;
            }
        }
        if (first < 0 || r < 1)
            return 0;
        Visit(list, first, 0, 0.0);
        if (best >= kNoBranchYet)
            return 0;
        for (int k = 0; k < bestCount; ++k)
            out[k] = bestChosen[k];
        return bestCount;
    }
};

int RunSearch(const CandidateList& list, int r, bool share, int* out)
{
    Search search;
    return search.Run(list, r, share, out);
}

int NearestOpen(const CandidateList& list)
{
    int nearest = -1;
    for (int k = 0; k < list.n; ++k) {
        if (list.c[k].open && (nearest < 0 || list.c[k].distance < list.c[nearest].distance))
            nearest = k;
    }
    return nearest;
}

// The ships of one group and the targets the distribution gives them.
struct Group {
    int ships = 0;
    Ship* members[kMaxGroupShips] = {}; // null for a slot without a ship in use
    bool takes[kMaxGroupShips] = {};
    int taking = 0;
    Ship* first[kMaxGroupShips] = {};
    Ship* second[kMaxGroupShips] = {};

    // Empty slots are skipped, so a null target never counts as held.
    static bool Holds(Ship* const* slots, const Ship* t)
    {
        for (int m = 0; m < kMaxGroupShips; ++m) {
            if (slots[m] && slots[m] == t)
                return true;
        }
        return false;
    }
    bool IsFirst(const Ship* t) const { return Holds(first, t); }
    bool IsSecond(const Ship* t) const { return Holds(second, t); }
    int CountSet(Ship* const* slots) const
    {
        int n = 0;
        for (int m = 0; m < ships; ++m)
            n += takes[m] && slots[m] ? 1 : 0;
        return n;
    }
};

// Copies of the ships' lists, indexed by group position. Entries of positions without a ship stay
// unset, and RestoreLists skips the same positions.
struct SavedLists {
    Ship* lists[kMaxGroupShips][kSides * kShipsPerSide];
    int counts[kMaxGroupShips] = {};
};

// Each ship's list, saved and filtered for the weapon's reach.
void SaveAndFilterLists(const Group& g, int kind, SavedLists& saved)
{
    for (int m = 0; m < g.ships; ++m) {
        Ship* s = g.members[m];
        if (!s)
            continue;
        memcpy(saved.lists[m], s->visibleShips, sizeof s->visibleShips);
        saved.counts[m] = s->visibleCount;
        // Compacts the list in place. The write position never passes the read position, so no
        // entry is lost before it is examined, and nulls are dropped so that BuildCandidates can
        // use each entry without a check.
        int kept = 0;
        for (int k = 0; k < s->visibleCount && k < kSides * kShipsPerSide; ++k) {
            Ship* v = s->visibleShips[k];
            if (!v)
                continue;
            float r = s->GetRange(v);
            // At exactly the searchlight reach an enemy stays in the list; at exactly the star
            // shell minimum it is dropped. The gun batteries keep every range.
            if (kind == kBatterySearchlights && r > kSearchlightReachM)
                continue;
            if (kind == kBatteryStarShells && r <= kStarShellMinRangeM)
                continue;
            s->visibleShips[kept++] = v;
        }
        for (int k = kept; k < s->visibleCount && k < kSides * kShipsPerSide; ++k)
            s->visibleShips[k] = nullptr;
        s->visibleCount = kept;
    }
}

// The taking-part ships and a candidate for every enemy each of them sees.
void BuildCandidates(Group& g, int kind, CandidateList& list)
{
    for (int m = 0; m < g.ships; ++m) {
        Ship* s = g.members[m];
        // A ship that sees nothing in reach is not counted as taking part, so WriteTargets leaves
        // its former targets alone.
        if (!s || !TakesPart(*s, kind) || s->visibleCount == 0)
            continue;
        g.takes[m] = true;
        ++g.taking;
        for (int k = 0; k < s->visibleCount; ++k) {
            Ship* t = s->visibleShips[k];
            float d = s->GetRange(t);
            // A transport at 5000 m ranks as 305000 and so comes after a warship at 20000 m. The
            // search adds the same figure to its totals.
            if (ShipTypeColumn(t->shipType) == SHIP_TR)
                d += kTransportPenaltyM;
            list.c[list.n++] = { m, t, s->visibleCount, d, true };
        }
    }
}

// One ship: its two nearest.
void GiveOneShipItsNearest(CandidateList& list, Group& g)
{
    // Sorting is allowed here because every entry belongs to the same ship. The caller has made
    // sure that there is at least one; with just one, the second target stays null.
    SortByDistance(list);
    g.first[list.c[0].member] = list.c[0].target;
    if (list.n > 1)
        g.second[list.c[1].member] = list.c[1].target;
}

// An enemy only one ship sees goes to that ship. Returns the number of distinct enemies seen.
int GiveEnemiesSeenByOneShip(CandidateList& list, Group& g)
{
    int distinct = 0;
    for (int k = 0; k < list.n; ++k) {
        // An enemy is handled at its first appearance only, which keeps the distinct count right
        // when several ships see it.
        bool seenBefore = false;
        int seers = 0;
        for (int j = 0; j < list.n; ++j) {
            if (list.c[j].target == list.c[k].target) {
                seenBefore = seenBefore || j < k;
                ++seers;
            }
        }
        if (seenBefore)
            continue;
        ++distinct;
        if (seers == 1) {
            // Fills the first target, then the second, in list order and not by distance.
            int m = list.c[k].member;
            if (!g.first[m])
                g.first[m] = list.c[k].target;
            else
                g.second[m] = list.c[k].target;
            list.c[k].open = false;
        }
    }
    return distinct;
}

// A ship with one or two candidates takes them.
void GiveShortListsTheirCandidates(CandidateList& list, Group& g)
{
    for (int k = 0; k < list.n;) {
        int m = list.c[k].member;
        int run = list.c[k].count;
        if (run == 1) {
            g.first[m] = list.c[k].target;
            list.c[k].open = false;
        } else if (run == 2 && k + 1 < list.n) {
            Candidate& a = list.c[k];
            Candidate& b = list.c[k + 1];
            // If b is already somebody's first target, a leads; otherwise, if a is, b leads.
            // Distance decides only when neither is held: with a at 9000 m and b at 7000 m, b
            // leads. This spreads first targets over more enemies.
            bool aFirst;
            if (g.IsFirst(b.target))
                aFirst = true;
            else if (g.IsFirst(a.target))
                aFirst = false;
            else
                aFirst = a.distance < b.distance;
            g.first[m] = aFirst ? a.target : b.target;
            g.second[m] = aFirst ? b.target : a.target;
            a.open = b.open = false;
        }
        k += run > 0 ? run : 1;
    }
}

// A copy of the list in which a ship whose first candidate is taken has none left.
void CloseDoneShips(const CandidateList& list, CandidateList& work)
{
    work = list;
    for (int k = 0; k < work.n;) {
        int run = work.c[k].count > 0 ? work.c[k].count : 1;
        if (!work.c[k].open) {
            for (int j = k; j < k + run && j < work.n; ++j)
                work.c[j].open = false;
        }
        k += run;
    }
}

// First targets for the ships still without one; false when every ship had one already.
bool GiveFirstTargets(CandidateList& list, CandidateList& work, bool share, Group& g)
{
    // Without sharing, enemies that the forced choices made first targets are closed to the
    // remaining ships as well.
    if (!share) {
        for (int k = 0; k < work.n; ++k) {
            if (g.IsFirst(work.c[k].target))
                work.c[k].open = false;
        }
    }
    int remaining = g.taking - g.CountSet(g.first);
    if (remaining <= 0)
        return false;
    int chosen[kMaxGroupShips];
    int placed = RunSearch(work, remaining, share, chosen);
    for (int k = 0; k < placed; ++k) {
        const Candidate& c = work.c[chosen[k]];
        g.first[c.member] = c.target;
        // The choice is marked in the full list, not in the working copy, because the
        // second-target passes start from the full list. Indices agree in both, since one was
        // copied from the other.
        for (int j = 0; j < list.n; ++j) {
            if (list.c[j].member == c.member && list.c[j].target == c.target)
                list.c[j].open = false;
        }
    }
    return true;
}

// The list for a second-target pass. A ship never gets its own first target again.
void OpenForSeconds(const CandidateList& list, const Group& g, CandidateList& w)
{
    w = list;
    for (int k = 0; k < w.n; ++k) {
        const Candidate& c = w.c[k];
        if (g.second[c.member] || g.first[c.member] == c.target)
            w.c[k].open = false;
    }
}

// With more ships than enemies the seconds are shared like the firsts: unshared, some
// ship would stay without one and the division would ask again every step.
void GiveSeconds(const CandidateList& w, int r, bool share, Group& g)
{
    // One ship needs the plain scan: the search with a single place to fill would look only at the
    // first ship that has something open, while this compares the candidates of all ships.
    if (r == 1) {
        int k = NearestOpen(w);
        if (k >= 0)
            g.second[w.c[k].member] = w.c[k].target;
    } else if (r > 1) {
        int picked[kMaxGroupShips];
        int got = RunSearch(w, r, share, picked);
        for (int k = 0; k < got; ++k)
            g.second[w.c[picked[k]].member] = w.c[picked[k]].target;
    }
}

// Second targets: enemies nobody fires at yet first, then a second for every ship still without one.
void GiveSecondTargets(const CandidateList& list, int distinct, bool share, Group& g)
{
    // With 3 ships and 5 enemies, 2 enemies are left over, so 2 ships look for one that nobody
    // has; with 8 enemies the number is capped at the 3 ships.
    if (distinct > g.taking) {
        CandidateList w;
        OpenForSeconds(list, g, w);
        for (int k = 0; k < w.n; ++k) {
            if (g.IsFirst(w.c[k].target) || g.IsSecond(w.c[k].target))
                w.c[k].open = false;
        }
        int more = distinct - g.taking;
        GiveSeconds(w, g.taking < more ? g.taking : more, share, g);
    }
    CandidateList w;
    // Built afresh from the list, because the pass above may have given some ships their second
    // target and they must now be closed.
    OpenForSeconds(list, g, w);
    if (!share) {
        for (int k = 0; k < w.n; ++k) {
            if (g.IsSecond(w.c[k].target))
                w.c[k].open = false;
        }
    }
    GiveSeconds(w, g.taking - g.CountSet(g.second), share, g);
}

// Several ships: forced choices, then first targets, then second targets.
void GiveSeveralShipsTargets(CandidateList& list, Group& g)
{
    int distinct = GiveEnemiesSeenByOneShip(list, g);
    GiveShortListsTheirCandidates(list, g);
    CandidateList work;
    CloseDoneShips(list, work);
    // Sharing is allowed only when there are too few enemies to go round: 3 ships seeing 2 enemies
    // share, 3 ships seeing 3 do not.
    bool share = distinct < g.taking;
    if (GiveFirstTargets(list, work, share, g))
        GiveSecondTargets(list, distinct, share, g);
}

// The result replaces the weapon's targets of every taking-part ship.
void WriteTargets(const Group& g, int kind)
{
    for (int m = 0; m < g.ships; ++m) {
        if (!g.takes[m])
            continue;
        Ship** pair = KindTargets(*g.members[m], kind);
        // Null results are written too, so an old target does not survive in a slot the
        // distribution left empty.
        pair[0] = g.first[m];
        pair[1] = g.second[m];
    }
}

// Every list as it was.
void RestoreLists(const Group& g, const SavedLists& saved)
{
    for (int m = 0; m < g.ships; ++m) {
        if (!g.members[m])
            continue;
        memcpy(g.members[m]->visibleShips, saved.lists[m], sizeof saved.lists[m]);
        g.members[m]->visibleCount = saved.counts[m];
    }
}

} // namespace

// Looks only at the two target slots of each member in use, so one empty slot anywhere in the
// division is enough for true.
bool DIVISION_C::DivisionNeedsTargets(int fireGroup)
{
    for (int m = 0; m < shipCount && m < kMaxDivisionShips; ++m) {
        Ship* s = MemberShip(*this, m + 1);
        if (s && s->inUse) {
            Ship** pair = KindTargets(*s, fireGroup);
            if (!pair[0] || !pair[1])
                return true;
        }
    }
    return false;
}

// Up to five ships form one group. Beyond that the division splits: 6 ships into 4 and 2, 8 into 4
// and 4, 9 into 5 and 4. The groups do not know each other's choices, so both may pick the same
// enemy.
void DIVISION_C::DistributeFire(int fireGroup)
{
    int n = shipCount < kMaxDivisionShips ? shipCount : kMaxDivisionShips;
    if (n <= 0)
        return;
    if (n <= kMaxGroupShips) {
        DistributeFireInGroup(fireGroup, n, 1);
        return;
    }
    int first = n > 8 ? 5 : 4;
    DistributeFireInGroup(fireGroup, first, 1);
    DistributeFireInGroup(fireGroup, n - first, 1 + first);
}

// The ships' own visible lists are filtered in place and put back at the end. Any return added
// between saving and restoring would leave them shortened.
void DIVISION_C::DistributeFireInGroup(int fireGroup, int groupShips, int firstSlot)
{
    if (groupShips < 1 || groupShips > kMaxGroupShips || firstSlot < 1 || firstSlot + groupShips > kDivisionSlots)
        return;
    Group g;
    g.ships = groupShips;
    // An empty slot stays as null instead of being closed up, so a group position always means the
    // same slot.
    for (int m = 0; m < groupShips; ++m) {
        Ship* s = MemberShip(*this, firstSlot + m);
        if (s && s->inUse)
            g.members[m] = s;
    }
    SavedLists saved;
    SaveAndFilterLists(g, fireGroup, saved);

    CandidateList list;
    BuildCandidates(g, fireGroup, list);
    // With no candidate at all nothing is written, and the ships keep the targets they had.
    if (list.n > 0) {
        if (g.taking == 1)
            GiveOneShipItsNearest(list, g);
        else
            GiveSeveralShipsTargets(list, g);
        WriteTargets(g, fireGroup);
    }
    RestoreLists(g, saved);
}
