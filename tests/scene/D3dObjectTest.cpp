// Objects built from .d3d files: node frames, alternative meshes, lights, strings, posing, bad files.
#include "scene/D3DOBJECT.h"

#include "platform/rm/RmMath.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// RecordBox is a plain function with no object to keep state in, so the messages it catches live
// at namespace scope. They would carry over from one test to the next if SetUp did not clear them.
std::vector<std::string> boxes;
void RecordBox(const char* text)
{
    boxes.push_back(text);
}

// Replaces the error box with a recorder, so that a refused file leaves its text in boxes for the
// test to read. TearDown puts the whole set of services back, because Services() is shared by
// every test in the program.
class D3dObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved before errorBox is replaced; the other way round, TearDown would put RecordBox
        // back.
        saved = Services();
        Services().errorBox = RecordBox;
        boxes.clear();
    }
    void TearDown() override { Services() = saved; }
    std::string Fixture(const char* name) { return testsupport::FixturePath(std::string("scene/") + name); }
    SceneServices saved;
};

TEST_F(D3dObjectTest, BuildsTheNodeTreeWithItsFirstItemsShown)
{
    D3DOBJECT object(Fixture("object_good.d3d").c_str());
    ASSERT_EQ(object.meshNodeCount, 1);
    ASSERT_EQ(object.frameNodeCount, 1);
    ASSERT_EQ(object.lightNodeCount, 1);
    EXPECT_EQ(object.frame, object.meshNodeFrames[0]);
    ASSERT_EQ(object.meshNodeMeshes[0].size(), 2u);
    // The node owns two meshes but its frame shows one: loading attaches item 0, and item 1 waits
    // for ShowMesh.
    ASSERT_EQ(object.frame->Visuals().size(), 1u);
    EXPECT_EQ(object.frame->Visuals()[0], object.meshNodeMeshes[0][0]);
    // Half-transparent pale yellow, one triangle.
    const rm::Mesh* beam = object.meshNodeMeshes[0][0];
    ASSERT_EQ(beam->GroupCount(), 1);
    // The top byte is the alpha: 0x7F is 127 of 255, about one half.
    EXPECT_EQ(beam->GroupColor(0), 0x7FFFFFE5u);
    EXPECT_EQ(beam->Groups()[0].indices.size(), 3u);

    // The frame and light nodes hang below the mesh node; the frame at its first key's position.
    EXPECT_EQ(object.frameNodeFrames[0]->GetParent(), object.meshNodeFrames[0]);
    Vec3 pivot = object.frameNodeFrames[0]->GetPosition(object.meshNodeFrames[0]);
    EXPECT_FLOAT_EQ(pivot.x, 2.0f);
    EXPECT_FLOAT_EQ(pivot.z, 4.0f);
    EXPECT_EQ(object.lightNodeFrames[0]->GetParent(), object.meshNodeFrames[0]);
    ASSERT_NE(object.lightNodeLights[0], nullptr);
    EXPECT_EQ(object.lightNodeLights[0]->Type(), rm::LightType::Spot);
    EXPECT_EQ(object.lightNodeLights[0]->GetFrame(), object.lightNodeFrames[0]);

    // Strings: the table read before the frame node records that node's index.
    EXPECT_STREQ(object.FindString(0, 7), "lamp");
    EXPECT_STREQ(object.FindString(0, 9), "arc");
    // Null is the answer both to an unknown string number at a known node and, below, to a known
    // number at node 3, which this file does not have.
    EXPECT_EQ(object.FindString(0, 8), nullptr);
    EXPECT_EQ(object.FindString(3, 7), nullptr);
    std::vector<D3DOBJECT::StringRecord> found;
    EXPECT_EQ(object.CollectStrings(9, found), 1);
    EXPECT_EQ(found[0].frameNodeIndex, 0);
    // Each kind of node is numbered from 0 on its own, so mesh, frame and light can all be 0. A
    // name is looked for within one kind, and -1 means not found.
    EXPECT_EQ(object.FindMeshNode("BEAM"), 0);
    EXPECT_EQ(object.FindFrameNode("pivot"), 0);
    EXPECT_EQ(object.FindLightNode("Lamp"), 0);
    EXPECT_EQ(object.FindLightNode("Beam"), -1);

    // The second item replaces the first on request.
    EXPECT_TRUE(object.ShowMesh(0, 1));
    ASSERT_EQ(object.frame->Visuals().size(), 1u);
    EXPECT_EQ(object.frame->Visuals()[0], object.meshNodeMeshes[0][1]);
    // Indexes count from 0, so with two meshes 2 is the first one refused. The next line asks for
    // a second frame key and is refused in the same way.
    EXPECT_FALSE(object.ShowMesh(0, 2));
    EXPECT_FALSE(object.SelectFrameKey(0, 1));
    EXPECT_TRUE(object.SelectLightSetting(0, 0));
}

TEST_F(D3dObjectTest, TheGeneratedSearchlightLoads)
{
    D3DOBJECT light(testsupport::GamedataPath("Meshes/SearchLight.d3d").c_str());
    // The streamed part of an expectation is evaluated on failure alone, so front() is not called
    // on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_GE(light.meshNodeCount, 1);
    EXPECT_FALSE(light.frame->Visuals().empty());
}

TEST_F(D3dObjectTest, UpdateTurnsTheFirstNodeHalfRound)
{
    SCENE scene;
    D3DOBJECT object(Fixture("object_good.d3d").c_str());
    scene.AddObject(&object);
    // The node arrays are input: position, yaw and pitch of the object change when Update copies
    // entry 0 across.
    object.meshNodePositions[0] = { 5, 6, 7 };
    object.meshNodeYaw[0] = 90;
    object.meshNodePitch[0] = 10;
    object.Update();
    EXPECT_FLOAT_EQ(object.position.y, 6.0f);
    EXPECT_FLOAT_EQ(object.yaw, 90.0f);
    EXPECT_FLOAT_EQ(object.pitch, 10.0f);
    Vec3 dir, up;
    object.frame->GetOrientation(nullptr, dir, up);
    // Yaw 90 + 180 looks west; the pitch lifts it.
    EXPECT_LT(dir.x, -0.9f);
    // The pitch of 10 gives y = sin 10, about 0.17, and leaves x at -cos 10, about -0.98.
    EXPECT_GT(dir.y, 0.1f);
    scene.RemoveObject(&object);
}

TEST_F(D3dObjectTest, BadFilesAreRefusedWithAClearMessage)
{
    const char* files[] = { "object_truncated.d3d", "object_face_index.d3d", "object_face_material.d3d",
        "object_huge_count.d3d", "object_unknown_kind.d3d", "object_negative_roots.d3d" };
    for (const char* file : files) {
        boxes.clear();
        // Made empty and then loaded by hand, since Load returns a result to check. The zero count
        // and null frame below show that a refused file leaves nothing half built.
        D3DOBJECT object;
        EXPECT_FALSE(object.Load(Fixture(file).c_str())) << file;
        EXPECT_EQ(object.meshNodeCount, 0);
        EXPECT_EQ(object.frame, nullptr);
        // Stops the test here if no message came, because the next line reads boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        // With a start position of 0, rfind can match at the front alone, so this is a test of how
        // the text begins.
        EXPECT_EQ(boxes[0].rfind("Bad object file: ", 0), 0u) << boxes[0];
    }
    boxes.clear();
    // A constructor has no return value, so the message box is how this failure shows.
    D3DOBJECT missing("Meshes\\NoSuchLight.d3d");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cant Open File: Meshes\\NoSuchLight.d3d");
}

} // namespace
