#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Routine.h"
#include "zombies/ZombieType.h"

namespace dw {
class AudioSource;
class SceneObject;
class Text;
}  // namespace dw
class ZombieFixture;

// The shares of a wave's zombies by kind (of its maxEnemies), in single precision as the waves
// count with them. They may add up to more than 1: each kind's count is rounded up.
struct WaveShares {
    float normal, hulk, tank, infected, crawling;
};
WaveShares SharesOfWave(int wave);

// The arena's single wave spawner. One routine runs the waves while the player lives: each wave
// spawns its zombies one every spawnRate seconds, kind by kind in a fixed mix, at random spawn
// areas (the spawner's children); the next one starts once at most remainingZombies live.
// Every fifth wave is a frenzy wave.
class EnemySpawner : public dw::Component {
public:
    // A spawner whose object has been destroyed counts as absent.
    static dw::Handle<EnemySpawner> Instance;

    int GetWave() const { return wave; }
    dw::TemplateRef GetEnemySpawnEffect() const { return spawnEffect; }

    // One zombie of that kind at a random spawn area, as the waves spawn them.
    void SpawnEnemy(ZombieType zombieType);

    void OnCreate() override;
    void OnFirstFrame() override;

private:
    DW_FIELDS_ACCESS(EnemySpawner);
    friend class ZombieFixture;

    dw::Routine SpawnWaves();
    void UpdateProbability();

    int wave = 0;
    dw::TemplateRef spawnEffect;
    int maxEnemies = 0;
    std::vector<dw::TemplateRef> normalTemplates;
    std::vector<dw::TemplateRef> hulkTemplates;
    std::vector<dw::TemplateRef> tankTemplates;
    std::vector<dw::TemplateRef> infectedTemplates;
    std::vector<dw::TemplateRef> crawlingTemplates;
    int remainingZombies = 0;
    std::vector<dw::Handle<dw::SceneObject>> spawnAreas;
    float spawnRate = 5;         // seconds
    float waveRate = 5;          // seconds
    dw::WaitSeconds spawnDelay;  // both made once before the first frame
    dw::WaitSeconds waveDelay;
    // Shares of maxEnemies, single precision: the counts depend on it (0.6f * 50 > 30).
    float normalProbability = 0;
    float hulkProbability = 0;
    float tankProbability = 0;
    float infectedProbability = 0;
    float crawlingProbability = 0;
    dw::Handle<dw::Text> waveNumber;
    dw::Handle<dw::Text> waveNumberdead;
    dw::Handle<dw::SceneObject> Frenzy;
    dw::Handle<dw::AudioSource> audioSource;
};
