#include "app/sound/MusicDirector.h"

#include "match/GameManager.h"
#include "platform/core/Engine.h"
#include "player/PlayerHealth.h"
#include "zombies/EnemySpawner.h"

MatchMood ReadMood(const dw::Engine& engine) {
    MatchMood m;
    const GameManager* manager = GameManager::Instance.get();
    if (!manager) return m;
    m.inArena = true;
    const PlayerHealth* player = manager->Player.get();
    m.playerAlive = player && player->IsAlive();
    // The character is gone once it has died; its target is set from the choice until then.
    m.chosen = player != nullptr;
    if (const EnemySpawner* spawner = EnemySpawner::Instance.get()) m.wave = spawner->GetWave();
    m.zombies = static_cast<int>(engine.CountWithTag("Zombie"));
    return m;
}

MusicSection MusicDirector::Choose(const MatchMood& mood, float now) {
    if (!mood.inArena) {
        died_ = false;
        lastZombies_ = 0;
        return MusicSection::Calm;
    }
    if (mood.zombies > lastZombies_) lastArrival_ = now;
    lastZombies_ = mood.zombies;
    if (mood.chosen && !mood.playerAlive) died_ = true;
    if (died_) return MusicSection::Close;
    if (!mood.chosen || mood.wave <= 0) return MusicSection::Calm;
    if (mood.zombies <= kStragglers && now - lastArrival_ >= kQuietSeconds) return MusicSection::Calm;
    return mood.wave % 5 == 0 ? MusicSection::Frenzy : MusicSection::Fight;
}
