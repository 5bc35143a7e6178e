#include "zombies/EnemySpawner.h"

#include <string>

#include "match/GameManager.h"
#include "platform/media/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemyHealth.h"

dw::Handle<EnemySpawner> EnemySpawner::Instance;

WaveShares SharesOfWave(int wave) {
    if (wave < 3) return {1.0f, 0, 0, 0, 0};
    switch (wave) {
        case 3:
            return {0.9f, 0.1f, 0, 0, 0};
        case 4:
            return {0.8f, 0.1f, 0, 0.1f, 0};
        case 5:
        case 10:
        case 15:
            return {0, 0, 0, 0, 1.0f};
        case 6:
            return {0.7f, 0.1f, 0.1f, 0.1f, 0};
        case 7:
            return {0.7f, 0.15f, 0.1f, 0.15f, 0};
        case 8:
            return {0.65f, 0.15f, 0.15f, 0.15f, 0};
        case 9:
            return {0.6f, 0.15f, 0.15f, 0.2f, 0};
        case 11:
            return {0.55f, 0.2f, 0.15f, 0.2f, 0};
        default:
            return {0.5f, 0.2f, 0.2f, 0.2f, 0};  // 12 to 14, and 16 on
    }
}

namespace {
bool PlayerIsAlive() {
    GameManager* manager = GameManager::Instance.get();
    PlayerHealth* player = manager ? manager->Player.get() : nullptr;
    return player && player->IsAlive();
}
}  // namespace

void EnemySpawner::OnCreate() {
    if (EnemySpawner* first = Instance.get(); first && first != this) {
        engine().Destroy(this);
        return;
    }
    Instance = this;
}

void EnemySpawner::OnFirstFrame() {
    spawnDelay = dw::WaitSeconds(spawnRate);
    waveDelay = dw::WaitSeconds(waveRate);
    wave = 0;
    spawnAreas.clear();
    for (const auto& child : object().children()) spawnAreas.emplace_back(child.get());
    StartRoutine(SpawnWaves());
    audioSource = Get<dw::AudioSource>();
}

// The first step runs inside the first-frame step. The frame wait goes on at time scale 0 while
// the waits of seconds stand still, so a frozen arena shows the first wave's number and no zombie.
dw::Routine EnemySpawner::SpawnWaves() {
    for (;;) {
        if (!PlayerIsAlive()) co_return;
        co_await dw::NextFrame{};
        // Bodies are tagged "DeadZombie" and do not hold the next wave back.
        if (static_cast<long long>(engine().CountWithTag("Zombie")) > remainingZombies) {
            co_await waveDelay;
            continue;
        }
        ++wave;
        if (auto* text = waveNumber.get()) text->text = "Wave" + std::to_string(wave);
        if (auto* text = waveNumberdead.get()) text->text = "Wave " + std::to_string(wave);
        if (wave % 5 == 1) {
            maxEnemies = 50;
            if (auto* frenzy = Frenzy.get()) frenzy->SetActive(false);
        } else if (wave % 5 == 0) {
            maxEnemies = 100;
            if (auto* frenzy = Frenzy.get()) frenzy->SetActive(true);
            if (auto* sound = audioSource.get()) sound->Play();
        }
        UpdateProbability();

        const std::pair<ZombieType, float> kinds[] = {
            {ZombieType::Normal, normalProbability},
            {ZombieType::Hulk, hulkProbability},
            {ZombieType::Tank, tankProbability},
            {ZombieType::Infected, infectedProbability},
            {ZombieType::Crawling, crawlingProbability},
        };
        for (const auto& [kind, share] : kinds) {
            // Single precision throughout: 0.6f * 50 lies just above 30, so that kind gets 31.
            for (int i = 0; static_cast<float>(i) < share * static_cast<float>(maxEnemies); ++i) {
                co_await spawnDelay;
                SpawnEnemy(kind);
            }
        }
        co_await waveDelay;
    }
}

void EnemySpawner::UpdateProbability() {
    const WaveShares s = SharesOfWave(wave);
    normalProbability = s.normal;
    hulkProbability = s.hulk;
    tankProbability = s.tank;
    infectedProbability = s.infected;
    crawlingProbability = s.crawling;
}

void EnemySpawner::SpawnEnemy(ZombieType zombieType) {
    struct Profile {
        const std::vector<dw::TemplateRef>& templates;
        int healthFactor;
        float scaleAddition;  // to each axis of the local scale
    };
    const Profile kind = [&]() -> Profile {
        switch (zombieType) {
            case ZombieType::Hulk:
                return {hulkTemplates, 2, 0.5f};
            case ZombieType::Tank:
                return {tankTemplates, 5, 0.9f};
            case ZombieType::Infected:
                return {infectedTemplates, 2, 0.1f};
            case ZombieType::Crawling:
                return {crawlingTemplates, 2, 0.1f};
            default:
                return {normalTemplates, 1, 0};
        }
    }();
    // Content without a spawn area or a template of this kind spawns nothing rather than
    // reading past the end of a list.
    if (spawnAreas.empty() || kind.templates.empty()) return;
    const int area = engine().random().Range(0, static_cast<int>(spawnAreas.size()));
    const int pick = engine().random().Range(0, static_cast<int>(kind.templates.size()));
    dw::SceneObject* at = spawnAreas[static_cast<size_t>(area)].get();
    const dw::TemplateRef& chosen = kind.templates[static_cast<size_t>(pick)];
    if (!at || !chosen) return;

    // The zombie's enable steps run inside this clone (health = maxHealth), before its health is
    // multiplied and its type set below.
    dw::SceneObject* zombie = engine().Clone(*chosen, at->position(), dw::kIdentity);
    zombie->SetLocalScale(zombie->localScale() + dw::Vec3(kind.scaleAddition));
    if (auto* health = zombie->Get<EnemyHealth>()) {
        health->HealthMultiplier(kind.healthFactor);
        health->SetType(zombieType);
    }
}

DW_REGISTER_COMPONENT(EnemySpawner) {
    t.Field("spawnEffect", &EnemySpawner::spawnEffect);
    t.Field("maxEnemies", &EnemySpawner::maxEnemies);
    t.Field("normalTemplates", &EnemySpawner::normalTemplates);
    t.Field("hulkTemplates", &EnemySpawner::hulkTemplates);
    t.Field("tankTemplates", &EnemySpawner::tankTemplates);
    t.Field("infectedTemplates", &EnemySpawner::infectedTemplates);
    t.Field("crawlingTemplates", &EnemySpawner::crawlingTemplates);
    t.Field("remainingZombies", &EnemySpawner::remainingZombies);
    t.Field("spawnAreas", &EnemySpawner::spawnAreas);
    t.Field("spawnRate", &EnemySpawner::spawnRate);
    t.Field("waveRate", &EnemySpawner::waveRate);
    t.Field("waveNumber", &EnemySpawner::waveNumber);
    t.Field("waveNumberdead", &EnemySpawner::waveNumberdead);
    t.Field("Frenzy", &EnemySpawner::Frenzy);
    t.Field("audioSource", &EnemySpawner::audioSource);
}
