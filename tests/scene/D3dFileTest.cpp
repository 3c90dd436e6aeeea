/*
 * Parses small fixture files and checks the nodes, string tables, lookups and bounds that a
 * D3dFile holds afterwards, or the error it reports for corrupt bytes. LoadFixture does not check
 * the outcome of Parse, so it serves good and corrupt files alike and leaves Error() to the tests.
 * Three tests read object_good.d3d, so a change to that fixture can touch them all.
 */
#include "scene/D3dFile.h"

#include "platform/Log.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

D3dFile LoadFixture(const std::string& name)
{
    D3dFile file;
    std::string bytes;
    EXPECT_TRUE(testsupport::ReadFile(testsupport::FixturePath("scene/" + name), bytes)) << name;
    // bytes ends with this function, so whatever the tests read from the returned file must be its
    // own copy. The name is passed on for the log line that a refusal writes.
    file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name);
    return file;
}

TEST(D3dFile, ReadsNodesItemsAndStringTables)
{
    const D3dFile file = LoadFixture("object_good.d3d");
    ASSERT_TRUE(file.Error().empty()) << file.Error();
    ASSERT_EQ(file.MeshNodes().size(), 1u);
    const D3dNode& beam = file.MeshNodes()[0];
    EXPECT_EQ(beam.name, "Beam"); // the text block before it is skipped whole
    ASSERT_EQ(beam.meshes.size(), 2u);
    EXPECT_EQ(beam.meshes[0].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(beam.meshes[0].materials[0].transparency, 0.5f);
    EXPECT_EQ(beam.meshes[1].faces[0].corner[1], 2);

    ASSERT_EQ(file.FrameNodes().size(), 1u);
    const D3dNode& pivot = file.FrameNodes()[0];
    // A parent is given by its kind and its index within that kind, so mesh 0 is Beam.
    EXPECT_EQ(pivot.parentKind, d3dMesh);
    EXPECT_EQ(pivot.parentIndex, 0);
    ASSERT_EQ(pivot.keys.size(), 1u);
    EXPECT_FLOAT_EQ(pivot.keys[0].position.z, 4);
    EXPECT_FLOAT_EQ(pivot.keys[0].direction.z, 1);

    ASSERT_EQ(file.LightNodes().size(), 1u);
    EXPECT_EQ(file.LightNodes()[0].lights[0].type, 3);
    EXPECT_FLOAT_EQ(file.LightNodes()[0].lights[0].colour.x, 1);

    // The string table was read before the frame node took index 0.
    ASSERT_EQ(file.StringTables().size(), 1u);
    EXPECT_EQ(file.StringTables()[0].frameNodeIndex, 0);
    // Strings are found by frame node index and then by number. Number 8 is not in the table and
    // node 1 has no table, and both give null; hence the check before the pointer is used.
    ASSERT_NE(file.FindString(0, 9), nullptr);
    EXPECT_EQ(*file.FindString(0, 9), "arc");
    EXPECT_EQ(*file.FindString(0, 7), "lamp");
    EXPECT_EQ(file.FindString(0, 8), nullptr);
    EXPECT_EQ(file.FindString(1, 7), nullptr);
}

TEST(D3dFile, FindsNodesWithoutRegardToCase)
{
    const D3dFile file = LoadFixture("object_good.d3d");
    EXPECT_EQ(file.FindMeshNode("BEAM"), 0);
    EXPECT_EQ(file.FindFrameNode("pivot"), 0);
    EXPECT_EQ(file.FindLightNode("Lamp"), 0);
    // Each kind has its own list: Pivot is a frame node, so the search among mesh nodes gives -1.
    EXPECT_EQ(file.FindMeshNode("Pivot"), -1);
    EXPECT_EQ(file.FindFrameNode("Box"), -1); // boxes are read and dropped
}

TEST(D3dFile, BoxCoversOnlyTheFirstMeshOfEachNode)
{
    const D3dFile file = LoadFixture("object_good.d3d");
    ASSERT_FALSE(file.BoundsEmpty());
    EXPECT_FLOAT_EQ(file.BoundsLeast().z, -5);
    EXPECT_FLOAT_EQ(file.BoundsGreatest().x, 1);
    EXPECT_FLOAT_EQ(file.BoundsGreatest().y, 1);
}

TEST(D3dFile, RefusesCorruptFilesWithAClearMessage)
{
    // Indices count from 0, so vertex 3 of 3 is one past the end. 2147483647 is the largest signed
    // 32-bit number, a count that has to be refused before memory is taken for it.
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        { "object_trailing.d3d", "3 bytes after the last node" },
        { "object_truncated.d3d", "item count 2 does not fit the file" },
        { "object_face_index.d3d", "face 0 refers to vertex 3 of 3" },
        { "object_face_material.d3d", "face 0 refers to material -1 of 1" },
        { "object_huge_count.d3d", "2147483647 vertices" },
        { "object_box_children.d3d", "a box node cannot have children" },
        { "object_unknown_kind.d3d", "unknown kind 9" },
        { "object_no_items.d3d", "a frame node needs at least one item, has 0" },
        { "object_negative_roots.d3d", "root count -1 does not fit the file" },
    };
    for (const Case& c : cases) {
        // Made anew for each case and before the file is parsed, so that it catches the message of
        // this file.
        platform::LogCapture log;
        const D3dFile file = LoadFixture(c.file);
        // A refusal leaves no nodes behind, even for object_trailing.d3d, where the error comes to
        // light after the last node has been read.
        EXPECT_TRUE(file.MeshNodes().empty()) << c.file;
        EXPECT_NE(file.Error().find(c.message), std::string::npos) << c.file << ": " << file.Error();
        EXPECT_TRUE(log.Contains(std::string("D3dFile::Parse() - ") + c.file)) << log.Text();
    }
}

} // namespace
