// The picture's own logic: figures and their poses, the looks of the zombie kinds and of the
// dressed character, the ground marks' budget, effect plays, and the frame lists a
// crowd makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "ArenaInPlay.h"
#include "FigureAt.h"
#include "MatchStatics.h"
#include "app/render/ActorLooks.h"
#include "app/render/FigureMesh.h"
#include "app/render/FrameFx.h"
#include "app/run/MatchRunner.h"
#include "app/render/PropModels.h"
#include "app/render/SceneLook.h"
#include "app/sound/SoundCues.h"
#include "app/render/Debris.h"
#include "app/render/GroundMarks.h"
#include "match/GameManager.h"
#include "match/MapNames.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/content/SceneManager.h"
#include "platform/content/Resources.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemySpawner.h"
#include "ScratchPath.h"

namespace {

struct Extent {
    float low = 1e9f, high = -1e9f, across = 0;
};

// The vertical reach of a posed figure and its widest x, from the corners of every part's box.
Extent ExtentOf(const Figure& f, const Pose& p) {
    std::vector<glm::mat4> parts;
    PoseFigure(f, p, parts);
    Extent e;
    for (const glm::mat4& m : parts)
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f}) {
                    const glm::vec4 c = m * glm::vec4(x, y, z, 1);
                    e.low = std::min(e.low, c.y);
                    e.high = std::max(e.high, c.y);
                    e.across = std::max(e.across, std::abs(c.x));
                }
    return e;
}

TEST(FigureTest, PosesKeepTheFigureOnTheGroundStandingLyingOrRising) {
    const Figure human = HumanFigure({});
    struct Case {
        Gait gait;
        const char* state;
        float time;
        float lowMin, lowMax, highMin, highMax;
    } cases[] = {
        {Gait::Armed, "Idle", 0.3f, -0.08f, 0.06f, 1.7f, 2.0f},           // feet on the ground
        {Gait::Armed, "Walk", 0.25f, -0.12f, 0.1f, 1.6f, 2.0f},
        {Gait::Shambler, "Run", 0.6f, -0.15f, 0.12f, 1.3f, 2.0f},
        {Gait::Armed, "Death2", 1.0f, -0.35f, 0.3f, 0.0f, 1.0f},          // lying on the ground
        {Gait::Shambler, "Death1", 2.5f, -0.35f, 0.3f, 0.0f, 1.0f},
        {Gait::Shambler, "Death3", 1.0f, -0.35f, 0.3f, 0.0f, 1.0f},
        {Gait::Crawler, "Walk", 0.5f, -0.3f, 0.15f, 0.0f, 0.85f},         // dragging itself low
        {Gait::Shambler, "Rise", 0.0f, -2.2f, -1.0f, -0.5f, 0.3f},        // still under the ground
        {Gait::Shambler, "Rise", 1.0f, -0.15f, 0.1f, 1.3f, 2.0f},
    };
    for (const Case& c : cases) {
        const Extent e = ExtentOf(human, ClipPose(c.gait, c.state, c.time, 0));
        EXPECT_GE(e.low, c.lowMin) << c.state << " at " << c.time;
        EXPECT_LE(e.low, c.lowMax) << c.state << " at " << c.time;
        EXPECT_GE(e.high, c.highMin) << c.state << " at " << c.time;
        EXPECT_LE(e.high, c.highMax) << c.state << " at " << c.time;
    }
}

TEST(FigureTest, BlendingMeetsBothEndsAndLoopsRepeatTheirCycle) {
    const Pose idle = ClipPose(Gait::Shambler, "Idle", 0.2f, 0);
    const Pose swipe = ClipPose(Gait::Shambler, "Swipe", 0.45f, 0);
    const Pose start = BlendPoses(idle, swipe, 0), end = BlendPoses(idle, swipe, 1);
    const Pose half = BlendPoses(idle, swipe, 0.5f);
    const auto arm = static_cast<size_t>(Bone::UpperArmR);
    EXPECT_FLOAT_EQ(start.angles[arm].x, idle.angles[arm].x);
    EXPECT_FLOAT_EQ(end.angles[arm].x, swipe.angles[arm].x);
    EXPECT_FLOAT_EQ(half.angles[arm].x, (idle.angles[arm].x + swipe.angles[arm].x) / 2);
    // Normalised time 1.25 of a loop is its 0.25; state names match whatever their case.
    const Pose a = ClipPose(Gait::Armed, "walk", 1.25f, 0), b = ClipPose(Gait::Armed, "WALK", 0.25f, 0);
    EXPECT_NEAR(a[Bone::ThighL].x, b[Bone::ThighL].x, 1e-3f);
    EXPECT_GT(std::abs(a[Bone::ThighL].x), 10);  // mid-stride, the legs apart
    // Two zombies a phase apart do not step together.
    EXPECT_GT(std::abs(ClipPose(Gait::Shambler, "Walk", 0.1f, 0)[Bone::ThighL].x -
                       ClipPose(Gait::Shambler, "Walk", 0.1f, 0.5f)[Bone::ThighL].x),
              5);
}

TEST(ZombieLookTest, EachKindReadsApartBySilhouetteAndColour) {
    const Pose idle = ClipPose(Gait::Shambler, "Idle", 0, 0);
    const Figure normal = ZombieFigure(ZombieType::Normal, 1), hulk = ZombieFigure(ZombieType::Hulk, 1);
    const Figure tank = ZombieFigure(ZombieType::Tank, 1), infected = ZombieFigure(ZombieType::Infected, 1);
    EXPECT_GT(ExtentOf(hulk, idle).across, 1.25f * ExtentOf(normal, idle).across);
    auto skin = [](const Figure& f) { return f.colors[static_cast<size_t>(Slot::Skin)]; };
    EXPECT_GT(skin(infected).g, 1.5f * skin(infected).r);  // green
    EXPECT_GT(skin(tank).r, 1.8f * skin(tank).b);          // sickly yellow
    auto glowing = [](const Figure& f) {
        return std::count_if(f.parts.begin(), f.parts.end(), [](const RigPart& p) { return p.slot == Slot::Glow; });
    };
    EXPECT_GT(glowing(tank), glowing(normal));
    EXPECT_GT(tank.glow, normal.glow);
    EXPECT_EQ(ZombieGait(ZombieType::Crawling), Gait::Crawler);
    EXPECT_EQ(ZombieGait(ZombieType::Hulk), Gait::Shambler);
    // A crowd is not a row of twins, and one zombie keeps its look: its seed alone decides it, however
    // many figures were made before (no generator shared between them).
    const Figure first = ZombieFigure(ZombieType::Normal, 5);
    std::set<float> shirts;
    for (uint32_t seed = 0; seed < 12; ++seed) shirts.insert(ZombieFigure(ZombieType::Normal, seed).colors[1].r);
    EXPECT_GE(shirts.size(), 3u);
    const Figure again = ZombieFigure(ZombieType::Normal, 5);
    EXPECT_EQ(again.colors, first.colors);
    ASSERT_EQ(again.parts.size(), first.parts.size());
    for (size_t i = 0; i < first.parts.size(); ++i) EXPECT_EQ(again.parts[i].slot, first.parts[i].slot) << i;
}

TEST(CharacterLookTest, HeadsAndBodiesAreVariantsInTheirColours) {
    const dw::Color red{0.8f, 0.1f, 0.1f, 1}, blue{0.1f, 0.2f, 0.8f, 1}, legs{0.2f, 0.4f, 0.2f, 1};
    std::set<size_t> partCounts;
    for (int head = 0; head < kHeadVariants; ++head)
        for (int body = 0; body < kBodyVariants; ++body) {
            const Figure f = CharacterFigure(head, red, body, blue, legs);
            partCounts.insert((f.parts.size() * 16 + static_cast<size_t>(f.parts.back().mesh)) * 8 +
                              static_cast<size_t>(f.build.headwear));
            for (const RigPart& p : f.parts) {
                const dw::Color c = f.colors[static_cast<size_t>(p.slot)];
                if (p.bone == Bone::Head && p.size.x > 0.2f && p.slot != Slot::Skin) {
                    EXPECT_EQ(c, red);
                }
                if (p.bone == Bone::ThighL) {
                    EXPECT_EQ(c, legs);
                }
            }
            // The clothes are sculpted into the body's mesh: its torso wears the body colour.
            const SkinnedMesh mesh = SculptFigure(f);
            const bool bodyColoured = std::any_of(mesh.vertices.begin(), mesh.vertices.end(), [&](const SkinVertex& v) {
                return v.bones[0] == static_cast<uint8_t>(Bone::Torso) && f.colors[static_cast<size_t>(v.slot)] == blue;
            });
            EXPECT_TRUE(bodyColoured) << "body " << body;
            // So is what is worn on the head: in the head colour.
            const bool headColoured = std::any_of(mesh.vertices.begin(), mesh.vertices.end(), [&](const SkinVertex& v) {
                return v.bones[0] == static_cast<uint8_t>(Bone::Head) && f.colors[static_cast<size_t>(v.slot)] == red;
            });
            EXPECT_TRUE(headColoured) << "head " << head;
        }
    EXPECT_GE(partCounts.size(), 4u);
    // The palette's white is worn as a light grey of its hue, which keeps its shading under the
    // lamps; darker colours are worn as chosen.
    const dw::Color white{0.9f, 0.9f, 0.88f, 1};
    const dw::Color worn = CharacterFigure(0, white, 0, white, legs).colors[static_cast<size_t>(Slot::Shirt)];
    EXPECT_NEAR(0.3f * worn.r + 0.59f * worn.g + 0.11f * worn.b, kClothLuma, 0.01f);
    EXPECT_NEAR(worn.r / worn.b, white.r / white.b, 1e-3f);
    EXPECT_EQ(CharacterFigure(0, red, 0, blue, legs).colors[static_cast<size_t>(Slot::Shirt)], blue);
    // Indexes past the variants wrap instead of reading past them.
    EXPECT_EQ(CharacterFigure(5, red, -1, blue, legs).parts.size(), CharacterFigure(1, red, 3, blue, legs).parts.size());
    EXPECT_EQ(CharacterFigure(5, red, -1, blue, legs).build.headwear, CharacterFigure(1, red, 3, blue, legs).build.headwear);
}

TEST(PropTest, ArenaNamesPickModelsThatFillTheirFootprint) {
    struct Case {
        const char* name;
        std::optional<Prop> prop;
    } cases[] = {{"Car North 1", Prop::Car}, {"Tent 3", Prop::Tent}, {"Pump West 1", Prop::Pump},
                 {"Pump Island West", std::nullopt}, {"Top Crate", Prop::Crate}, {"Barrier 2", Prop::Barrier},
                 {"Lamp Post 4", Prop::LampPost}, {"Fallen Log 1", Prop::Log}, {"Wall North", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(PropForName(c.name), c.prop) << c.name;
    const dw::Vec3 size{2.0f, 0.9f, 4.4f};
    const MeshData car = BuildProp(Prop::Car, size);
    float lowY = 1e9f, maxZ = 0;
    bool painted = false, ownColour = false;
    for (const MeshVertex& v : car.vertices) {
        lowY = std::min(lowY, v.position.y);
        maxZ = std::max(maxZ, std::abs(v.position.z));
        painted |= v.paint > 0.5f;
        ownColour |= v.paint < 0.5f;
    }
    EXPECT_NEAR(lowY, 0, 0.02f);              // on the ground
    EXPECT_NEAR(maxZ, size.z / 2, 0.1f);      // as long as the box it replaces
    EXPECT_TRUE(painted && ownColour);        // a body in the drawn colour, tyres in their own
    EXPECT_EQ(car.indices.size() % 3, 0u);
    for (int slot = 0; slot <= 8; ++slot) EXPECT_FALSE(BuildWeapon(slot).vertices.empty()) << slot;
}

TEST(GroundMarksTest, MarksSettleIntoStampsOnceEachAndAClearStartsANewLayer) {
    GroundMarks marks;
    marks.Add({DecalKind::Blood, {1, 0, 0}, 1, 0, 0, 0});
    marks.Add({DecalKind::Pool, {2, 0, 0}, 2, 0, 0, 0});
    marks.Add({DecalKind::Casing, {3, 0, 0}, 0.1f, 0, 0, 0});
    std::vector<GroundMarks::Visible> live;
    std::vector<Decal> stamps;
    marks.Advance(0.05f, live);
    // The blood settles at once; the pool spreads on show; the casing is still in the air.
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].decal->kind, DecalKind::Pool);
    EXPECT_LT(live[0].size, 2);
    marks.TakeStamps(stamps);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].kind, DecalKind::Blood);
    stamps.clear();
    marks.TakeStamps(stamps);
    EXPECT_TRUE(stamps.empty()) << "each mark is stamped once";
    live.clear();
    marks.Advance(GroundMarks::SettleTime(DecalKind::Pool) + 0.01f, live);
    EXPECT_TRUE(live.empty());
    marks.TakeStamps(stamps);
    EXPECT_EQ(stamps.size(), 2u);
    EXPECT_EQ(marks.made(), 3u);
    // A mark born later (a piece still flying) waits for its time.
    marks.Add({DecalKind::Blood, {0, 0, 0}, 1, 0, 5, 0});
    marks.Advance(4, live);
    EXPECT_EQ(marks.pending(), 0u);
    marks.Advance(5, live);
    EXPECT_EQ(marks.pending(), 1u);
    const uint32_t before = marks.generation();
    marks.Clear();
    EXPECT_NE(marks.generation(), before);
    EXPECT_EQ(marks.pending() + marks.settling() + marks.made(), 0u);
    // However many marks wait, the backlog stays bounded.
    for (size_t i = 0; i < GroundMarks::kPendingLimit + 10; ++i) marks.Add({DecalKind::Blood, {0, 0, 0}, 1, 0, 0, 0});
    marks.Advance(0, live);
    EXPECT_EQ(marks.pending(), GroundMarks::kPendingLimit);
}

TEST(DebrisTest, PiecesFlyLandWhereForetoldLieOnTheGroundAndGo) {
    for (BurstKind kind : {BurstKind::Gibs, BurstKind::Rubble}) {
        const Burst b{kind, {3, 0, -2}, 10, 77, 1};
        std::vector<Chunk> before, flying, lying, gone;
        PoseChunks(b, 9.9f, before);
        PoseChunks(b, 10.1f, flying);
        PoseChunks(b, 10 + kBurstLife - 2, lying);
        PoseChunks(b, 10 + kBurstLife, gone);
        EXPECT_TRUE(before.empty());
        EXPECT_TRUE(gone.empty());
        ASSERT_EQ(flying.size(), static_cast<size_t>(ChunkCount(kind)));
        ASSERT_EQ(lying.size(), flying.size());
        for (size_t i = 0; i < lying.size(); ++i) {
            EXPECT_FALSE(flying[i].landed);
            EXPECT_GT(flying[i].model[3].y, 0.3f) << "thrown up first";
            EXPECT_TRUE(lying[i].landed);
            float when = 0;
            const dw::Vec3 rest = LandingOf(b, static_cast<int>(i), &when);
            EXPECT_GT(when, 10);
            EXPECT_LT(when, 10 + kBurstLife - 2);
            EXPECT_NEAR(lying[i].model[3].x, rest.x, 1e-3f);
            EXPECT_NEAR(lying[i].model[3].z, rest.z, 1e-3f);
            EXPECT_NEAR(lying[i].model[3].y, rest.y, 1e-3f);
            EXPECT_GT(glm::length(dw::Vec3(rest.x, 0, rest.z) - b.position), 1) << "thrown clear of the burst";
        }
    }
}

TEST(PlayTrackerTest, RestartsShotAfterShotAreOnePlayAndAPauseStartsAfresh) {
    PlayTracker plays;
    EXPECT_TRUE(plays.Observe(1, 1, 0, 10).started);
    float now = 10;
    PlayTracker::Seen seen;
    for (uint32_t shot = 2; shot < 12; ++shot) {  // a restart every 0.1 s, seen every frame
        now += 0.05f;
        plays.Observe(1, shot - 1, 0.05f, now);
        now += 0.05f;
        seen = plays.Observe(1, shot, 0, now);
        EXPECT_TRUE(seen.started);
    }
    EXPECT_NEAR(seen.running, 1.0f, 1e-3f);
    // After a gap longer than the join, the play starts again from its own elapsed time.
    seen = plays.Observe(1, 20, 0.02f, now + 1);
    EXPECT_NEAR(seen.running, 0.02f, 1e-4f);
    EXPECT_FALSE(plays.Observe(1, 20, 0.04f, now + 1.02f).started);
}

// A crowd cloned round the character in an arena in play.
class CrowdLookTest : public ArenaInPlay {
protected:
    void AddZombies(int n, const char* kind, ZombieType type) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(AddZombie(kind, type, {static_cast<float>(i % 10) - 5, 0, 6.0f + static_cast<float>(i / 10)}));
        for (int i = 0; i < 3; ++i) runner_->Step();
    }
    SceneLook look_;
};

TEST_F(CrowdLookTest, ABiggerCrowdAddsInstancesNotBatches) {
    FrameLists few, many;
    AddZombies(5, "zombies/Normal", ZombieType::Normal);
    look_.Prepare(runner_->engine(), few);
    AddZombies(60, "zombies/Normal", ZombieType::Normal);
    look_.Prepare(runner_->engine(), many);
    ASSERT_TRUE(few.hasCamera);
    EXPECT_EQ(many.batches.size(), few.batches.size());
    // Each zombie is one skinned figure in its shape's batch: a kind has a few shapes only.
    EXPECT_EQ(many.figures.size(), few.figures.size());
    EXPECT_LE(many.figures.size(), kZombieShapes + 1);
    EXPECT_EQ(many.figureCount(), few.figureCount() + 60);
    EXPECT_GE(many.ground.size(), few.ground.size() + 60);  // a contact shadow under each
}

TEST_F(CrowdLookTest, ABlastLeavesAScorchFlashesAndRings) {
    AddZombies(1, "zombies/Normal", ZombieType::Normal);
    FrameLists before, during;
    look_.Prepare(runner_->engine(), before);
    auto blast = dw::Resources::LoadTemplate("effects/Explosion");
    ASSERT_TRUE(blast);
    const PlayerHealth* player = GameManager::Instance->Player.get();
    ASSERT_TRUE(player);
    runner_->engine().Clone(*blast, player->object().position() + dw::Vec3(2, 0, 2), dw::kIdentity);
    runner_->Step();
    look_.Prepare(runner_->engine(), during);
    EXPECT_EQ(look_.marks().made(), 1u);  // the scorch
    EXPECT_GT(during.flash.w, 0);
    EXPECT_GT(during.groundGlow.size(), before.groundGlow.size());  // the shock ring
}

TEST_F(CrowdLookTest, OnlyTheChosenCharacterIsRingedAndAZombieKilledInABlastIsTornApart) {
    auto t = dw::Resources::LoadTemplate("zombies/Normal");
    ASSERT_TRUE(t);
    const PlayerHealth* player = GameManager::Instance->Player.get();
    ASSERT_TRUE(player);
    const dw::Vec3 at = player->object().position() + dw::Vec3(3, 0, 3);
    dw::SceneObject* shot = runner_->engine().Clone(*t, at + dw::Vec3(-6, 0, 0), dw::kIdentity);
    dw::SceneObject* blown = runner_->engine().Clone(*t, at, dw::kIdentity);
    for (int i = 0; i < 90; ++i) runner_->Step();  // out of the ground
    FrameLists f;
    look_.Prepare(runner_->engine(), f);
    int rings = 0;
    for (const SpriteData& g : f.groundGlow)
        if (g.params.x == float(SpriteShape::Ring)) {
            ++rings;
            EXPECT_NEAR(g.centreSize.x, player->object().position().x, 1e-3f);
        }
    EXPECT_EQ(rings, 1) << "the other characters of the arena are not ringed";
    // The ring that shows through what hides the character (it faces the camera) stands nearer
    // than the top of its head, or the head would wear its light.
    const dw::Vec3 crown = player->object().position() + dw::Vec3(0, 1.9f, 0);
    ASSERT_FALSE(f.behind.empty());
    for (const SpriteData& b : f.behind)
        EXPECT_LT(glm::dot(dw::Vec3(b.centreSize) - f.cameraPos, f.cameraForward), glm::dot(crown - f.cameraPos, f.cameraForward));

    // One dies away from any blast: a pool, no pieces.
    const size_t before = look_.marks().made();
    shot->Get<EnemyHealth>()->TakeDamage(100000, true);
    for (int i = 0; i < 3; ++i) {
        runner_->Step();
        look_.Prepare(runner_->engine(), f);
    }
    EXPECT_GE(look_.marks().made(), before + 1);
    const size_t instancesAfterShot = f.instanceCount();
    // The other dies in a blast: pieces thrown, each leaving a smear where it lands.
    const size_t beforeBlast = look_.marks().made();
    auto blast = dw::Resources::LoadTemplate("effects/Explosion");
    ASSERT_TRUE(blast);
    runner_->engine().Clone(*blast, at, dw::kIdentity);
    blown->Get<EnemyHealth>()->TakeDamage(100000, true);
    for (int i = 0; i < 3; ++i) {
        runner_->Step();
        look_.Prepare(runner_->engine(), f);
    }
    EXPECT_GE(look_.marks().made(), beforeBlast + 2 + static_cast<size_t>(ChunkCount(BurstKind::Gibs)));
    EXPECT_GT(f.instanceCount(), instancesAfterShot) << "the pieces and the rubble fly";
}

TEST_F(CrowdLookTest, AStruckZombieFlashesWhiteAndItsBodyFallsAsItsSkinnedFigure) {
    auto t = dw::Resources::LoadTemplate("zombies/Normal");
    ASSERT_TRUE(t);
    const dw::Vec3 at = GameManager::Instance->Player->object().position() + dw::Vec3(2, 0, 4);
    dw::SceneObject* zombie = runner_->engine().Clone(*t, at, dw::kIdentity);
    for (int i = 0; i < 90; ++i) runner_->Step();  // out of the ground
    FrameLists f;
    look_.Prepare(runner_->engine(), f);
    const FigureInstance* standing = FigureAt(f, at);
    ASSERT_TRUE(standing);
    // The head's bone carries the head well above the ground, and nothing glows white yet.
    const dw::Vec3 restHead = RestJoints(ZombieFigure(ZombieType::Normal, 0))[static_cast<size_t>(Bone::Head)];
    auto headHeight = [&](const FigureInstance* i) {
        return glm::dot(i->texels[static_cast<size_t>(Bone::Head) * 3 + 1], glm::vec4(restHead, 1));
    };
    EXPECT_GT(headHeight(standing), 1.2f);
    EXPECT_LT(standing->texels[kFigureFlashTexel].x, 0.5f);

    zombie->Get<EnemyHealth>()->TakeDamage(1, true);
    runner_->Step();
    look_.Prepare(runner_->engine(), f);
    const FigureInstance* struck = FigureAt(f, at);
    ASSERT_TRUE(struck);
    EXPECT_GT(struck->texels[kFigureFlashTexel].x, 0.5f) << "a white flash over the whole figure";
    EXPECT_GT(struck->texels[kFigureColorTexels + static_cast<size_t>(Slot::Skin)].w, 0.99f) << "and it stays opaque";

    zombie->Get<EnemyHealth>()->TakeDamage(100000, true);
    for (int i = 0; i < 150; ++i) runner_->Step();
    look_.Prepare(runner_->engine(), f);
    const FigureInstance* body = FigureAt(f, at);
    ASSERT_TRUE(body) << "the body stays a figure while it lies";
    EXPECT_LT(headHeight(body), 0.6f) << "fallen: the head near the ground";
    EXPECT_LT(body->texels[kFigureFlashTexel].x, 0.5f);
}

TEST_F(CrowdLookTest, TheCrowdCallsAFewAtATimeAndIsSilentWhilePaused) {
    AddZombies(40, "zombies/Normal", ZombieType::Normal);
    SoundCues cues;
    std::vector<SoundCues::Cue> heard;
    for (int frame = 0; frame < 180; ++frame) {  // three seconds
        runner_->Step();
        cues.Collect(runner_->engine(), heard);
    }
    EXPECT_GE(heard.size(), 2u);
    EXPECT_LE(heard.size(), static_cast<size_t>(4 * SoundCues::kCallsPerSecond));
    for (const SoundCues::Cue& c : heard) EXPECT_TRUE(c.clip);
    runner_->engine().SetTimeScale(0);
    heard.clear();
    for (int frame = 0; frame < 120; ++frame) {
        runner_->Step();
        cues.Collect(runner_->engine(), heard);
    }
    EXPECT_TRUE(heard.empty());
}

TEST(OccluderLookTest, TheStationCanopyIsSolidAndCutOpenRoundTheCharacter) {
    matchstatics::ResetArenaStatics();
    RunOptions o;
    o.map = MapNames::MAPNAMES[2];
    o.invulnerable = true;
    o.timeLimit = 1000;
    o.prefsPath = ScratchPath("looks-cut-prefs.json").string();
    std::filesystem::remove(o.prefsPath);
    {
        MatchRunner runner(o);
        std::string error;
        ASSERT_TRUE(runner.Start(error)) << error;
        for (int i = 0; i < 3; ++i) runner.Step();
        SceneLook look;
        FrameLists f;
        look.Prepare(runner.engine(), f);
        ASSERT_TRUE(f.hasCamera);
        EXPECT_GT(f.cut.z, 0) << "the opening follows the character";
        EXPECT_LT(std::abs(f.cut.x), 1.0f);
        size_t cut = 0, ground = 0;
        for (const MeshBatch& b : f.batches) {
            for (const InstanceData& d : b.instances) {
                if (b.shader == BatchShader::Cut) {
                    EXPECT_GT(d.color.w, 1.0f);
                    EXPECT_LE(d.color.w, 2.0f);
                    ++cut;
                } else {
                    EXPECT_LE(d.color.w, 1.0f);
                }
            }
            if (b.shader == BatchShader::Ground) ground += b.instances.size();
        }
        EXPECT_GE(cut, 1u);          // the canopy, drawn solid, never as a see-through slab
        EXPECT_EQ(ground, 1u);       // the arena's ground, with its layer
        for (const BlendedItem& b : f.blended) EXPECT_LT(b.data.color.w, 1.0f);
    }
    matchstatics::ResetArenaStatics();
}

TEST(DisplayCharacterTest, TheMenusDisplayCharacterIsAFigureInsteadOfItsStandIns) {
    matchstatics::ResetArenaStatics();
    dw::Engine engine;
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.system<dw::SceneManager>()->LoadSceneNow(0, &errors));
    dw::SceneObject* display = engine.activeScene()->FindRoot("Display Character");
    ASSERT_TRUE(display);
    SceneLook look;
    FrameLists hidden, shown;
    engine.StepFrame(0.02f);
    look.Prepare(engine, hidden);
    display->SetActive(true);
    engine.StepFrame(0.02f);
    look.Prepare(engine, shown);
    // The stand and the figure; the head and body stand-ins are not drawn.
    EXPECT_EQ(shown.instanceCount(), hidden.instanceCount() + 2);
    EXPECT_EQ(shown.figureCount(), hidden.figureCount() + 1);
}

}  // namespace
