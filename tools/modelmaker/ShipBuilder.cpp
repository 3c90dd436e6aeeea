/*
 * Turns a class description into a tree of named parts at one of three detail levels, and builds
 * the sky dome, the wrecked turret and the searchlight beam from fixed numbers. Places along the
 * ship are given as t, 0 at the bow and 1 at the stern; Form turns t into widths and heights for
 * hull, upperworks and fittings alike, which is why they fit together. BuildShip lays the shell
 * and then the upperworks into the root's own mesh, and after that hangs guns, torpedo mounts,
 * lights, flag, wake and damage plates below it as child nodes.
 */
#include "ShipBuilder.h"

#include "Camouflage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr double pi = 3.14159265358979323846;

using Outline = std::vector<std::array<double, 2>>;

struct Palette {
    Colour hull, deck, superstructure, funnel, cap, bottom, gun, barrel, mast, flagTop, flagBottom, scorch, wake;
    Colour window, boat, plane, fitting;
};

// Works in layers: colours common to all, then the navy's, then the transport's, then those
// derived from the result. The derived ones must stay last, or a transport's funnel, guns and
// masts would keep the navy's grey. A navy not named here gets the last set.
Palette PaletteFor(const std::string& navy, const std::string& type)
{
    Palette p;
    p.cap = { 28, 28, 30 };
    p.bottom = { 122, 48, 40 };
    p.scorch = { 34, 28, 24 };
    p.wake = { 240, 244, 248 };
    p.window = { 30, 34, 40 };
    p.fitting = { 70, 74, 80 };
    if (navy == "USN") {
        p.hull = { 104, 114, 126 };
        p.deck = { 78, 84, 96 };
        p.superstructure = { 124, 132, 142 };
        p.flagTop = { 40, 52, 120 };
        p.flagBottom = { 190, 40, 44 };
        p.boat = { 128, 136, 146 };
        p.plane = { 120, 132, 150 };
    } else if (navy == "RN") {
        p.hull = { 150, 156, 160 };
        p.deck = { 164, 146, 116 };
        p.superstructure = { 168, 172, 176 };
        p.flagTop = { 235, 235, 235 };
        p.flagBottom = { 200, 36, 40 };
        p.boat = { 206, 208, 204 };
        p.plane = { 150, 158, 150 };
    } else if (navy == "KM") {
        p.hull = { 128, 130, 132 };
        p.deck = { 150, 132, 104 };
        p.superstructure = { 172, 172, 170 };
        p.flagTop = { 205, 30, 30 };
        p.flagBottom = { 30, 30, 30 };
        p.boat = { 180, 180, 176 };
        p.plane = { 120, 128, 118 };
    } else {
        p.hull = { 96, 100, 106 };
        p.deck = { 124, 86, 60 };
        p.superstructure = { 108, 112, 118 };
        p.flagTop = { 240, 240, 240 };
        p.flagBottom = { 210, 40, 40 };
        p.boat = { 150, 150, 146 };
        p.plane = { 170, 176, 160 };
    }
    if (type == "TR") {
        p.hull = { 58, 60, 64 };
        p.superstructure = { 190, 184, 170 };
        p.deck = { 120, 104, 84 };
        p.boat = { 214, 210, 200 };
    }
    p.funnel = p.superstructure;
    p.gun = p.hull;
    // The barrel is three quarters of the hull colour, rounded down: 150, 156, 160 gives 112, 117,
    // 120. The product is worked out as int, so 160 * 3 does not overflow a byte.
    p.barrel = { static_cast<uint8_t>(p.hull.r * 3 / 4), static_cast<uint8_t>(p.hull.g * 3 / 4),
        static_cast<uint8_t>(p.hull.b * 3 / 4) };
    p.mast = p.superstructure;
    return p;
}

// Detail of each level: hull stations, sides of round things, tower levels,
// and how much of the fitting-out is built (2 all, 1 the larger pieces, 0 the blocks only).
struct Detail {
    // The first number counts the gaps between cross-sections, so 26 stations make 27 sections,
    // before Stations adds the pair at the forecastle break.
    int stations, roundSides, barrelSides, maxLevels;
    bool decorations; // decals, ensign, bow wave
    int fittings;
};

Detail DetailFor(int lod)
{
    switch (lod) {
    case 0:
        return { 26, 10, 6, 8, true, 2 };
    case 1:
        return { 13, 6, 4, 3, false, 1 };
    // Any level besides 0 and 1 ends here. Three barrel sides are the fewest that Prism and
    // Frustum accept.
    default:
        return { 7, 4, 3, 1, false, 0 };
    }
}

// Most faces a level may hold, checked as the model is written.
int FaceBudget(int lod)
{
    static const int budgets[3] = { 6000, 2600, 1100 };
    // Clamped, so that a level outside the table reads its nearest entry instead of memory beyond
    // it.
    return budgets[std::clamp(lod, 0, 2)];
}

// The hull form and the heights along the ship.
struct Form {
    // Only a reference to the description is kept, so a Form must not outlive it.
    const HullDesc& h;
    bool merchant;
    double entry, run, sternWidth, bowRake, sternOverhang, sheer;

    Form(const HullDesc& hull, const std::string& type)
        : h(hull)
        , merchant(type == "TR")
    {
        entry = merchant ? 0.22 : (type == "DD" ? 0.30 : 0.33);
        run = merchant ? 0.80 : 0.70;
        sternWidth = h.stern == "transom" ? 0.72 : 0.42;
        bowRake = h.bow == "clipper" ? 0.035 : (h.bow == "raked" ? 0.025 : 0.008);
        sternOverhang = h.stern == "transom" ? 0.008 : 0.02;
        // A negative sheer means that none was given and becomes a quarter of the freeboard, 1.5 m
        // for 6 m. An explicit 0 is kept and gives a level deck.
        sheer = h.sheer < 0 ? h.freeboard * 0.25 : h.sheer;
    }

    // The bow lies at -length / 2 and the stern at +length / 2, so on a 200 m ship t = 0.25 is z =
    // -50.
    double Z(double t) const { return -h.length / 2 + t * h.length; }
    // The waterline is shorter than the deck: it starts behind the stem by the rake and ends ahead
    // of the stern by the overhang. A 200 m clipper bow with a transom stern has its waterline
    // from -93 to 98.4.
    double ZWater(double t) const
    {
        return -h.length / 2 + bowRake * h.length + t * h.length * (1 - bowRake - sternOverhang);
    }
    // Gives the share of full width at t: 0 at the bow, rising along a parabola to 1 at e, level
    // until r, then falling to endWidth at the stern. With e = 0.3, t = 0.15 gives 1 - 0.5 * 0.5 =
    // 0.75. It needs e above 0 and r below 1, as both lengths are divisors.
    static double Plan(double t, double e, double r, double endWidth)
    {
        if (t < e) {
            const double s = 1 - t / e;
            return 1 - s * s;
        }
        if (t > r) {
            const double s = (t - r) / (1 - r);
            return 1 - (1 - endWidth) * s * s;
        }
        return 1;
    }
    double HalfBeam(double t) const { return h.beam / 2 * Plan(t, entry, run, sternWidth); }
    // The waterline takes longer to reach its full width and ends narrower than the deck line, so
    // the sides flare at bow and stern. Amidships it is 95 percent of the beam.
    double WaterHalf(double t) const
    {
        return h.beam / 2 * 0.95 * Plan(t, std::min(0.45, entry * 1.15), run, sternWidth * 0.85);
    }
    // Bulged hulls are widest at the bulge; the deck edge stands inside it.
    double DeckHalf(double t) const
    {
        if (!h.bulge) {
            return HalfBeam(t);
        }
        // Ramps from 0 at t = 0.12 to 1 at 0.22, holds until 0.78 and is back at 0 by 0.88. The
        // deck edge thus moves in by up to 8 percent amidships and without a jump at either end.
        const double middle = std::clamp(std::min((t - 0.12) / 0.1, (0.88 - t) / 0.1), 0.0, 1.0);
        return HalfBeam(t) * (1 - 0.08 * middle);
    }
    // The sheer adds its full height at the bow and fades with the square of the distance, so a
    // quarter is left at t = 0.175 and none from 0.35 on. The stern rises by a quarter of it. The
    // forecastle adds a sudden step that ends at forecastleEnd itself.
    double DeckY(double t) const
    {
        double y = h.freeboard;
        if (t < 0.35) {
            const double s = (0.35 - t) / 0.35;
            y += sheer * s * s;
        }
        if (t > 0.85) {
            const double s = (t - 0.85) / 0.15;
            y += sheer * 0.25 * s * s;
        }
        if (h.forecastleEnd > 0 && t < h.forecastleEnd) {
            y += h.forecastleStep;
        }
        return y;
    }
    // Returns a negative height. The depth grows from the stem as a square root, half the draught
    // at t = 0.015 and all of it at 0.06, and drops to 0.6 at the stern. The floor of 0.15 keeps
    // the foremost section from having no depth.
    double Keel(double t) const
    {
        double f = 1;
        if (t < 0.06) {
            f = std::sqrt(std::max(t, 0.0) / 0.06);
        } else if (t > 0.92) {
            f = 0.6 + 0.4 * (1 - t) / 0.08;
        }
        return -h.draught * std::max(f, 0.15);
    }
};

// Mixes even spacing with a cosine, which packs the sections closer at the ends where the shape
// changes most. With count 10 the first step is 0.062 instead of 0.1, and the values still run
// from 0 to 1.
std::vector<double> Stations(const Form& form, int count)
{
    std::vector<double> t;
    for (int i = 0; i <= count; ++i) {
        const double u = static_cast<double>(i) / count;
        t.push_back(0.5 * u + 0.5 * (0.5 - 0.5 * std::cos(pi * u)));
    }
    const double fc = form.h.forecastleEnd;
    if (fc > 0) {
        // DeckY jumps at the forecastle's end, and a section on either side turns the jump into a
        // steep face. For a break at 0.4 they stand at 0.398 and 0.402. Sections close by are
        // removed first, and the sort is needed because the new pair is added at the end.
        t.erase(std::remove_if(t.begin(), t.end(), [fc](double v) { return std::fabs(v - fc) < 0.01; }), t.end());
        t.push_back(fc - 0.002);
        t.push_back(fc + 0.002);
        std::sort(t.begin(), t.end());
    }
    return t;
}

// The shell: its side paint is the hull mesh's first material and its deck the second.
void BuildHull(ModelNode& hull, ModelNode& bottom, const Form& form, const Palette& pal, const Detail& detail,
    const std::string& paint, const std::string& deckCovering)
{
    // Shell and underwater body use the same sections and the same waterline points, which is why
    // the two separate meshes meet at y = 0 without a gap.
    const std::vector<double> ts = Stations(form, detail.stations);
    Mesh& m = hull.mesh;
    // The paint runs once along each side: u from bow to stern, v from the deck edge to
    // the waterline, where the texture carries the boot-topping.
    const int side = m.Material(pal.hull, paint);
    const int deck = m.Material(pal.deck, deckCovering);
    const double halfBeam = form.h.beam / 2;
    struct Ring {
        // For port (0) and starboard (1): the waterline, the knuckle halfway up, the deck edge as
        // part of the side, and the deck edge again as part of the deck. The edge is doubled
        // because a vertex has one texture coordinate, and side and deck are painted differently.
        int w[2], k[2], d[2], top[2];
    };
    std::vector<Ring> rings;
    for (double t : ts) {
        const double hw = form.WaterHalf(t), hb = form.HalfBeam(t), hd = form.DeckHalf(t), yd = form.DeckY(t);
        const double zw = form.ZWater(t), zd = form.Z(t);
        // A bulged hull is widest low down; a plain one flares out to the deck.
        const double knuckleY = form.h.bulge ? yd * 0.3 : yd * 0.5;
        const double knuckleX = form.h.bulge ? hb : hw + (hb - hw) * 0.8;
        // Slides the knuckle along the line between waterline and deck edge in proportion to its
        // height, so the raked stem stays straight. On a plain hull it lies halfway.
        const double knuckleZ = zw + (zd - zw) * knuckleY / yd;
        Ring r;
        for (int s = 0; s < 2; ++s) {
            const double sign = s == 0 ? 1 : -1; // port, starboard
            r.w[s] = m.Vertex({ sign * hw, 0, zw }, t, 1);
            r.k[s] = m.Vertex({ sign * knuckleX, knuckleY, knuckleZ }, t, 1 - knuckleY / yd);
            r.d[s] = m.Vertex({ sign * hd, yd, zd }, t, 0);
            // Across the deck v runs from 0 at port to 1 at starboard at full beam. Where the deck
            // is half as wide it runs only from 0.25 to 0.75, so the pattern keeps its scale
            // toward the ends instead of being squeezed.
            r.top[s] = m.Vertex({ sign * hd, yd, zd }, t, 0.5 - 0.5 * sign * hd / halfBeam);
        }
        rings.push_back(r);
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const Ring& a = rings[i];
        const Ring& b = rings[i + 1];
        for (int s = 0; s < 2; ++s) {
            const V3 out { s == 0 ? 1.0 : -1.0, 0, 0 };
            m.Quad(a.w[s], b.w[s], b.k[s], a.k[s], side, out);
            m.Quad(a.k[s], b.k[s], b.d[s], a.d[s], side, out);
        }
        m.Quad(a.top[0], b.top[0], b.top[1], a.top[1], deck, { 0, 1, 0 });
    }
    // Closes the stern, which still has width. The bow needs no such end, because both half widths
    // are 0 at t = 0 and the two sides meet there.
    const Ring& last = rings.back();
    m.Quad(last.w[0], last.k[0], last.k[1], last.w[1], side, { 0, 0, 1 });
    m.Quad(last.k[0], last.d[0], last.d[1], last.k[1], side, { 0, 0, 1 });

    Mesh& b = bottom.mesh;
    const int red = b.Material(pal.bottom);
    // One underwater section: waterline, turn of the bilge and edge of the flat bottom, on both
    // sides.
    struct Low {
        int w[2], c[2], k[2];
    };
    std::vector<Low> lows;
    for (double t : ts) {
        const double hw = form.WaterHalf(t), zw = form.ZWater(t), keel = form.Keel(t);
        Low l;
        for (int s = 0; s < 2; ++s) {
            const double sign = s == 0 ? 1 : -1;
            l.w[s] = b.Vertex({ sign * hw, 0, zw });
            // With a half width of 10 m and a keel at -8 m the bilge point is at (9.6, -5.2) and
            // the bottom edge at (3.5, -8): nearly upright sides, then a slope in to a flat floor.
            l.c[s] = b.Vertex({ sign * hw * 0.96, keel * 0.65, zw });
            l.k[s] = b.Vertex({ sign * hw * 0.35, keel, zw });
        }
        lows.push_back(l);
    }
    for (size_t i = 0; i + 1 < lows.size(); ++i) {
        const Low& p = lows[i];
        const Low& q = lows[i + 1];
        for (int s = 0; s < 2; ++s) {
            const double sign = s == 0 ? 1 : -1;
            b.Quad(p.w[s], q.w[s], q.c[s], p.c[s], red, { sign, 0, 0 });
            b.Quad(p.c[s], q.c[s], q.k[s], p.k[s], red, { sign, -1, 0 });
        }
        b.Quad(p.k[0], q.k[0], q.k[1], p.k[1], red, { 0, -1, 0 });
    }
    const Low& end = lows.back();
    b.Quad(end.w[0], end.c[0], end.c[1], end.w[1], red, { 0, 0, 1 });
    b.Quad(end.c[0], end.k[0], end.k[1], end.c[1], red, { 0, 0, 1 });
}

struct MountSize {
    double width, length, height, barrelLength, barrelRadius, muzzleRadius;
};

// All sizes grow from the calibre in metres. A twin 200 mm mount comes out 6.1 m wide, 7.51 m long
// and 2.4 m high, with a 9.2 m barrel, or 10 m for KM. A casemate replaces the house sizes but
// keeps the barrel.
MountSize SizeOf(int calibre, int guns, bool casemate, const std::string& navy)
{
    const double c = calibre / 1000.0;
    MountSize s;
    s.width = 1.5 + c * (7 + 8 * guns);
    s.length = s.width * 1.1 + c * 4;
    s.height = 1.2 + c * 6;
    s.barrelLength = c * (navy == "KM" ? 50 : 46);
    // The lower limits keep light guns visible: a 40 mm barrel would be 0.05 m in radius and is
    // drawn at 0.09.
    s.barrelRadius = std::max(0.09, c * 1.25);
    s.muzzleRadius = std::max(0.07, c * 0.7);
    if (casemate) {
        s.width = 1.4 + c * 6;
        s.length = 1.2 + c * 4;
        s.height = 1.6 + c * 3;
    }
    return s;
}

// Pads to two digits, so 7 becomes "07"; a larger number is not cut, and 112 stays "112".
std::string TwoDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", n);
    return text;
}

// Scales about the origin and shifts afterwards, so the shift is not itself scaled. A positive one
// moves the outline aft.
Outline Scaled(const Outline& o, double sx, double sz, double shiftZ = 0)
{
    Outline out;
    for (const auto& p : o) {
        out.push_back({ p[0] * sx, p[1] * sz + shiftZ });
    }
    return out;
}

// The plan of a gun house, front toward -z, by navy and size: German houses
// are faceted, British slab-sided, American flat-faced with a cut-back rear,
// Japanese rounded at the front (capital ships) or pointed (cruisers).
Outline GunHousePlan(const std::string& navy, const MountSize& s, bool big, bool round)
{
    // A round house is chosen before the navy is looked at. All these plans are convex and go once
    // round the edge, as Loft needs, and their corner count does not matter because the roof is
    // scaled from the same plan.
    const double w = s.width / 2, l = s.length / 2;
    if (round) {
        Outline o;
        // Five points on half an ellipse, from one side through the foremost point at -l to the
        // other; the two rear corners then close the plan.
        for (int i = 0; i <= 4; ++i) {
            const double a = pi * i / 4;
            o.push_back({ -w * std::cos(a), -l * 0.35 - l * 0.65 * std::sin(a) });
        }
        o.push_back({ w, l });
        o.push_back({ -w, l });
        return o;
    }
    if (navy == "KM") {
        return { { -w * 0.72, -l }, { w * 0.72, -l }, { w, -l * 0.5 }, { w, l }, { -w, l }, { -w, -l * 0.5 } };
    }
    if (navy == "RN") {
        return { { -w * 0.9, -l }, { w * 0.9, -l }, { w, -l * 0.8 }, { w, l }, { -w, l }, { -w, -l * 0.8 } };
    }
    if (navy == "USN") {
        if (!big) { // the enclosed dual mount, rounded behind
            return { { -w, -l }, { w, -l }, { w, l * 0.4 }, { w * 0.7, l * 0.85 }, { 0, l }, { -w * 0.7, l * 0.85 },
                { -w, l * 0.4 } };
        }
        return { { -w * 0.94, -l }, { w * 0.94, -l }, { w, l * 0.7 }, { w * 0.8, l }, { -w * 0.8, l },
            { -w, l * 0.7 } };
    }
    if (big) { // Japanese heavy cruiser: the pointed front
        return { { 0, -l }, { w, -l * 0.55 }, { w, l }, { -w, l }, { -w, -l * 0.55 } };
    }
    return { { -w * 0.8, -l }, { w * 0.8, -l }, { w, -l * 0.3 }, { w, l }, { -w, l }, { -w, -l * 0.3 } };
}

// A turret or mount with its barrels; decals only for main turrets.
void AddMount(ModelNode& parent, const MountDesc& m, V3 position, bool main, const std::string& navy,
    const std::string& type, const Palette& pal, const Detail& detail, const std::string& paint)
{
    // A main turret is known by its letter alone, a secondary mount by letter and number, as in
    // "GunA" and "GunP01". The same id goes into the barrel names below.
    const std::string id = main ? m.letter : m.letter + TwoDigits(m.number);
    ModelNode* gun = parent.Add("Gun" + id, position);
    const MountSize s = SizeOf(m.calibre, m.guns, m.casemate, navy);
    Mesh& mesh = gun->mesh;
    const int body = mesh.Material(pal.gun, paint);
    const bool capital = type == "BB" || type == "BC";
    if (m.casemate || detail.fittings == 0) {
        // Sloped face toward -z, the direction the mount points before it is trained.
        mesh.Box(
            { 0, s.height / 2, 0.05 * s.length }, { s.width, s.height, s.length }, body, 0.92, 0.8, 0.08 * s.length);
    } else {
        const bool big = m.calibre >= 200;
        const bool round = navy == "IJN" && (capital || m.calibre < 140);
        const Outline plan = GunHousePlan(navy, s, big, round);
        // The face slopes back: the roof is narrower and set back from the front.
        const Outline roof = Scaled(plan, 0.9, 0.82, s.length * 0.08);
        // The roof keeps the rear wall almost upright and takes the slope at the front: on a 10 m
        // house the front edge goes from -5 to -3.3 and the rear edge from 5 to 4.9.
        mesh.Loft(plan, 0, roof, s.height, { 0, 0, 0.05 * s.length }, body);
        if (main && detail.fittings >= 2 && m.calibre >= 200 && navy != "USN") {
            // Rangefinder ears at the rear of the roof; the Japanese ones reach far out.
            const double reach = navy == "IJN" ? s.width * 0.7 : s.width * 0.56;
            const double z = s.length * 0.3;
            mesh.Prism({ -reach, s.height * 0.78, z }, { reach, s.height * 0.78, z }, s.height * 0.14, s.height * 0.14,
                detail.barrelSides, body);
        }
        if (detail.fittings >= 2 && main && m.calibre >= 120) {
            // Sighting hoods on the roof.
            for (double x : { -s.width * 0.3, s.width * 0.3 }) {
                mesh.Box({ x, s.height + 0.18, -s.length * 0.18 }, { 0.7, 0.36, 1.0 }, body, 0.8, 0.8);
            }
        }
    }
    // BuildShip has already lifted the mount by its raise, so this drum reaches down from the
    // house to 0.2 m below the deck. Without it a superfiring turret would hang in the air.
    if (m.raise > 0.3 && !m.casemate) {
        mesh.Prism({ 0, -m.raise - 0.2, 0.05 * s.length }, { 0, 0.1, 0.05 * s.length }, s.width * 0.42, s.width * 0.42,
            detail.roundSides, body);
    }
    // The barrels share three quarters of the house's width and are centred on it. Three guns
    // stand at -1, 0 and 1 times the spacing, two at -0.5 and 0.5.
    const double spacing = s.width * 0.75 / m.guns;
    for (int b = 0; b < m.guns; ++b) {
        const double x = (b - (m.guns - 1) / 2.0) * spacing;
        // Main "BarA_01", secondary "BarP01_01": the barrel number follows the mount's id.
        ModelNode* barrel = gun->Add("Bar" + id + "_" + TwoDigits(b + 1), { x, s.height * 0.45, -s.length * 0.35 });
        const int steel = barrel->mesh.Material(pal.barrel);
        barrel->mesh.Frustum({ 0, 0, 0 }, { 0, 0, -s.barrelLength }, s.barrelRadius, s.barrelRadius, s.muzzleRadius,
            s.muzzleRadius, detail.barrelSides, steel);
        if (detail.fittings >= 2 && m.calibre >= 100) {
            // The blast bag where the barrel leaves the house.
            barrel->mesh.Frustum({ 0, 0, 0.2 }, { 0, 0, -s.barrelLength * 0.07 }, s.barrelRadius * 1.45,
                s.barrelRadius * 1.45, s.barrelRadius * 1.1, s.barrelRadius * 1.1, detail.barrelSides, steel);
        }
    }
    if (!main) {
        return;
    }
    const double plate = s.width * 0.22;
    // The mount faces -z and +x is port, which makes the +x side its left. The small distances
    // keep the plates just outside the house, where its walls cannot hide them.
    const struct {
        char side;
        V3 at;
        char facing;
    } plates[] = {
        { 'L', { s.width / 2 + 0.05, s.height * 0.5, 0 }, 'x' },
        { 'R', { -s.width / 2 - 0.05, s.height * 0.5, 0 }, 'X' },
        { 'T', { 0, s.height + 0.05, 0.1 * s.length }, 'y' },
        { 'B', { 0, s.height * 0.5, s.length * 0.55 + 0.05 }, 'z' },
    };
    for (const auto& p : plates) {
        // The node is added even where no plate is drawn, so a turret has the same named parts at
        // each detail level.
        ModelNode* decal = gun->Add("Damage_Tur" + m.letter + "_D_" + std::string(1, p.side), p.at);
        if (detail.decorations) {
            decal->mesh.Plate(p.facing, plate, decal->mesh.Material(pal.scorch));
        }
    }
}

// Adds the named node in any case and the plate only with decorations, so the damage locations
// exist at the coarser levels as well, as empty parts.
void AddDamagePlate(
    ModelNode& hull, const std::string& name, V3 at, char facing, double size, const Palette& pal, const Detail& detail)
{
    ModelNode* node = hull.Add(name, at);
    if (detail.decorations) {
        node->mesh.Plate(facing, size, node->mesh.Material(pal.scorch));
    }
}

// A rectangle turned by angle (radians, from the ship's length toward port) about its centre.
Outline TurnedRectangle(double cx, double cz, double along, double across, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Outline o;
    // The corners run round the edge, as Loft expects. At 90 degrees a 10 by 2 rectangle has its
    // corner (1, 1) at x = 5, z = -1 from the centre, so its long side then points to port; at 0
    // it lies along the ship.
    for (const auto& [a, b] : { std::array<double, 2> { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } }) {
        const double z = a * along / 2, x = b * across / 2;
        o.push_back({ cx + x * c + z * s, cz - x * s + z * c });
    }
    return o;
}

// The fitting-out above the deck. All of it joins the hull's mesh, so that
// the hull's camouflage covers it and the hull keeps one part.
class Upperworks {
public:
    // Holds references to all it is given, so the object may live only as long as they do.
    // BuildShip creates it, runs Build and drops it in one statement.
    Upperworks(const ClassDesc& d, const Form& form, const Palette& pal, const Detail& detail, Mesh& m,
        const std::string& paint)
        : d(d)
        , form(form)
        , pal(pal)
        , detail(detail)
        , m(m)
    {
        // These are indices into the hull mesh's material list, behind the side and the deck that
        // BuildHull put there. Without a paint texture, as on transports, superstructure and mast
        // have equal entries and so share one index.
        upper = m.Material(pal.superstructure, paint);
        dark = m.Material(pal.window);
        cap = m.Material(pal.cap);
        mast = m.Material(pal.mast);
        fitting = m.Material(pal.fitting);
        boat = m.Material(pal.boat);
        plane = m.Material(pal.plane);
        platform = m.Material(pal.deck);
    }

    // The order matters. Bridge leaves its roof point for Directors, Masts the first masthead and
    // Directors the foremost director's roof for Radar. PaintUpperworks comes last because it goes
    // over vertices that must all exist by then.
    void Build()
    {
        Bridge();
        Houses();
        Funnels();
        Masts();
        Directors();
        Radar();
        AntiAircraft();
        Boats();
        Fittings();
        PaintUpperworks();
    }

    int UpperMaterial() const { return upper; }

private:
    // A point on the centreline, above the deck as it really lies at t, with sheer and forecastle
    // counted in.
    V3 OnDeck(double t, double up) const { return { 0, form.DeckY(t) + up, form.Z(t) }; }
    // Half the deck's width at t, less a margin: nothing may stand outside the hull's plan.
    double Inside(double t, double margin) const { return std::max(0.3, form.DeckHalf(t) - margin); }
    // The inverse of Form::Z. It is clamped because a part's centre may lie beyond the hull's
    // ends, where no width is defined.
    double T(double z) const { return std::clamp((z + d.hull.length / 2) / d.hull.length, 0.0, 1.0); }

    // Takes the centre of the underside, where Box wants the middle of the solid. The width is cut
    // to the deck's width at the block's centre, less 0.2 m on either side; the length is not
    // limited, so a long block near the bow is judged by its middle alone.
    void Block(
        V3 bottomCentre, double w, double l, double h, int material, double topX = 1, double topZ = 1, double shift = 0)
    {
        const double maxW = 2 * Inside(T(bottomCentre.z), 0.2);
        m.Box(bottomCentre + V3 { 0, h / 2, 0 }, { std::min(w, maxW), h, l }, material, topX, topZ, shift);
    }

    // A dark block 0.7 m high and 0.06 m larger on each side than the wall it goes round. Standing
    // proud of it keeps the two surfaces from lying in one plane and flickering.
    void WindowBand(V3 bottomCentre, double w, double l)
    {
        if (detail.fittings >= 2) {
            Block(bottomCentre, w + 0.12, l + 0.12, 0.7, dark);
        }
    }

    // A form in the description wins over the default for the type. A word that Bridge does not
    // know is built like "block".
    std::string BridgeForm() const
    {
        if (!d.bridge.form.empty()) {
            return d.bridge.form;
        }
        return d.type == "DD" ? "open" : "block";
    }

    // Whatever the shape, this must set top and topWidth before it returns, since the director and
    // the pagoda's rangefinder are placed from them.
    void Bridge()
    {
        const BlockDesc& b = d.bridge;
        const double y0 = form.DeckY(b.at) + b.on, z0 = form.Z(b.at);
        const double maxW = 2 * Inside(b.at, 0.3);
        const double W = std::min(b.width, maxW), Lb = b.length, H = b.height;
        // The bridge wings reach 1.5 m beyond the house on either side, but not past the limit set
        // by the deck.
        const double wings = std::min(maxW, W + 3.0);
        const std::string shape = BridgeForm();
        if (detail.fittings == 0) {
            // Two blocks stand for all shapes here. Their shares of 0.55 and 0.45 add up to the
            // described height, so the outline does not shrink at a distance.
            Block({ 0, y0, z0 }, W, Lb, H * 0.55, upper);
            Block(
                { 0, y0 + H * 0.55, z0 + Lb * 0.05 }, W * (shape == "pagoda" ? 0.45 : 0.7), Lb * 0.6, H * 0.45, upper);
            top = { 0, y0 + H, z0 };
            topWidth = W * 0.5;
            return;
        }
        if (shape == "tower") {
            Block({ 0, y0, z0 }, W, Lb, H * 0.3, upper, 0.96, 0.92);
            Block({ 0, y0 + H * 0.3, z0 + Lb * 0.1 }, W * 0.8, Lb * 0.7, H * 0.12, upper);
            Block({ 0, y0 + H * 0.3, z0 }, W * 0.42, Lb * 0.42, H * 0.62, upper, 0.9, 0.9);
            WindowBand({ 0, y0 + H * 0.5, z0 - Lb * 0.05 }, W * 0.9, Lb * 0.55);
            Block({ 0, y0 + H * 0.5 + 0.7, z0 - Lb * 0.05 }, W * 0.9, Lb * 0.55, H * 0.07, upper);
            Block({ 0, y0 + H * 0.6, z0 - Lb * 0.2 }, wings, 1.6, 0.25, platform);
            Block({ 0, y0 + H * 0.78, z0 }, W * 0.62, Lb * 0.4, 0.4, platform);
            // The narrow tower starts at 0.3 of the height and is 0.62 tall, so its roof is at
            // 0.92 and the director stands right on it.
            top = { 0, y0 + H * 0.92, z0 };
            topWidth = W * 0.55;
        } else if (shape == "pagoda") {
            Block({ 0, y0, z0 }, W, Lb, H * 0.18, upper);
            Block({ 0, y0 + H * 0.18, z0 + Lb * 0.05 }, W * 0.3, Lb * 0.3, H * 0.74, upper);
            for (double x : { -1.0, 1.0 }) {
                // Two legs lean in from the sides to meet the central trunk at 0.85 of the height.
                m.Prism({ x * W * 0.32, y0 + H * 0.18, z0 + Lb * 0.3 }, { 0, y0 + H * 0.85, z0 + Lb * 0.05 }, 0.35,
                    0.35, std::max(3, detail.roundSides / 2), mast);
            }
            const int count = detail.fittings >= 2 ? 8 : 4;
            for (int k = 0; k < count; ++k) {
                const double fr = (k + 1.0) / (count + 1.0);
                // With eight platforms they climb from 0.28 to 0.82 of the height. Wide and narrow
                // ones take turns, all shrink upward, and the remainder by three shifts them
                // forward and aft, which makes the uneven stack.
                const double y = y0 + H * (0.2 + 0.7 * fr);
                const double w = W * (k % 2 ? 0.62 : 0.95) * (1 - 0.25 * fr);
                const double l = Lb * (0.75 - 0.35 * fr);
                const double z = z0 - Lb * 0.05 + (k % 3 - 1) * Lb * 0.05;
                Block({ 0, y, z }, w, l, 0.45, platform);
                if (k % 2 == 0) {
                    WindowBand({ 0, y + 0.45 + 0.5, z - l * 0.05 }, w * 0.55, l * 0.5);
                    Block({ 0, y + 0.45, z }, w * 0.55, l * 0.5, 1.9, upper);
                }
            }
            Block({ 0, y0 + H * 0.92, z0 }, W * 0.4, Lb * 0.3, H * 0.06, upper);
            top = { 0, y0 + H * 0.98, z0 };
            topWidth = W * 0.9;
        } else if (shape == "open") {
            const int levels = std::min(b.levels, detail.maxLevels);
            // The height is shared among the levels really built, so the roof stays at 0.62 of the
            // bridge however many the detail allows. At H = 10 three levels are 2.07 m each and
            // one is 6.2 m.
            const double lh = H * 0.62 / levels;
            for (int k = 0; k < levels; ++k) {
                const double s = static_cast<double>(k) / std::max(1, b.levels);
                Block({ 0, y0 + lh * k, z0 + Lb * 0.08 * s }, W * (1 - 0.2 * s), Lb * (1 - 0.3 * s), lh, upper);
            }
            WindowBand({ 0, y0 + H * 0.62 - 0.85, z0 - Lb * 0.05 }, W * 0.8, Lb * 0.5);
            Block({ 0, y0 + H * 0.62, z0 - Lb * 0.1 }, wings, Lb * 0.55, 0.3, platform);
            // A low screen across the front of the open platform, standing near its leading edge.
            Block({ 0, y0 + H * 0.62 + 0.3, z0 - Lb * 0.1 - Lb * 0.26 }, W * 0.85, 0.25, 1.0, upper);
            top = { 0, y0 + H * 0.62 + 0.3, z0 + Lb * 0.15 };
            topWidth = W * 0.5;
        } else if (shape == "tiered") {
            // At least five tiers are taken from the description, then cut to what the detail
            // allows but not below three. The wings stand at the roof of the third tier, so fewer
            // would leave them without support.
            const int levels = std::min(std::max(b.levels, 5), std::max(detail.maxLevels, 3));
            const double lh = H / levels;
            for (int k = 0; k < levels; ++k) {
                // Each tier is 0.11 shorter than the one below and moves aft by half of that. The
                // after wall therefore stays in one plane while the front steps back.
                const double w = W * (1 - 0.09 * k), l = Lb * (1 - 0.11 * k), z = z0 + Lb * 0.055 * k;
                Block({ 0, y0 + k * lh, z }, w, l, lh, upper, 1, 0.97, lh * 0.03);
                if (k == 2 || k == levels - 2) {
                    WindowBand({ 0, y0 + k * lh + lh * 0.35, z - l * 0.02 }, w, l * 0.96);
                }
            }
            Block({ 0, y0 + lh * 3, z0 - Lb * 0.15 }, wings, 1.6, 0.25, platform);
            top = { 0, y0 + H, z0 + Lb * 0.055 * (levels - 1) };
            topWidth = W * (1 - 0.09 * (levels - 1));
        } else {
            const int levels = std::min(b.levels, detail.maxLevels);
            const double lh = H / levels;
            for (int k = 0; k < levels; ++k) {
                // Measured against the described levels, not the ones built. With six described
                // and three built s stops at 0.33, so the topmost block is still 0.88 of the width
                // and the coarser model keeps its bulk.
                const double s = static_cast<double>(k) / std::max(1, b.levels);
                Block({ 0, lh * k + y0, z0 + Lb * 0.08 * s }, W * (1 - 0.35 * s), Lb * (1 - 0.45 * s), lh, upper);
            }
            WindowBand({ 0, y0 + H * 0.62, z0 - Lb * 0.02 }, W * 0.74, Lb * 0.62);
            Block({ 0, y0 + H * 0.72, z0 - Lb * 0.25 }, wings, 1.8, 0.25, platform);
            top = { 0, y0 + H, z0 + Lb * 0.05 };
            topWidth = W * 0.6;
        }
    }

    void Houses()
    {
        for (const BlockDesc& h : d.houses) {
            const double y0 = form.DeckY(h.at) + h.on, z0 = form.Z(h.at);
            const int levels = std::min(h.levels, detail.maxLevels);
            const double lh = h.height / levels;
            for (int k = 0; k < levels; ++k) {
                // A house 6 m high with two levels becomes two blocks of 3 m, the upper one 0.85
                // as wide and 0.8 as long.
                const double shrink = static_cast<double>(k) / std::max(1, h.levels);
                Block({ 0, y0 + lh * k, z0 }, h.width * (1 - 0.3 * shrink), h.length * (1 - 0.4 * shrink), lh, upper);
            }
        }
    }

    void Funnels()
    {
        for (const FunnelDesc& f : d.funnels) {
            // The distance the mouth lies behind the foot: a funnel 20 m high raked by 10 degrees
            // leans 3.5 m aft.
            const double lean = std::tan(f.rake * pi / 180) * f.height;
            const V3 base = OnDeck(f.at, 0);
            // The foot goes 1 m below the deck, so that sheer leaves no gap under it, and forward
            // by the lean of one metre, which keeps it on the funnel's axis.
            const V3 foot = base + V3 { 0, -1.0, -lean / f.height };
            const V3 mouth = base + V3 { 0, f.height, lean };
            const double band = std::min(1.2, f.height * 0.1);
            const V3 bandFoot = mouth - V3 { 0, band, lean * band / f.height };
            // Only the half width is held inside the deck, as a funnel's length runs along the
            // ship. The rake lies in the plane of y and z, so Frustum's first radius stays across
            // the ship and its second along it.
            const double halfW = std::min(f.width / 2, Inside(f.at, 0.3));
            double rx = halfW, rz = f.length / 2;
            if (f.shape == "round") {
                // One radius from the mean of width and length: 6 by 4 gives 2.5. It still cannot
                // exceed the half width allowed above.
                rx = rz = std::min(halfW, (f.width + f.length) / 4);
            }
            const int sides = detail.roundSides;
            if (f.shape == "trunk" && detail.fittings >= 1) {
                // Two uptakes leaning together into one casing.
                const V3 joint = base + V3 { 0, f.height * 0.45, lean * 0.45 };
                for (double sgn : { -1.0, 1.0 }) {
                    m.Frustum(foot + V3 { 0, 0, sgn * rz * 1.1 }, joint + V3 { 0, 0, sgn * rz * 0.25 }, rx * 0.75,
                        rz * 0.55, rx * 0.9, rz * 0.6, sides, upper);
                }
                // Starts 0.3 m below the joint, so the casing overlaps the tops of the two
                // uptakes.
                m.Frustum(joint - V3 { 0, 0.3, 0 }, bandFoot, rx, rz, rx * 0.95, rz * 0.92, sides, upper);
            } else {
                m.Frustum(foot, bandFoot, rx, rz, rx * 0.96, rz * 0.94, sides, upper);
            }
            // The dark band begins with the radii at which the plain casing ends, so the two meet
            // without a step.
            m.Frustum(bandFoot, mouth, rx * 0.96, rz * 0.94, rx * 0.95, rz * 0.93, sides, cap);
            if (f.cap && detail.fittings >= 1) {
                m.Frustum(mouth + V3 { 0, 0.5, 0 }, mouth + V3 { 0, 0.8, 0 }, std::min(rx * 1.3, Inside(f.at, 0.2)),
                    rz * 1.3, std::min(rx * 1.2, Inside(f.at, 0.2)), rz * 1.2, sides, cap);
            }
            if (detail.fittings >= 2) {
                // Steam pipes up the after side.
                for (double x : { -rx * 0.4, rx * 0.4 }) {
                    m.Prism(base + V3 { x, 0, rz + 0.25 }, mouth + V3 { x, 0.6, rz + 0.2 }, 0.12, 0.12, 4, fitting);
                }
            }
            lastFunnelTop = std::max(lastFunnelTop, mouth.y);
        }
    }

    void Masts()
    {
        int number = 0;
        for (const MastDesc& spar : d.masts) {
            const V3 foot = OnDeck(spar.at, 0);
            const double h = spar.height;
            // Follows the height, 0.36 m for 30 m, within limits that keep short masts visible and
            // tall ones slim.
            const double r = std::clamp(h * 0.012, 0.15, 0.5);
            const int sides = std::max(3, detail.roundSides / 2);
            const double yard = std::min(d.hull.beam * 0.22, Inside(spar.at, 0.3));
            if (detail.fittings == 0) {
                // The coarsest level gets a bare pole. The masthead is not noted here, which does
                // no harm because Radar builds nothing at this level.
                m.Prism(foot - V3 { 0, 0.5, 0 }, foot + V3 { 0, h, 0 }, r, r, 3, mast);
                ++number;
                continue;
            }
            if (spar.kind == "cage") {
                // A lattice of rods twisted both ways between two rings, with its top.
                const int rods = detail.fittings >= 2 ? 10 : 5;
                const double base = std::min(h * 0.09, Inside(spar.at, 0.5)), ring = base * 0.55;
                const double height = h * 0.82;
                // Each rod ends 1.9 radians, about 109 degrees, round from where it starts, and
                // the second pass twists the other way so that the rods cross. The full level has
                // 20 rods of 8 faces each; the middle one has five rods in a single direction.
                for (int dir : { -1, 1 }) {
                    for (int i = 0; i < rods; ++i) {
                        const double a = 2 * pi * i / rods, b = a + dir * 1.9;
                        m.Prism(foot + V3 { base * std::cos(a), 0, base * std::sin(a) },
                            foot + V3 { ring * std::cos(b), height, ring * std::sin(b) }, 0.08, 0.08, 3, mast);
                    }
                    if (detail.fittings < 2) {
                        break;
                    }
                }
                m.Frustum(foot + V3 { 0, height, 0 }, foot + V3 { 0, height + 2.6, 0 }, ring * 2.2, ring * 2.2,
                    ring * 2.0, ring * 2.0, detail.roundSides, upper);
                m.Prism(foot + V3 { 0, height + 2.6, 0 }, foot + V3 { 0, h, 0 }, r * 0.6, r * 0.6, 3, mast);
            } else if (spar.kind == "lattice") {
                const double b = std::min(h * 0.06, Inside(spar.at, 0.4)), topB = b * 0.3;
                const double height = h * 0.8;
                // The bits of i choose the leg as they choose the corner in Box. The legs draw in
                // to 0.3 of their spread at the platform.
                for (int i = 0; i < 4; ++i) {
                    const double sx = (i & 1) ? 1 : -1, sz = (i & 2) ? 1 : -1;
                    m.Prism(
                        foot + V3 { sx * b, 0, sz * b }, foot + V3 { sx * topB, height, sz * topB }, 0.1, 0.1, 3, mast);
                }
                if (detail.fittings >= 2) {
                    for (int k = 0; k < 3; ++k) {
                        const double y0 = height * k / 3, y1 = height * (k + 1) / 3;
                        // The leg's distance from the axis at the foot and head of this bay, on
                        // the same straight taper as the legs, so the diagonals end on them.
                        const double w0 = b + (topB - b) * k / 3, w1 = b + (topB - b) * (k + 1) / 3;
                        for (double sz : { -1.0, 1.0 }) {
                            m.Prism(foot + V3 { -w0, y0, sz * w0 }, foot + V3 { w1, y1, sz * w1 }, 0.06, 0.06, 3, mast);
                        }
                    }
                }
                m.Box(foot + V3 { 0, height, 0 }, { topB * 4 + 0.6, 0.3, topB * 4 + 0.6 }, platform);
                m.Prism(foot + V3 { 0, height, 0 }, foot + V3 { 0, h, 0 }, r * 0.6, r * 0.6, 3, mast);
            } else {
                m.Prism(foot - V3 { 0, 0.5, 0 }, foot + V3 { 0, h * 0.75, 0 }, r, r, sides, mast);
                m.Prism(foot + V3 { 0, h * 0.75, 0 }, foot + V3 { 0, h, 0 }, r * 0.55, r * 0.55, 3, mast);
                if (spar.kind == "tripod") {
                    for (double x : { -1.0, 1.0 }) {
                        // The pole is the first leg; these two start to either side and aft of it
                        // and join it at 0.62 of the height, just below the top.
                        const double spread = std::min(h * 0.08, Inside(spar.at, 0.4));
                        m.Prism(foot + V3 { x * spread, -0.3, h * 0.28 }, foot + V3 { 0, h * 0.62, 0 }, r * 0.8,
                            r * 0.8, sides, mast);
                    }
                    const double w = std::min(r * 12, 2 * Inside(spar.at, 0.4));
                    m.Box(foot + V3 { 0, h * 0.64, 0 }, { w, r * 4, r * 12 }, upper);
                }
            }
            // Cage, lattice, pole and tripod all get the yard, held inside the deck's width.
            m.Prism(foot + V3 { -yard, h * 0.78, 0 }, foot + V3 { yard, h * 0.78, 0 }, r * 0.4, r * 0.4, 3, mast);
            if (d.type == "TR") {
                // Cargo derricks topped up over the hatches fore and aft of the mast.
                for (double dz : { -1.0, 1.0 }) {
                    m.Prism(foot + V3 { 0, 1.5, 0 }, foot + V3 { 0, h * 0.5, dz * h * 0.45 }, 0.15, 0.15, 3, fitting);
                }
            }
            // Only the first mast listed counts for Radar.
            if (number == 0) {
                mastTop = foot + V3 { 0, h, 0 };
                hasMast = true;
            }
            ++number;
        }
    }

    // Stands on the point it is given and leaves its own roof in directorTop. Each call replaces
    // that value, which Directors has to allow for.
    void Director(V3 at, double size)
    {
        const double t = T(at.z);
        const double w = std::min(2.8 * size, 2 * Inside(t, 0.3));
        m.Box(at + V3 { 0, 1.1 * size, 0 }, { w, 2.2 * size, 2.8 * size }, upper, 0.85, 0.85);
        if (detail.fittings >= 2) {
            // The rangefinder arms reach out past the house on both sides but stay inside the
            // hull's plan.
            const double reach = std::min(w * 0.5 + 1.4 * size, Inside(t, 0.2));
            m.Prism(at + V3 { -reach, 1.6 * size, 0.3 * size }, at + V3 { reach, 1.6 * size, 0.3 * size }, 0.3 * size,
                0.3 * size, 6, fitting);
        }
        directorTop = at + V3 { 0, 2.2 * size, 0 };
    }

    double DirectorSize() const
    {
        if (d.type == "BB" || d.type == "BC")
            return 1.3;
        if (d.type == "CA")
            return 1.1;
        if (d.type == "CL")
            return 0.95;
        return 0.75;
    }

    void Directors()
    {
        if (d.type == "TR" || detail.fittings == 0) {
            return;
        }
        Director(top, BridgeForm() == "pagoda" ? DirectorSize() * 1.15 : DirectorSize());
        if (BridgeForm() == "pagoda" && detail.fittings >= 2) {
            // The big rangefinder crowning the tower.
            const double reach = std::min(topWidth * 0.5, Inside(T(top.z), 0.3));
            m.Prism(top + V3 { -reach, 0.8, 1.6 }, top + V3 { reach, 0.8, 1.6 }, 0.45, 0.45, 6, fitting);
        }
        // Keeps the roof of the bridge's director, because the calls below overwrite it. It is put
        // back at the end, so that Radar finds the foremost one and not the last one built.
        const V3 foremost = directorTop;
        // An after director on the aftmost house of the big ships.
        if ((d.type == "BB" || d.type == "BC" || d.type == "CA") && !d.houses.empty()) {
            // Finds the house with the largest t, which is the aftmost whatever the order in the
            // description. The list must not be empty for this, hence the test above.
            const BlockDesc& h = *std::max_element(
                d.houses.begin(), d.houses.end(), [](const BlockDesc& a, const BlockDesc& b) { return a.at < b.at; });
            Director(OnDeck(h.at, h.on + h.height) + V3 { 0, 0, -h.length * 0.2 }, DirectorSize() * 0.8);
        }
        for (const FittingDesc& f : d.fittings) {
            if (f.kind == "director") {
                Director(OnDeck(f.at, f.on) + V3 { f.offset, 0, 0 }, DirectorSize() * f.size);
            }
        }
        directorTop = foremost;
    }

    // An entry in the description goes first and may itself be "none". Otherwise transports and
    // IJN ships have no radar, and the rest get their navy's pattern.
    std::string RadarKind() const
    {
        if (!d.radar.empty()) {
            return d.radar;
        }
        if (d.type == "TR" || d.navy == "IJN") {
            return "none";
        }
        return d.navy == "USN" ? "bedspring" : (d.navy == "KM" ? "mattress" : "dipole");
    }

    void Radar()
    {
        const std::string kind = RadarKind();
        if (kind == "none" || detail.fittings == 0) {
            return;
        }
        const double small = d.type == "DD" ? 0.6 : 1.0;
        if (kind == "mattress") {
            // On the face of the foremost rangefinder.
            const double w = std::min(4.0 * small, 2 * Inside(T(directorTop.z), 0.3));
            m.Box(directorTop + V3 { 0, 0.9 * small, -1.6 * small }, { w, 1.8 * small, 0.3 }, dark);
            return;
        }
        // Without a mast the aerial stands 1.5 m above the foremost director.
        const V3 at = hasMast ? mastTop + V3 { 0, 0.4, 0 } : directorTop + V3 { 0, 1.5, 0 };
        if (kind == "bedspring") {
            const double w = std::min(4.6 * small, 2 * Inside(T(at.z), 0.3));
            m.Box(at + V3 { 0, 1.3 * small, 0 }, { w, 2.6 * small, 0.3 }, dark);
            m.Prism(at - V3 { 0, 0.4, 0 }, at + V3 { 0, 0.2, 0 }, 0.15, 0.15, 3, mast);
        } else {
            const double reach = std::min(1.8 * small, Inside(T(at.z), 0.3));
            // Two thin rods crossed like an X; this is also what an unknown kind of radar gets.
            m.Prism(at + V3 { -reach, 0, 0 }, at + V3 { reach, 2.2 * small, 0 }, 0.08, 0.08, 3, dark);
            m.Prism(at + V3 { reach, 0, 0 }, at + V3 { -reach, 2.2 * small, 0 }, 0.08, 0.08, 3, dark);
        }
    }

    // A round shield with two barrels that rise 1.3 m over 1.9 m forward, an elevation of about 34
    // degrees. The middle level draws a plain box of the same width and height.
    void Tub(V3 at)
    {
        const double r = 1.05;
        if (detail.fittings >= 2) {
            m.Frustum(at, at + V3 { 0, 0.9, 0 }, r, r, r * 1.05, r * 1.05, 8, upper);
            for (double x : { -0.3, 0.3 }) {
                m.Prism(at + V3 { x, 0.9, 0 }, at + V3 { x, 0.9 + 1.3, -1.9 }, 0.07, 0.07, 3, fitting);
            }
        } else {
            m.Box(at + V3 { 0, 0.45, 0 }, { 2 * r, 0.9, 2 * r }, upper);
        }
    }

    void AntiAircraft()
    {
        if (d.type == "TR" || detail.fittings == 0) {
            return;
        }
        const bool big = d.type == "BB" || d.type == "BC" || d.type == "CA";
        if (d.type == "DD") {
            // A destroyer carries one mount, on the roof of the last house listed, or on the deck
            // at 0.62 of the length if it has no house.
            const double t = d.houses.empty() ? 0.62 : d.houses.back().at;
            const double up = d.houses.empty() ? 0 : d.houses.back().on + d.houses.back().height;
            Tub(OnDeck(t, up));
            return;
        }
        for (const BlockDesc& h : d.houses) {
            const double y = h.on + h.height;
            for (double sz : { -1.0, 1.0 }) {
                // Big ships have tubs at both ends of a house, the others only at the forward end.
                if (!big && sz > 0) {
                    continue;
                }
                for (double sx : { -1.0, 1.0 }) {
                    // Keeps the tub on the roof and inside the deck. The floor of 0 stops a house
                    // narrower than 2.4 m from sending it over to the other side.
                    const double x = sx * std::max(0.0, std::min(h.width / 2 - 1.2, Inside(h.at, 1.4)));
                    Tub(OnDeck(h.at, y) + V3 { x, 0, sz * h.length * 0.32 });
                }
            }
        }
        if (d.type == "BB" || d.type == "BC") {
            for (const FunnelDesc& f : d.funnels) {
                for (double sx : { -1.0, 1.0 }) {
                    const double x = sx * std::min(Inside(f.at, 1.6), f.width / 2 + 3.0);
                    Tub(OnDeck(f.at, 0) + V3 { x, 0, f.length * 0.2 });
                }
            }
        }
    }

    // A pointed five-cornered outline, bow toward -z, widened by 1.18 at the gunwale. No underside
    // is built.
    void Boat(V3 at, double length, double width, double height)
    {
        const double l = length / 2, w = width / 2;
        const Outline keel { { 0, -l }, { w * 0.8, -l * 0.45 }, { w * 0.85, l }, { -w * 0.85, l },
            { -w * 0.8, -l * 0.45 } };
        const Outline gunwale = Scaled(keel, 1.18, 1.02);
        m.Loft(keel, 0, gunwale, height, at, boat);
        if (detail.fittings >= 2) {
            m.Box(at + V3 { 0, height + 0.05, l * 0.1 }, { width * 0.7, 0.1, length * 0.5 }, fitting);
        }
    }

    void Boats()
    {
        // The layouts below read the first and last funnel, so a ship without any gets no boats.
        if (detail.fittings == 0 || d.funnels.empty()) {
            return;
        }
        if (d.type == "DD") {
            const FunnelDesc& f = d.funnels.front();
            for (double sx : { -1.0, 1.0 }) {
                const double w = 1.8;
                // Puts the boat's middle 0.6 of its width inside the margin, so its side just
                // clears the deck edge.
                const double x = sx * (Inside(f.at, 0.2) - w * 0.6);
                Boat(OnDeck(f.at, 2.0) + V3 { x, 0, f.length * 0.5 }, 6.5, w, 0.9);
                if (detail.fittings >= 2) {
                    for (double dz : { -2.6, 2.6 }) {
                        m.Prism(OnDeck(f.at, 0) + V3 { x, 0, f.length * 0.5 + dz },
                            OnDeck(f.at, 3.4) + V3 { x, 0, f.length * 0.5 + dz }, 0.08, 0.08, 3, fitting);
                    }
                }
            }
            return;
        }
        if (d.type == "TR") {
            const BlockDesc& b = d.bridge;
            for (double sx : { -1.0, 1.0 }) {
                for (double dz : { -0.25, 0.25 }) {
                    const double x = sx * std::min(b.width / 2 - 1.2, Inside(b.at, 1.5));
                    Boat(OnDeck(b.at, b.on + b.height) + V3 { x, 0, dz * b.length }, 7.0, 2.2, 1.0);
                }
            }
            return;
        }
        const FunnelDesc& first = d.funnels.front();
        const FunnelDesc& last = d.funnels.back();
        const double length = d.type == "CL" ? 7.5 : 10.0;
        for (double sx : { -1.0, 1.0 }) {
            for (int k = 0; k < 2; ++k) {
                // The first pair lies a little behind the first funnel and the second behind the
                // last. With one funnel at 0.5 they come to 0.52 and 0.57.
                const double t = first.at + (last.at - first.at + 0.05) * k + 0.02;
                const double w = 2.4;
                // Wants 2 m between the funnel's side and the boat's middle, but gives way to the
                // deck edge. Beside a funnel 6 m wide that is x = 5, and below 4.3 the boat is
                // left out.
                const double x = sx * std::min(Inside(t, 0.6) - w * 0.6, std::max(first.width / 2 + 2.0, 2.0));
                if (std::fabs(x) < first.width / 2 + 1.3) {
                    continue; // no room beside the funnel
                }
                Boat(OnDeck(t, 0.8), length, w, 1.1);
            }
        }
    }

    void Plane(V3 at, double angle, double span)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        // Turns a point of the plane into the ship's frame, with the same turn as TurnedRectangle.
        // Mind the argument order: z first, then x, then height. The nose points toward -z before
        // turning.
        auto along = [&](double z, double x, double y) { return at + V3 { x * c + z * s, y, -x * s + z * c }; };
        m.Frustum(along(4.2, 0, 1.6), along(-3.8, 0, 1.7), 0.25, 0.3, 0.55, 0.6, 6, plane);
        // The wing's middle is 1.2 m ahead of the plane's centre, and that distance has to be
        // turned as well. The outlines already hold ship coordinates, which is why Loft gets no
        // offset; the underside is closed because a raised wing shows it.
        m.Loft(TurnedRectangle(at.x + (-1.2) * s, at.z + (-1.2) * c, 1.9, span, angle), at.y + 2.1,
            TurnedRectangle(at.x + (-1.2) * s, at.z + (-1.2) * c, 1.9, span, angle), at.y + 2.25, { 0, 0, 0 }, plane,
            true);
        m.Frustum(along(-2.4, 0, 0.4), along(1.6, 0, 0.45), 0.25, 0.3, 0.25, 0.3, 5, plane);
        m.Prism(along(3.8, 0, 1.7), along(3.8, 0, 3.0), 0.05, 0.6, 3, plane);
    }

    void Fittings()
    {
        if (detail.fittings == 0) {
            return;
        }
        // Handles catapults and cranes. Directors has already built the "director" entries, and
        // other kinds add nothing.
        for (const FittingDesc& f : d.fittings) {
            const double t = f.at;
            const V3 at = OnDeck(t, f.on) + V3 { f.offset, 0, 0 };
            if (f.kind == "catapult") {
                const double angle = f.angle * pi / 180;
                double length = d.type == "CL" || d.type == "DD" ? 14.0 : 17.0;
                // Turned across the ship it must still stay inside the hull's plan.
                const double room = std::max(1.0, Inside(t, 0.3) - std::fabs(f.offset));
                const double across = std::fabs(std::sin(angle));
                if (across > 0.01) {
                    // Limits how far the turned catapult reaches to each side, with 1 m taken off
                    // for its own breadth. With 8 m of room it may be 15 m long straight across;
                    // at 30 degrees the limit is 30 m and the normal length stands. Nearly fore
                    // and aft the limit is skipped, as the divisor goes to 0.
                    length = std::min(length, (2 * room - 1.0) / across);
                }
                m.Frustum(at, at + V3 { 0, 1.2, 0 }, 1.4, 1.4, 1.2, 1.2, 8, fitting);
                m.Loft(TurnedRectangle(at.x, at.z, length, 1.0, angle), at.y + 1.2,
                    TurnedRectangle(at.x, at.z, length, 0.8, angle), at.y + 2.0, { 0, 0, 0 }, fitting, true);
                if (f.planes > 0 && detail.fittings >= 2) {
                    // The wings are held to the same room, up to 12 m.
                    const double span = std::min(12.0, 2 * room - 0.5);
                    Plane(at + V3 { 0, 1.6, 0 }, angle, span);
                }
            } else if (f.kind == "crane") {
                m.Frustum(at, at + V3 { 0, 7.0, 0 }, 0.55, 0.55, 0.4, 0.4, 6, fitting);
                // The jib rests pointing toward the middle of the ship, inside the hull's plan.
                m.Prism(at + V3 { 0, 6.5, 0 }, at + V3 { 0, 11.5, t > 0.5 ? -8.0 : 8.0 }, 0.22, 0.22, 4, fitting);
            }
        }
    }

    // The camouflage of the hull texture carries on up the superstructure: u
    // along the ship, v by height, above the boot-topping.
    void PaintUpperworks()
    {
        // Starts at 1, so the division below cannot meet a zero or a negative height. The search
        // takes in the whole mesh, masts included, so the tallest point is where the pattern ends.
        double highest = 1;
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            highest = std::max(highest, m.vertices[i].y - d.hull.freeboard);
        }
        // Neighbouring faces share vertices, and this sees to it that each is worked out once.
        std::vector<bool> painted(m.vertices.size(), false);
        for (const MeshFace& f : m.faces) {
            // Leaves alone the shell and deck, which have their own coordinates, and the fittings
            // in other materials.
            if (f.material != upper) {
                continue;
            }
            for (int k : { f.a, f.b, f.c }) {
                if (painted[static_cast<size_t>(k)]) {
                    continue;
                }
                painted[static_cast<size_t>(k)] = true;
                const V3& p = m.vertices[static_cast<size_t>(k)];
                const double up = std::clamp((p.y - d.hull.freeboard) / highest, 0.0, 1.0);
                // u is the place along the ship, as on the sides. At freeboard height v is
                // bootTopping - 0.1 and at the highest point 0.05, so the upperworks stay clear of
                // the texture's lower part and its upper edge.
                m.uvs[static_cast<size_t>(k)] = { T(p.z), 0.05 + (bootTopping - 0.15) * (1 - up) };
            }
        }
    }

    const ClassDesc& d;
    const Form& form;
    const Palette& pal;
    const Detail& detail;
    Mesh& m;
    int upper = 0, dark = 0, cap = 0, mast = 0, fitting = 0, boat = 0, plane = 0, platform = 0;
    // Roof of the bridge and the width there, set by Bridge for Directors.
    V3 top;
    double topWidth = 1;
    // Roof of the director built last, until Directors puts back the foremost; Radar then reads
    // it.
    V3 directorTop;
    V3 mastTop;
    bool hasMast = false;
    double lastFunnelTop = 0;
};

// A covering in the description wins. Otherwise destroyers have linoleum in the IJN and steel
// elsewhere, and all other types wood, transports included.
std::string DeckCovering(const ClassDesc& d)
{
    if (!d.hull.deck.empty()) {
        return d.hull.deck;
    }
    if (d.type == "DD") {
        return d.navy == "IJN" ? "linoleum" : "steel";
    }
    return "wood";
}

// Counts the node and everything below it, so the budget covers guns, flag and damage plates and
// not the hull alone.
int FaceCount(const ModelNode& node)
{
    int faces = static_cast<int>(node.mesh.faces.size());
    for (const auto& child : node.children) {
        faces += FaceCount(*child);
    }
    return faces;
}

} // namespace

int ShipFaceBudget(int lod)
{
    return FaceBudget(lod);
}

int CountFaces(const ModelNode& root)
{
    return FaceCount(root);
}

// The shell has to come first, because its side and deck must be the first two materials of the
// root's mesh. The upperworks then join that mesh, and the rest become child nodes. The
// description needs at least one funnel if it has no houses, or if a BB, BC or CA names no
// searchlights, since a funnel then gives the position.
std::unique_ptr<ModelNode> BuildShip(const ClassDesc& d, int lod)
{
    const Detail detail = DetailFor(lod);
    const Palette pal = PaletteFor(d.navy, d.type);
    const Form form(d.hull, d.type);
    const double L = d.hull.length;

    auto root = std::make_unique<ModelNode>();
    root->name = "Hull";
    ModelNode* bottom = root->Add("HullBot", {});
    // Transports keep plain merchant colours; warships take the navy's paint and its camouflage.
    const bool painted = d.type != "TR";
    BuildHull(
        *root, *bottom, form, pal, detail, painted ? HullTexture(d.navy) : "", DeckTexture(DeckCovering(d), d.navy));
    const std::string gunPaint = painted ? GunTexture(d.navy) : "";
    Upperworks(d, form, pal, detail, root->mesh, painted ? HullTexture(d.navy) : "").Build();

    auto onDeck = [&](double t, double up) { return V3 { 0, form.DeckY(t) + up, form.Z(t) }; };
    const BlockDesc& br = d.bridge;

    // The smoke leaves from each funnel's mouth; the funnel itself is part of the hull.
    for (const FunnelDesc& f : d.funnels) {
        // The same lean as in Upperworks::Funnels, and the two must change together, or the smoke
        // would leave from beside the mouth.
        const double lean = std::tan(f.rake * pi / 180) * f.height;
        root->Add("Smokestack", onDeck(f.at, 0) + V3 { 0, f.height, lean });
    }

    for (const MountDesc& t : d.mainTurrets) {
        V3 at = onDeck(t.at, t.raise);
        if (t.hasSideOffset) {
            at.x = t.offset;
            if (t.casemate) {
                // A casemate sits in the ship's side: its roof lies 0.6 m below the deck, before
                // any raise is added.
                at.y = form.DeckY(t.at) - SizeOf(t.calibre, t.guns, true, d.navy).height - 0.6 + t.raise;
            }
        }
        AddMount(*root, t, at, true, d.navy, d.type, pal, detail, gunPaint);
    }
    for (const MountDesc& s : d.secondaries) {
        const MountSize size = SizeOf(s.calibre, s.guns, s.casemate, d.navy);
        double x = 0;
        double y = form.DeckY(s.at) + s.raise;
        if (s.letter == "P" || s.letter == "S") {
            const double hb = form.HalfBeam(s.at);
            if (s.casemate) {
                // Only three tenths of the width lie between the casemate's middle and the side,
                // so a fifth of it stands out beyond the hull.
                x = hb - size.width * 0.3;
                y = form.DeckY(s.at) - size.height - 0.6 + s.raise;
            } else {
                // A negative offset means none was given. The mount then goes 0.4 m inside the
                // beam, but no closer to the centreline than half its width and 0.3 m, which keeps
                // the port and starboard mounts apart on narrow ships.
                x = s.offset >= 0 ? s.offset : std::max(size.width / 2 + 0.3, hb - size.width / 2 - 0.4);
            }
            if (s.hasSideOffset) {
                // The letter decides the side, so only the size of the offset is used here; the
                // next test makes it negative for starboard.
                x = std::fabs(s.offset);
            }
            if (s.letter == "S") {
                x = -x;
            }
        }
        AddMount(*root, s, { x, y, form.Z(s.at) }, false, d.navy, d.type, pal, detail, gunPaint);
    }
    // Counts all mounts in the order described, whatever their side, and the first is "TORP01".
    int torpedoNumber = 0;
    for (const TorpedoDesc& t : d.torpedoes) {
        const double hb = form.HalfBeam(t.at);
        double x = t.side == 'C' ? 0 : (t.offset >= 0 ? t.offset : hb * 0.6);
        if (t.side == 'S') {
            x = -x;
        }
        ModelNode* mount
            = root->Add("TORP" + TwoDigits(++torpedoNumber), { x, form.DeckY(t.at) + t.raise + 0.5, form.Z(t.at) });
        Mesh& m = mount->mesh;
        const int paint = m.Material(pal.gun);
        // The node is half a metre above the deck plus the raise, so this pedestal reaches down
        // exactly to the deck.
        m.Prism({ 0, -0.5 - t.raise, 0 }, { 0, 0.1, 0 }, 1.1, 1.1, detail.roundSides, paint);
        const int drawn = std::min(t.tubes, 8);
        for (int i = 0; i < drawn; ++i) {
            // Centres the tubes 0.72 m apart: three lie at -0.72, 0 and 0.72. More than eight are
            // drawn as eight.
            const double tx = (i - (drawn - 1) / 2.0) * 0.72;
            m.Prism({ tx, 0.45, 3.0 }, { tx, 0.45, -4.5 }, 0.3, 0.3, detail.barrelSides, paint);
        }
    }

    // Searchlights: as described, or a pair abaft the bridge (and one by the
    // first funnel on big ships) when the description names none.
    std::vector<SearchlightDesc> lights = d.searchlights;
    if (lights.empty() && d.type != "TR") {
        // One metre behind the bridge's after wall, as a share of the length: for a 12 m bridge on
        // a 200 m ship that adds 0.035. The limit of 1 keeps it on board.
        const double atBridge = std::min(1.0, br.at + (br.length / 2 + 1) / L);
        for (char side : { 'P', 'S' }) {
            lights.push_back({ side, 1, atBridge, br.on + br.height * 0.75, br.width / 2 + 0.6 });
        }
        if (d.type == "BB" || d.type == "BC" || d.type == "CA") {
            // The pair by the funnel gets number 2, so that its node names differ from those of
            // the pair at the bridge.
            const FunnelDesc& f = d.funnels.front();
            const double atFunnel = std::min(1.0, f.at + (f.length / 2 + 1.5) / L);
            for (char side : { 'P', 'S' }) {
                lights.push_back({ side, 2, atFunnel, f.height * 0.5, f.width / 2 + 1.2 });
            }
        }
    }
    for (const SearchlightDesc& s : lights) {
        // Without an offset the light stands halfway to the side, at most 3.5 m out.
        double x = s.offset >= 0 ? s.offset : std::min(form.HalfBeam(s.at) * 0.5, 3.5);
        if (s.side == 'S') {
            x = -x;
        }
        ModelNode* node = root->Add(
            std::string("Search") + s.side + TwoDigits(s.number), { x, form.DeckY(s.at) + s.raise, form.Z(s.at) });
        Mesh& m = node->mesh;
        const int dark = m.Material({ 60, 62, 66 });
        m.Box({ 0, 0.25, 0 }, { 0.6, 0.5, 0.6 }, dark);
        m.Prism({ 0, 0.9, 0.45 }, { 0, 0.9, -0.45 }, 0.5, 0.5, detail.roundSides, dark);
    }

    // Running lights: masthead, stern, and the two sidelights on the bridge.
    const double bridgeTop = form.DeckY(br.at) + br.on + br.height;
    // With no mast the light goes 4 m above the bridge instead, so the first masthead node exists
    // on each ship. The second is added only for a second mast.
    const V3 masthead = d.masts.empty() ? V3 { 0, bridgeTop + 4, form.Z(br.at) }
                                        : onDeck(d.masts.front().at, d.masts.front().height + 0.3);
    root->Add("Dummy_LitF01", masthead);
    if (d.masts.size() >= 2) {
        root->Add("Dummy_LitF02", onDeck(d.masts[1].at, d.masts[1].height + 0.3));
    }
    root->Add("Dummy_LitB01", { 0, form.DeckY(1) + 1.2, L / 2 - 0.5 });
    const double sideLightY = form.DeckY(br.at) + br.on + br.height * 0.7;
    root->Add("Dummy_LitP01", { br.width / 2 + 0.2, sideLightY, form.Z(br.at) });
    root->Add("Dummy_LitS01", { -br.width / 2 - 0.2, sideLightY, form.Z(br.at) });

    // Ensign on the stern staff, streaming aft.
    {
        // A fortieth of the ship's length, 5 m for 200 m. The node sits at the head of the staff,
        // so the pole runs down from it to the deck and the cloth hangs below y = 0.
        const double staff = std::clamp(L / 40, 2.5, 6.0);
        ModelNode* flag = root->Add("Flag", onDeck(0.99, staff));
        if (detail.decorations) {
            Mesh& m = flag->mesh;
            const int pole = m.Material(pal.mast);
            m.Prism({ 0, -staff, 0 }, { 0, 0.2, 0 }, 0.06, 0.06, 3, pole);
            const double fw = staff * 0.6, fh = fw * 0.6;
            const int top = m.Material(pal.flagTop);
            const int low = m.Material(pal.flagBottom);
            // The upper half of the flag, half its depth; the same four variables then serve for
            // the lower half, which has its own corners and colour. Sheet makes the cloth visible
            // from both sides.
            int a = m.Vertex({ 0, 0, 0 }), b = m.Vertex({ 0, 0, fw }), c = m.Vertex({ 0, -fh / 2, fw }),
                e = m.Vertex({ 0, -fh / 2, 0 });
            m.Sheet(a, b, c, e, top);
            a = m.Vertex({ 0, -fh / 2, 0 });
            b = m.Vertex({ 0, -fh / 2, fw });
            c = m.Vertex({ 0, -fh, fw });
            e = m.Vertex({ 0, -fh, 0 });
            m.Sheet(a, b, c, e, low);
        }
    }

    // Bow wave: a sheet along each side of the stem, textured at run time.
    {
        const double stem = form.ZWater(0);
        ModelNode* wake = root->Add("FrontWake", { 0, 0, stem });
        if (detail.decorations) {
            Mesh& m = wake->mesh;
            const int white = m.Material(pal.wake);
            const double height = std::clamp(d.hull.beam * 0.08, 0.8, 3.0);
            const double reach = 0.12 * L;
            // The waterline's length. As the node stands at the stem, z / span is the t that
            // WaterHalf expects, and the sheet follows the hull.
            const double span = L * (1 - form.bowRake - form.sternOverhang);
            for (int s = 0; s < 2; ++s) {
                const double sign = s == 0 ? 1 : -1;
                int low[4], high[4];
                for (int i = 0; i < 4; ++i) {
                    const double f = i / 3.0;
                    const double z = reach * f;
                    // The first point lies on the stem itself; the others stand 0.3 m out from the
                    // hull so that it does not cover them. The wave falls to half its height at
                    // the end.
                    const double x = sign * (form.WaterHalf(z / span) + (i ? 0.3 : 0.0));
                    low[i] = m.Vertex({ x, 0, z }, f, 1);
                    high[i] = m.Vertex({ x, height * (1 - 0.5 * f), z }, f, 0);
                }
                for (int i = 0; i < 3; ++i) {
                    m.Quad(low[i], low[i + 1], high[i + 1], high[i], white, { sign, 0, 0 });
                }
            }
        }
    }

    // The twenty damage locations, hidden until a hit shows them.
    const double plate = std::clamp(d.hull.beam * 0.05, 0.4, 1.8);
    const char letters[3] = { 'A', 'B', 'C' };
    const double along[3] = { 0.2, 0.5, 0.8 };
    // Eight plates for each side and four on the centre and deck below make the twenty. Side
    // plates stand 0.05 m off the surface they mark and face outward, 'x' for port and 'X' for
    // starboard.
    for (int s = 0; s < 2; ++s) {
        const char sideLetter = s == 0 ? 'P' : 'S';
        const double sign = s == 0 ? 1 : -1;
        const char facing = s == 0 ? 'x' : 'X';
        for (int i = 0; i < 3; ++i) {
            const double t = along[i];
            AddDamagePlate(*root, std::string("Damage_Hull") + sideLetter + letters[i],
                { sign * (form.HalfBeam(t) + 0.05), form.DeckY(t) * 0.5, form.Z(t) }, facing, plate, pal, detail);
            AddDamagePlate(*root, std::string("Damage_Water") + sideLetter + letters[i],
                { sign * (form.WaterHalf(t) + 0.05), 0.4, form.ZWater(t) }, facing, plate, pal, detail);
        }
        AddDamagePlate(*root, std::string("Damage_Strct") + sideLetter + "A",
            { sign * (br.width / 2 + 0.05), form.DeckY(br.at) + br.on + br.height * 0.4, form.Z(br.at) }, facing, plate,
            pal, detail);
        // The second structure location sits on the aftmost deckhouse, or beside the last funnel.
        V3 aft;
        if (!d.houses.empty()) {
            const BlockDesc& h = *std::max_element(
                d.houses.begin(), d.houses.end(), [](const BlockDesc& a, const BlockDesc& b) { return a.at < b.at; });
            aft = { sign * (h.width / 2 + 0.05), form.DeckY(h.at) + h.on + h.height * 0.5, form.Z(h.at) };
        } else {
            const FunnelDesc& f = d.funnels.back();
            aft = { sign * (f.width / 2 + 0.05), form.DeckY(f.at) + f.height * 0.4, form.Z(f.at) };
        }
        AddDamagePlate(*root, std::string("Damage_Strct") + sideLetter + "B", aft, facing, plate, pal, detail);
    }
    // On the front of the bridge at half its height, facing the bow.
    AddDamagePlate(*root, "Damage_StrctFA",
        { 0, form.DeckY(br.at) + br.on + br.height * 0.5, form.Z(br.at) - br.length / 2 - 0.05 }, 'Z', plate, pal,
        detail);
    AddDamagePlate(*root, "Damage_DeckA", onDeck(0.06, 0.05), 'y', plate, pal, detail);
    AddDamagePlate(
        *root, "Damage_DeckB", onDeck(0.5, 0.05) + V3 { form.HalfBeam(0.5) * 0.6, 0, 0 }, 'y', plate, pal, detail);
    AddDamagePlate(*root, "Damage_DeckC", onDeck(0.95, 0.05), 'y', plate, pal, detail);
    return root;
}

std::unique_ptr<ModelNode> BuildSky()
{
    // A dome of radius 2000 m with a skirt below the horizon. The sky colours
    // its vertices at run time: above y = 0 the top colour, else the horizon.
    auto root = std::make_unique<ModelNode>();
    root->name = "Sky";
    Mesh& m = root->mesh;
    const int paint = m.Material({ 120, 160, 200 });
    const double radius = 2000;
    // Degrees above the horizon for each ring. The one at 0 gives y = 0 exactly and so keeps the
    // horizon's colour; the skirt at -12 reaches about 416 m down. The rings lie closer together
    // near the horizon.
    const double elevations[] = { -12, 0, 6, 16, 32, 55 };
    const int segments = 24;
    std::vector<std::vector<int>> rings;
    for (double e : elevations) {
        std::vector<int> ring;
        const double a = e * pi / 180;
        for (int i = 0; i < segments; ++i) {
            const double b = 2 * pi * i / segments;
            ring.push_back(m.Vertex(
                { radius * std::cos(a) * std::sin(b), radius * std::sin(a), radius * std::cos(a) * std::cos(b) }));
        }
        rings.push_back(ring);
    }
    const int apex = m.Vertex({ 0, radius, 0 });
    // Seen from inside: every face turns toward the centre.
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int i = 0; i < segments; ++i) {
            const int j = (i + 1) % segments;
            // The middle of the panel, taken from the centre of the dome; its negative is the
            // inward direction that turns the face toward the viewer.
            const V3 mid
                = (m.vertices[static_cast<size_t>(rings[r][i])] + m.vertices[static_cast<size_t>(rings[r + 1][j])])
                * 0.5;
            m.Quad(rings[r][i], rings[r][j], rings[r + 1][j], rings[r + 1][i], paint, mid * -1.0);
        }
    }
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        // A ring corner is near enough here, as Tri uses only the sign of the direction.
        const V3 mid = m.vertices[static_cast<size_t>(rings.back()[i])];
        m.Tri(rings.back()[i], rings.back()[j], apex, paint, mid * -1.0);
    }
    return root;
}

std::unique_ptr<ModelNode> BuildDestroyedTurret()
{
    // A burnt-out turret knocked askew, with one gun drooping.
    auto root = std::make_unique<ModelNode>();
    root->name = "TurretDestroyed";
    Mesh& m = root->mesh;
    const int burnt = m.Material({ 46, 40, 36 });
    const int dark = m.Material({ 24, 22, 20 });
    m.Box({ 0, 1.4, 0 }, { 8.0, 2.8, 9.0 }, burnt, 0.85, 0.7, 0.6);
    m.Box({ 1.2, 3.0, 0.8 }, { 3.0, 0.5, 3.5 }, dark);
    const double tilt = 12 * pi / 180;
    // Turns both boxes 12 degrees about the z axis. The guns are added afterwards and so are not
    // tilted; their end points are given as they should lie.
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        V3& p = m.vertices[i];
        // The braces work out the new point in full before it is assigned, so both lines use the
        // old x and y although p refers to the vertex itself.
        p = { p.x * std::cos(tilt) - p.y * std::sin(tilt), p.x * std::sin(tilt) + p.y * std::cos(tilt), p.z };
    }
    m.Prism({ -1.5, 1.4, -3.5 }, { -1.8, -0.6, -12.0 }, 0.3, 0.3, 6, dark);
    m.Prism({ 1.5, 1.9, -3.5 }, { 1.7, 2.6, -13.0 }, 0.3, 0.3, 6, dark);
    return root;
}

std::unique_ptr<D3dMeshNode> BuildSearchlightBeam()
{
    // A narrow cone from the lamp along -z (node 0 is turned half a turn when posed).
    auto beam = std::make_unique<D3dMeshNode>();
    beam->name = "Beam";
    // WriteD3d copies this into each of the mesh's materials.
    beam->transparency = 0.7;
    Mesh& m = beam->mesh;
    const int light = m.Material({ 255, 250, 220 });
    const double length = 3000;
    // Half the beam's width at its far end: 2 degrees over 3000 m give about 105 m, so the whole
    // cone opens by 4 degrees.
    const double spread = std::tan(2.0 * pi / 180) * length;
    const int sides = 12;
    std::vector<int> rim;
    std::vector<int> tips;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * pi * i / sides;
        // u follows the cosine, so it goes from 1 to 0 and back round the rim and the last panel
        // meets the first without a jump. v runs from 0 at the lamp to 1 at the far end.
        rim.push_back(m.Vertex({ spread * std::cos(a), spread * std::sin(a), -length }, 0.5 + 0.5 * std::cos(a), 1));
        // The near end is a ring of 0.3 m and not a point, so the panels keep four real corners
        // there.
        tips.push_back(m.Vertex({ 0.3 * std::cos(a), 0.3 * std::sin(a), 0 }, 0.5 + 0.5 * std::cos(a), 0));
    }
    // Both faces of the cone show, from inside the beam too.
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        m.Sheet(tips[i], tips[j], rim[j], rim[i], light);
    }
    return beam;
}
