// The battle's effects in a scene on the null back end, with the generated
// effect textures: muzzle flashes, particles, the effect lists and their
// limits, splashes, hit bursts, fires, black
// smoke, tracers, star shells and flares, funnel smoke.
#include "scene/BattleEffects.h"

#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives the effects by hand in fixed time steps and checks their counters, positions and flags
// against worked numbers. SetUp puts a texture cache and an empty scene into the shared
// Services(). Muzzle flashes can advance through the scene's object frame, while the listed
// effects advance through functions such as UpdateSplashes and UpdateTracers, or through their own
// Update. Tests create listed effects with new and leave them to their lists. TearDown destroys
// what remains and then checks that lists, scene and cache are empty, so a test whose effects
// leave something behind fails there.
class BattleEffectsTest : public testing::Test {
protected:
    void SetUp() override
    {
        device = rm::Device::Create(32, 32, rm::BackendKind::Null);
        cache = new RMTEXTUREMANAGER(device);
        cache->EnumTextureFormats(device);
        cache->AddSearchPath(testsupport::GamedataPath("Textures").c_str());
        // Services() is shared by the whole process, and the cache and scene set below end with
        // this fixture, so the former values are kept for TearDown to put back.
        saved = Services();
        Services().textureManager = cache;
        Services().scene = &scene;
        // A fixed seed gives each test the same random numbers, whichever tests ran before it.
        effects::SeedRandom(7);
    }
    void TearDown() override
    {
        // The effects go first, while Services() still points at this scene and cache, so that
        // they can leave the one and give their textures back to the other. The device goes last
        // because the cache was built on it.
        DestroyAllSplashes();
        DestroyAllHitExplosions();
        DestroyAllExplosions();
        DestroyAllBlackSmoke();
        DestroyAllFlares();
        DestroyTracers();
        EXPECT_EQ(SplashCount(), 0);
        EXPECT_EQ(HitExplosionCount(), 0);
        EXPECT_EQ(ExplosionCount(), 0);
        EXPECT_EQ(BlackSmokeCount(), 0);
        EXPECT_EQ(TracerCount(), 0);
        EXPECT_EQ(FlareCount(), 0);
        EXPECT_TRUE(scene.IsEmpty()) << "every effect left the scene";
        Services() = saved;
        // Counted before Reset, so that the number shows what the effects gave back themselves.
        EXPECT_EQ(cache->TextureCount(), 0) << "every texture given back";
        cache->Reset();
        delete cache;
        device->Release();
    }
    // Steps the scene's object frame, as the engine's frame move does.
    void MoveFrames(float dt, int count)
    {
        for (int i = 0; i < count; ++i)
            scene.objectFrame->Move(dt);
    }

    rm::Device* device = nullptr;
    RMTEXTUREMANAGER* cache = nullptr;
    // A member rather than a local of SetUp, because the effects still have to leave it during
    // TearDown.
    SCENE scene;
    SceneServices saved;
};

// At scale 1 a puff runs 6.5 frames a second, so its nine frames take 9 / 6.5 = 1.38 s. The other
// two puffs start about 0.3 s and 0.6 s after the shot, and the whole blast ends between 1.98 s
// and 2.29 s.
TEST_F(BattleEffectsTest, ABlastStartsThreePuffsApartAndEndsOnItsOwn)
{
    MUZZLEFLASH flash;
    flash.Init(0);
    ASSERT_EQ(flash.puffs[0].frameCount, 9);
    flash.Fire(nullptr, Vec3 { 0, 10, 0 }, 0.0f, 90.0f, 10.0f, 1.0f);
    EXPECT_TRUE(flash.Running());
    EXPECT_EQ(flash.started, 1);
    float firstPeriod = flash.puffs[0].framePeriod;
    EXPECT_NEAR(firstPeriod, 1.0f / 6.5f, 1e-6f);
    // A second shot while the blast runs keeps its point and directions.
    Vec3 direction = flash.puffDirection[0];
    flash.Fire(nullptr, Vec3 { 500, 10, 500 }, 0.0f, 270.0f, 10.0f, 3.0f);
    EXPECT_FLOAT_EQ(flash.muzzlePoint.x, 0.0f);
    EXPECT_FLOAT_EQ(flash.puffDirection[0].x, direction.x);
    float t = 0.0f;
    std::vector<float> starts;
    int started = flash.started;
    while (flash.Running() && t < 10.0f) {
        MoveFrames(0.02f, 1);
        t += 0.02f;
        // A change of started marks a new puff. The test for more than 0 keeps a change back to 0
        // out of the list, which must hold just the second and third start.
        if (flash.started != started && flash.started > 0) {
            starts.push_back(t);
            started = flash.started;
        }
    }
    ASSERT_EQ(starts.size(), 2u);
    // A start is noticed at the end of a 0.02 s step, so the first can be seen one step late and
    // the second two steps late; the extra 0.001 is for rounding.
    EXPECT_NEAR(starts[0], 0.3f, 0.021f);
    EXPECT_NEAR(starts[1], 0.6f, 0.041f);
    // The last puff runs its nine frames after a delay of up to two periods.
    EXPECT_GE(t, 0.6f + 9 * firstPeriod - 0.05f);
    EXPECT_LE(t, 0.6f + 11 * firstPeriod + 0.05f);
    EXPECT_FALSE(flash.Running());
    for (const DecalAnimation& p : flash.puffs)
        EXPECT_FALSE(p.inScene);
    // Unregistered: moving the frame again changes nothing.
    MoveFrames(0.5f, 2);
    EXPECT_FALSE(flash.Running());
}

// Scale 5 gives 6.5 x 5 = 32.5 frames a second. A hundred shots show that the rate is worked out
// afresh from the scale and does not build up from one shot to the next.
TEST_F(BattleEffectsTest, EveryBlastOfAScaleRunsAtTheSameRate)
{
    MUZZLEFLASH flash;
    flash.Init(0);
    for (int shot = 0; shot < 100; ++shot) {
        flash.Fire(nullptr, Vec3 { 0, 10, 0 }, 0.0f, 0.0f, 0.0f, 5.0f);
        EXPECT_NEAR(1.0f / flash.puffs[0].framePeriod, 32.5f, 1e-3f) << shot;
        // Without this the next Fire would meet a running blast, which keeps the values of its
        // first shot.
        flash.Stop();
    }
    // Sizes belong to the flash: another flash's puffs keep their own.
    MUZZLEFLASH other;
    other.Init(0);
    flash.Fire(nullptr, Vec3 {}, 0.0f, 0.0f, 0.0f, 5.0f);
    // 13 x 5 = 65 for the flash just fired, while the one that was only initialized still has 13.
    EXPECT_FLOAT_EQ(flash.puffs[0].frameSizes[0], 65.0f);
    EXPECT_FLOAT_EQ(other.puffs[0].frameSizes[0], 13.0f);
    flash.Stop();
}

TEST_F(BattleEffectsTest, APuffSlowsByOneMetrePerSecondAndThenRidesWithTheShip)
{
    MUZZLEFLASH flash;
    flash.Init(0);
    flash.Fire(nullptr, Vec3 {}, 4.0f, 0.0f, 0.0f, 1.0f);
    float speed = flash.puffSpeed[0];
    // At least 1 m/s, so that the quarter second below takes off its full 0.25 without reaching 0.
    ASSERT_GE(speed, 1.0f);
    flash.Update(0.25f);
    EXPECT_NEAR(flash.puffSpeed[0], speed - 0.25f, 1e-5f);
    // Slower than one step takes off: 0.1 - 0.25 would be -0.15, and a negative speed would send
    // the puff backwards.
    flash.puffSpeed[0] = 0.1f;
    Vec3 at = flash.puffs[0].decalPosition;
    flash.Update(0.25f);
    EXPECT_FLOAT_EQ(flash.puffSpeed[0], 0.0f) << "held at 0";
    // Read again now that the puff's own speed is 0, so that the next step shows the ship's share
    // alone: 4 m/s x 0.25 s = 1 m.
    at = flash.puffs[0].decalPosition;
    flash.Update(0.25f);
    // Heading 0 without a model: only the ship's 4 m/s along +z moves it.
    EXPECT_FLOAT_EQ(flash.puffs[0].decalPosition.x, at.x);
    EXPECT_FLOAT_EQ(flash.puffs[0].decalPosition.y, at.y);
    EXPECT_NEAR(flash.puffs[0].decalPosition.z, at.z + 1.0f, 1e-4f);
    flash.Stop();
}

TEST_F(BattleEffectsTest, AThrownParticleFallsAndLeavesTheSceneOnce)
{
    const float sizes[5] = { 10, 10, 10, 10, 10 };
    PARTICLE p("xxHitParticle", 5, sizes, 5.0f, 0);
    p.Throw(Vec3 { 0, 10, 0 }, 0.0f, 45.0f, 20.0f);
    EXPECT_TRUE(p.decal->inScene);
    float vy = p.velocity.y;
    // Thrown at 45 degrees, the upward part of 20 m/s is 20 x sin 45 = 14.14 m/s.
    EXPECT_NEAR(vy, 20.0f * std::sqrt(0.5f), 1e-4f);
    int steps = 0;
    while (p.active && steps < 1000) {
        p.Update(0.05f);
        ++steps;
    }
    // Five frames at five a second: a second of flight, 9.8 m/s slower upward, well above the start.
    EXPECT_NEAR(steps * 0.05f, 1.0f, 0.06f);
    // Gravity acts in each update but the last. If the flight takes 21 steps, 20 of them count:
    // 14.14 - 9.8 x 20 x 0.05 = 4.34 m/s, so the particle is still rising when it ends.
    EXPECT_NEAR(p.velocity.y, vy - 9.8f * (steps - 1) * 0.05f, 1e-3f) << "the last update only ends it";
    EXPECT_NEAR(p.decal->decalPosition.x, 0.0f, 1e-4f);
    // A second at 14.14 m/s less about 4.9 m of fall leaves it some 9 m above the start; 8 leaves
    // room for the step size.
    EXPECT_GT(p.decal->decalPosition.y, 10.0f + 8.0f);
    EXPECT_FALSE(p.decal->inScene);
    // Update and Stop on a particle that has already ended must not take its decal out again, or
    // decalCount would fall below what the scene holds.
    int before = SCENE::decalCount;
    p.Update(0.05f);
    p.Stop();
    EXPECT_EQ(SCENE::decalCount, before) << "removed exactly once";
}

TEST_F(BattleEffectsTest, AParticleEndsOnItsOwnClockWithoutTextures)
{
    const float sizes[5] = { 10, 10, 10, 10, 10 };
    PARTICLE p("NoSuchTexture", 5, sizes, 5.0f, 0);
    p.Throw(Vec3 {}, 0.0f, 30.0f, 10.0f);
    for (int i = 0; i < 30 && p.active; ++i)
        p.Update(0.05f);
    EXPECT_FALSE(p.active);
}

// A splash is a flat mesh of 84 corners over 4 x 4 cells; sizes are held to 0.05..1.5.
TEST_F(BattleEffectsTest, SplashSizesAndTheirColumns)
{
    // The heights 9.05, 28.1 and 193.2 all fit 2.7 + 127 x size, with the size held to its range
    // first: 0 and -3 count as 0.05, and 2 counts as 1.5. A cell is a sixteenth of the height. For
    // 0.05 that gives cells of 0.57 m and a centre speed of 0.875 x sqrt(181) = 11.8 m/s.
    struct Case {
        float size;
        float cell;
        float centreSpeed;
        int spread; // the largest random addition + 1
    } cases[] = {
        { 0.0f, 9.05f / 16.0f, 0.875f * std::sqrt(20.0f * 9.05f), 1 },
        { -3.0f, 9.05f / 16.0f, 0.875f * std::sqrt(20.0f * 9.05f), 1 },
        { 0.2f, 28.1f / 16.0f, 0.875f * std::sqrt(20.0f * 28.1f), 3 },
        { 2.0f, 193.2f / 16.0f, 0.875f * std::sqrt(20.0f * 193.2f), 24 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Splash* s = new Splash();
        s->LoadTexture();
        s->Start(c.size, Vec3 { 100, 0, 200 });
        ASSERT_TRUE(s->active);
        EXPECT_NEAR(s->cellSize, c.cell, 1e-4f);
        float least = 1e9f, most = -1e9f, fastest = 0.0f;
        int rising = 0;
        for (int i = 0; i < Splash::kVertices; ++i) {
            // 100 is the x of the start point, so the offsets are measured from the middle of the
            // mesh: four cells reach from -2 to +2 cells.
            least = std::min(least, s->vertices[i].position.x - 100.0f);
            most = std::max(most, s->vertices[i].position.x - 100.0f);
            fastest = std::max(fastest, s->speed[i]);
            rising += s->speed[i] > 0.0f;
            EXPECT_FLOAT_EQ(s->vertices[i].position.y, 0.0f);
        }
        EXPECT_NEAR(least, -2 * c.cell, 1e-3f);
        EXPECT_NEAR(most, 2 * c.cell, 1e-3f);
        EXPECT_GE(fastest, c.centreSpeed - 1e-3f);
        EXPECT_LT(fastest, c.centreSpeed + c.spread);
        // Copies of the 9 inner points: 24 in the 4 inner cells, 3 in each of 8 edge cells, 1 per corner cell.
        EXPECT_EQ(rising, 52);
    }
    // No splash has been updated yet, so all four are still listed, and TearDown destroys them.
    EXPECT_EQ(SplashCount(), 4);
}

TEST_F(BattleEffectsTest, ShortStepsDoNotEndASplashAndAFinishedOneGoesAtTheNextUpdate)
{
    Splash* small = new Splash();
    small->Start(0.0f, Vec3 {});
    Splash* big = new Splash();
    big->Start(1.0f, Vec3 { 50, 0, 0 });
    // Twenty steps of 0.0005 s make 0.01 s in all, in which a point moves very little. A splash
    // must not take so small a movement for the end of its rise.
    for (int i = 0; i < 20; ++i)
        UpdateSplashes(0.0005f);
    EXPECT_EQ(SplashCount(), 2) << "half-millisecond steps leave both rising";
    EXPECT_TRUE(small->active);
    // A point thrown up at v rises about v^2 / 30 m.
    float v = 0.875f * std::sqrt(20.0f * 9.05f);
    // The smallest splash gets no random addition, so its top is known: v is 11.8 m/s and v^2 / 30
    // is about 4.6 m.
    float top = 0.0f;
    for (int i = 0; i < 2000 && small->active; ++i) {
        UpdateSplashes(0.01f);
        for (const rm::Vertex& vx : small->vertices)
            top = std::max(top, vx.position.y);
    }
    EXPECT_NEAR(top, v * v / 30.0f, 0.5f);
    ASSERT_TRUE(small->finished);
    EXPECT_EQ(SplashCount(), 2) << "still listed until the next update";
    // This update takes the finished splash off the list, so small must not be used after it.
    UpdateSplashes(0.0f);
    EXPECT_EQ(SplashCount(), 1);
    // A zero step moves nothing.
    float y = big->vertices[40].position.y;
    UpdateSplashes(0.0f);
    EXPECT_FLOAT_EQ(big->vertices[40].position.y, y);
}

TEST_F(BattleEffectsTest, ADelayedBurstWaitsThenFliesAndIsPurgedWithinSixCalls)
{
    HITEXPLOSION* h = new HITEXPLOSION();
    EXPECT_FLOAT_EQ(h->delay, -1.0f) << "no start pending before Start";
    h->Initialize(2.0f);
    ASSERT_EQ(h->particles[0].decal->frameCount, HITEXPLOSION::kSizes);
    EXPECT_FLOAT_EQ(h->particles[0].decal->frameSizes[4], 16.0f);
    h->Start(Vec3 { 0, 5, 0 }, 0, nullptr, 0.5f);
    // Four steps of 0.1 s come to 0.4 s, still short of the delay of 0.5 s.
    for (int i = 0; i < 4; ++i) {
        UpdateHitExplosions(0.1f);
        EXPECT_FALSE(h->particles[0].active) << i;
        EXPECT_FALSE(h->finished);
    }
    // 0.11 rather than 0.1 carries the sum clearly past 0.5, so that rounding cannot leave the
    // burst waiting one call more.
    UpdateHitExplosions(0.11f);
    for (const PARTICLE& p : h->particles)
        EXPECT_TRUE(p.active);
    int calls = 0;
    // The flag is looked at before each call, so the loop stops as soon as the burst has finished
    // and no further call can purge it while h is still being read.
    while (!h->finished && calls < 100) {
        UpdateHitExplosions(0.1f);
        ++calls;
    }
    ASSERT_TRUE(h->finished);
    for (const PARTICLE& p : h->particles)
        EXPECT_FALSE(p.active) << "all ten end together";
    // A finished burst may stay listed for some calls. From here h may be gone, so the test looks
    // at the count alone.
    for (int i = 0; i < 6 && HitExplosionCount() > 0; ++i)
        UpdateHitExplosions(0.1f);
    EXPECT_EQ(HitExplosionCount(), 0);
}

TEST_F(BattleEffectsTest, AtMostFiftyFiresBurnAndPutOutOnesMakeRoom)
{
    std::vector<EXPLOSION*> fires;
    for (int i = 0; i < 51; ++i) {
        EXPLOSION* f = new EXPLOSION();
        f->Init();
        f->Start();
        fires.push_back(f);
    }
    EXPECT_EQ(EXPLOSION::burningCount, 50);
    EXPECT_TRUE(fires[50]->finished) << "the 51st at once is refused";
    EXPECT_FALSE(fires[50]->burning);
    // A fire put out and let go by its ship makes room for the next.
    fires[0]->Stop(1);
    // The lists are walked again by DestroyAllExplosions, so a fire deleted directly must have
    // left its list by then.
    delete fires[0];
    EXPLOSION* next = new EXPLOSION();
    next->Init();
    next->Start();
    EXPECT_TRUE(next->burning);
    EXPECT_EQ(EXPLOSION::burningCount, 50);
    // 100 fires over a battle, never more than ten at once: every one burns.
    DestroyAllExplosions();
    for (int i = 0; i < 100; ++i) {
        EXPLOSION* f = new EXPLOSION();
        f->Init();
        f->Start();
        EXPECT_TRUE(f->burning) << i;
        // From i = 10 on, each new fire is matched by putting out one that burns, which brings the
        // number burning back to ten. The limit of 50 thus applies to fires burning now, not to
        // all that were ever started.
        if (i >= 10) {
            EXPLOSION* old = EXPLOSION::head;
            // Fires already put out may still be listed, so the search passes over them.
            while (old && !old->burning)
                old = old->next;
            ASSERT_NE(old, nullptr);
            old->Stop(1);
        }
    }
}

TEST_F(BattleEffectsTest, AFireRenewsItsPuffsInTurnAndShowsNothingAfterAnImmediateStop)
{
    EXPLOSION* f = new EXPLOSION();
    f->Init();
    f->Start();
    Vec3 at { 10, 20, 30 };
    std::vector<int> order;
    for (int i = 0; i < 60; ++i) {
        int before = f->nextPuff;
        f->Update(&at, 0.1f);
        if (f->nextPuff != before)
            order.push_back(f->nextPuff);
    }
    // nextPuff starts at 0, so its changes read 1, 2, 3, 4, 0, 1. Six entries are the fewest that
    // show the turn past the last puff and on to the next.
    ASSERT_GE(order.size(), 6u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], static_cast<int>((i + 1) % 5));
    f->Stop(1);
    for (const DecalAnimation& p : f->puffs)
        EXPECT_FALSE(p.inScene);
    // Out of view, no puff starts.
    EXPLOSION* g = new EXPLOSION();
    g->Init();
    g->Start();
    // The fire itself goes on burning; with inView at 0 its updates leave nextPuff where it was.
    g->inView = 0;
    for (int i = 0; i < 20; ++i)
        g->Update(&at, 0.1f);
    EXPECT_EQ(g->nextPuff, 0);
}

TEST_F(BattleEffectsTest, ASmokeColumnEmitsAtItsIntervalRisesAndReusesSlots)
{
    BLACKSMOKE* s = new BLACKSMOKE();
    s->Init(1.0f);
    // Set by hand, so that the updates below can be counted against a known interval.
    s->interval = 0.25f;
    s->Start();
    Vec3 at { 0, 10, 0 };
    s->Update(at, 0.1f); // timer 0 -> 0.1
    s->Update(at, 0.1f); // 0.2
    s->Update(at, 0.1f); // 0.3
    // The timer is compared before the step is added. It stands at 0.3 after the third update,
    // past the interval of 0.25, but the puff starts in the fourth.
    EXPECT_EQ(s->nextPuff, 0);
    s->Update(at, 0.1f); // first puff
    EXPECT_EQ(s->nextPuff, 1);
    // nextPuff moves on before the slot is used, so the first puff is in slot 1 and slot 0 has its
    // turn after the wrap.
    DecalAnimation& first = s->puffs[1];
    EXPECT_TRUE(first.inScene);
    float y = first.decalPosition.y;
    s->Update(at, 0.1f);
    // The column rises at 5 m/s: 0.5 m in a step of 0.1 s.
    EXPECT_NEAR(first.decalPosition.y, y + 0.5f, 1e-4f);
    for (int i = 0; i < 30; ++i)
        s->Update(at, 0.25f);
    EXPECT_LT(s->nextPuff, BLACKSMOKE::kPuffs) << "slots are reused in turn";
    s->Stop(1);
    for (const DecalAnimation& p : s->puffs)
        EXPECT_FALSE(p.inScene);
}

TEST_F(BattleEffectsTest, AStarShellBurstsIntoAFlareThatFallsAsATracer)
{
    TRACER* shell = new TRACER();
    shell->Launch(Vec3 { 0, 10, 0 }, 1000.0f, 0.0f, 10.0f, 1, nullptr);
    EXPECT_TRUE(shell->flying);
    int updates = 0;
    while (FlareCount() == 0 && updates < 100) {
        UpdateTracers(0.1f);
        ++updates;
    }
    // 10 m + 173.6 m/s (1000 x sin 10 degrees, no gravity): 183.6 m after a second, 201 m at the 11th update.
    EXPECT_EQ(updates, 11);
    ASSERT_NE(FLARE::head, nullptr);
    FLARE* flare = FLARE::head;
    EXPECT_TRUE(flare->burning);
    EXPECT_GE(flare->position.y, 200.0f);
    int sparks = 0;
    int lastSpark = flare->nextSpark;
    float t = 0.0f;
    while (flare->burning) {
        UpdateFlares(0.05f);
        t += 0.05f;
        // nextSpark changes when a spark is thrown, so counting its changes counts the sparks. One
        // every 0.18 s over 20 s makes 111, inside the 88 to 112 allowed below.
        if (flare->nextSpark != lastSpark) {
            ++sparks;
            lastSpark = flare->nextSpark;
        }
    }
    EXPECT_NEAR(t, 20.0f, 0.06f);
    EXPECT_NEAR(sparks, 20.0f / 0.2f, 12) << "a spark about every 0.18 s, in turn";
    EXPECT_EQ(flare->stage, 2);
    // The spent flare falls as a plain tracer and ends below a third of its height.
    TRACER* spent = TRACER::head;
    ASSERT_NE(spent, nullptr);
    ASSERT_FALSE(spent->starShell);
    ASSERT_TRUE(spent->flying);
    float start = spent->decal.decalPosition.y;
    float lowest = start;
    while (spent->flying) {
        // Read before the update, so that at the end it holds the height from which the last step
        // began.
        lowest = spent->decal.decalPosition.y;
        UpdateTracers(0.05f);
    }
    EXPECT_LT(lowest, start);
    // From a start of 180 m the bound is 60 - 3 = 57 m; the 3 m leave room for the last step.
    EXPECT_GE(lowest, start / 3.0f - 3.0f);
    // Finished tracers and flares are purged by their own update functions, and six calls of each
    // are enough.
    for (int i = 0; i < 6; ++i) {
        UpdateTracers(0.05f);
        UpdateFlares(0.05f);
    }
    EXPECT_EQ(TracerCount(), 0);
    EXPECT_EQ(FlareCount(), 0);
}

// A new tracer or flare is already in the count when its launch checks the limit. Index 98 makes
// 99 tracers and flies; index 99 makes 100 and is refused. For flares, index 18 makes 19 and
// burns; index 19 makes 20 and is refused.
TEST_F(BattleEffectsTest, TracerAndFlareLimitsCountTheNewOne)
{
    std::vector<TRACER*> tracers;
    for (int i = 0; i < 101; ++i) {
        TRACER* t = new TRACER();
        t->LaunchAt(Vec3 { 0, 10, 0 }, 10.0f, 0, Vec3 { 3000, 0, 0 });
        tracers.push_back(t);
    }
    EXPECT_TRUE(tracers[98]->flying);
    EXPECT_TRUE(tracers[99]->finished) << "the hundredth counting itself is refused";
    EXPECT_TRUE(tracers[100]->finished);
    std::vector<FLARE*> flares;
    for (int i = 0; i < 21; ++i) {
        FLARE* f = new FLARE();
        f->Launch(Vec3 { 0, 200, 0 }, 0, 0, nullptr);
        flares.push_back(f);
    }
    EXPECT_TRUE(flares[18]->burning) << "with 19 in existence a flare still launches";
    EXPECT_TRUE(flares[19]->finished);
    EXPECT_FALSE(flares[19]->burning);
    EXPECT_FALSE(flares[19]->flare.inScene);
    EXPECT_EQ(FlareCount(), 21) << "a refused flare stays listed until the purge";
}

TEST_F(BattleEffectsTest, AShellTraceFliesToItsAimPointAndEnds)
{
    TRACER* t = new TRACER();
    t->LaunchAt(Vec3 { 0, 10, 0 }, 4.0f, 0, Vec3 { 4000, 0, 0 });
    // The second argument is the time of flight: 4000 m in 4 s is 1000 m/s.
    EXPECT_FLOAT_EQ(t->velocity.x, 1000.0f);
    EXPECT_FLOAT_EQ(t->velocity.y, 20.0f);
    // Calls the tracer's own Update and not UpdateTracers, which could purge it before the checks
    // below. The 200 steps allow 10 s for a flight of 4 s.
    for (int i = 0; i < 200 && t->flying; ++i)
        t->Update(0.05f);
    EXPECT_TRUE(t->finished);
    EXPECT_GT(t->decal.decalPosition.x, 3000.0f);
}

TEST_F(BattleEffectsTest, FunnelSmokeFollowsThePreference)
{
    uint8_t on = 1;
    // The preference is a pointer shared by all funnel smoke. It must be put back before this test
    // returns, because on is a local variable.
    const uint8_t* before = FUNNELSMOKE::preference;
    FUNNELSMOKE::preference = &on;
    {
        // The inner block ends the smoke while the preference still points at on, and before
        // TearDown counts the textures.
        FUNNELSMOKE f;
        f.Update(Vec3 {}, 0.0f, 10.0f, 1.0f);
        EXPECT_EQ(f.nextPuff, 0) << "hidden until reset";
        f.Reset();
        f.Update(Vec3 { 0, 20, 0 }, 90.0f, 10.0f, 0.7f);
        EXPECT_EQ(f.nextPuff, 1);
        DecalAnimation& p = f.puffs[1];
        EXPECT_TRUE(p.inScene);
        // A step moves the puff at the speed it had when the step began. Outward that is 10 x 0.7
        // = 7.0 m, then 10 - 3 x 0.7 = 7.9 m/s for 0.1 s, or 0.79 m. Upward it is 3 x 0.7 = 2.1 m,
        // then 2.65 m/s for 0.1 s, or 0.265 m.
        f.Update(Vec3 { 0, 20, 0 }, 90.0f, 10.0f, 0.1f);
        // Out at 10 m/s and rising 3 m/s, it moved 0.7 s, slowing by 3 and 0.5 m/s each second, then 0.1 s more.
        EXPECT_NEAR(p.decalPosition.x, 7.0f + 0.79f, 1e-3f) << "carried along the heading";
        EXPECT_NEAR(p.decalPosition.y, 20.0f + 2.1f + 0.265f, 1e-3f);
        EXPECT_NEAR(p.decalPosition.z, 0.0f, 1e-3f);
        on = 0;
        // Ten steps of 0.3 s make 3 s, far longer than the 0.7 s after which the first puff had
        // started.
        for (int i = 0; i < 10; ++i)
            f.Update(Vec3 {}, 90.0f, 10.0f, 0.3f);
        EXPECT_EQ(f.nextPuff, 1) << "no new puff with the preference off";
        f.HideAll(1);
        EXPECT_FALSE(p.inScene);
    }
    FUNNELSMOKE::preference = before;
}

} // namespace
