/*
 * Runs the wave routine of the spawner and checks how many zombies of which kind each wave brings,
 * when the next wave starts and what a new zombie is given. Most tests use light zombies that
 * write themselves into a shared list as they are enabled, which makes it cheap to play many
 * waves. StartSpawner builds the spawner under an inactive holder and activates it last, so the
 * match has to be started before it if waves are wanted. The closing tests cover the single
 * spawner instance and the effect kept by a spawn point.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "ZombieFixture.h"

namespace {

using dw::Vec3;

struct Spawned {
    int wave;
    int kind;  // ZombieType as int
    bool frenzy;
};
// Shared by all recorders, since the spawner clones them and the test holds no pointer to them.
// The order of entries is the order of spawning, and the fixture empties the list before each
// test.
std::vector<Spawned> gSpawned;

// Writes down, as each zombie rises, the wave it belongs to, its kind (its template's name) and
// whether the frenzy object was showing.
class SpawnRecorder : public dw::Component {
public:
    // The recorder brings its own number because the spawner sets the type of a zombie only after
    // the enable, too late for OnEnable to read it.
    int kind = 0;
    void OnEnable() override {
        dw::SceneObject* frenzy = engine().Find("Frenzy");
        // The wave is read through the spawner's instance, so a recorder can only be enabled while
        // a spawner exists.
        gSpawned.push_back(
            {EnemySpawner::Instance->GetWave(), kind, frenzy && frenzy->activeSelf()});
    }
};

class EnemySpawnerTest : public ZombieFixture {
protected:
    EnemySpawnerTest() { gSpawned.clear(); }

    // A zombie reduced to what the spawner touches: the tag, health and the recorder.
    static dw::TemplateRef Light(ZombieType kind) {
        auto root = std::make_unique<dw::SceneObject>("Light");
        root->SetTag("Zombie");
        root->Add<EnemyHealth>();
        root->Add<SpawnRecorder>()->kind = static_cast<int>(kind);
        return std::make_shared<dw::ObjectTemplate>("Light", std::move(root));
    }
    // The next wave begins once no more than `remaining` zombies live. A million therefore means
    // no waiting at all, and 0 means that each one has to die first.
    static SpawnerSetup LightSetup(float spawnRate, float waveRate, int remaining) {
        SpawnerSetup s;
        s.normal = {Light(ZombieType::Normal)};
        s.hulk = {Light(ZombieType::Hulk)};
        s.tank = {Light(ZombieType::Tank)};
        s.infected = {Light(ZombieType::Infected)};
        s.crawling = {Light(ZombieType::Crawling)};
        s.spawnRate = spawnRate;
        s.waveRate = waveRate;
        s.remainingZombies = remaining;
        return s;
    }

    // The spawner in its inactive holder, with two spawn areas, the wave texts, the frenzy object
    // and its sound; activated as the match manager does once a character is chosen.
    EnemySpawner* StartSpawner(const SpawnerSetup& setup) {
        holder = e.CreateObject("Holders");
        // Keeps the spawner from being enabled while its areas, sound, setup and texts are still
        // being added; the activation further down then finds them all.
        holder->SetActive(false);
        dw::SceneObject* o = e.CreateObject("Spawner", holder);
        e.CreateObject("AreaA", o)->SetPosition({20, 0, 0});
        e.CreateObject("AreaB", o)->SetPosition({-20, 0, 0});
        sound = o->Add<dw::AudioSource>();
        sound->clip = zombietest::Clip("frenzy");
        EnemySpawner* s = o->Add<EnemySpawner>();
        Configure(*s, setup);
        hud = e.CreateObject("HudWave")->Add<dw::Text>();
        dead = e.CreateObject("DeadWave")->Add<dw::Text>();
        frenzy = e.CreateObject("Frenzy");
        SetTexts(*s, hud, dead, frenzy);
        holder->SetActive(true);
        return s;
    }
    // A killed zombie changes its tag to DeadZombie and drops out of this count while its body
    // still lies there.
    size_t Living() const { return e.CountWithTag("Zombie"); }

    dw::SceneObject* holder = nullptr;
    dw::AudioSource* sound = nullptr;
    dw::Text* hud = nullptr;
    dw::Text* dead = nullptr;
    dw::SceneObject* frenzy = nullptr;
};

using Row = std::array<int, 5>;  // Normal, Hulk, Tank, Infected, Crawling

Row ExpectedRow(int wave) {
    static const std::map<int, Row> rows = {
        {1, {50, 0, 0, 0, 0}},   {2, {50, 0, 0, 0, 0}},    {3, {45, 5, 0, 0, 0}},
        {4, {40, 5, 0, 5, 0}},   {5, {0, 0, 0, 0, 100}},   {6, {35, 5, 5, 5, 0}},
        {7, {35, 8, 5, 8, 0}},   {8, {33, 8, 8, 8, 0}},    {9, {31, 8, 8, 10, 0}},
        {10, {0, 0, 0, 0, 100}}, {11, {28, 10, 8, 10, 0}}, {15, {0, 0, 0, 0, 100}},
    };
    if (auto it = rows.find(wave); it != rows.end()) return it->second;
    // Applies from wave 12 on, except for 15, which is listed above. Wave 20 thus brings 50 + 20 +
    // 20 + 20 = 110 zombies without any crawling ones, and wave 12 brings 55.
    return wave % 5 == 0 ? Row{50, 20, 20, 20, 0} : Row{25, 10, 10, 10, 0};
}

// The whole counts table through the real routine: every wave from 1 to 25.
TEST_F(EnemySpawnerTest, EachWaveSpawnsTheCountsOfItsRowKindAfterKind) {
    StartMatch();
    EnemySpawner* s = StartSpawner(LightSetup(0.02f, 0.02f, 1000000));
    // Waves 1 to 25 hold 1601 zombies by the table. At about one a frame, 5000 frames leave ample
    // room, and the limit ends the loop if the waves get stuck.
    for (int i = 0; i < 5000 && s->GetWave() < 26; ++i) Frame();
    ASSERT_EQ(s->GetWave(), 26);

    std::map<int, Row> counts;
    std::map<int, int> lastKind;
    for (const Spawned& z : gSpawned) {
        // Normal is 1 and goes to column 0, Crawling is 5 and goes to column 4. A recorder of kind
        // None would index outside the row. A wave seen for the first time starts with zeros.
        ++counts[z.wave][static_cast<size_t>(z.kind - 1)];
        EXPECT_GE(z.kind, lastKind[z.wave]) << "kinds come in order, wave " << z.wave;
        lastKind[z.wave] = z.kind;
        EXPECT_EQ(z.frenzy, z.wave % 5 == 0) << "wave " << z.wave;
    }
    for (int wave = 1; wave <= 25; ++wave)
        EXPECT_EQ(counts[wave], ExpectedRow(wave)) << "wave " << wave;
    // Waves 5, 10, 15, 20 and 25.
    EXPECT_EQ(sound->playCount(), 5u) << "once per frenzy wave";
    EXPECT_EQ(hud->text, "Wave26");
    EXPECT_EQ(dead->text, "Wave 26");
}

TEST_F(EnemySpawnerTest, SizeBaseIsFiftyAndAHundredOnEveryFifthWave) {
    StartMatch();
    EnemySpawner* s = StartSpawner(LightSetup(0.02f, 0.02f, 1000000));
    std::map<int, int> sizeBase;
    for (int i = 0; i < 1500 && s->GetWave() <= 11; ++i) {
        Frame();
        // Overwritten on each frame, so the value that counts is the last one seen in a wave. The
        // base is not the number of zombies: wave 7 spawns 56 on a base of 50.
        sizeBase[s->GetWave()] = MaxEnemies(*s);
    }
    for (int wave = 1; wave <= 11; ++wave)
        EXPECT_EQ(sizeBase[wave], wave % 5 == 0 ? 100 : 50) << wave;
}

// The first step runs in the first-frame step and the frame wait goes on at time scale 0, while
// the waits of seconds stand still: a frozen arena shows Wave1 and no zombie.
TEST_F(EnemySpawnerTest, AFrozenArenaShowsTheFirstWaveWithNoZombie) {
    StartMatch();
    e.SetTimeScale(0);
    SpawnerSetup setup = LightSetup(5, 5, 0);
    EnemySpawner* s = StartSpawner(setup);
    // Shown by hand, so that finding it hidden below proves the first wave switched it off.
    frenzy->SetActive(true);
    Frame();
    EXPECT_EQ(s->GetWave(), 0) << "the first frame after the start";
    Frame();
    EXPECT_EQ(s->GetWave(), 1);
    EXPECT_EQ(hud->text, "Wave1");
    EXPECT_EQ(dead->text, "Wave 1");
    EXPECT_FALSE(frenzy->activeSelf());
    Run(3.0f);
    EXPECT_EQ(Living(), 0u);

    e.SetTimeScale(1);
    // 4.96 s and 0.04 s make up the 5 s of spawnRate, which pins the first zombie to the end of
    // the wait. The frozen 3 s before must not count towards it.
    Run(4.96f);
    EXPECT_EQ(Living(), 0u);
    Run(0.04f);
    EXPECT_EQ(Living(), 1u) << "spawnRate seconds of game time after the wave began";
    Run(5.0f);
    EXPECT_EQ(Living(), 2u);
}

TEST_F(EnemySpawnerTest, WithNoneRemainingTheNextWaveWaitsForEveryLivingZombieButNotTheBodies) {
    StartMatch();
    EnemySpawner* s = StartSpawner(LightSetup(0.02f, 0.5f, 0));
    // 50 zombies at 0.02 s each take about 1 s.
    Run(1.2f);
    ASSERT_EQ(Living(), 50u);
    // Six times the waveRate of 0.5 s, and still no second wave while the zombies live.
    Run(3.0f);
    EXPECT_EQ(s->GetWave(), 1);
    for (dw::SceneObject* z : e.FindAllWithTag("Zombie"))
        z->Get<EnemyHealth>()->TakeDamage(1000, false);
    EXPECT_EQ(e.FindAllWithTag("DeadZombie").size(), 50u);
    // Enough for the pause of 0.5 s after the last death. The 50 bodies are still lying around and
    // must not hold the wave back.
    Run(0.6f);
    EXPECT_EQ(s->GetWave(), 2);
}

TEST_F(EnemySpawnerTest, ThePlayersDeathLetsTheWaveFinishAndStartsNoOther) {
    StartMatch();
    EnemySpawner* s = StartSpawner(LightSetup(0.02f, 0.02f, 1000000));
    while (Living() < 10) Frame();
    player->TakeDamage(1000);
    // The 40 zombies still to come need about 0.8 s. The setup waits for no survivors, so only the
    // player's death can be what keeps the wave at 1.
    Run(5.0f);
    EXPECT_EQ(Living(), 50u);
    EXPECT_EQ(s->GetWave(), 1);
}

TEST_F(EnemySpawnerTest, WithoutALivingPlayerTheRoutineEndsAtOnce) {
    // No match was started, so there is no player. With one, rates of 0.02 s would have brought
    // zombies long before the second is over.
    EnemySpawner* s = StartSpawner(LightSetup(0.02f, 0.02f, 1000000));
    Run(1.0f);
    EXPECT_EQ(s->GetWave(), 0);
    EXPECT_EQ(Living(), 0u);
}

// The clone's enable gives it maxHealth before the factor multiplies it; were it the other way
// round every zombie would have its template's health.
TEST_F(EnemySpawnerTest, EachKindGetsItsHealthFactorScaleAndTypeAfterItsEnableSteps) {
    struct Case {
        ZombieType type;
        int health;
        float scale;
        float speed;
    };
    const Case cases[] = {{ZombieType::Normal, 100, 1.0f, 4},
                          {ZombieType::Hulk, 200, 1.5f, 5},
                          {ZombieType::Tank, 500, 1.9f, 1},
                          {ZombieType::Infected, 200, 1.1f, 4},
                          {ZombieType::Crawling, 200, 1.1f, 5}};
    StartMatch();
    dw::TemplateRef zombie = ZombieTemplate(100);
    SpawnerSetup setup;
    // All kinds share one template of 100 health, so each difference in the table is the work of
    // the spawner: a Tank gets 100 * 5 = 500.
    setup.normal = setup.hulk = setup.tank = setup.infected = setup.crawling = {zombie};
    EnemySpawner* s = StartSpawner(setup);
    Frame();
    for (const Case& c : cases) {
        SpawnOne(*s, c.type);
        std::vector<dw::SceneObject*> all = e.FindAllWithTag("Zombie");
        ASSERT_FALSE(all.empty());
        // Takes the last entry as the zombie just spawned, which relies on the search listing
        // objects in the order they were created.
        dw::SceneObject* z = all.back();
        EXPECT_EQ(z->Get<EnemyHealth>()->GetCurrentHealth(), c.health) << static_cast<int>(c.type);
        EXPECT_NEAR(dw::Length(z->localScale() - Vec3(c.scale)), 0, 1e-6f);
        EXPECT_EQ(z->Get<EnemyHealth>()->GetType(), c.type);
        EXPECT_FLOAT_EQ(MovementSpeed(*z->Get<EnemyMovement>()), c.speed);
        const float x = z->position().x;
        // Either of the two areas may be picked, so both positions pass.
        EXPECT_TRUE(z->position() == Vec3(20, 0, 0) || z->position() == Vec3(-20, 0, 0)) << x;
        EXPECT_EQ(z->rotation(), dw::kIdentity);
    }
}

TEST_F(EnemySpawnerTest, ASecondSpawnerRemovesItsOwnComponentAndTheFirstStaysTheInstance) {
    StartMatch();
    EnemySpawner* first = StartSpawner(LightSetup(5, 5, 0));
    dw::SceneObject* other = e.CreateObject("OtherSpawner");
    dw::Handle<EnemySpawner> second(other->Add<EnemySpawner>());
    Frame();
    EXPECT_EQ(EnemySpawner::Instance.get(), first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(dw::Handle<dw::SceneObject>(other));
    // Destroys the whole object and not just the component; the instance must then read as empty
    // instead of pointing at a destroyed spawner.
    e.DestroyNow(&first->object());
    EXPECT_FALSE(EnemySpawner::Instance) << "a spawner whose object is gone counts as absent";
}

class SpawnPointTest : public ZombieFixture {};

TEST_F(SpawnPointTest, KeepsACloneOfItsEffectPlacedAsTheTemplateAndPlaysItOnRequest) {
    auto effect = std::make_unique<dw::SceneObject>("Marker");
    effect->SetPosition({1, 2, 3});
    effect->Add<dw::ParticleEffect>()->kind = "spawn";
    auto* point = e.CreateObject("Point")->Add<SpawnPoint>();
    SpawnEffectTemplate(*point) = std::make_shared<dw::ObjectTemplate>("Marker", std::move(effect));
    // The clone is made in the first frame and not when the component is added, so callers get
    // null until then.
    EXPECT_EQ(point->GetSpawnEffect(), nullptr);
    Frame();
    dw::ParticleEffect* clone = point->GetSpawnEffect();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->object().position(), Vec3(1, 2, 3));
    // The clone must stay silent until it is asked to play, which is done by name as for an
    // animation event.
    EXPECT_FALSE(clone->IsPlaying());
    EXPECT_TRUE(point->Invoke("PlaySpawnEffect"));
    EXPECT_TRUE(clone->IsPlaying());
}

}  // namespace
