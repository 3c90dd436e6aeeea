/*
 * Checks the Z3D model reader in two ways. Fixture files are read into memory and parsed, and the
 * part list, lookups, bounds and vertex table that come out are compared with known values, while
 * damaged fixtures must leave no parts, an error text and a log entry. The static helpers for
 * plate corners, texture names and texture coordinates need no file and are called straight from
 * tables. A test that needs a model parses it afresh, so no parsed state passes between tests.
 */
#include "scene/Z3dFile.h"

#include "platform/Log.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

Z3dFile LoadFixture(const std::string& name)
{
    Z3dFile file;
    std::string bytes;
    // ASSERT_TRUE cannot stand in a function that returns a value, so an unreadable fixture is
    // recorded as a failure and parsing goes on with whatever the buffer holds.
    EXPECT_TRUE(testsupport::ReadFile(testsupport::FixturePath("scene/" + name), bytes)) << name;
    // The result of Parse is dropped here; callers learn of a refusal from PartCount() and
    // Error(). The name is what the log line shows for the file.
    file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name);
    return file;
}

void ExpectVec(const Vec3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(Z3dFile, ReadsThePartTreeDepthFirst)
{
    const Z3dFile file = LoadFixture("model_good.z3d");
    // The loop below indexes five parts, so a wrong count has to stop the test here.
    ASSERT_EQ(file.PartCount(), 5) << file.Error();
    // Parent is an index into the same flat list and -1 marks a root, so one file may hold
    // several. BarA_01 at index 3 names 2, GunA, which names 0, Hull. Only direct children are
    // counted.
    struct Expected {
        const char* name;
        bool dummy;
        int parent;
        int children;
    } expected[] = {
        { "Hull", false, -1, 2 },
        { "LitF01", true, 0, 0 },
        { "GunA", false, 0, 1 },
        { "BarA_01", false, 2, 0 },
        { "Damage_Hull_L", false, -1, 0 },
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(file.Part(i).name, expected[i].name);
        EXPECT_EQ(file.Part(i).isDummy, expected[i].dummy);
        EXPECT_EQ(file.Part(i).parent, expected[i].parent);
        EXPECT_EQ(file.Part(i).childCount, expected[i].children);
    }
    // The part's name loses the "Dummy_" prefix, while nodeName keeps it as written in the file.
    EXPECT_EQ(file.Part(1).nodeName, "Dummy_LitF01");
    // Millimetres become metres; offsets add up along the parents.
    ExpectVec(file.Part(2).position, 0, 9, -30);
    // The sum runs over parts 3, 2 and 0. GunA gives (0, 9, -30), which leaves (1.5, 1, -2) for
    // the barrel and the hull together.
    ExpectVec(file.OffsetFromRoot(3), 1.5f, 10, -32);
    ExpectVec(file.Part(0).vertices[3], -5, -9, 50);
    EXPECT_EQ(file.Part(2).materials[0].texture, "TURRET.BMP");
    EXPECT_EQ(file.Part(2).materials[0].red, 90);
}

TEST(Z3dFile, FindsPartsByExactName)
{
    const Z3dFile file = LoadFixture("model_good.z3d");
    EXPECT_EQ(file.FindPart("GunA"), 2);
    EXPECT_EQ(file.FindPart("LitF01"), 1);
    // The lookup wants the whole shortened name in the same case. The name with its prefix,
    // another case or a mere beginning gives -1.
    EXPECT_EQ(file.FindPart("Dummy_LitF01"), -1);
    EXPECT_EQ(file.FindPart("guna"), -1);
    EXPECT_EQ(file.FindPart("Gun"), -1);
}

TEST(Z3dFile, BoxSpansEveryPartInItsOwnFrame)
{
    const Z3dFile file = LoadFixture("model_good.z3d");
    ASSERT_FALSE(file.Bounds().empty);
    // The barrel sits 32 m forward of the root, but only its own vertices count.
    ExpectVec(file.Bounds().least, -5, -9, -50);
    ExpectVec(file.Bounds().greatest, 5, 8, 50);
}

TEST(Z3dFile, SwapsTheCornersOfSideDamagePlates)
{
    const Z3dFile file = LoadFixture("model_good.z3d");
    const Z3dPart& plate = file.Part(4);
    // Exchanging corners 1 and 3 turns the order round the plate from 0, 1, 2, 3 to 0, 3, 2, 1.
    ExpectVec(plate.vertices[1], 0, 1, 0);
    ExpectVec(plate.vertices[3], 1, 0, 0);
    // Other four-vertex parts keep their order.
    ExpectVec(file.Part(2).vertices[1], 1, 0, 0);

    // Rows pin down the rule one step at a time: exactly four vertices, and a closing letter in
    // upper case, though a lower-case front is accepted. The two turret rows differ only in TurA,
    // which keeps its corners, and TurP, which swaps them.
    struct Case {
        const char* name;
        size_t vertices;
        bool swaps;
    } cases[] = {
        { "Damage_Hull_L", 4, true },
        { "Damage_Hull_R", 4, true },
        { "damage_hull_B", 4, true },
        { "Damage_Hull_X", 4, false },
        { "Damage_Hull_L", 5, false },
        { "Damage_Hull_l", 4, false },
        { "Damage_TurA_D_T", 4, false },
        { "Damage_TurP_D_T", 4, true },
        { "Damage_HullPA", 4, false },
        { "Dam_L", 4, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Z3dFile::SwapsPlateCorners(c.name, c.vertices), c.swaps) << c.name << " " << c.vertices;
    }
}

TEST(Z3dFile, SplitsVerticesWhoseCornersDisagreeOnTextureCoordinates)
{
    const Z3dFile file = LoadFixture("model_good.z3d");
    std::vector<Z3dTableVertex> table;
    std::vector<uint32_t> corners;
    ASSERT_TRUE(Z3dFile::BuildVertexTable(file.Part(2), table, corners));
    // The second face meets vertex 2 with (1, 1) where the first gave it (1, 0).
    ASSERT_EQ(table.size(), 5u);
    // Three corners per face. The first four table entries keep the numbers of the part's own
    // vertices and the split copy goes to the end, so the second face, 0, 2, 3, becomes 0, 4, 3.
    EXPECT_EQ(corners, (std::vector<uint32_t> { 0, 1, 2, 0, 4, 3 }));
    EXPECT_FLOAT_EQ(table[4].x, 1);
    EXPECT_FLOAT_EQ(table[4].y, 1);
    EXPECT_FLOAT_EQ(table[4].u, 1);
    EXPECT_FLOAT_EQ(table[4].v, 1);
    // The original entry must keep the coordinates of the face that reached it first.
    EXPECT_FLOAT_EQ(table[2].v, 0);
}

TEST(Z3dFile, TextureNamesFollowTheVariantOfHullAndGunParts)
{
    // The result is in upper case with a BMP extension, and a variant other than -1 goes in as
    // "_2" before it. "Hull" must match exactly, whereas a name beginning with "Gun" counts in
    // either case.
    struct Case {
        const char* material;
        const char* part;
        int variant;
        const char* file;
    } cases[] = {
        { "HullTex.bmp", "Hull", 2, "HULLTEX_2.BMP" },
        { "HULLTEX.BMP", "GunA", 2, "HULLTEX_2.BMP" },
        { "HULLTEX.BMP", "gunP01", 7, "HULLTEX_7.BMP" },
        { "HULLTEX.BMP", "hull", 2, "HULLTEX.BMP" },
        { "HULLTEX.BMP", "HullBot", 2, "HULLTEX.BMP" },
        { "HULLTEX.BMP", "BarA_01", 2, "HULLTEX.BMP" },
        { "HULLTEX.BMP", "Hull", -1, "HULLTEX.BMP" },
        { "deck.tga", "Deck", -1, "DECK.BMP" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Z3dFile::TextureFileName(c.material, c.part, c.variant), c.file) << c.material << " " << c.part;
    }
}

TEST(Z3dFile, TextureCoordinatesStayInsideTheEdges)
{
    EXPECT_FLOAT_EQ(Z3dFile::MeshTexCoord(4095), 0.995f);
    EXPECT_FLOAT_EQ(Z3dFile::MeshTexCoord(0), 0.005f);
    // Below zero the same 0.005 is added rather than the value being clamped: -100 / 4095 is about
    // -0.0244, which gives about -0.0194. Values well inside, such as 2048, are only divided by
    // 4095.
    EXPECT_FLOAT_EQ(Z3dFile::MeshTexCoord(-100), 0.005f - 100 / 4095.0f);
    EXPECT_FLOAT_EQ(Z3dFile::MeshTexCoord(2048), 2048 / 4095.0f);
}

TEST(Z3dFile, RefusesCorruptFilesWithAClearMessage)
{
    // Each message is a fragment looked for within the error. Indices count from 0, so vertex 3 of
    // 3 is the first one out of range.
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        { "model_truncated_header.z3d", "20 bytes left, a node header needs 52" },
        { "model_truncated_faces.z3d", "face 1 of 2 runs past the end of the file" },
        { "model_missing_child.z3d", "file ends before the last 1 children of part \"GunA\"" },
        { "model_vertex_index.z3d", "face 0 refers to vertex 3 of 3" },
        { "model_material_index.z3d", "face 0 refers to material 1 of 1" },
        { "model_no_material.z3d", "face 0 refers to material 0 of 0" },
        { "model_name_unterminated.z3d", "node name is not terminated" },
        { "model_short_texture.z3d", "texture name \"ab\" of material 0 is shorter than its extension" },
        { "model_vertex_overrun.z3d", "split its 1 vertices into more than four times as many" },
    };
    for (const Case& c : cases) {
        platform::LogCapture log;
        const Z3dFile file = LoadFixture(c.file);
        // Refusal is all or nothing: the missing child is noticed at GunA, after other nodes have
        // been read, and still no part may remain.
        EXPECT_EQ(file.PartCount(), 0) << c.file;
        EXPECT_NE(file.Error().find(c.message), std::string::npos) << c.file << ": " << file.Error();
        EXPECT_TRUE(log.Contains(std::string("Z3dFile::Parse() - ") + c.file)) << log.Text();
    }
}

TEST(Z3dFile, RefusesEmptyAndMissingFiles)
{
    Z3dFile file;
    EXPECT_FALSE(file.Parse(nullptr, 0, "empty.z3d"));
    EXPECT_NE(file.Error().find("empty file"), std::string::npos);
    // The capture starts after the first refusal, so only the output of Load can satisfy the check
    // below.
    platform::LogCapture log;
    EXPECT_FALSE(file.Load("Meshes\\NoSuchShip.z3d"));
    EXPECT_TRUE(log.Contains("Cant Open File: Meshes\\NoSuchShip.z3d"));
}

} // namespace
