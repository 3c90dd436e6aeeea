// Checks the generated ship models against what the ship set-up needs of
// them, and the model maker's handling of its descriptions.

#include "engine/Bitmap.h"
#include "scene/D3dFile.h"
#include "scene/Z3dFile.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Twenty letters; a letter's position here is its index in the barrel counts. P, S, F and V are
// left out because after "Gun" they mark secondary mounts, so one character tells the two kinds
// apart.
const std::string mainLetters = "ABCDEGHIJLMNOQRTUXYZ";

// One row of the class table, as far as the models must agree with it.
struct ClassRow {
    std::string key, navy, type;
    double lengthFeet = 0, beamFeet = 0;
    int barrels[20] = {}; // per main-turret letter
    // The order matches the "PSFV" string that the gun test searches to turn a mount's letter into
    // an index.
    int mounts[4] = {}; // secondary mounts port, starboard, fore, aft
    std::string torpedoSides; // P, S or C per torpedo mount, in order
};

std::vector<std::string> DescriptionFiles()
{
    std::vector<std::string> files;
    const std::filesystem::path folder = testsupport::FixturePath("../../data/models");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Only the descriptions themselves are taken; the folder also holds a README.
        if (entry.path().extension() == ".txt") {
            files.push_back(entry.path().string());
        }
    }
    // A directory is listed in no fixed order. Sorting gives each run of the model maker its files
    // in the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the table as a stream of words and not line by line: after the heading, each 92 items make
// one row. An item may therefore not contain a blank, and an incomplete row at the end is dropped.
// A number that cannot be read throws, which fails the test.
std::vector<ClassRow> ReadClassTable()
{
    std::vector<ClassRow> rows;
    std::ifstream in(testsupport::GamedataPath("Data/DataTable.txt"));
    std::string line;
    std::getline(in, line);
    std::vector<std::string> items;
    for (std::string item; in >> item;) {
        items.push_back(item);
    }
    for (size_t base = 0; base + 92 <= items.size(); base += 92) {
        // Columns are counted from 1: column(1) is the first item of the row.
        auto column = [&](int n) -> const std::string& { return items[base + n - 1]; };
        ClassRow row;
        row.type = column(1);
        row.key = column(2);
        row.navy = column(3);
        row.lengthFeet = std::stod(column(9));
        row.beamFeet = std::stod(column(10));
        for (int k = 0; k < 20; ++k) {
            row.barrels[k] = std::stoi(column(33 + k));
        }
        // The table lists fore, aft, port and starboard, but the array wants port and starboard
        // first, hence the crossed indexes.
        row.mounts[2] = std::stoi(column(61));
        row.mounts[3] = std::stoi(column(62));
        row.mounts[0] = std::stoi(column(63));
        row.mounts[1] = std::stoi(column(64));
        const int torpedoMounts = std::stoi(column(74));
        // Each torpedo mount takes three columns, so the sides stand in columns 77, 80, 83 and 86.
        // There is room for four; a side other than Port or Stbd counts as the centreline.
        for (int m = 0; m < torpedoMounts && m < 4; ++m) {
            const std::string& side = column(77 + 3 * m);
            row.torpedoSides += side == "Port" ? 'P' : (side == "Stbd" ? 'S' : 'C');
        }
        rows.push_back(row);
    }
    return rows;
}

std::string MeshPath(const std::string& file)
{
    return testsupport::GamedataPath("Meshes/" + file);
}

// Returns false both when the file cannot be read and when it cannot be parsed; in the first case
// Parse is never called.
bool LoadModel(const std::string& file, Z3dFile& model)
{
    std::string bytes;
    if (!testsupport::ReadFile(MeshPath(file), bytes)) {
        return false;
    }
    return model.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file);
}

// The cross product of two edges, so the order of the corners decides which way it points:
// (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). It is not scaled to length 1, so callers may use signs
// and compare components but not read it as a unit vector. A face without area gives zero.
Vec3 FaceNormal(const Z3dPart& part, const Z3dFace& face)
{
    const Vec3 a = part.vertices[face.corner[0]];
    const Vec3 b = part.vertices[face.corner[1]];
    const Vec3 c = part.vertices[face.corner[2]];
    const Vec3 u { b.x - a.x, b.y - a.y, b.z - a.z };
    const Vec3 v { c.x - a.x, c.y - a.y, c.z - a.z };
    return { u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x };
}

// The twenty damage plates of the ship itself; those of the main turrets carry the turret's letter
// and are checked with the guns.
const char* damageLocations[] = { "Damage_HullPA", "Damage_HullPB", "Damage_HullPC", "Damage_HullSA", "Damage_HullSB",
    "Damage_HullSC", "Damage_WaterSA", "Damage_WaterSB", "Damage_WaterSC", "Damage_WaterPA", "Damage_WaterPB",
    "Damage_WaterPC", "Damage_StrctSA", "Damage_StrctSB", "Damage_StrctPA", "Damage_StrctPB", "Damage_StrctFA",
    "Damage_DeckA", "Damage_DeckB", "Damage_DeckC" };

class ShipModels : public testing::Test {
protected:
    // Runs once before the first test of the group, so the table is parsed a single time and
    // shared through the static member. The tests only read it.
    static void SetUpTestSuite() { classes = ReadClassTable(); }
    static std::vector<ClassRow> classes;
};
std::vector<ClassRow> ShipModels::classes;

// Works in both directions: each class of the table must have a description with the same navy and
// type, and what is left over afterwards has no class.
TEST_F(ShipModels, DescriptionsCoverTheClassTableExactly)
{
    // A short or empty table would make the loops over it pass without checking anything, so the
    // count is fixed first.
    ASSERT_EQ(classes.size(), 96u);
    std::map<std::string, std::string> described; // key -> "navy type"
    for (const std::string& file : DescriptionFiles()) {
        std::ifstream in(file);
        std::string word, key, navy, type;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            // Only lines that start with the word class and have three more words count; the other
            // lines of a description fall through.
            if (words >> word && word == "class" && words >> key >> navy >> type) {
                described[key] = navy + " " + type;
            }
        }
    }
    for (const ClassRow& row : classes) {
        ASSERT_TRUE(described.count(row.key)) << row.key << " has no description";
        EXPECT_EQ(described[row.key], row.navy + " " + row.type) << row.key;
        // Classes found are taken out of the map, so the loop below sees only descriptions that no
        // row claimed.
        described.erase(row.key);
    }
    for (const auto& [key, what] : described) {
        ADD_FAILURE() << key << " is described but not in the class table";
    }
}

// Compares each coarser model with the full one, part by part. The parts must match in number,
// order, name and parent, while their shapes may differ.
TEST_F(ShipModels, EveryClassHasThreeLevelsWithOnePartTree)
{
    ASSERT_FALSE(classes.empty());
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(row.key);
        Z3dFile levels[3];
        ASSERT_TRUE(LoadModel(row.key + ".z3d", levels[0])) << levels[0].Error();
        ASSERT_TRUE(LoadModel(row.key + "_M.z3d", levels[1])) << levels[1].Error();
        ASSERT_TRUE(LoadModel(row.key + "_L.z3d", levels[2])) << levels[2].Error();
        // The budgets of data/models/README.md, which the model maker enforces.
        const size_t budgets[3] = { 6000, 2600, 1100 };
        for (int lod = 0; lod < 3; ++lod) {
            size_t faces = 0;
            for (const Z3dPart& part : levels[lod].Parts()) {
                faces += part.faces.size();
            }
            EXPECT_LE(faces, budgets[lod]) << "level " << lod;
        }
        // Part indexes mean the same part at every level, so poses can be copied across.
        for (int lod = 1; lod < 3; ++lod) {
            // Must stop the test when it fails, since the loop below uses one index for the parts
            // of both models.
            ASSERT_EQ(levels[lod].PartCount(), levels[0].PartCount());
            // Totals over all parts, the full model in 0 and the coarser one in 1, started again
            // for each level.
            size_t vertices[2] = {};
            for (int i = 0; i < levels[0].PartCount(); ++i) {
                const Z3dPart& full = levels[0].Part(i);
                const Z3dPart& low = levels[lod].Part(i);
                EXPECT_EQ(low.name, full.name);
                EXPECT_EQ(low.parent, full.parent);
                vertices[0] += full.vertices.size();
                vertices[1] += low.vertices.size();
                // Parts only the full model hides or animates stay empty further out.
                if (full.name.rfind("Damage", 0) == 0 || full.name == "Flag" || full.name == "FrontWake") {
                    EXPECT_TRUE(low.faces.empty()) << full.name;
                }
            }
            // Compared as a total, so a single part may keep all its vertices as long as the whole
            // model has fewer.
            EXPECT_LT(vertices[1], vertices[0]) << "level " << lod << " is no coarser";
        }
    }
}

TEST_F(ShipModels, FullModelCarriesEveryPartTheSetUpLooksFor)
{
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(row.key);
        Z3dFile model;
        ASSERT_TRUE(LoadModel(row.key + ".z3d", model)) << model.Error();
        ASSERT_GT(model.PartCount(), 0);
        // The root part comes first, at index 0.
        EXPECT_EQ(model.Part(0).name, "Hull");
        for (const char* name : damageLocations) {
            const int index = model.FindPart(name);
            ASSERT_GE(index, 0) << name;
            // Each plate has exactly four corners.
            EXPECT_EQ(model.Part(index).vertices.size(), 4u) << name;
        }
        for (const char* name :
            { "Flag", "FrontWake", "HullBot", "Smokestack", "LitF01", "LitB01", "LitP01", "LitS01" }) {
            EXPECT_GE(model.FindPart(name), 0) << name;
        }
        // Transports are excused from carrying searchlights; the other types need at least one on
        // each side.
        if (row.type != "TR") {
            EXPECT_GE(model.FindPart("SearchP01"), 0);
            EXPECT_GE(model.FindPart("SearchS01"), 0);
        }
        // Several parts may share this name, and FindPart returns just one index, so they are
        // counted by going through all the parts.
        int smokestacks = 0;
        for (const Z3dPart& part : model.Parts()) {
            smokestacks += part.name == "Smokestack";
        }
        EXPECT_LE(smokestacks, 4);
    }
}

// The profile pictures: the viewer shows rows 57 to 268 of the large one, the
// status panel draws the small one below its name and graphs (rows 28 on).
TEST_F(ShipModels, EveryClassHasItsProfilePicturesWithTheShipInTheShownBand)
{
    // The right and bottom limits lie just outside the area, so 57 to 269 covers rows 57 to 268.
    const struct {
        const char* folder;
        const char* suffix;
        bool displayName; // blanks for underscores
        int width, height, left, top, right, bottom; // where the ship may be
    } pictures[] = {
        { "GunneryProfiles/", ".BMP", false, 548, 320, 0, 57, 548, 269 },
        { "MenuInterface/3dProfiles/", "_profile.bmp", true, 240, 80, 8, 28, 232, 78 },
    };
    for (const ClassRow& row : classes) {
        for (const auto& k : pictures) {
            std::string name = row.key;
            // The small pictures are named after the display name, so the underscores of the key
            // become blanks; the large ones keep the key.
            if (k.displayName)
                std::replace(name.begin(), name.end(), '_', ' ');
            const std::string path = testsupport::GamedataPath(std::string(k.folder) + name + k.suffix);
            SCOPED_TRACE(path);
            std::string bytes;
            ASSERT_TRUE(testsupport::ReadFile(path, bytes));
            BmpImage image;
            ASSERT_TRUE(
                ParseBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path.c_str(), "test", image));
            // Size and depth must be right before the loop below, which reads three bytes for each
            // pixel over the full expected width and height.
            ASSERT_EQ(image.Width(), k.width);
            ASSERT_EQ(image.Height(), k.height);
            ASSERT_EQ(image.Bits(), 24);
            int shown = 0, outside = 0;
            for (int y = 0; y < k.height; ++y) {
                const uint8_t* pixels = image.RowFromTop(y);
                for (int x = 0; x < k.width; ++x) {
                    const uint8_t* p = pixels + 3 * x; // B, G, R
                    // The colour key: red < 8, green < 4, blue < 8 is see-through.
                    if (p[2] < 8 && p[1] < 4 && p[0] < 8)
                        continue;
                    // Pixels that are not see-through are counted as inside or outside the band,
                    // so the picture fails with one number and not with a message for each pixel.
                    const bool inside = x >= k.left && x < k.right && y >= k.top && y < k.bottom;
                    (inside ? shown : outside) += 1;
                }
            }
            EXPECT_EQ(outside, 0);
            // Four times the width: 2192 pixels for the large picture and 960 for the small one.
            // This catches a picture that is blank or nearly so.
            EXPECT_GT(shown, k.width * 4); // a ship, not a speck
        }
    }
}

// Walks the parts once, counting guns, barrels and torpedo mounts by their names, then compares
// the counts with the class table. Names are checked on the way because the letters and numbers in
// them say which mount a part belongs to.
TEST_F(ShipModels, GunsBarrelsAndTorpedoMountsMatchTheDescription)
{
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(row.key);
        Z3dFile model;
        ASSERT_TRUE(LoadModel(row.key + ".z3d", model)) << model.Error();
        int barrels[20] = {};
        int mounts[4] = {};
        std::string torpedoSides;
        // Keyed by what follows "Gun" in the name: "A" for a main turret, "P01" for a secondary
        // mount.
        std::map<std::string, int> barrelsOf;
        for (int i = 0; i < model.PartCount(); ++i) {
            const Z3dPart& part = model.Part(i);
            const std::string& name = part.name;
            if (name.rfind("Gun", 0) == 0) {
                ASSERT_GE(name.size(), 4u) << name;
                const char kind = name[3];
                // The letter after "Gun" decides the kind: one found in this string is a secondary
                // mount, and its position is the side index. Any other must be a main turret.
                const size_t side = std::string("PSFV").find(kind);
                if (side != std::string::npos) {
                    ASSERT_EQ(name.size(), 6u) << name;
                    const int number = std::stoi(name.substr(4, 2));
                    EXPECT_TRUE(number >= 1 && number <= 10) << name;
                    mounts[side] += 1;
                    // Mounts stand on their own side of the centreline (port is +x).
                    const float x = model.OffsetFromRoot(i).x;
                    if (kind == 'P') {
                        EXPECT_GT(x, 0) << name;
                    } else if (kind == 'S') {
                        EXPECT_LT(x, 0) << name;
                    }
                } else {
                    EXPECT_EQ(name.size(), 4u) << name;
                    EXPECT_NE(mainLetters.find(kind), std::string::npos) << name << " is no main-turret letter";
                    // Each main turret has its four damage plates, found by letter and side.
                    for (char plateSide : std::string("LRTB")) {
                        const std::string plate = std::string("Damage_Tur") + kind + "_D_" + plateSide;
                        const int index = model.FindPart(plate);
                        ASSERT_GE(index, 0) << plate;
                        // The fixed characters put the letter at 10 and the side at 14, as in
                        // "Damage_TurA_D_L"; code that picks them out by position needs exactly
                        // this layout.
                        EXPECT_EQ(model.Part(index).name[10], kind);
                        EXPECT_EQ(model.Part(index).name[14], plateSide);
                    }
                }
                // Adding 0 creates the entry. A gun without barrels then stays in the map with a
                // count of 0 and is caught after the loop, where otherwise it would be missing
                // unnoticed.
                barrelsOf[name.substr(3)] += 0;
            } else if (name.rfind("Bar", 0) == 0) {
                // A barrel must hang off a gun, as its parent's name tells which mount it belongs
                // to.
                ASSERT_GE(part.parent, 0);
                const std::string turret = model.Part(part.parent).name;
                ASSERT_EQ(turret.rfind("Gun", 0), 0u) << name << " hangs off " << turret;
                const std::string id = turret.substr(3);
                EXPECT_EQ(name.substr(3, id.size()), id) << name;
                // Main "BarA_01": number at 5 and 6; secondary "BarP01_01": at 7 and 8.
                const size_t digits = id.size() == 1 ? 5 : 7;
                ASSERT_EQ(name.size(), digits + 2) << name;
                const int number = std::stoi(name.substr(digits, 2));
                barrelsOf[id] += 1;
                // Barrels must be numbered from 1 without gaps in the order of the parts: the
                // second one found under GunA has to be BarA_02.
                EXPECT_EQ(number, barrelsOf[id]) << name << " out of order";
                EXPECT_LE(number, 4) << name;
                if (id.size() == 1) {
                    barrels[mainLetters.find(id[0])] += 1;
                }
            } else if (name.rfind("TORP", 0) == 0) {
                ASSERT_EQ(name.size(), 6u);
                // Mounts are numbered in the order they appear, so the next number is always one
                // more than the sides collected so far.
                EXPECT_EQ(std::stoi(name.substr(4)), static_cast<int>(torpedoSides.size()) + 1) << name;
                const float x = model.OffsetFromRoot(i).x;
                // Port is +x. Anything within a centimetre of the centreline counts as a centre
                // mount, which absorbs rounding.
                torpedoSides += x > 0.01f ? 'P' : (x < -0.01f ? 'S' : 'C');
            }
        }
        for (const auto& [id, count] : barrelsOf) {
            EXPECT_GE(count, 1) << "Gun" << id << " has no barrel";
        }
        for (int k = 0; k < 20; ++k) {
            EXPECT_EQ(barrels[k], row.barrels[k]) << "turret " << mainLetters[k];
        }
        // The hull measures what the table says (feet there, metres here).
        const Z3dBox& box = model.Bounds();
        // The length may be off by 2 per cent and the beam by 5. For 100 feet of length that is
        // 30.48 metres, give or take 0.61.
        EXPECT_NEAR(box.greatest.z - box.least.z, row.lengthFeet * 0.3048, row.lengthFeet * 0.3048 * 0.02);
        EXPECT_NEAR(box.greatest.x - box.least.x, row.beamFeet * 0.3048, row.beamFeet * 0.3048 * 0.05);
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(mounts[side], row.mounts[side]) << "secondary side "
                                                      << "PSFV"[side];
        }
        // Compared as text, so the mounts must agree in order as well as in number and side.
        EXPECT_EQ(torpedoSides, row.torpedoSides);
    }
}

TEST_F(ShipModels, BowPointsDownZAndPlatesFaceOutward)
{
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(row.key);
        Z3dFile model;
        ASSERT_TRUE(LoadModel(row.key + ".z3d", model)) << model.Error();
        const Z3dBox& box = model.Bounds();
        // The loader turns the root half a turn: the bow wave at -z ends up ahead.
        EXPECT_LT(model.OffsetFromRoot(model.FindPart("FrontWake")).z, box.least.z * 0.9f);
        EXPECT_GT(model.OffsetFromRoot(model.FindPart("Flag")).z, box.greatest.z * 0.9f);
        // A ship is much longer than it is wide; this would fail if length and beam had changed
        // places.
        EXPECT_GT(box.greatest.z - box.least.z, 2.5f * (box.greatest.x - box.least.x));
        // One plate of each group, with the direction it must face: port, starboard, the bow and
        // up.
        struct Facing {
            const char* part;
            Vec3 out;
        } facings[] = {
            { "Damage_HullPB", { 1, 0, 0 } },
            { "Damage_WaterSA", { -1, 0, 0 } },
            { "Damage_StrctFA", { 0, 0, -1 } },
            { "Damage_DeckB", { 0, 1, 0 } },
        };
        for (const Facing& f : facings) {
            const Z3dPart& plate = model.Part(model.FindPart(f.part));
            ASSERT_FALSE(plate.faces.empty()) << f.part;
            for (const Z3dFace& face : plate.faces) {
                const Vec3 n = FaceNormal(plate, face);
                // The dot product is positive when the face points less than 90 degrees away from
                // the wanted direction, so sloping plates pass.
                EXPECT_GT(n.x * f.out.x + n.y * f.out.y + n.z * f.out.z, 0) << f.part;
            }
        }
        // Turret plates go through the loader's corner exchange and still face out.
        for (const Z3dPart& part : model.Parts()) {
            // Only the left-hand turret plates are taken, as port is +x and their normals can be
            // tested by the sign of x alone.
            if (part.name.rfind("Damage_Tur", 0) != 0 || part.name.back() != 'L') {
                continue;
            }
            ASSERT_TRUE(Z3dFile::SwapsPlateCorners(part.name, part.vertices.size())) << part.name;
            for (const Z3dFace& face : part.faces) {
                EXPECT_GT(FaceNormal(part, face).x, 0) << part.name;
            }
        }
    }
}

// Faces show their front only; the hull must turn every face outward. The
// shell is the hull's first two materials (side paint and deck); what stands
// on the deck joins the same part with materials of its own.
TEST_F(ShipModels, HullFacesTurnOutward)
{
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(row.key);
        for (const char* suffix : { ".z3d", "_L.z3d" }) {
            Z3dFile model;
            ASSERT_TRUE(LoadModel(row.key + suffix, model)) << model.Error();
            for (const char* name : { "Hull", "HullBot" }) {
                const Z3dPart& part = model.Part(model.FindPart(name));
                // Counted over the whole part, so a hull turned inside out gives one message and
                // not hundreds.
                int wrong = 0;
                for (const Z3dFace& face : part.faces) {
                    if (face.material > 1) {
                        continue;
                    }
                    const Vec3 n = FaceNormal(part, face);
                    Vec3 c;
                    // A third of each corner adds up to the centre of the face, whose x tells
                    // which side of the ship it lies on.
                    for (uint16_t k : face.corner) {
                        c = { c.x + part.vertices[k].x / 3, c.y + part.vertices[k].y / 3,
                            c.z + part.vertices[k].z / 3 };
                    }
                    // The largest component of the normal decides which rule applies. The side
                    // rule needs a centre more than 0.1 off the centreline, as nearer to it the
                    // sign of x says little. A normal of (5, 1, 0) at x = -3 is wrong: it points
                    // to port from the starboard side. Faces that look mostly along z are not
                    // judged.
                    if (std::fabs(n.x) > std::fabs(n.y) && std::fabs(n.x) > std::fabs(n.z) && std::fabs(c.x) > 0.1f) {
                        wrong += (n.x > 0) != (c.x > 0); // sides: away from the centreline
                    } else if (std::fabs(n.y) > std::fabs(n.z)) {
                        wrong += (n.y > 0) != (std::string(name) == "Hull"); // deck up, bottom down
                    }
                }
                EXPECT_EQ(wrong, 0) << suffix << " " << name;
            }
        }
    }
}

// Sight lines and collisions use the model's box: nothing standing on the
// deck may reach outside the shell's plan, at any level of detail.
TEST_F(ShipModels, UpperworksStayInsideTheShellsPlan)
{
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(row.key);
        for (const char* suffix : { ".z3d", "_M.z3d", "_L.z3d" }) {
            Z3dFile model;
            ASSERT_TRUE(LoadModel(row.key + suffix, model)) << model.Error();
            const Z3dPart& hull = model.Part(model.FindPart("Hull"));
            // The limits start turned round, so the first corner replaces them all. If no shell
            // face were found they would stay so and the comparisons would fail.
            float least[2] = { 1e9f, 1e9f }, greatest[2] = { -1e9f, -1e9f };
            for (const Z3dFace& face : hull.faces) {
                if (face.material > 1) {
                    continue;
                }
                // Goes through the corners of the shell's faces and not the part's vertex list,
                // which also holds the vertices of what stands on the deck.
                for (uint16_t k : face.corner) {
                    const Vec3& v = hull.vertices[k];
                    least[0] = std::min(least[0], v.x);
                    least[1] = std::min(least[1], v.z);
                    greatest[0] = std::max(greatest[0], v.x);
                    greatest[1] = std::max(greatest[1], v.z);
                }
            }
            // The box covers all parts of the model. If it equals the shell's limits to within 2
            // millimetres, nothing sticks out past bow, stern or sides; height is left out on
            // purpose, since masts rise above the hull.
            const Z3dBox& box = model.Bounds();
            EXPECT_NEAR(box.least.x, least[0], 0.002f) << suffix;
            EXPECT_NEAR(box.greatest.x, greatest[0], 0.002f) << suffix;
            EXPECT_NEAR(box.least.z, least[1], 0.002f) << suffix;
            EXPECT_NEAR(box.greatest.z, greatest[1], 0.002f) << suffix;
        }
    }
}

// An 8-bit uncompressed picture, the only kind the texture cache takes.
bool IsPaletteBitmap(const std::string& path)
{
    std::string bytes;
    // 54 bytes are the file header of 14 and the information header of 40, so the fields read
    // below are sure to be there.
    if (!testsupport::ReadFile(path, bytes) || bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) {
        return false;
    }
    // Puts two bytes together, low byte first. The casts keep bytes from 0x80 up from being read
    // as negative and spoiling the upper bits.
    auto word = [&](size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
    // In the bitmap header, offset 28 holds the bits per pixel. The compression field takes four
    // bytes from offset 30, so both of its halves must be 0.
    return word(28) == 8 && word(30) == 0 && word(32) == 0;
}

TEST_F(ShipModels, EveryTextureAModelNamesExistsWithItsCamouflageSchemes)
{
    // Many models share their textures; names already seen are remembered so that each file is
    // opened once for the whole run.
    std::set<std::string> checked;
    for (const ClassRow& row : classes) {
        SCOPED_TRACE(row.key);
        for (const char* suffix : { ".z3d", "_M.z3d", "_L.z3d" }) {
            Z3dFile model;
            ASSERT_TRUE(LoadModel(row.key + suffix, model)) << model.Error();
            for (const Z3dPart& part : model.Parts()) {
                for (const Z3dMaterial& material : part.materials) {
                    if (material.texture.empty()) {
                        continue;
                    }
                    // Every variant a ship can be given; only the hull and gun houses change with it.
                    std::vector<std::string> names;
                    // Tries -1 and 1 to 8 and leaves out 0: nine names for each material and part,
                    // which may coincide where the part does not change with the scheme.
                    for (int variant = -1; variant <= 8; ++variant) {
                        if (variant != 0) {
                            names.push_back(Z3dFile::TextureFileName(material.texture, part.name, variant));
                        }
                    }
                    for (const std::string& name : names) {
                        if (checked.insert(name).second) {
                            EXPECT_TRUE(IsPaletteBitmap(testsupport::GamedataPath("Textures/" + name)))
                                << name << " for part " << part.name;
                        }
                    }
                }
            }
        }
    }
    // If no model named a texture, the loops above would pass without having checked one.
    EXPECT_FALSE(checked.empty());
}

// The models that belong to no ship class. Each is loaded and checked only for what sets it apart:
// the dome's inward faces, the wreck having any shape at all, and the beam's direction and length.
TEST(OtherModels, SkyDomeTurretAndSearchlightBeamLoad)
{
    Z3dFile sky;
    ASSERT_TRUE(LoadModel("Sky.z3d", sky)) << sky.Error();
    ASSERT_EQ(sky.PartCount(), 1);
    const Z3dPart& dome = sky.Part(0);
    // One material, so the whole dome is the mesh's first group.
    EXPECT_EQ(dome.materials.size(), 1u);
    bool above = false, onOrBelow = false;
    for (const Vec3& v : dome.vertices) {
        above |= v.y > 0;
        onOrBelow |= v.y <= 0;
    }
    // The dome must reach down to the horizon or below it, or a gap would show at its lower edge.
    EXPECT_TRUE(above && onOrBelow);
    for (const Z3dFace& face : dome.faces) {
        const Vec3 n = FaceNormal(dome, face);
        const Vec3 a = dome.vertices[face.corner[0]];
        // The viewer is near the origin, inside the dome. A normal that points back towards the
        // origin has a negative dot product with a corner of its face, and any corner serves, as
        // all of them lie in the same plane.
        EXPECT_LT(n.x * a.x + n.y * a.y + n.z * a.z, 0) << "dome face turned away from the inside";
    }

    Z3dFile turret;
    ASSERT_TRUE(LoadModel("TurretDestroyed.z3d", turret)) << turret.Error();
    // The box is empty when a model has no vertices to measure.
    EXPECT_FALSE(turret.Bounds().empty);

    D3dFile beam;
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFile(MeshPath("SearchLight.d3d"), bytes));
    ASSERT_TRUE(beam.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "SearchLight.d3d"))
        << beam.Error();
    ASSERT_EQ(beam.MeshNodes().size(), 1u);
    EXPECT_LT(beam.BoundsLeast().z, -1000.0f); // the beam runs along -z from the lamp
    EXPECT_NEAR(beam.BoundsGreatest().z, 0.0f, 0.01f);
}

// Runs the program with the output folder first and then the descriptions. Quotes keep paths with
// blanks together, and the redirection puts error messages into the returned text, where the tests
// look for them. The exit status comes back through the last argument.
std::string RunModelMaker(const std::string& outFolder, const std::vector<std::string>& descriptions, int& status)
{
    std::string command = testsupport::BinPath("modelmaker") + " '" + outFolder + "'";
    for (const std::string& d : descriptions) {
        command += " '" + d + "'";
    }
    command += " 2>&1";
    return testsupport::RunCommand(command, &status);
}

TEST(ModelMaker, TwoRunsWriteIdenticalFiles)
{
    // Two folders, so the second run cannot overwrite the first or find its files.
    testsupport::ScratchDir first, second;
    int status = 0;
    RunModelMaker(first.Path(), DescriptionFiles(), status);
    ASSERT_EQ(status, 0);
    RunModelMaker(second.Path(), DescriptionFiles(), status);
    ASSERT_EQ(status, 0);
    std::map<std::string, size_t> files;
    for (const char* folder : { "Meshes", "Textures" }) {
        for (const auto& entry : std::filesystem::directory_iterator(first.Path() + "/" + folder)) {
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            std::string a, b;
            ASSERT_TRUE(testsupport::ReadFile(entry.path().string(), a));
            ASSERT_TRUE(testsupport::ReadFile(second.Path() + "/" + name, b));
            // Compares inside EXPECT_TRUE, because EXPECT_EQ would print the contents of both
            // binary files on a difference.
            EXPECT_TRUE(a == b) << name;
            // The build's own copy is the same too.
            std::string built;
            ASSERT_TRUE(testsupport::ReadFile(testsupport::GamedataPath(name), built));
            EXPECT_TRUE(a == built) << name;
            files[folder] += 1;
        }
    }
    // Per navy a hull and a gun paint, and six deck coverings, each plain and in eight schemes.
    EXPECT_EQ(files["Textures"], 4u * 2u * 9u + 6u * 9u);
    // Three levels for each class plus the three models that belong to no class: with 96 classes,
    // 291 files.
    EXPECT_EQ(files["Meshes"], 3 * ReadClassTable().size() + 3);
}

// Each case holds one mistake, and the program must fail, name the file and line, say what is
// wrong and write no model for the class.
TEST(ModelMaker, RefusesBadDescriptionsNamingFileAndLine)
{
    const std::string good = "class Test KM DD\n"
                             "hull len=100 beam=10 free=4 draught=3\n"
                             "bridge at=0.2 len=6 wid=6 hgt=6\n"
                             "funnel at=0.4 len=3 wid=3 hgt=5\n";
    struct Case {
        std::string text;
        // The line to blame: for a missing hull it is the class line, as no other line is at
        // fault, and for a class given twice it is the second class line.
        int line;
        const char* message;
    } cases[] = {
        { good + "main cal=127 guns=1 K@0.1\n", 5, "\"K\" is not a main-turret letter" },
        { good + "main cal=127 guns=1 A@0.1 A@0.2\n", 5, "main turret A given twice" },
        { good + "main cal=127 guns=5 A@0.1\n", 5, "guns must lie from 1 to 4" },
        { good + "main cal=127 A@1.5\n", 5, "position of A must lie from 0 (bow) to 1 (stern)" },
        { good + "sec cal=100 guns=2 P11@0.5\n", 5, "secondary mount number of P11 must lie from 01 to 10" },
        { good + "sec cal=100 guns=2 Q01@0.5\n", 5, "is not a secondary mount" },
        { good + "torp tubes=4 P@0.4 S@0.4 C@0.5 C@0.6 C@0.7\n", 5, "more than four torpedo mounts" },
        { good + "search P03@0.3\n", 5, "is not P01, P02, S01 or S02" },
        { good + "hull len=100 beam=10 free=4 draught=3\n", 5, "second hull line" },
        { good + "funnel at=0.4 len=3 wid=x hgt=5\n", 5, "wid \"x\" is not a number" },
        { good + "mast at=0.3 hgt=10 colour=red\n", 5, "unknown setting colour=" },
        { good + "turret A@0.1\n", 5, "unknown line \"turret\"" },
        { "class Test KM DD\nbridge at=0.2 len=6 wid=6 hgt=6\nfunnel at=0.4 len=3 wid=3 hgt=5\n", 1,
            "class Test has no hull line" },
        { "hull len=100 beam=10 free=4 draught=3\n", 1, "before the first class line" },
        { good + good, 5, "class Test is described twice" },
        { "class Test XX DD\n", 1, "navy XX is not USN, RN, KM or IJN" },
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a model left by an earlier one cannot upset the check
        // that none was written.
        testsupport::ScratchDir scratch;
        const std::string file = scratch.File("Bad.txt");
        ASSERT_TRUE(testsupport::WriteFile(file, c.text));
        int status = 0;
        const std::string output = RunModelMaker(scratch.Path(), { file }, status);
        EXPECT_NE(status, 0) << c.text;
        // Messages begin with path, line number and colons, in the form compilers use.
        const std::string where = file + ":" + std::to_string(c.line) + ": ";
        EXPECT_NE(output.find(where), std::string::npos) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        // The mistake must be found before anything is written, or a failed run would leave a
        // model that looks finished.
        EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/Meshes/Test.z3d"));
    }
}

} // namespace
