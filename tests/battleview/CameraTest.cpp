/*
 * Drives the battle camera directly, without a panel or a drawn picture, and checks its pose, its
 * modes, its reports and its saved record. Most tests set the type and view points by hand, run
 * one step such as ApplyViewPoint or a number of Update frames of 0.05 s, and compare the result
 * with worked numbers. Event tests go in through ReportShipEvent, which may post a line in the
 * shared report list and may cut to the event view, and Update later ends that cut. The world, the
 * report list, the scene services and the frame rate average are shared state, so the fixture
 * resets some of it and tests put back what they change beyond that.
 */
#include "CameraFixture.h"
#include "battle/CameraRecord.h"
#include "battle/SavedGame.h"
#include "platform/rm/Device.h"
#include "platform/rm/RmMath.h"
#include "platform/rm/Viewport.h"
#include "scene/DamageEffects.h"
#include "scene/Flares.h"
#include "scene/SceneServices.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstring>

using namespace cameratest;
using rm::operator+;
using rm::operator-;
using rm::operator*;

namespace {

// Distance over the sea surface; height is left out so that range and altitude can be checked
// apart.
float Horizontal(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

TEST(CameraAngles, WrapAndSignedDifference)
{
    // Both ends of the range can come out: 360 wraps to 0, but -360 and -720 come back as 360. NaN
    // becomes 0, so a bad angle does not spread.
    struct Case {
        float in, wrapped;
    } cases[] = { { -360.0f, 360.0f }, { 360.0f, 0.0f }, { 725.0f, 5.0f }, { -10.0f, 350.0f }, { 0.0f, 0.0f },
        { -720.0f, 360.0f }, { NAN, 0.0f } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapAngle(c.in), c.wrapped) << c.in;
    // The result is the first angle minus the second by the shorter way round: 10 - 350 = -340,
    // which is the same turn as +20.
    EXPECT_FLOAT_EQ(SignedAngleDifference(10.0f, 350.0f), 20.0f);
    EXPECT_FLOAT_EQ(SignedAngleDifference(350.0f, 10.0f), -20.0f);
}

TEST(CameraAngles, AFrameTimeOfZeroCountsThirtyFramesASecond)
{
    ResetAverageFrameRate();
    // The average starts at 20 after a reset and a new frame weighs one eighth. A zero time would
    // divide by zero, so it counts as 30 a second: (140 + 30) / 8 = 21.25.
    EXPECT_FLOAT_EQ(AverageFrameRate(0.0f), (20.0f * 7 + 30.0f) / 8.0f);
    ResetAverageFrameRate();
}

TEST(CameraAngles, AimAnglesKeepsBothAnglesForAZeroLook)
{
    // The angles are passed in and overwritten only when the look has a direction, so the starting
    // values must be ones the function would not produce by chance.
    float pitch = 12.0f, heading = 34.0f;
    AimAngles(Vec3 { 5, 5, 5 }, Vec3 { 5, 5, 5 }, pitch, heading);
    EXPECT_EQ(pitch, 12.0f);
    EXPECT_EQ(heading, 34.0f);
    // Straight up has a pitch but no horizontal direction, so only the pitch is checked.
    AimAngles(Vec3 {}, Vec3 { 0, 100, 0 }, pitch, heading);
    EXPECT_FLOAT_EQ(pitch, 90.0f);
}

TEST_F(CameraFixture, ResetStandsBehindTheSelectedShipInTheOwnShipView)
{
    const Ship* s = S(0, 0);
    EXPECT_EQ(camera->type, CAM_OWNSHIP);
    EXPECT_EQ(camera->gliding, 1);
    EXPECT_FLOAT_EQ(camera->glideTime, 1.0f);
    // The reset pose itself, before any frame moved it.
    CAMERA fresh;
    // This camera was made after the battle was set up, so it has to be reset by hand to get its
    // starting pose.
    fresh.ResetForBattle();
    Vec3 p = fresh.position;
    EXPECT_NEAR(Horizontal(p, s->GetPosition()), 750.0f, 0.1f);
    EXPECT_NEAR(p.y - s->GetPosition().y, 300.0f, 0.01f);
    float off = SignedAngleDifference(HeadingOfVector(p - s->GetPosition()), s->GetHeading() + 180.0f);
    // The camera stands ten degrees off dead astern. The absolute value accepts either side.
    EXPECT_NEAR(std::fabs(off), 10.0f, 0.01f);
    for (const CameraViewPoint& v : fresh.shipViews)
        EXPECT_FLOAT_EQ(v.orbitAngle, 180.0f);
}

TEST_F(CameraFixture, SetModeRefusesTheEventCameraOverPlotsAndTheFreeCamera)
{
    // The type is written directly so that the test starts in each mode without passing through
    // SetMode's own rules.
    for (int from : { CAM_TORPEDOPLOT, CAM_NAVPLOT, CAM_FREE }) {
        camera->type = from;
        EXPECT_FALSE(camera->SetMode(CAM_EVENT, 0)) << from;
        EXPECT_EQ(camera->type, from);
    }
    camera->type = CAM_OWNSHIP;
    camera->subMode = SHIPVIEW_TARGET;
    // Valid sub-modes are 0 to 2. The other tests also pass 3 when they mean no particular
    // sub-mode.
    EXPECT_TRUE(camera->SetMode(CAM_SHIPVIEW, 3));
    EXPECT_EQ(camera->type, CAM_SHIPVIEW);
    EXPECT_EQ(camera->subMode, SHIPVIEW_TARGET) << "an unknown sub-mode keeps the one before";
}

TEST_F(CameraFixture, EnteringTheFreeCameraKeepsThePicture)
{
    // Thirty frames make 1.5 s, longer than the opening glide of one second, so the pose has
    // settled before it is compared.
    for (int i = 0; i < 30; ++i)
        camera->Update(0.05f);
    // Offsets that are not zero are what make this a real check: the free camera has to take them
    // into its own base pose or the picture would jump.
    camera->ownShipOffset.position = Vec3 { 30.0f, 20.0f, -10.0f };
    camera->ownShipOffset.heading = 15.0f;
    camera->ownShipOffset.pitch = -5.0f;
    Vec3 p = camera->GetPosition();
    float h = camera->GetHeading(), q = camera->GetPitch();
    ASSERT_TRUE(camera->SetMode(CAM_FREE, 3));
    EXPECT_EQ(camera->typeBeforeFree, CAM_OWNSHIP);
    Vec3 after = camera->GetPosition();
    EXPECT_FLOAT_EQ(after.x, p.x);
    EXPECT_FLOAT_EQ(after.y, p.y);
    EXPECT_FLOAT_EQ(after.z, p.z);
    EXPECT_FLOAT_EQ(camera->GetHeading(), h);
    EXPECT_FLOAT_EQ(camera->GetPitch(), q);
    // The old offset now sits in the base pose, so the free camera's own offset starts from zero;
    // keeping both would count it twice.
    EXPECT_EQ(camera->freeOffset.position.x, 0.0f);
}

TEST_F(CameraFixture, GlidesMoveAShareOfTheWayAndLongMovesJump)
{
    camera->type = CAM_FIXED;
    camera->position = Vec3 {};
    camera->fixedView.position = Vec3 { 1600.0f, 0.0f, 0.0f };
    // At 20 frames a second a glide of 2 s gives a divisor of 16, and each frame covers that share
    // of what is left: 1600 / 16 = 100.
    camera->StartGlide(2.0f);
    camera->ApplyViewPoint(0.05f);
    EXPECT_FLOAT_EQ(camera->position.x, 100.0f) << "k = 20 x 2 x 0.4 = 16";
    // Less time is left than the frame takes, so this frame must finish the move instead of taking
    // another share.
    camera->glideTime = 0.01f;
    camera->ApplyViewPoint(0.05f);
    EXPECT_FLOAT_EQ(camera->position.x, 1600.0f) << "the last frame goes the whole way";

    struct Case {
        uint8_t alwaysGlide;
        float distance;
        bool jumps;
    } cases[] = { { 0, 5000.0f, true }, { 1, 5000.0f, false }, { 0, 4000.0f, false } };
    // A move of 4000 still glides and one of 5000 jumps, unless alwaysGlide is set. A gliding
    // frame covers only a sixteenth, 312.5 of 5000, so equality with the full distance tells the
    // two apart.
    for (const Case& c : cases) {
        camera->alwaysGlide = c.alwaysGlide;
        camera->position = Vec3 {};
        camera->fixedView.position = Vec3 { c.distance, 0.0f, 0.0f };
        camera->StartGlide(2.0f);
        camera->ApplyViewPoint(0.05f);
        EXPECT_EQ(camera->position.x == c.distance, c.jumps) << c.distance << " " << int(c.alwaysGlide);
    }
}

TEST_F(CameraFixture, ShipsBehindTheCameraAreCulledOnlyBeyondAKilometre)
{
    Ship* cruiser = S(1, 0);
    Vec3 at = cruiser->GetPosition();
    camera->type = CAM_FIXED;
    camera->heading = 0.0f;
    struct Case {
        float behind;
        int level;
        bool inView;
    } cases[] = { { 900.0f, 3, true }, { 1100.0f, 3, false }, { -5000.0f, 3, true }, { -5000.0f, 0, false } };
    for (const Case& c : cases) {
        // The camera looks along +z, so adding to z puts the ship behind it and a negative value
        // puts the ship ahead.
        camera->position = Vec3 { at.x, 50.0f, at.z + c.behind };
        w.visibleToPlayer[1][0] = c.level;
        float d = 0.0f;
        EXPECT_EQ(camera->IsShipInView(cruiser, d), c.inView) << c.behind << " level " << c.level;
        camera->CullShipVisuals();
        // Culling works on the detail level in use: its visible flag and its place in the scene
        // have to agree, whichever way the case goes.
        EXPECT_EQ(cruiser->GetCurrentLOD()->visible, c.inView ? 1 : 0);
        EXPECT_EQ(GetScene()->Contains(cruiser->GetCurrentLOD()), c.inView);
    }
    // Drawing and gameplay keep separate flags. If culling wrote this one, turning the camera
    // would change the battle.
    uint8_t saved = cruiser->visible;
    camera->CullShipVisuals();
    EXPECT_EQ(cruiser->visible, saved) << "the ship's own flag is the battle's";
}

TEST_F(CameraFixture, DamageSmokeShowsWithinTwoAndAHalfKilometresAndFiresWithinEleven)
{
    Ship* cruiser = S(1, 0);
    Turret* turret = nullptr;
    // The first turret that is present will do, since the hull's smoke and a turret's smoke follow
    // the same range rule.
    for (Turret& t : cruiser->mainTurrets) {
        if (t.present && !turret)
            turret = &t;
    }
    ASSERT_NE(turret, nullptr);
    // The effects are hung on the ship by hand, in arbitrary slots, so that no damage has to be
    // simulated.
    cruiser->damageSmoke[0][0] = new BLACKSMOKE();
    cruiser->fireEffect[2][1] = new EXPLOSION();
    turret->damageSmoke = new BLACKSMOKE();
    Vec3 at = cruiser->GetPosition();
    camera->type = CAM_FIXED;
    camera->heading = 0.0f;
    struct Case {
        float ahead; // metres from the camera along its view
        int level;
        bool smoke, fire;
    } cases[] = { { 2400.0f, 3, true, true }, { 2600.0f, 3, false, true }, { 10900.0f, 3, false, true },
        { 11100.0f, 3, false, false }, { 500.0f, 0, false, false }, { -1500.0f, 3, false, false },
        { 1000.0f, 3, true, true } };
    // The pairs straddle the limits: 2400 and 2600 for smoke, 10900 and 11100 for fire. Contact
    // level 0 hides both even at 500, and so does being behind the camera by more than a
    // kilometre. The last case shows that a hidden effect comes back.
    for (const Case& c : cases) {
        camera->position = Vec3 { at.x, 50.0f, at.z - c.ahead };
        w.visibleToPlayer[1][0] = c.level;
        camera->CullShipVisuals();
        EXPECT_EQ(cruiser->damageSmoke[0][0]->inView, c.smoke ? 1 : 0) << c.ahead << " level " << c.level;
        EXPECT_EQ(turret->damageSmoke->inView, c.smoke ? 1 : 0) << c.ahead << " level " << c.level;
        EXPECT_EQ(cruiser->fireEffect[2][1]->inView, c.fire ? 1 : 0) << c.ahead << " level " << c.level;
    }
    // A hidden column starts no puff; shown again, it goes on.
    BLACKSMOKE& column = *cruiser->damageSmoke[0][0];
    // The column has to be started before its puffs can tell anything; otherwise none would appear
    // in range either.
    column.Init(1.0f);
    column.Start();
    // At 3000 the column is past the smoke limit, so a full second of updates must leave each puff
    // slot empty.
    camera->position = Vec3 { at.x, 50.0f, at.z - 3000.0f };
    camera->CullShipVisuals();
    for (int i = 0; i < 10; ++i)
        column.Update(at, 0.1f);
    for (uint8_t live : column.puffLive)
        EXPECT_EQ(live, 0);
    // The same column is moved back within range without a new Start, and the same second of
    // updates must now produce puffs.
    camera->position = Vec3 { at.x, 50.0f, at.z - 1000.0f };
    camera->CullShipVisuals();
    for (int i = 0; i < 10; ++i)
        column.Update(at, 0.1f);
    int live = 0;
    for (uint8_t l : column.puffLive)
        live += l;
    EXPECT_GT(live, 0);
    // The pointers are cleared before the effects are destroyed, so the ship and turret are not
    // left pointing at them.
    cruiser->damageSmoke[0][0] = nullptr;
    cruiser->fireEffect[2][1] = nullptr;
    turret->damageSmoke = nullptr;
    DestroyAllBlackSmoke();
    DestroyAllExplosions();
}

TEST_F(CameraFixture, StepOrbitSnapsToTheNearestEighth)
{
    Ship* s = S(0, 0);
    camera->type = CAM_OWNSHIP;
    camera->ownShipView.ship = s;
    // The standing angle is rounded to a multiple of 45 and the steps are added: 100 rounds to 90,
    // and one step gives 135. The halfway angle 112.5 rounds up. One step back from 0 wraps to
    // 315. A count of 100 ends at 180, where two steps lead, while the full count would give 270,
    // so the count is limited.
    struct Case {
        float standing; // degrees off the reference heading
        int steps;
        float orbit;
    } cases[] = { { 100.0f, 1, 135.0f }, { 112.4f, 0, 90.0f }, { 112.5f, 0, 135.0f }, { 100.0f, 100, 180.0f },
        { 10.0f, -1, 315.0f } };
    for (const Case& c : cases) {
        // The orbit is measured from the reference heading and from where the eye really stands,
        // so both the heading and any leftover offset are reset for each case.
        camera->ownShipView.referenceHeading = s->GetHeading();
        camera->ownShipOffset = CameraOffset {};
        camera->position = s->GetPosition() + UnitOfHeading(s->GetHeading() + c.standing) * 800.0f;
        camera->StepOrbit(c.steps);
        EXPECT_FLOAT_EQ(camera->ownShipView.orbitAngle, c.orbit) << c.standing << " " << c.steps;
    }
}

TEST_F(CameraFixture, HeightLimitsShiftTheOffsets)
{
    // The free camera is held between 10 and 2100, the overhead camera at 6300 or lower; 5000 lies
    // inside and stays as it is.
    struct Case {
        int type;
        float height;
        float wanted;
    } cases[] = { { CAM_FREE, 2.0f, 10.0f }, { CAM_FREE, 3000.0f, 2100.0f }, { CAM_OVERHEAD, 9000.0f, 6300.0f },
        { CAM_OVERHEAD, 5000.0f, 5000.0f } };
    for (const Case& c : cases) {
        camera->type = c.type;
        camera->freeOffset = camera->overheadOffset = CameraOffset {};
        camera->position = Vec3 { 0.0f, c.height, 0.0f };
        camera->overheadView.position = camera->position;
        if (c.type == CAM_FREE)
            camera->UpdateFree(0.05f);
        else {
            // Framing and gliding are turned off so that neither moves the height while the limit
            // is being checked.
            camera->divisionFraming = 0;
            camera->gliding = 0;
            camera->UpdateOverhead(0.05f);
            // The base height is put back to the case's value, so the offset is measured against
            // it: 9000 needs an offset of -2700 to come down to 6300.
            camera->position.y = c.height;
            camera->UpdateOverhead(0.05f);
        }
        if (c.type == CAM_FREE)
            EXPECT_FLOAT_EQ(camera->GetPosition().y, c.wanted);
        else
            EXPECT_FLOAT_EQ(c.height + camera->overheadOffset.position.y, c.wanted);
    }
}

TEST_F(CameraFixture, BehindViewWithoutATargetStandsAstern)
{
    Ship* s = S(0, 0);
    camera->SetMode(CAM_SHIPVIEW, SHIPVIEW_BEHIND);
    camera->shipViews[0].ship = nullptr;
    // A target could also come from the ship's gun targets or from the ships it sees, so both
    // sources are emptied along with the view's own.
    s->mainTargets[0] = s->mainTargets[1] = s->secondaryTargets[0] = s->secondaryTargets[1] = nullptr;
    for (Ship*& c : s->visibleShips)
        c = nullptr;
    camera->Update(0.05f);
    const CameraViewPoint& v = camera->shipViews[0];
    EXPECT_NEAR(Horizontal(v.position, s->GetPosition()), 2500.0f, 0.5f);
    // The height is a third of the distance astern: 2500 / 3 = 833.33.
    EXPECT_FLOAT_EQ(v.position.y, 833.3333f);
    EXPECT_NEAR(
        SignedAngleDifference(HeadingOfVector(v.position - s->GetPosition()), s->GetHeading() + 180.0f), 0.0f, 0.01f);
}

TEST_F(CameraFixture, WithoutASelectedShipTheViewPointStays)
{
    Ship* s = S(0, 0);
    camera->type = CAM_OVERHEAD;
    camera->overheadView.ship = nullptr;
    camera->overheadView.position = Vec3 { 1.0f, 2.0f, 3.0f };
    // The selected ship is taken out of use, which leaves the camera nothing to follow. The view
    // points hold recognisable values so that a recomputed or zeroed position would show.
    s->inUse = 0;
    camera->Update(0.05f);
    EXPECT_FLOAT_EQ(camera->overheadView.position.x, 1.0f);
    EXPECT_FLOAT_EQ(camera->overheadView.position.z, 3.0f);
    camera->type = CAM_OWNSHIP;
    camera->ownShipView.position = Vec3 { 4.0f, 5.0f, 6.0f };
    camera->Update(0.05f);
    EXPECT_FLOAT_EQ(camera->ownShipView.position.x, 4.0f);
    // The flag is put back, since the ship belongs to the shared world.
    s->inUse = 1;
}

TEST_F(CameraFixture, FitDistanceNeverGoesNaN)
{
    // The point and the centre coincide, so the direction between them has no length, and
    // normalising it unguarded would give NaN.
    float d = camera->FitDistance(Vec3 { 5, 0, 5 }, Vec3 { 5, 0, 5 }, 1.0f);
    EXPECT_TRUE(std::isfinite(d));
    EXPECT_FLOAT_EQ(d, 14.0f) << "the point on the centre adds no distance";
    // The same direction at twice the distance must need more room; only the order is checked, not
    // the values.
    float far = camera->FitDistance(Vec3 { 100, 0, 0 }, Vec3 {}, 0.0f);
    float nearer = camera->FitDistance(Vec3 { 50, 0, 0 }, Vec3 {}, 0.0f);
    EXPECT_GT(far, nearer);
}

TEST_F(CameraFixture, TargetsCycleAndWrap)
{
    Ship* s = S(0, 0);
    Ship* a = S(1, 0);
    Ship* b = S(1, 1);
    // The same ship is entered twice on purpose, so the list must drop the repeat or next would
    // appear to stand still.
    s->mainTargets[0] = a;
    s->mainTargets[1] = a;
    s->secondaryTargets[0] = b;
    camera->SetMode(CAM_SHIPVIEW, SHIPVIEW_BEHIND);
    camera->shipViews[0].ship = nullptr;
    // The view has no ship, so its place in the list cannot be found and the cycle starts at the
    // first entry. In the calls below, 0 asks for the next target and 1 for the previous one.
    camera->CycleTarget(2);
    EXPECT_EQ(camera->shipViews[0].ship, a) << "absent: the first entry";
    // A lower bound, because other ships may join the list after the two assigned targets.
    EXPECT_GE(camera->targetCount, 2) << "repeats are skipped";
    camera->CycleTarget(0);
    EXPECT_EQ(camera->shipViews[0].ship, b);
    camera->CycleTarget(1);
    EXPECT_EQ(camera->shipViews[0].ship, a);
    camera->CycleTarget(1);
    // Stepping back from the first entry must reach the last, and with at least two different
    // entries that cannot be the same ship.
    EXPECT_NE(camera->shipViews[0].ship, a) << "previous wraps to the last";
}

// ---- the event camera ----

TEST(CameraEvents, SlotsAndPriorities)
{
    // The cases sit at the edges of the bands: slots 1 and 2 rank highest, 3 to 8 next, then 9 and
    // 10, and those from 11 on lowest. No event, slot -1, ranks below them all, so even the lowest
    // event can outrank it.
    struct Case {
        int slot, priority;
    } cases[] = { { -1, -1 }, { 0, 0 }, { 1, 3 }, { 2, 3 }, { 3, 2 }, { 8, 2 }, { 9, 1 }, { 10, 1 }, { 11, 0 },
        { 13, 0 }, { 16, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(EventPriority(c.slot), c.priority) << c.slot;
}

TEST_F(CameraFixture, CutRulesFollowTheClockAndTheEventShown)
{
    // The wait grows as the priority falls: slot 3 may cut at 16 s, slot 9 not until later, at 26
    // s here. Slot 13 has the lowest priority, yet slot 3 cannot interrupt it, so a running salvo
    // is protected by its own rule and not by rank.
    struct Case {
        float clock;
        int shown;
        int slot;
        bool cut;
    } cases[] = {
        { 10.0f, -1, 1, true }, // a sinking takes the camera at any time
        { 10.0f, -1, 3, false }, // within 15 s nothing else does
        { 16.0f, -1, 3, true },
        { 16.0f, -1, 9, false },
        { 26.0f, -1, 9, true },
        { 36.0f, -1, 11, true },
        { 36.0f, 3, 11, false }, // it must outrank the event shown
        { 36.0f, 13, 3, false }, // a salvo is interrupted only by a sinking
        { 36.0f, 13, 2, true },
    };
    for (const Case& c : cases) {
        camera->type = CAM_OWNSHIP;
        camera->eventSlot = c.shown;
        camera->clock = c.clock;
        EXPECT_EQ(camera->ShouldCutToEvent(c.slot), c.cut) << c.clock << " " << c.shown << " " << c.slot;
    }
}

TEST_F(CameraFixture, ASinkingIsReportedOnceAndCutsAtOnce)
{
    Ship* cruiser = S(1, 0);
    w.visibleToPlayer[1][0] = 3;
    w.gameSpeed = 2;
    // Code 101 lands in slot 1, a sinking, so it cuts although the camera has only just started.
    ASSERT_TRUE(camera->ReportShipEvent(101, cruiser, nullptr, 10.0f));
    EXPECT_EQ(camera->type, CAM_EVENT);
    EXPECT_EQ(camera->eventSlot, 1);
    EXPECT_EQ(camera->eventView.ship, cruiser);
    EXPECT_EQ(w.gameSpeed, 0) << "a cut runs at normal speed";
    ASSERT_EQ(CameraReports().size(), 1u);
    EXPECT_EQ(CameraReports()[0].text, std::string(cruiser->name) + " sinks");
    EXPECT_TRUE(CameraReports()[0].shown);
    // The return value is not used here; what matters is that the list does not grow.
    camera->ReportShipEvent(101, cruiser, nullptr, 10.0f);
    EXPECT_EQ(CameraReports().size(), 1u) << "a second sinking report is ignored";
    // The cut runs its ten seconds, then the camera, speed and framing come back.
    for (int i = 0; i < 220; ++i)
        camera->Update(0.05f);
    EXPECT_EQ(camera->type, CAM_OWNSHIP);
    EXPECT_EQ(camera->eventSlot, -1);
    EXPECT_EQ(w.gameSpeed, 2);
    EXPECT_EQ(camera->divisionFraming, 1);
}

TEST_F(CameraFixture, AFlareReportsTheShipItLightsOnceAndOnlyWhenThePlayerMaySeeIt)
{
    Ship* cruiser = S(1, 0);
    // The flag is what keeps a ship from being reported twice, so it has to start clear.
    cruiser->litByFlare = 0;
    w.visibleToPlayer[1][0] = 3;
    Vec3 over = cruiser->GetPosition() + Vec3 { 0.0f, 200.0f, 0.0f };
    FLARE* first = new FLARE();
    // Launching is enough: the ship is marked and the report posted without any update of the
    // flare.
    first->Launch(over, 0.0f, 0.0f, cruiser);
    EXPECT_EQ(cruiser->litByFlare, 1);
    ASSERT_EQ(CameraReports().size(), 1u);
    EXPECT_EQ(CameraReports()[0].text, std::string(cruiser->name) + " is illuminated by a flare");
    FLARE* second = new FLARE();
    second->Launch(over, 0.0f, 0.0f, cruiser);
    EXPECT_EQ(CameraReports().size(), 1u) << "a ship already lit is not reported again";
    // Over a ship the player has no contact with, the flare marks it and reports nothing.
    w.visibleToPlayer[1][0] = 0;
    // The mark is cleared again so that only the missing contact can hold the report back.
    cruiser->litByFlare = 0;
    FLARE* unseen = new FLARE();
    unseen->Launch(over, 0.0f, 0.0f, cruiser);
    EXPECT_EQ(cruiser->litByFlare, 1) << "marked whether or not the player sees it";
    EXPECT_EQ(CameraReports().size(), 1u) << "an enemy the player has no contact with is not reported";
    // The flares were created here and the ship belongs to the shared world, so both are put back
    // to a clean start.
    DestroyAllFlares();
    DestroyTracers();
    cruiser->litByFlare = 0;
}

TEST_F(CameraFixture, FilteredReportsAreRefused)
{
    Ship* cruiser = S(1, 0);
    w.visibleToPlayer[1][0] = 3;
    // Each condition is set alone and undone before the next, so a refusal has a single cause.
    // Code 102 belongs to slot 3, which is the slot switched off below.
    camera->autocam = 0;
    EXPECT_FALSE(camera->ReportShipEvent(102, cruiser, nullptr, 3.0f)) << "autocam off";
    camera->autocam = 1;
    w.visibleToPlayer[1][0] = 0;
    EXPECT_FALSE(camera->ReportShipEvent(102, cruiser, nullptr, 3.0f)) << "not in contact";
    w.visibleToPlayer[1][0] = 3;
    camera->restricted3dCamera = 1;
    EXPECT_FALSE(camera->ReportShipEvent(102, cruiser, nullptr, 3.0f)) << "enemy events with the restricted camera";
    camera->restricted3dCamera = 0;
    camera->eventEnabled[3] = 0;
    EXPECT_FALSE(camera->ReportShipEvent(102, cruiser, nullptr, 3.0f)) << "slot turned off";
    camera->eventEnabled[3] = 1;
    // No second ship is passed, so this hit has nobody to name.
    EXPECT_FALSE(camera->ReportShipEvent(105, S(0, 0), nullptr, 2.0f)) << "a shell hit names the ship hit";
    EXPECT_FALSE(camera->ReportShipEvent(200, cruiser, nullptr, 2.0f)) << "a slot past 16";
    // Even a sinking, which otherwise cuts at any time, gives way to the free camera.
    camera->type = CAM_FREE;
    EXPECT_FALSE(camera->ReportShipEvent(101, cruiser, nullptr, 10.0f)) << "no cut in the free camera";
    // Refused reports must leave no line either, so the list is checked once for the whole run.
    EXPECT_TRUE(CameraReports().empty());
}

TEST_F(CameraFixture, FiringReportsPostUntilTheCameraShowsTheShip)
{
    Ship* bb = S(0, 0);
    Ship* cruiser = S(1, 0);
    w.visibleToPlayer[0][0] = 1; // the player's ship as seen from a first slot
    // Posting a line and taking the camera are separate decisions: at clock 0 the line is written
    // but the camera stays.
    camera->clock = 0.0f;
    camera->ReportShipEvent(106, bb, cruiser, 2.0f);
    ASSERT_EQ(CameraReports().size(), 1u);
    EXPECT_FALSE(CameraReports()[0].shown) << "within 15 s a firing does not cut";
    camera->clock = 40.0f;
    camera->ReportShipEvent(106, bb, cruiser, 2.0f);
    ASSERT_EQ(CameraReports().size(), 2u);
    EXPECT_TRUE(CameraReports()[1].shown);
    EXPECT_EQ(camera->type, CAM_EVENT);
    // The camera is now on this ship because of its firing, so the same report would only repeat
    // what the player sees.
    camera->ReportShipEvent(106, bb, cruiser, 2.0f);
    EXPECT_EQ(CameraReports().size(), 2u) << "once shown, its firing posts no line";
}

TEST_F(CameraFixture, SalvoSequencesWaitThirtySecondsOfTheEventClock)
{
    Ship* bb = S(0, 0);
    Ship* cruiser = S(1, 0);
    // The clock already allows a cut, so only the salvo's own waiting time can refuse this one.
    // That time runs on a separate event clock, which setting this field does not move.
    camera->clock = 40.0f;
    camera->ReportShipEvent(13, bb, cruiser, 12.0f);
    EXPECT_NE(camera->type, CAM_EVENT) << "the memory starts at -1: nothing before 29 s";
    // 600 frames of 0.05 s carry the event clock to 30 s, past the 29 s at which thirty seconds
    // have gone by since -1.
    for (int i = 0; i < 600; ++i)
        camera->Update(0.05f);
    // The updates have changed the cut clock, so it is set again to keep the ordinary cut rule out
    // of the way.
    camera->clock = 40.0f;
    camera->ReportShipEvent(13, bb, cruiser, 12.0f);
    ASSERT_EQ(camera->type, CAM_EVENT);
    // The cut lasts five seconds longer than the 12 s passed in.
    EXPECT_FLOAT_EQ(camera->eventTimeLeft, 17.0f);
    EXPECT_FLOAT_EQ(camera->salvoVelocity.y, 60.0f);
    EXPECT_EQ(camera->eventView.ship, cruiser);
    // The eye flies the arc and stops 500 m short; its angles stay numbers even straight above.
    for (int i = 0; i < 300 && camera->type == CAM_EVENT; ++i) {
        camera->Update(0.05f);
        EXPECT_TRUE(std::isfinite(camera->GetPitch()) && std::isfinite(camera->GetHeading()));
        EXPECT_GE(camera->eventView.position.y, 50.0f);
    }
    // The end of the flight is set up by hand with the eye exactly above the ship. The horizontal
    // distance is then zero, the case where an angle taken from a plain division would fail.
    camera->type = CAM_EVENT;
    camera->eventSlot = 13;
    camera->eventTimeLeft = 5.0f;
    camera->eventView.position = cruiser->GetPosition() + Vec3 { 0.0f, 3000.0f, 0.0f };
    camera->position = camera->eventView.position;
    camera->UpdateEventView(0.05f);
    EXPECT_NEAR(camera->eventView.pitch, -90.0f, 0.01f) << "the elevation straight down";
}

TEST_F(CameraFixture, ACutWithoutAShipEnds)
{
    camera->type = CAM_EVENT;
    camera->typeBeforeEvent = CAM_OWNSHIP;
    camera->eventSlot = 3;
    camera->eventTimeLeft = 3.0f;
    camera->eventView.ship = nullptr;
    // Three seconds are still left on the timer, so it is the missing ship that ends the cut.
    camera->Update(0.05f);
    EXPECT_EQ(camera->type, CAM_OWNSHIP);
    EXPECT_EQ(camera->eventSlot, -1);
}

TEST_F(CameraFixture, ACutLeavesTheMapAndItsEndReturnsToIt)
{
    Ship* cruiser = S(1, 0);
    w.visibleToPlayer[1][0] = 3;
    // The cut has to remember that the map was open: showing the event closes it, and ending the
    // cut opens it again.
    w.mapShown = 1;
    camera->ReportShipEvent(101, cruiser, nullptr, 10.0f);
    EXPECT_EQ(w.mapShown, 0);
    camera->EndEventCut();
    EXPECT_EQ(w.mapShown, 1);
}

TEST_F(CameraFixture, NavigationPlotHandshake)
{
    // Plotting is reported anew each frame through FollowNavigationPlot, and Update notices when
    // the reports stop. The test therefore plays the two calls in frame order, report first and
    // Update after.
    Ship* s = S(0, 0);
    Vec3 pts[3] = { s->GetPosition() + Vec3 { 500, 0, 0 }, s->GetPosition() + Vec3 { 1000, 0, 300 },
        s->GetPosition() + Vec3 { 1500, 0, 800 } };
    camera->type = CAM_FREE;
    camera->FollowNavigationPlot(pts, 3, s);
    EXPECT_EQ(camera->type, CAM_FREE) << "plotting in the free camera does nothing";
    camera->type = CAM_OWNSHIP;
    camera->FollowNavigationPlot(pts, 3, s);
    EXPECT_EQ(camera->type, CAM_NAVPLOT);
    EXPECT_EQ(camera->typeBeforeNavPlot, CAM_OWNSHIP);
    camera->Update(0.05f);
    // The player leaves it through the panel: while the plotting goes on it stays away.
    camera->SetMode(CAM_OVERHEAD, 3);
    EXPECT_EQ(camera->type, CAM_OVERHEAD);
    // Reports keep coming, so the plotting still counts as the same one and must not pull the
    // player back. Several frames show that this holds beyond the first.
    for (int i = 0; i < 3; ++i) {
        camera->FollowNavigationPlot(pts, 3, s);
        camera->Update(0.05f);
        EXPECT_EQ(camera->type, CAM_OVERHEAD);
    }
    camera->Update(0.05f); // a frame without plotting re-arms it
    camera->FollowNavigationPlot(pts, 3, s);
    EXPECT_EQ(camera->type, CAM_NAVPLOT);
    // The first Update still has the report made before it; the second finds none and leaves the
    // plot view. The type to return to is now the overhead one, taken when the plot view was
    // entered again.
    camera->Update(0.05f);
    camera->Update(0.05f); // the reports stop: back to the type before
    EXPECT_EQ(camera->type, CAM_OVERHEAD);
}

// ---- the saved-game record ----

TEST_F(CameraFixture, RecordRoundTripsMidCutAndMidGlide)
{
    Ship* cruiser = S(1, 0);
    w.visibleToPlayer[1][0] = 3;
    camera->ReportShipEvent(101, cruiser, nullptr, 10.0f);
    // Half a second is run so that the timers and the glide hold values in mid-course, not their
    // starting ones.
    for (int i = 0; i < 10; ++i)
        camera->Update(0.05f);
    ASSERT_EQ(camera->type, CAM_EVENT);
    // One view is left without a ship to cover the empty case, which is stored as -1.
    camera->shipViews[0].ship = nullptr;
    CameraRecord saved;
    camera->FillRecord(saved);
    EXPECT_EQ(CheckCameraRecord(saved), nullptr);
    EXPECT_EQ(saved.shipViews[0].ship, -1);
    // Ships are stored as one number over both sides, fourteen to a side, so the first ship of
    // side 1 becomes 14.
    EXPECT_EQ(saved.eventView.ship, 14);

    CAMERA other;
    // The second camera gets an ordinary starting state first, so whatever matches afterwards must
    // have come from the record.
    other.ResetForBattle();
    other.ApplyRecord(saved);
    CameraRecord again;
    other.FillRecord(again);
    // The whole record is compared byte by byte, so a field that is saved but not restored is
    // caught without being named here.
    EXPECT_EQ(memcmp(&saved, &again, sizeof saved), 0);
    EXPECT_EQ(other.type, CAM_EVENT);
    EXPECT_EQ(other.eventView.ship, cruiser);
    EXPECT_EQ(other.shipViews[0].ship, nullptr);
    EXPECT_FLOAT_EQ(other.eventTimeLeft, camera->eventTimeLeft);
    EXPECT_FLOAT_EQ(other.glideTime, camera->glideTime);
}

TEST(CameraRecordCheck, BadFieldsAreRefused)
{
    // Each entry spoils one field with a value just outside its range or with one that is not a
    // usable number. Ship 28 is the first past the last valid index, 27, and slot 17 the first
    // past 16.
    struct Case {
        const char* what;
        void (*spoil)(CameraRecord&);
    } cases[] = {
        { "type", [](CameraRecord& r) { r.type = 8; } },
        { "negative type", [](CameraRecord& r) { r.type = -1; } },
        { "sub-mode", [](CameraRecord& r) { r.subMode = 3; } },
        { "saved type", [](CameraRecord& r) { r.typeBeforeFree = 9; } },
        { "cut returns to a cut", [](CameraRecord& r) { r.typeBeforeEvent = 1; } },
        { "speed", [](CameraRecord& r) { r.speedBeforeEvent = 4; } },
        { "slot", [](CameraRecord& r) { r.eventSlot = 17; } },
        { "ship", [](CameraRecord& r) { r.ownShipView.ship = 28; } },
        { "framing", [](CameraRecord& r) { r.divisionFraming = 2; } },
        { "glide flag", [](CameraRecord& r) { r.gliding = 7; } },
        { "NaN pose", [](CameraRecord& r) { r.position[1] = NAN; } },
        { "huge view point", [](CameraRecord& r) { r.fixedView.position[0] = 1.0e30f; } },
        { "NaN timer", [](CameraRecord& r) { r.eventTimeLeft = INFINITY; } },
        { "NaN offset", [](CameraRecord& r) { r.overheadOffset.heading = NAN; } },
    };
    CameraRecord good {};
    good.type = CAM_OWNSHIP;
    // Zero is a real camera type and a real slot, so having none must be written as -1 after the
    // record has been zeroed.
    good.typeBeforeTorpedoPlot = good.typeBeforeNavPlot = -1;
    good.eventSlot = -1;
    // The view points lie one after another in the record, ten of them, and are walked as an
    // array. Ship 0 exists, so no ship is also -1 here.
    for (CameraRecordViewPoint* v = CameraRecordViews(good); v < CameraRecordViews(good) + 10; ++v)
        v->ship = -1;
    // The untouched record must pass, or the refusals below would prove nothing about the spoiled
    // fields.
    ASSERT_EQ(CheckCameraRecord(good), nullptr);
    for (const Case& c : cases) {
        CameraRecord r = good;
        c.spoil(r);
        EXPECT_NE(CheckCameraRecord(r), nullptr) << c.what;
    }
    // A record of zeros is recognised as holding no camera at all, which is different from a valid
    // one with no ships.
    EXPECT_TRUE(IsEmptyCameraRecord(CameraRecord {}));
    EXPECT_FALSE(IsEmptyCameraRecord(good));
}

TEST_F(CameraFixture, SaveLoadSaveIsByteIdenticalAndResumesTheCamera)
{
    // The gun target gives the behind view a definite ship to choose, so the load can be checked
    // for the same one.
    S(0, 0)->mainTargets[0] = S(1, 1);
    camera->SetMode(CAM_SHIPVIEW, SHIPVIEW_BEHIND);
    for (int i = 0; i < 5; ++i)
        camera->Update(0.05f);
    ASSERT_EQ(camera->shipViews[0].ship, S(1, 1));
    std::string path = dir.File("camera.sav");
    // The file is closed before it is read back, so buffered bytes are on disk. A failed write
    // returns an empty string, which the caller can tell from a real save.
    auto save = [&path] {
        FILE* f = fopen(path.c_str(), "wb");
        bool ok = f && WriteSavedGame(f, "camera");
        if (f)
            fclose(f);
        std::string bytes;
        testsupport::ReadFile(path, bytes);
        return ok ? bytes : std::string();
    };
    std::string first = save();
    ASSERT_FALSE(first.empty());
    CameraRecord before;
    camera->FillRecord(before);
    // The mode is changed between save and load, or the checks would pass even if the load left
    // the camera alone.
    camera->SetMode(CAM_OVERHEAD, 3);
    ASSERT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(first.data()), first.size()));
    EXPECT_EQ(camera->type, CAM_SHIPVIEW);
    EXPECT_EQ(camera->subMode, SHIPVIEW_BEHIND);
    EXPECT_EQ(camera->shipViews[0].ship, S(1, 1)) << "the behind view resumes on the same target";
    CameraRecord after;
    camera->FillRecord(after);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    // Saving again after the load must give the same bytes, which covers the rest of the saved
    // game as well as the camera.
    EXPECT_EQ(save(), first);
}

TEST_F(CameraFixture, ZeroLengthLooksKeepTheAngles)
{
    // Standing on the look-at point: the pitch and heading stay what they were.
    camera->type = CAM_EVENT;
    camera->eventView.position = Vec3 { 10.0f, 20.0f, 30.0f };
    camera->position = camera->eventView.position;
    camera->lookAt = camera->eventView.position;
    camera->pitch = 12.0f;
    camera->heading = 34.0f;
    // Without a glide the view point is taken in one step, so the eye stays exactly on the look-at
    // point.
    camera->gliding = 0;
    camera->ApplyViewPoint(0.05f);
    EXPECT_FLOAT_EQ(camera->pitch, 12.0f);
    EXPECT_FLOAT_EQ(camera->heading, 34.0f);
    // A view without extent (field 0) frames at a finite distance.
    rm::Device* device = rm::Device::Create(16, 16, rm::BackendKind::Null);
    ASSERT_NE(device, nullptr);
    rm::Viewport* viewport = rm::Viewport::Create(device, camera->Frame(), 0, 0, 16, 16);
    ASSERT_NE(viewport, nullptr);
    viewport->SetField(0.0f);
    // The viewport is a shared service. The old one is kept and put back before the new one is
    // released, so the service does not point at a freed object.
    rm::Viewport* before = Services().viewport;
    Services().viewport = viewport;
    EXPECT_TRUE(std::isfinite(camera->FitDistance(Vec3 { 300, 0, 0 }, Vec3 {}, 0.0f)));
    Services().viewport = before;
    rm::SafeRelease(viewport);
    rm::SafeRelease(device);
}

TEST_F(CameraFixture, ATagModeOutsideItsThreeIsRefusedOnLoad)
{
    std::string path = dir.File("tagmode.sav");
    // The writer stores the value as it is; the range is checked on loading.
    w.dataTagMode = 3;
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f && WriteSavedGame(f, "tag mode"));
    fclose(f);
    std::string bytes;
    testsupport::ReadFile(path, bytes);
    // A valid value different from the saved one is set before the load, so the last check shows
    // that a refused file leaves the world unchanged.
    w.dataTagMode = 2;
    EXPECT_FALSE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(w.dataTagMode, 2);
}

TEST_F(CameraFixture, TheSeaSoundFollowsFiveMetresAheadOfTheEyeAtSeaLevel)
{
    struct Host : CameraHost {
        void PlaceAmbientSound(const Vec3& at) override
        {
            placed = at;
            ++count;
        }
        Vec3 placed;
        int count = 0;
    } host;
    SetCameraHost(&host);
    // Headings run clockwise from +z, so 90 degrees is +x. The four quarter turns put the five
    // metres on one axis at a time and would expose a swapped sine and cosine or a wrong sign.
    struct Case {
        float heading;
        float dx, dz;
    } cases[] = { { 0.0f, 0.0f, 5.0f }, { 90.0f, 5.0f, 0.0f }, { 180.0f, 0.0f, -5.0f }, { 270.0f, -5.0f, 0.0f } };
    camera->type = CAM_FIXED;
    camera->bobHeight = 0.0f;
    for (const Case& c : cases) {
        camera->position = Vec3 { 1000.0f, 40.0f, -2000.0f };
        camera->heading = c.heading;
        const int before = host.count;
        camera->PlaceFrame(0.05f);
        // One placement of the frame makes one sound call, whatever the heading.
        EXPECT_EQ(host.count, before + 1) << c.heading;
        EXPECT_NEAR(host.placed.x, 1000.0f + c.dx, 1e-3f) << c.heading;
        // The eye is at 40, but the sound belongs to the water, so its height is exactly zero.
        EXPECT_EQ(host.placed.y, 0.0f) << c.heading;
        EXPECT_NEAR(host.placed.z, -2000.0f + c.dz, 1e-3f) << c.heading;
    }
    // The host is a local object, so the pointer is cleared before it goes out of scope.
    SetCameraHost(nullptr);
}
