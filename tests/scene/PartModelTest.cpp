// Models as ships own them: the headless model and the drawn SPATIALOBJECT read the same
// file alike, behave alike under the owner's calls, and the maker chooses between them.
#include "engine/Engine3D.h"
#include "platform/Log.h"
#include "scene/HeadlessModel.h"
#include "scene/SCENE.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::string Fixture(const char* name)
{
    return testsupport::FixturePath(std::string("scene/") + name);
}

// To the bit: both implementations must give the same floats.
void ExpectSameVec(const Vec3& a, const Vec3& b, const std::string& what)
{
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.z, b.z) << what;
}

// Millimetres of the file turned into metres.
void ExpectVec(const Vec3& a, const Vec3& b, const std::string& what)
{
    EXPECT_FLOAT_EQ(a.x, b.x) << what;
    EXPECT_FLOAT_EQ(a.y, b.y) << what;
    EXPECT_FLOAT_EQ(a.z, b.z) << what;
}

// Every model of a few generated classes, at every level of detail: the same parts, offsets and
// boxes, to the bit, whichever implementation read it.
TEST(PartModel, HeadlessAndDrawnModelsOfAClassAgree)
{
    const char* classes[] = { "Bismarck", "Fletcher", "Atlanta", "Hipper_I", "RN_Transport", "Kongo" };
    int compared = 0;
    for (const char* key : classes) {
        for (const char* level : { "", "_M", "_L" }) {
            std::string path = testsupport::GamedataPath(std::string("Meshes/") + key + level + ".z3d");
            // A missing level is passed over here, but the count at the end decides whether that
            // was acceptable.
            if (!std::filesystem::exists(path))
                continue;
            SCOPED_TRACE(path);
            HeadlessModel headless;
            SPATIALOBJECT drawn;
            // Assertions rather than expectations: everything below indexes parts, which makes
            // sense only if both loads worked and the part counts agree.
            ASSERT_TRUE(headless.Load(path.c_str(), nullptr, -1));
            ASSERT_TRUE(drawn.Load(path.c_str(), nullptr, -1));
            ASSERT_EQ(headless.PartCount(), drawn.PartCount());
            ASSERT_GT(headless.PartCount(), 5);
            for (int i = 0; i < headless.PartCount(); ++i) {
                const std::string& name = headless.PartName(i);
                EXPECT_EQ(name, drawn.PartName(i));
                // Compared with each other and not with i, so that if a name occurs twice both
                // models must still pick the same part.
                EXPECT_EQ(headless.FindPart(name.c_str()), drawn.FindPart(name.c_str())) << name;
                ExpectSameVec(headless.PartOffset(i), drawn.PartOffset(i), name + " offset");
                Vec3 hl, hg, dl, dg;
                bool headlessMesh = headless.PartMeshBounds(i, hl, hg);
                // The two must agree on whether the part has a mesh before the boxes are compared;
                // without a mesh there are no bounds to read.
                ASSERT_EQ(headlessMesh, drawn.PartMeshBounds(i, dl, dg)) << name;
                if (headlessMesh) {
                    ExpectSameVec(hl, dl, name + " mesh least");
                    ExpectSameVec(hg, dg, name + " mesh greatest");
                }
            }
            for (int k = 0; k < 8; ++k)
                ExpectSameVec(headless.PlacedBox()[k], drawn.PlacedBox()[k], "box corner " + std::to_string(k));
            ++compared;
        }
    }
    // With no file at all the test counts as skipped, since nothing was compared.
    if (compared == 0)
        GTEST_SKIP() << "the generated data set is not built";
    // Once one file is found all must be there: 6 classes at 3 levels make 18 comparisons, so a
    // half-built data set fails.
    EXPECT_EQ(compared, 3 * static_cast<int>(std::size(classes)));
}

// Runs every test below once for each maker, through the PartModel interface alone, so both
// implementations answer to the same expected values.
class PartModelCalls : public testing::TestWithParam<PartModelMaker> {
protected:
    // The first call fetches the maker function, the second runs it; the pointer then owns the new
    // model until the test ends.
    std::unique_ptr<PartModel> model { GetParam()() };
};

TEST_P(PartModelCalls, PartsOffsetsAndTheBoxOfAModel)
{
    ASSERT_TRUE(model->Load(Fixture("model_good.z3d").c_str(), nullptr, -1));
    ASSERT_EQ(model->PartCount(), 5);
    const char* names[] = { "Hull", "LitF01", "GunA", "BarA_01", "Damage_Hull_L" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(model->PartName(i), names[i]);
    // Index 5 is one past the last part and gives an empty name.
    EXPECT_EQ(model->PartName(5), "");
    EXPECT_EQ(model->FindPart("BarA_01"), 3);
    // Part names are matched with their letter case, so this spelling finds nothing and gives -1.
    EXPECT_EQ(model->FindPart("bara_01"), -1);
    // The barrel hangs on the gun: its offset is the sum of both.
    ExpectVec(model->PartOffset(3), { 1.5f, 10.0f, -32.0f }, "barrel");
    ExpectVec(model->PartOffset(0), {}, "root");
    Vec3 least, greatest;
    EXPECT_FALSE(model->PartMeshBounds(1, least, greatest)) << "a dummy shows no mesh";
    ASSERT_TRUE(model->PartMeshBounds(0, least, greatest));
    ExpectVec(least, { -5.0f, -9.0f, -50.0f }, "hull least");
    ExpectVec(greatest, { 5.0f, 8.0f, 50.0f }, "hull greatest");
    // The placed box reaches over the barrel and the plate, which the hull's own box does not.
    const Vec3* box = model->PlacedBox();
    // Corner 3 has the least value on all three axes and corner 5 the greatest, so these two
    // describe the whole box. Its 6 and 11 exceed the hull's own 5 and 8.
    ExpectVec(box[3], { -5.0f, -9.0f, -50.0f }, "least corner");
    ExpectVec(box[5], { 6.0f, 11.0f, 50.0f }, "greatest corner");
}

TEST_P(PartModelCalls, PoseHidingAndShowing)
{
    ASSERT_TRUE(model->Load(Fixture("model_good.z3d").c_str(), nullptr, -1));
    model->SetRootPosition({ 100.0f, 0.0f, -20.0f });
    model->SetPartYaw(0, 90.0f);
    model->SetPartPitch(3, -7.0f);
    model->SetPartRoll(0, 12.0f);
    model->SetPartScale(4, { 2.0f, 2.0f, 2.0f });
    model->Update();
    ExpectVec(model->RootPosition(), { 100.0f, 0.0f, -20.0f }, "root");
    // Compared exactly: the angles must come back as they were set, even after Update has used
    // them.
    EXPECT_EQ(model->PartYaw(0), 90.0f);
    EXPECT_EQ(model->PartPitch(3), -7.0f);
    EXPECT_EQ(model->PartRoll(0), 12.0f);
    // Indexes out of range read 0 and change nothing.
    model->SetPartYaw(5, 30.0f);
    // -1 is also what FindPart returns for an unknown name, so such a result may be passed
    // straight on without effect.
    model->SetPartYaw(-1, 30.0f);
    EXPECT_EQ(model->PartYaw(5), 0.0f);
    EXPECT_EQ(model->PartYaw(-1), 0.0f);

    model->HidePart("GunA");
    EXPECT_FALSE(model->PartShown(2));
    EXPECT_TRUE(model->PartShown(3)) << "hiding a part leaves its children's flags";
    // A part hidden by name can be shown again by index; both reach the same flag.
    model->ShowPart(2);
    EXPECT_TRUE(model->PartShown(2));
    // The root and two indexes outside the model. Every hiding is followed by a showing, and
    // afterwards the root must still read as shown.
    for (int part : { 0, -1, 5 }) {
        model->HidePart(part);
        model->ShowPart(part);
    }
    // An unknown name changes nothing.
    model->HidePart("NoSuchPart");
    EXPECT_TRUE(model->PartShown(0));
    EXPECT_FALSE(model->PartShown(5));
}

TEST_P(PartModelCalls, AModelThatCannotBeReadGetsABareRoot)
{
    platform::LogCapture log;
    EXPECT_FALSE(model->Load(Fixture("no_such_model.z3d").c_str(), nullptr, -1));
    EXPECT_FALSE(model->Load(Fixture("model_truncated_faces.z3d").c_str(), nullptr, -1));
    // Neither failure may leave parts behind, including those read before the second file broke
    // off.
    EXPECT_EQ(model->PartCount(), 0);
    // Gives the owner one part to place and ask about, so that the calls below work without a
    // model file.
    model->AddBareRoot("Root");
    ASSERT_EQ(model->PartCount(), 1);
    EXPECT_EQ(model->PartName(0), "Root");
    Vec3 least, greatest;
    EXPECT_FALSE(model->PartMeshBounds(0, least, greatest));
    // With no mesh to measure, all eight corners are zero, not the extreme start values of a
    // search for least and greatest.
    for (int k = 0; k < 8; ++k)
        ExpectVec(model->PlacedBox()[k], {}, "corner of an empty box");
    model->SetRootPosition({ 1.0f, 2.0f, 3.0f });
    model->Update();
    ExpectVec(model->RootPosition(), { 1.0f, 2.0f, 3.0f }, "bare root");
    // The owner reloads into the emptied model.
    model->Destructor();
    // Destructor() is an ordinary method that empties the model. The object itself lives on, which
    // is why it can be loaded again; the unique_ptr ends it later.
    EXPECT_EQ(model->PartCount(), 0);
    ASSERT_TRUE(model->Load(Fixture("model_good.z3d").c_str(), nullptr, -1));
    EXPECT_EQ(model->PartCount(), 5);
}

TEST_P(PartModelCalls, ALoadedModelIsFiledInTheScene)
{
    SCENE scene;
    ASSERT_TRUE(model->Load(Fixture("model_good.z3d").c_str(), nullptr, -1));
    scene.AddObject(model.get());
    EXPECT_TRUE(scene.Contains(model.get()));
    EXPECT_EQ(model->frame->GetParent(), scene.objectFrame);
    // The scene is a local and ends before the fixture's model, so the model is taken out while
    // both exist.
    scene.RemoveObject(model.get());
    EXPECT_FALSE(scene.Contains(model.get()));
}

// The two parameters are function pointers, so the name generator turns them into the readable
// suffixes Headless and Drawn.
INSTANTIATE_TEST_SUITE_P(Makers, PartModelCalls, testing::Values(MakeHeadlessModel, MakeSpatialObject),
    [](const testing::TestParamInfo<PartModelMaker>& info) {
        return info.param == MakeHeadlessModel ? std::string("Headless") : std::string("Drawn");
    });

// Headless until the engine makes its 3D device, drawn while it has one, headless again after.
TEST(PartModel, TheEngineChoosesWhatModelsAreMade)
{
    // Wraps each new model so that it is deleted at the end of the expectation that asked for it.
    // The cast result is compared with null there and then, and not kept.
    auto made = [] { return std::unique_ptr<PartModel>(MakePartModel()); };
    EXPECT_NE(dynamic_cast<HeadlessModel*>(made().get()), nullptr);
    {
        Engine3D engine;
        Engine3DSettings settings;
        settings.backend = rm::BackendKind::Null;
        ASSERT_TRUE(engine.Init(settings));
        // The same call as before the engine, now with another result: the choice is made at each
        // call and not once at the start.
        EXPECT_NE(dynamic_cast<SPATIALOBJECT*>(made().get()), nullptr);
        EXPECT_EQ(GetScene(), engine.scene);
    }
    EXPECT_NE(dynamic_cast<HeadlessModel*>(made().get()), nullptr);
    EXPECT_NE(GetScene(), nullptr) << "a scene of its own without an engine";
    // A maker set by hand is used even though no engine exists.
    SetPartModelMaker(MakeSpatialObject);
    EXPECT_NE(dynamic_cast<SPATIALOBJECT*>(made().get()), nullptr);
    // Null returns the choice to the default. The setting is shared by the whole program, so
    // leaving it would change the models other tests get.
    SetPartModelMaker(nullptr);
    EXPECT_NE(dynamic_cast<HeadlessModel*>(made().get()), nullptr);
}

} // namespace
