/*
 * Turns a text description of ship classes into ClassDesc records, one line at a time. A class
 * line opens a record at the end of the caller's vector, and the lines after it fill that record
 * until the next class line or the end of the file. Each of those lines is first split into
 * key=value settings and NAME@position items; the branch for its keyword then takes the settings
 * it knows, and any left over are an error. LineParser words the faults with file and line, and
 * the first fault ends the reading.
 */
#include "Description.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

// Twenty letters and the closing zero. P, S, F and V are left out here, and these are the side
// letters of the secondary mounts. The closing zero matters, since the text is searched with
// strchr and printed in a message.
const char mainTurretLetters[21] = "ABCDEGHIJLMNOQRTUXYZ";

namespace {

// Holds the place in the file and the latest fault. The checks return false through Fail, so
// callers can chain them with && and copy error out at the end.
struct LineParser {
    std::string file;
    int line = 0;
    std::string error;

    bool Fail(const std::string& text)
    {
        error = file + ":" + std::to_string(line) + ": " + text;
        return false;
    }

    // The whole text must be used up, so "12m" fails at the "m". Empty text needs its own test,
    // because strtod then stops at the closing zero and would look successful. The isfinite test
    // refuses "inf", "nan" and values too large for a double.
    bool Number(const std::string& text, const std::string& what, double& out)
    {
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(out)) {
            return Fail(what + " \"" + text + "\" is not a number");
        }
        return true;
    }

    bool Whole(const std::string& text, const std::string& what, int& out)
    {
        double value = 0;
        if (!Number(text, what, value)) {
            return false;
        }
        // The size limit keeps the cast below within the range of int. The test is on the value
        // and not the spelling, so "2.0" passes as 2 while "2.5" fails.
        if (value != std::floor(value) || std::fabs(value) > 1e6) {
            return Fail(what + " \"" + text + "\" is not a whole number");
        }
        out = static_cast<int>(value);
        return true;
    }
};

// key=value settings of one line; each must be used once.
struct Settings {
    std::map<std::string, std::string> values;
    std::set<std::string> used;

    bool Has(const std::string& key) const { return values.count(key) != 0; }
};

// One NAME@position token after splitting, before its keyword's branch turns it into a turret,
// secondary, torpedo mount or searchlight.
struct Item {
    std::string name;
    double at = 0, raise = 0;
    double offset = 0; // metres to port (negative: starboard)
    bool hasOffset = false;
    int guns = 0; // 0 when not given
};

} // namespace

// Classes are appended as their class lines are met, so after a false return the vector can still
// hold those read so far, the last one perhaps half filled.
bool ReadDescriptions(const std::string& path, std::vector<ClassDesc>& classes, std::string& error)
{
    std::ifstream in(path);
    LineParser p;
    p.file = path;
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    ClassDesc* current = nullptr;
    // Starts with the classes the caller already has, so a key described in an earlier file is
    // refused here as well.
    std::set<std::string> known;
    for (const ClassDesc& c : classes) {
        known.insert(c.key);
    }

    // Checks that a class is complete, which is known only when the next class line or the end of
    // the file is reached. A null pointer means that no class has been opened yet, and passes.
    auto finish = [&](ClassDesc* c) -> bool {
        if (!c) {
            return true;
        }
        const int saved = p.line;
        // A missing part has no line of its own, so the fault is reported at the class line. The
        // current line number is put back only on success, since a failure ends the reading.
        p.line = c->line;
        if (!c->hasHull) {
            return p.Fail("class " + c->key + " has no hull line");
        }
        if (!c->hasBridge) {
            return p.Fail("class " + c->key + " has no bridge line");
        }
        if (c->funnels.empty()) {
            return p.Fail("class " + c->key + " has no funnel");
        }
        p.line = saved;
        return true;
    };

    std::string text;
    while (std::getline(in, text)) {
        ++p.line;
        // A # starts a comment anywhere in a line, even inside a word, so no name or value can
        // contain one.
        const size_t hash = text.find('#');
        if (hash != std::string::npos) {
            text.erase(hash);
        }
        std::istringstream words(text);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) {
            tokens.push_back(w);
        }
        if (tokens.empty()) {
            continue;
        }
        const std::string keyword = tokens[0];
        if (keyword == "class") {
            if (!finish(current)) {
                error = p.error;
                return false;
            }
            if (tokens.size() != 4) {
                // The comma makes Fail run first and fill p.error, which is then the value
                // assigned. The same form is used for the faults below.
                error = (p.Fail("class line needs a key, a navy and a type"), p.error);
                return false;
            }
            ClassDesc c;
            c.key = tokens[1];
            c.navy = tokens[2];
            c.type = tokens[3];
            c.file = path;
            c.line = p.line;
            if (c.key.size() > 31) {
                error = (p.Fail("class key " + c.key + " is longer than 31 characters"), p.error);
                return false;
            }
            if (known.count(c.key)) {
                error = (p.Fail("class " + c.key + " is described twice"), p.error);
                return false;
            }
            if (c.navy != "USN" && c.navy != "RN" && c.navy != "KM" && c.navy != "IJN") {
                error = (p.Fail("navy " + c.navy + " is not USN, RN, KM or IJN"), p.error);
                return false;
            }
            static const std::set<std::string> types = { "BB", "BC", "CA", "CL", "DD", "TR" };
            if (!types.count(c.type)) {
                error = (p.Fail("type " + c.type + " is not BB, BC, CA, CL, DD or TR"), p.error);
                return false;
            }
            known.insert(c.key);
            classes.push_back(c);
            // A push_back may move the whole vector and leave older pointers dangling. This is the
            // only place that appends to classes, and current is taken anew right after it, so it
            // stays valid until the next class line.
            current = &classes.back();
            continue;
        }
        if (!current) {
            error = (p.Fail("\"" + keyword + "\" before the first class line"), p.error);
            return false;
        }

        Settings settings;
        std::vector<Item> items;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            const size_t eq = t.find('=');
            const size_t at = t.find('@');
            // A token with both = and @ is not a setting; it goes on to be read as an item.
            if (eq != std::string::npos && at == std::string::npos) {
                const std::string key = t.substr(0, eq);
                if (settings.Has(key)) {
                    error = (p.Fail("setting " + key + " given twice"), p.error);
                    return false;
                }
                settings.values[key] = t.substr(eq + 1);
                continue;
            }
            if (at == std::string::npos || at == 0) {
                error = (p.Fail("\"" + t + "\" is neither key=value nor NAME@position"), p.error);
                return false;
            }
            Item item;
            item.name = t.substr(0, at);
            std::string rest = t.substr(at + 1);
            const size_t star = rest.find('*');
            if (star != std::string::npos) {
                if (!p.Whole(rest.substr(star + 1), "gun count of " + item.name, item.guns)) {
                    error = p.error;
                    return false;
                }
                rest.erase(star);
            }
            const size_t colon = rest.find(':');
            if (colon != std::string::npos) {
                if (!p.Number(rest.substr(colon + 1), "side offset of " + item.name, item.offset)) {
                    error = p.error;
                    return false;
                }
                item.hasOffset = true;
                rest.erase(colon);
            }
            // The search starts at the second character, so a plus sign in front of the position
            // is not taken for the start of the height.
            const size_t plus = rest.find('+', 1);
            if (plus != std::string::npos) {
                if (!p.Number(rest.substr(plus + 1), "height of " + item.name, item.raise)) {
                    error = p.error;
                    return false;
                }
                rest.erase(plus);
            }
            if (!p.Number(rest, "position of " + item.name, item.at)) {
                error = p.error;
                return false;
            }
            if (item.at < 0 || item.at > 1) {
                error = (p.Fail("position of " + item.name + " must lie from 0 (bow) to 1 (stern)"), p.error);
                return false;
            }
            items.push_back(item);
        }

        // Reads one setting and checks it against an inclusive range. An absent optional key
        // leaves out untouched, so the default set by the caller or the struct stands, even one
        // outside the range such as the -1 of sheer.
        auto number = [&](const std::string& key, double& out, bool required, double low, double high) -> bool {
            if (!settings.Has(key)) {
                return required ? p.Fail(keyword + " line needs " + key + "=") : true;
            }
            // Marks the key as known to this keyword; the check at the end of the loop refuses the
            // keys that were not marked.
            settings.used.insert(key);
            if (!p.Number(settings.values[key], key, out)) {
                return false;
            }
            if (out < low || out > high) {
                std::ostringstream range;
                range << key << " must lie from " << low << " to " << high;
                return p.Fail(range.str());
            }
            return true;
        };
        auto whole = [&](const std::string& key, int& out, bool required, int low, int high) -> bool {
            // Begins with the present value, so that an absent optional key hands the default back
            // unchanged.
            double value = out;
            if (!number(key, value, required, low, high)) {
                return false;
            }
            if (value != std::floor(value)) {
                return p.Fail(key + " must be a whole number");
            }
            out = static_cast<int>(value);
            return true;
        };
        // An absent key is no fault here and keeps the default, so a branch that must have the
        // word has to ask for it itself, as the radar line does.
        auto word = [&](const std::string& key, std::string& out, std::set<std::string> allowed) -> bool {
            if (!settings.Has(key)) {
                return true;
            }
            settings.used.insert(key);
            out = settings.values[key];
            if (!allowed.count(out)) {
                return p.Fail(key + "=" + out + " is not one of the known shapes");
            }
            return true;
        };

        bool ok = true;
        bool takesItems = false;
        ClassDesc& c = *current;
        if (keyword == "hull") {
            if (c.hasHull) {
                ok = p.Fail("second hull line for " + c.key);
            }
            HullDesc& h = c.hull;
            // The chain stops at the first fault, so later settings are neither read nor marked
            // and the message of that fault is not overwritten.
            ok = ok && number("len", h.length, true, 20, 400) && number("beam", h.beam, true, 3, 60)
                && number("free", h.freeboard, true, 1, 20) && number("draught", h.draught, true, 1, 15)
                && number("sheer", h.sheer, false, 0, 10) && number("fc", h.forecastleEnd, false, 0, 0.9)
                && number("fch", h.forecastleStep, false, 0, 6)
                && word("bow", h.bow, { "raked", "clipper", "straight" })
                && word("stern", h.stern, { "cruiser", "transom" })
                && word("deck", h.deck, { "wood", "steel", "linoleum" });
            int bulge = 0;
            ok = ok && whole("bulge", bulge, false, 0, 1);
            h.bulge = bulge == 1;
            // Equality is refused too: with len=100 a beam of 50 fails and 49.9 passes.
            if (ok && h.beam >= h.length / 2) {
                ok = p.Fail("beam must be less than half the length");
            }
            c.hasHull = true;
        } else if (keyword == "bridge" || keyword == "house") {
            BlockDesc b;
            ok = number("at", b.at, true, 0, 1) && number("len", b.length, true, 0.5, 200)
                && number("wid", b.width, true, 0.5, 50) && number("hgt", b.height, true, 0.5, 50)
                && number("on", b.on, false, 0, 30) && whole("levels", b.levels, false, 1, 8);
            // Only a bridge reads form=, so on a house line it is left unmarked and refused as an
            // unknown setting.
            if (keyword == "bridge") {
                ok = ok && word("form", b.form, { "block", "tower", "pagoda", "open", "tiered" });
                if (c.hasBridge) {
                    ok = ok && p.Fail("second bridge line for " + c.key);
                }
                c.bridge = b;
                c.hasBridge = true;
            } else {
                c.houses.push_back(b);
            }
        } else if (keyword == "funnel") {
            FunnelDesc f;
            ok = number("at", f.at, true, 0, 1) && number("len", f.length, true, 0.3, 30)
                && number("wid", f.width, true, 0.3, 20) && number("hgt", f.height, true, 0.5, 40)
                && number("rake", f.rake, false, -10, 30) && word("shape", f.shape, { "oval", "round", "trunk" });
            int cap = 0;
            ok = ok && whole("cap", cap, false, 0, 1);
            f.cap = cap == 1;
            c.funnels.push_back(f);
        } else if (keyword == "mast") {
            MastDesc m;
            int tripod = 0;
            ok = number("at", m.at, true, 0, 1) && number("hgt", m.height, true, 1, 60)
                && whole("tripod", tripod, false, 0, 1)
                && word("kind", m.kind, { "pole", "tripod", "cage", "lattice" });
            // tripod=1 wins over kind=, whatever kind was given.
            if (tripod == 1)
                m.kind = "tripod";
            c.masts.push_back(m);
        } else if (keyword == "catapult" || keyword == "crane" || keyword == "director") {
            // The three kinds share one set of settings, so each of them accepts angle=, planes=
            // and size=.
            FittingDesc f;
            f.kind = keyword;
            ok = number("at", f.at, true, 0, 1) && number("on", f.on, false, 0, 40)
                && number("off", f.offset, false, -30, 30) && number("angle", f.angle, false, -90, 90)
                && whole("planes", f.planes, false, 0, 2) && number("size", f.size, false, 0.3, 3);
            c.fittings.push_back(f);
        } else if (keyword == "radar") {
            ok = word("kind", c.radar, { "none", "bedspring", "mattress", "dipole" });
            // word() passes when the key is absent, so the need for kind= is checked here.
            if (ok && !settings.Has("kind"))
                ok = p.Fail("radar line needs kind=");
        } else if (keyword == "main" || keyword == "sec") {
            takesItems = true;
            int calibre = 0;
            int guns = 0;
            int casemate = 0;
            // Stays -1 when off= is not given. The range of off= begins at 0, so the line setting
            // cannot produce this value itself.
            double offset = -1;
            ok = whole("cal", calibre, true, 20, 500) && whole("guns", guns, false, 1, 4)
                && whole("casemate", casemate, false, 0, 1) && number("off", offset, false, 0, 30);
            for (size_t i = 0; ok && i < items.size(); ++i) {
                const Item& item = items[i];
                MountDesc m;
                m.at = item.at;
                m.raise = item.raise;
                m.offset = offset;
                m.calibre = calibre;
                m.casemate = casemate == 1;
                m.line = p.line;
                m.guns = item.guns ? item.guns : guns;
                if (m.guns < 1 || m.guns > 4) {
                    ok = p.Fail(item.name + " needs 1 to 4 guns (guns= or *n)");
                    break;
                }
                // An offset on the item replaces off= and carries a sign. The flag is needed
                // because a written -1 (one metre to starboard) would otherwise look like an
                // offset that was not given.
                if (item.hasOffset) {
                    m.offset = item.offset;
                    m.hasSideOffset = true;
                }
                if (keyword == "main") {
                    if (item.name.size() != 1 || !std::strchr(mainTurretLetters, item.name[0])) {
                        ok = p.Fail("\"" + item.name + "\" is not a main-turret letter (" + mainTurretLetters + ")");
                        break;
                    }
                    // Looks through the whole class and not just this line, so turrets may be
                    // spread over several main lines, for instance with different calibres, but
                    // each letter serves once.
                    for (const MountDesc& other : c.mainTurrets) {
                        if (other.letter == item.name) {
                            ok = p.Fail("main turret " + item.name + " given twice");
                        }
                    }
                    m.letter = item.name;
                    c.mainTurrets.push_back(m);
                    continue;
                }
                // Secondary: P01, S01, F01, V01, or PS01 for a pair abreast.
                std::string sides = item.name.substr(0, item.name.size() >= 2 ? item.name.size() - 2 : 0);
                // The last two characters are the number and what stands before them is the side:
                // "PS01" splits into "PS" and "01". A name of one character leaves the side empty
                // and fails the test below.
                const std::string digits = item.name.substr(sides.size());
                if ((sides != "P" && sides != "S" && sides != "F" && sides != "V" && sides != "PS")
                    || digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0]))
                    || !std::isdigit(static_cast<unsigned char>(digits[1]))) {
                    ok = p.Fail("\"" + item.name + "\" is not a secondary mount (P01, S01, F01, V01 or PS01)");
                    break;
                }
                m.number = std::atoi(digits.c_str());
                // Two digits can give 0 to 99, so "00" and "11" get this far and are refused here.
                if (m.number < 1 || m.number > 10) {
                    ok = p.Fail("secondary mount number of " + item.name + " must lie from 01 to 10");
                    break;
                }
                // Each side letter makes a mount of its own, so PS01 becomes P 1 and S 1 with the
                // same position, height, guns and calibre. A duplicate is looked for per letter,
                // so PS01 also clashes with an earlier P01.
                for (char side : sides) {
                    m.letter = std::string(1, side);
                    for (const MountDesc& other : c.secondaries) {
                        if (other.letter == m.letter && other.number == m.number) {
                            ok = p.Fail("secondary mount " + m.letter + digits + " given twice");
                        }
                    }
                    c.secondaries.push_back(m);
                }
            }
        } else if (keyword == "torp") {
            takesItems = true;
            int tubes = 0;
            double offset = -1;
            ok = whole("tubes", tubes, true, 1, 32) && number("off", offset, false, 0, 30);
            for (size_t i = 0; ok && i < items.size(); ++i) {
                const Item& item = items[i];
                if (item.name != "P" && item.name != "S" && item.name != "C") {
                    ok = p.Fail("torpedo mount side \"" + item.name + "\" is not P, S or C");
                    break;
                }
                // Counts the mounts of the whole class, so the limit holds across several torp
                // lines.
                if (c.torpedoes.size() >= 4) {
                    ok = p.Fail("more than four torpedo mounts");
                    break;
                }
                TorpedoDesc t;
                t.side = item.name[0];
                t.at = item.at;
                t.raise = item.raise;
                t.offset = offset;
                // As with guns, a count after * on the item replaces tubes= of the line.
                t.tubes = item.guns ? item.guns : tubes;
                t.line = p.line;
                c.torpedoes.push_back(t);
            }
        } else if (keyword == "search") {
            takesItems = true;
            double offset = -1;
            ok = number("off", offset, false, 0, 30);
            for (size_t i = 0; ok && i < items.size(); ++i) {
                const Item& item = items[i];
                // Only the four names P01, P02, S01 and S02 pass, so the last digit alone gives
                // the number.
                if (item.name.size() != 3 || (item.name[0] != 'P' && item.name[0] != 'S') || item.name[1] != '0'
                    || (item.name[2] != '1' && item.name[2] != '2')) {
                    ok = p.Fail("searchlight \"" + item.name + "\" is not P01, P02, S01 or S02");
                    break;
                }
                SearchlightDesc s;
                s.side = item.name[0];
                s.number = item.name[2] - '0';
                s.at = item.at;
                s.raise = item.raise;
                s.offset = offset;
                for (const SearchlightDesc& other : c.searchlights) {
                    if (other.side == s.side && other.number == s.number) {
                        ok = p.Fail("searchlight " + item.name + " given twice");
                    }
                }
                c.searchlights.push_back(s);
            }
        } else {
            ok = p.Fail("unknown line \"" + keyword + "\"");
        }
        // These closing checks run only while ok holds, so a fault found in the branch keeps its
        // message.
        if (ok && !takesItems && !items.empty()) {
            ok = p.Fail(keyword + " line takes no NAME@position items");
        }
        if (ok && takesItems && items.empty()) {
            ok = p.Fail(keyword + " line names no mount");
        }
        // The map is sorted by key, so of several unknown settings the first in alphabetical order
        // is reported, not the first on the line.
        for (const auto& [key, value] : settings.values) {
            if (ok && !settings.used.count(key)) {
                ok = p.Fail("unknown setting " + key + "= on a " + keyword + " line");
            }
        }
        if (!ok) {
            error = p.error;
            return false;
        }
    }
    // No class line follows the last class, so it is checked here. A file without any class
    // passes, as current is still null.
    if (!finish(current)) {
        error = p.error;
        return false;
    }
    return true;
}
