// Division fire distribution: the ships of a division share out the enemies
// they see, two targets a ship for one weapon, near targets first, every seen
// enemy to some ship where possible, transports last.

#include "game/Game.h"
#include "divisions/Division.h"
#include "ships/Detection.h"
#include "ships/Ship.h"
#include "ships/Targeting.h"

#include <cstring>

namespace {

constexpr int kMaxGroupShips = 5;
constexpr int kMaxCandidates = kMaxGroupShips * kSides * kShipsPerSide;
// A transport ranks after every warship.
constexpr float kTransportPenaltyM = 300000.0f;
constexpr double kNoBranchYet = 1e19;

struct Candidate {
    int member; // position in the group
    Ship* target;
    int count;
    float distance;
    bool open;
};

struct CandidateList {
    Candidate c[kMaxCandidates];
    int n = 0;
};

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

bool TakesPart(const Ship& s, int kind)
{
    if (kind == kBatteryMain)
        return s.mainDivisionControl != 0;
    if (kind == kBatterySecondary)
        return s.secondaryDivisionControl != 0;
    return s.illuminationDivisionControl != 0;
}

Ship* MemberShip(const DIVISION_C& d, int slot)
{
    if (slot < 1 || slot >= kDivisionSlots || d.side < 0 || d.side > 1)
        return nullptr;
    return game.world.GetShip(d.side, d.slots[slot].shipIndex);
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

struct Search {
    int wanted = 0;
    bool share = false;
    int lastMember = -1;
    double best = kNoBranchYet;
    int bestChosen[kMaxGroupShips] = {};
    int bestCount = 0;
    int chosen[kMaxGroupShips] = {};

    int NextOpen(const CandidateList& list, int from, int laterThanMember) const
    {
        for (int k = from; k < list.n; ++k) {
            if (list.c[k].open && list.c[k].member > laterThanMember)
                return k;
        }
        return -1;
    }

    void Visit(const CandidateList& list, int at, int placed, double total)
    {
        int member = list.c[at].member;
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
            CandidateList copy = list;
            if (!share) {
                for (int j = k + 1; j < copy.n; ++j) {
                    if (copy.c[j].member != member && copy.c[j].target == list.c[k].target)
                        copy.c[j].open = false;
                }
            }
            int next = NextOpen(copy, k + 1, member);
            if (next < 0)
                continue;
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

} // namespace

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

void DIVISION_C::DistributeFireInGroup(int fireGroup, int groupShips, int firstSlot)
{
    if (groupShips < 1 || groupShips > kMaxGroupShips || firstSlot < 1 || firstSlot + groupShips > kDivisionSlots)
        return;
    Ship* members[kMaxGroupShips] = {};
    Ship* savedLists[kMaxGroupShips][kSides * kShipsPerSide];
    int savedCounts[kMaxGroupShips] = {};

    // 1. Each ship's list, saved and filtered for the weapon's reach.
    for (int m = 0; m < groupShips; ++m) {
        Ship* s = MemberShip(*this, firstSlot + m);
        if (!s || !s->inUse)
            continue;
        members[m] = s;
        memcpy(savedLists[m], s->visibleShips, sizeof s->visibleShips);
        savedCounts[m] = s->visibleCount;
        int kept = 0;
        for (int k = 0; k < s->visibleCount && k < kSides * kShipsPerSide; ++k) {
            Ship* v = s->visibleShips[k];
            if (!v)
                continue;
            float r = s->GetRange(v);
            if (fireGroup == kBatterySearchlights && r > kSearchlightReachM)
                continue;
            if (fireGroup == kBatteryStarShells && r <= kStarShellMinRangeM)
                continue;
            s->visibleShips[kept++] = v;
        }
        for (int k = kept; k < s->visibleCount && k < kSides * kShipsPerSide; ++k)
            s->visibleShips[k] = nullptr;
        s->visibleCount = kept;
    }

    // 2, 3. Taking-part ships and their candidates.
    CandidateList list;
    int taking = 0;
    bool takes[kMaxGroupShips] = {};
    for (int m = 0; m < groupShips; ++m) {
        Ship* s = members[m];
        if (!s || !TakesPart(*s, fireGroup) || s->visibleCount == 0)
            continue;
        takes[m] = true;
        ++taking;
        for (int k = 0; k < s->visibleCount; ++k) {
            Ship* t = s->visibleShips[k];
            float d = s->GetRange(t);
            if (ShipTypeColumn(t->shipType) == SHIP_TR)
                d += kTransportPenaltyM;
            list.c[list.n++] = { m, t, s->visibleCount, d, true };
        }
    }

    if (list.n > 0) {
        Ship* first[kMaxGroupShips] = {};
        Ship* second[kMaxGroupShips] = {};
        auto isFirst = [&](const Ship* t) {
            for (Ship* f : first) {
                if (f && f == t)
                    return true;
            }
            return false;
        };
        auto isSecond = [&](const Ship* t) {
            for (Ship* f : second) {
                if (f && f == t)
                    return true;
            }
            return false;
        };
        auto countSet = [&](Ship* const* slots) {
            int n = 0;
            for (int m = 0; m < groupShips; ++m)
                n += takes[m] && slots[m] ? 1 : 0;
            return n;
        };

        if (taking == 1) {
            // 4. One ship: its two nearest.
            SortByDistance(list);
            first[list.c[0].member] = list.c[0].target;
            if (list.n > 1)
                second[list.c[1].member] = list.c[1].target;
        } else {
            // 5. Forced choices: an enemy only one ship sees goes to that ship.
            int distinct = 0;
            for (int k = 0; k < list.n; ++k) {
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
                    int m = list.c[k].member;
                    if (!first[m])
                        first[m] = list.c[k].target;
                    else
                        second[m] = list.c[k].target;
                    list.c[k].open = false;
                }
            }
            // A ship with one or two candidates takes them.
            for (int k = 0; k < list.n;) {
                int m = list.c[k].member;
                int run = list.c[k].count;
                if (run == 1) {
                    first[m] = list.c[k].target;
                    list.c[k].open = false;
                } else if (run == 2 && k + 1 < list.n) {
                    Candidate& a = list.c[k];
                    Candidate& b = list.c[k + 1];
                    bool aFirst;
                    if (isFirst(b.target))
                        aFirst = true;
                    else if (isFirst(a.target))
                        aFirst = false;
                    else
                        aFirst = a.distance < b.distance;
                    first[m] = aFirst ? a.target : b.target;
                    second[m] = aFirst ? b.target : a.target;
                    a.open = b.open = false;
                }
                k += run > 0 ? run : 1;
            }
            CandidateList work = list;
            for (int k = 0; k < work.n;) {
                int run = work.c[k].count > 0 ? work.c[k].count : 1;
                if (!work.c[k].open) {
                    for (int j = k; j < k + run && j < work.n; ++j)
                        work.c[j].open = false;
                }
                k += run;
            }

            // 6. First targets for the ships still without one.
            bool share = distinct < taking;
            if (!share) {
                for (int k = 0; k < work.n; ++k) {
                    if (isFirst(work.c[k].target))
                        work.c[k].open = false;
                }
            }
            int remaining = taking - countSet(first);
            if (remaining > 0) {
                int chosen[kMaxGroupShips];
                int placed = RunSearch(work, remaining, share, chosen);
                for (int k = 0; k < placed; ++k) {
                    const Candidate& c = work.c[chosen[k]];
                    first[c.member] = c.target;
                    for (int j = 0; j < list.n; ++j) {
                        if (list.c[j].member == c.member && list.c[j].target == c.target)
                            list.c[j].open = false;
                    }
                }

                // 7. Second targets. A ship never gets its own first target again.
                auto prepare = [&](CandidateList& w) {
                    w = list;
                    for (int k = 0; k < w.n; ++k) {
                        const Candidate& c = w.c[k];
                        if (second[c.member] || first[c.member] == c.target)
                            w.c[k].open = false;
                    }
                };
                // With more ships than enemies the seconds are shared like the firsts: unshared, some
                // ship would stay without one and the division would ask again every step.
                auto giveSeconds = [&](CandidateList& w, int r) {
                    if (r == 1) {
                        int k = NearestOpen(w);
                        if (k >= 0)
                            second[w.c[k].member] = w.c[k].target;
                    } else if (r > 1) {
                        int picked[kMaxGroupShips];
                        int got = RunSearch(w, r, share, picked);
                        for (int k = 0; k < got; ++k)
                            second[w.c[picked[k]].member] = w.c[picked[k]].target;
                    }
                };
                if (distinct > taking) {
                    CandidateList w;
                    prepare(w);
                    for (int k = 0; k < w.n; ++k) {
                        if (isFirst(w.c[k].target) || isSecond(w.c[k].target))
                            w.c[k].open = false;
                    }
                    int more = distinct - taking;
                    giveSeconds(w, taking < more ? taking : more);
                }
                CandidateList w;
                prepare(w);
                if (!share) {
                    for (int k = 0; k < w.n; ++k) {
                        if (isSecond(w.c[k].target))
                            w.c[k].open = false;
                    }
                }
                giveSeconds(w, taking - countSet(second));
            }
        }

        // 8. The result replaces the weapon's targets of every taking-part ship.
        for (int m = 0; m < groupShips; ++m) {
            if (!takes[m])
                continue;
            Ship** pair = KindTargets(*members[m], fireGroup);
            pair[0] = first[m];
            pair[1] = second[m];
        }
    }

    // 9. Every list as it was.
    for (int m = 0; m < groupShips; ++m) {
        if (!members[m])
            continue;
        memcpy(members[m]->visibleShips, savedLists[m], sizeof savedLists[m]);
        members[m]->visibleCount = savedCounts[m];
    }
}
