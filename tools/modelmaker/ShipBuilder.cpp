#include "ShipBuilder.h"

#include "Camouflage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double pi = 3.14159265358979323846;

struct Palette {
    Colour hull, deck, superstructure, funnel, cap, bottom, gun, barrel, mast, flagTop, flagBottom, scorch, wake;
};

Palette PaletteFor(const std::string& navy, const std::string& type)
{
    Palette p;
    p.cap = { 28, 28, 30 };
    p.bottom = { 122, 48, 40 };
    p.scorch = { 34, 28, 24 };
    p.wake = { 240, 244, 248 };
    if (navy == "USN") {
        p.hull = { 104, 114, 126 };
        p.deck = { 78, 84, 96 };
        p.superstructure = { 124, 132, 142 };
        p.flagTop = { 40, 52, 120 };
        p.flagBottom = { 190, 40, 44 };
    } else if (navy == "RN") {
        p.hull = { 150, 156, 160 };
        p.deck = { 164, 146, 116 };
        p.superstructure = { 168, 172, 176 };
        p.flagTop = { 235, 235, 235 };
        p.flagBottom = { 200, 36, 40 };
    } else if (navy == "KM") {
        p.hull = { 128, 130, 132 };
        p.deck = { 150, 132, 104 };
        p.superstructure = { 172, 172, 170 };
        p.flagTop = { 205, 30, 30 };
        p.flagBottom = { 30, 30, 30 };
    } else {
        p.hull = { 96, 100, 106 };
        p.deck = { 124, 86, 60 };
        p.superstructure = { 108, 112, 118 };
        p.flagTop = { 240, 240, 240 };
        p.flagBottom = { 210, 40, 40 };
    }
    if (type == "TR") {
        p.hull = { 58, 60, 64 };
        p.superstructure = { 190, 184, 170 };
        p.deck = { 120, 104, 84 };
    }
    p.funnel = p.superstructure;
    p.gun = p.hull;
    p.barrel = { static_cast<uint8_t>(p.hull.r * 3 / 4), static_cast<uint8_t>(p.hull.g * 3 / 4),
        static_cast<uint8_t>(p.hull.b * 3 / 4) };
    p.mast = p.superstructure;
    return p;
}

// Detail of each level: hull stations, sides of round things, tower levels.
struct Detail {
    int stations, roundSides, barrelSides, maxLevels;
    bool decorations; // decals, ensign, bow wave, fittings
};

Detail DetailFor(int lod)
{
    switch (lod) {
    case 0:
        return { 26, 10, 6, 8, true };
    case 1:
        return { 13, 6, 4, 2, false };
    default:
        return { 7, 4, 3, 1, false };
    }
}

// The hull form and the heights along the ship.
struct Form {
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
        sheer = h.sheer < 0 ? h.freeboard * 0.25 : h.sheer;
    }

    double Z(double t) const { return -h.length / 2 + t * h.length; }
    double ZWater(double t) const
    {
        return -h.length / 2 + bowRake * h.length + t * h.length * (1 - bowRake - sternOverhang);
    }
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
    double WaterHalf(double t) const
    {
        return h.beam / 2 * 0.95 * Plan(t, std::min(0.45, entry * 1.15), run, sternWidth * 0.85);
    }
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

std::vector<double> Stations(const Form& form, int count)
{
    std::vector<double> t;
    for (int i = 0; i <= count; ++i) {
        const double u = static_cast<double>(i) / count;
        t.push_back(0.5 * u + 0.5 * (0.5 - 0.5 * std::cos(pi * u)));
    }
    const double fc = form.h.forecastleEnd;
    if (fc > 0) {
        t.erase(std::remove_if(t.begin(), t.end(), [fc](double v) { return std::fabs(v - fc) < 0.01; }), t.end());
        t.push_back(fc - 0.002);
        t.push_back(fc + 0.002);
        std::sort(t.begin(), t.end());
    }
    return t;
}

void BuildHull(ModelNode& hull, ModelNode& bottom, const Form& form, const Palette& pal, const Detail& detail,
    const std::string& paint)
{
    const std::vector<double> ts = Stations(form, detail.stations);
    Mesh& m = hull.mesh;
    // The paint runs once along each side: u from bow to stern, v from the deck edge to the waterline.
    const int side = m.Material(pal.hull, paint);
    const int deck = m.Material(pal.deck);
    struct Ring {
        int w[2], k[2], d[2];
    };
    std::vector<Ring> rings;
    for (double t : ts) {
        const double hw = form.WaterHalf(t), hb = form.HalfBeam(t), yd = form.DeckY(t);
        const double zw = form.ZWater(t), zd = form.Z(t);
        Ring r;
        for (int s = 0; s < 2; ++s) {
            const double sign = s == 0 ? 1 : -1; // port, starboard
            r.w[s] = m.Vertex({ sign * hw, 0, zw }, t, 1);
            r.k[s] = m.Vertex({ sign * (hw + (hb - hw) * 0.8), yd * 0.5, (zw + zd) / 2 }, t, 0.5);
            r.d[s] = m.Vertex({ sign * hb, yd, zd }, t, 0);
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
        m.Quad(a.d[0], b.d[0], b.d[1], a.d[1], deck, { 0, 1, 0 });
    }
    const Ring& last = rings.back();
    m.Quad(last.w[0], last.k[0], last.k[1], last.w[1], side, { 0, 0, 1 });
    m.Quad(last.k[0], last.d[0], last.d[1], last.k[1], side, { 0, 0, 1 });

    Mesh& b = bottom.mesh;
    const int red = b.Material(pal.bottom);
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
    double width, length, height, barrelLength, barrelRadius;
};

MountSize SizeOf(int calibre, int guns, bool casemate)
{
    const double c = calibre / 1000.0;
    MountSize s;
    s.width = 1.5 + c * (7 + 8 * guns);
    s.length = s.width * 1.1 + c * 4;
    s.height = 1.2 + c * 6;
    s.barrelLength = c * 47;
    s.barrelRadius = std::max(0.08, c * 0.75);
    if (casemate) {
        s.width = 1.4 + c * 6;
        s.length = 1.2 + c * 4;
        s.height = 1.6 + c * 3;
    }
    return s;
}

std::string TwoDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", n);
    return text;
}

// A turret or mount with its barrels; decals only for main turrets.
void AddMount(ModelNode& parent, const MountDesc& m, V3 position, bool main, const Palette& pal, const Detail& detail,
    const std::string& paint)
{
    const std::string id = main ? m.letter : m.letter + TwoDigits(m.number);
    ModelNode* gun = parent.Add("Gun" + id, position);
    const MountSize s = SizeOf(m.calibre, m.guns, m.casemate);
    Mesh& mesh = gun->mesh;
    const int body = mesh.Material(pal.gun, paint);
    // Sloped face toward -z, the direction the mount points before it is trained.
    mesh.Box({ 0, s.height / 2, 0.05 * s.length }, { s.width, s.height, s.length }, body, 0.92, 0.8, 0.08 * s.length);
    if (m.raise > 0.3 && !m.casemate) {
        mesh.Prism({ 0, -m.raise - 0.2, 0.05 * s.length }, { 0, 0.1, 0.05 * s.length }, s.width * 0.42, s.width * 0.42,
            detail.roundSides, body);
    }
    const double spacing = s.width * 0.75 / m.guns;
    for (int b = 0; b < m.guns; ++b) {
        const double x = (b - (m.guns - 1) / 2.0) * spacing;
        // Main "BarA_01", secondary "BarP01_01": the barrel number follows the mount's id.
        ModelNode* barrel = gun->Add("Bar" + id + "_" + TwoDigits(b + 1), { x, s.height * 0.45, -s.length * 0.35 });
        const int steel = barrel->mesh.Material(pal.barrel);
        barrel->mesh.Prism(
            { 0, 0, 0 }, { 0, 0, -s.barrelLength }, s.barrelRadius, s.barrelRadius, detail.barrelSides, steel);
    }
    if (!main) {
        return;
    }
    const double plate = s.width * 0.22;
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
        ModelNode* decal = gun->Add("Damage_Tur" + m.letter + "_D_" + std::string(1, p.side), p.at);
        if (detail.decorations) {
            decal->mesh.Plate(p.facing, plate, decal->mesh.Material(pal.scorch));
        }
    }
}

void AddDamagePlate(
    ModelNode& hull, const std::string& name, V3 at, char facing, double size, const Palette& pal, const Detail& detail)
{
    ModelNode* node = hull.Add(name, at);
    if (detail.decorations) {
        node->mesh.Plate(facing, size, node->mesh.Material(pal.scorch));
    }
}

} // namespace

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
    BuildHull(*root, *bottom, form, pal, detail, painted ? HullTexture(d.navy) : "");
    const std::string gunPaint = painted ? GunTexture(d.navy) : "";

    auto onDeck = [&](double t, double up) { return V3 { 0, form.DeckY(t) + up, form.Z(t) }; };

    // Bridge tower: stacked levels, each a little smaller.
    const BlockDesc& br = d.bridge;
    ModelNode* bridge = root->Add("Bridge", onDeck(br.at, br.on));
    {
        Mesh& m = bridge->mesh;
        const int paint = m.Material(pal.superstructure);
        const int levels = std::min(br.levels, detail.maxLevels);
        const double levelHeight = br.height / levels;
        for (int k = 0; k < levels; ++k) {
            const double shrink = static_cast<double>(k) / std::max(1, br.levels);
            m.Box({ 0, levelHeight * (k + 0.5), br.length * 0.08 * shrink },
                { br.width * (1 - 0.35 * shrink), levelHeight, br.length * (1 - 0.45 * shrink) }, paint);
        }
        if (detail.decorations) {
            m.Box({ 0, br.height * 0.72, -br.length * 0.25 }, { br.width + 2.0, 0.25, 1.6 }, paint);
        }
    }
    int houseNumber = 0;
    for (const BlockDesc& h : d.houses) {
        ModelNode* house = root->Add("House" + TwoDigits(++houseNumber), onDeck(h.at, h.on));
        Mesh& m = house->mesh;
        const int paint = m.Material(pal.superstructure);
        const int levels = std::min(h.levels, detail.maxLevels);
        const double levelHeight = h.height / levels;
        for (int k = 0; k < levels; ++k) {
            const double shrink = static_cast<double>(k) / std::max(1, h.levels);
            m.Box({ 0, levelHeight * (k + 0.5), 0 },
                { h.width * (1 - 0.3 * shrink), levelHeight, h.length * (1 - 0.4 * shrink) }, paint);
        }
    }
    int mastNumber = 0;
    for (const MastDesc& mast : d.masts) {
        ModelNode* node = root->Add("Mast" + TwoDigits(++mastNumber), onDeck(mast.at, 0));
        Mesh& m = node->mesh;
        const int paint = m.Material(pal.mast);
        const double r = std::clamp(mast.height * 0.012, 0.15, 0.5);
        m.Prism({ 0, -0.5, 0 }, { 0, mast.height, 0 }, r, r, std::max(3, detail.roundSides / 2), paint);
        m.Prism({ -d.hull.beam * 0.22, mast.height * 0.78, 0 }, { d.hull.beam * 0.22, mast.height * 0.78, 0 }, r * 0.5,
            r * 0.5, 3, paint);
        if (mast.tripod) {
            for (double x : { -1.0, 1.0 }) {
                m.Prism({ x * mast.height * 0.08, -0.3, mast.height * 0.28 }, { 0, mast.height * 0.62, 0 }, r * 0.8,
                    r * 0.8, std::max(3, detail.roundSides / 2), paint);
            }
            m.Box({ 0, mast.height * 0.66, 0 }, { r * 10, r * 4, r * 10 }, paint);
        }
    }
    for (const FunnelDesc& f : d.funnels) {
        const double lean = std::tan(f.rake * pi / 180) * f.height;
        const V3 base = onDeck(f.at, 0);
        ModelNode* stack = root->Add("Smokestack", base + V3 { 0, f.height, lean });
        Mesh& m = stack->mesh;
        const int paint = m.Material(pal.funnel);
        const int cap = m.Material(pal.cap);
        const V3 foot { 0, -f.height - 1.0, -lean * (f.height + 1.0) / f.height };
        const double band = std::min(1.2, f.height * 0.1);
        const V3 bandFoot { 0, -band, -lean * band / f.height };
        m.Prism(foot, bandFoot, f.width / 2, f.length / 2, detail.roundSides, paint);
        m.Prism(bandFoot, { 0, 0, 0 }, f.width / 2, f.length / 2, detail.roundSides, cap);
    }

    for (const MountDesc& t : d.mainTurrets) {
        V3 at = onDeck(t.at, t.raise);
        if (t.hasSideOffset) {
            at.x = t.offset;
            if (t.casemate) {
                at.y = form.DeckY(t.at) - SizeOf(t.calibre, t.guns, true).height - 0.6 + t.raise;
            }
        }
        AddMount(*root, t, at, true, pal, detail, gunPaint);
    }
    for (const MountDesc& s : d.secondaries) {
        const MountSize size = SizeOf(s.calibre, s.guns, s.casemate);
        double x = 0;
        double y = form.DeckY(s.at) + s.raise;
        if (s.letter == "P" || s.letter == "S") {
            const double hb = form.HalfBeam(s.at);
            if (s.casemate) {
                x = hb - size.width * 0.3;
                y = form.DeckY(s.at) - size.height - 0.6 + s.raise;
            } else {
                x = s.offset >= 0 ? s.offset : std::max(size.width / 2 + 0.3, hb - size.width / 2 - 0.4);
            }
            if (s.hasSideOffset) {
                x = std::fabs(s.offset);
            }
            if (s.letter == "S") {
                x = -x;
            }
        }
        AddMount(*root, s, { x, y, form.Z(s.at) }, false, pal, detail, gunPaint);
    }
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
        m.Prism({ 0, -0.5 - t.raise, 0 }, { 0, 0.1, 0 }, 1.1, 1.1, detail.roundSides, paint);
        const int drawn = std::min(t.tubes, 8);
        for (int i = 0; i < drawn; ++i) {
            const double tx = (i - (drawn - 1) / 2.0) * 0.72;
            m.Prism({ tx, 0.45, 3.0 }, { tx, 0.45, -4.5 }, 0.3, 0.3, detail.barrelSides, paint);
        }
    }

    // Searchlights: as described, or a pair abaft the bridge (and one by the
    // first funnel on big ships) when the description names none.
    std::vector<SearchlightDesc> lights = d.searchlights;
    if (lights.empty() && d.type != "TR") {
        const double atBridge = std::min(1.0, br.at + (br.length / 2 + 1) / L);
        for (char side : { 'P', 'S' }) {
            lights.push_back({ side, 1, atBridge, br.on + br.height * 0.75, br.width / 2 + 0.6 });
        }
        if (d.type == "BB" || d.type == "BC" || d.type == "CA") {
            const FunnelDesc& f = d.funnels.front();
            const double atFunnel = std::min(1.0, f.at + (f.length / 2 + 1.5) / L);
            for (char side : { 'P', 'S' }) {
                lights.push_back({ side, 2, atFunnel, f.height * 0.5, f.width / 2 + 1.2 });
            }
        }
    }
    for (const SearchlightDesc& s : lights) {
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
        const double staff = std::clamp(L / 40, 2.5, 6.0);
        ModelNode* flag = root->Add("Flag", onDeck(0.99, staff));
        if (detail.decorations) {
            Mesh& m = flag->mesh;
            const int pole = m.Material(pal.mast);
            m.Prism({ 0, -staff, 0 }, { 0, 0.2, 0 }, 0.06, 0.06, 3, pole);
            const double fw = staff * 0.6, fh = fw * 0.6;
            const int top = m.Material(pal.flagTop);
            const int low = m.Material(pal.flagBottom);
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
            const double span = L * (1 - form.bowRake - form.sternOverhang);
            for (int s = 0; s < 2; ++s) {
                const double sign = s == 0 ? 1 : -1;
                int low[4], high[4];
                for (int i = 0; i < 4; ++i) {
                    const double f = i / 3.0;
                    const double z = reach * f;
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
            const V3 mid
                = (m.vertices[static_cast<size_t>(rings[r][i])] + m.vertices[static_cast<size_t>(rings[r + 1][j])])
                * 0.5;
            m.Quad(rings[r][i], rings[r][j], rings[r + 1][j], rings[r + 1][i], paint, mid * -1.0);
        }
    }
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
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
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        V3& p = m.vertices[i];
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
    beam->transparency = 0.7;
    Mesh& m = beam->mesh;
    const int light = m.Material({ 255, 250, 220 });
    const double length = 3000;
    const double spread = std::tan(2.0 * pi / 180) * length;
    const int sides = 12;
    std::vector<int> rim;
    std::vector<int> tips;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * pi * i / sides;
        rim.push_back(m.Vertex({ spread * std::cos(a), spread * std::sin(a), -length }, 0.5 + 0.5 * std::cos(a), 1));
        tips.push_back(m.Vertex({ 0.3 * std::cos(a), 0.3 * std::sin(a), 0 }, 0.5 + 0.5 * std::cos(a), 0));
    }
    // Both faces of the cone show, from inside the beam too.
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        m.Sheet(tips[i], tips[j], rim[j], rim[i], light);
    }
    return beam;
}
