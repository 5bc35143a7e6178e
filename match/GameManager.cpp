#include "match/GameManager.h"

#include <algorithm>

#include "match/FloatingEnemyController.h"
#include "match/MapNames.h"
#include "match/NumberText.h"
#include "match/ScoreManager.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/content/SceneManager.h"
#include "platform/media/UI.h"
#include "player/PlayerHealth.h"

dw::Handle<GameManager> GameManager::Instance;

namespace {

// Empty handles are skipped, so a manager with few objects wired, such as the crowd workload's,
// can still run.
void Activate(const dw::Handle<dw::SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

}  // namespace

void GameManager::OnCreate() {
    if (!Instance) Instance = this;
    else if (Instance.get() != this) engine().Destroy(this);
}

void GameManager::OnFirstFrame() {
    engine().SetTimeScale(0);
    FloatingEnemyController::Initialize(engine());
    currentScene = engine().activeScene();
    if (OldHighScore) OldHighScore->text = "Old HighScore: " + numbertext::N0(StoredBestScore());
}

bool GameManager::SceneLoaded() const {
    const auto& scenes = engine().scenes();
    // Only addresses are compared, so a scene that is already gone is never dereferenced here.
    return currentScene && std::any_of(scenes.begin(), scenes.end(),
                                       [this](const auto& s) { return s.get() == currentScene; });
}

std::string GameManager::MapKey() const {
    if (!SceneLoaded()) return {};
    // Build index 2 gives index 1, "Camp". Build index 0 gives -1 and so an empty key, which reads
    // as a best score of 0 and is not written.
    const int index = currentScene->buildIndex() - 1;
    if (index < 0 || index >= static_cast<int>(MapNames::MAPNAMES.size())) return {};
    return MapNames::MAPNAMES[static_cast<size_t>(index)];
}

int GameManager::StoredBestScore() const {
    const std::string key = MapKey();
    dw::PrefStore* prefs = engine().prefs();
    return prefs && !key.empty() ? prefs->GetInt(key, 0) : 0;
}

void GameManager::PlayerChosen(PlayerHealth* selected) {
    if (!selected) return;
    Player = selected;
    EnemyTarget = &selected->object();
    if (healthText) healthText->text = "HP 100%";
    if (spawnpoint) selected->object().SetPosition(spawnpoint->position());
    // The spawner first: pickups read its wave number from their first frame on.
    Activate(enemySpawners, true);
    Activate(pickupSpawners, true);
    Activate(scoreManager, true);
}

void GameManager::SetHealthText(float currentHealth) {
    // The value is printed as it is, without scaling: 75 becomes "HP 75%".
    if (healthText) healthText->text = "HP " + numbertext::Shortest(currentHealth) + "%";
}

void GameManager::SetbulletRemaning(int bulletRemaining) {
    if (!weaponAmmoLeft) return;
    if (bulletRemaining <= 0) {
        weaponAmmoLeft->text = "\u221E";
        weaponAmmoLeft->fontSize = 140;
    } else {
        weaponAmmoLeft->text = "x" + std::to_string(bulletRemaining);
        weaponAmmoLeft->fontSize = 60;
    }
}

void GameManager::PlayerDied() {
    // Cleared at once, so that zombies reading the target no longer find the dead character.
    EnemyTarget.reset();
    if (gameoverText) {
        gameoverText->object().SetActive(true);
        gameoverText->SetEnabled(true);
    }
}

void GameManager::PlayerDeathComplete() {
    Activate(controlsCanvas, false);
    Activate(playerCanvas, false);
    Activate(gameOverCanvas, true);
    const int best = StoredBestScore();
    const int score = ScoreManager::Instance ? ScoreManager::Instance->GetCurrentScore() : 0;
    // A tie is not a new best: with 50 stored, a score of 50 leaves the store alone and 51
    // replaces it.
    if (score <= best) {
        Activate(currentHighScore, true);
        return;
    }
    const std::string key = MapKey();
    if (dw::PrefStore* prefs = engine().prefs(); prefs && !key.empty()) prefs->SetInt(key, score);
    Activate(HighScore, true);
}

void GameManager::ReloadScene() {
    auto* scenes = engine().system<dw::SceneManager>();
    // The check comes first because buildIndex reads through the scene pointer.
    if (scenes && SceneLoaded()) scenes->LoadScene(currentScene->buildIndex());
    // The time scale belongs to the engine and not to the scene, so a value of 0 set by a pause
    // has to be undone here.
    engine().SetTimeScale(1);
}

// Content refers to members by the quoted names, so changing a string here means changing the
// content too.
DW_REGISTER_COMPONENT(GameManager) {
    t.Field("Player", &GameManager::Player);
    t.Field("EnemyTarget", &GameManager::EnemyTarget);
    t.Field("healthText", &GameManager::healthText);
    t.Field("gameoverText", &GameManager::gameoverText);
    t.Required("gameOverCanvas", &GameManager::gameOverCanvas);
    t.Required("controlsCanvas", &GameManager::controlsCanvas);
    t.Required("playerCanvas", &GameManager::playerCanvas);
    t.Required("HighScore", &GameManager::HighScore);
    t.Required("currentHighScore", &GameManager::currentHighScore);
    t.Field("enemySpawners", &GameManager::enemySpawners);
    t.Field("pickupSpawners", &GameManager::pickupSpawners);
    t.Field("scoreManager", &GameManager::scoreManager);
    t.Field("OldHighScore", &GameManager::OldHighScore);
    t.Required("weaponAmmoLeft", &GameManager::weaponAmmoLeft);
    t.Required("spawnpoint", &GameManager::spawnpoint);
    t.Op("ReloadScene", &GameManager::ReloadScene);
}
