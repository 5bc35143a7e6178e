#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

class PlayerHealth;
namespace dw {
class Scene;
class Text;
}  // namespace dw

// Runs one match in an arena: freezes it before the first frame, starts the match when a
// character is chosen, writes the health and ammunition texts, shows the game-over screen and
// keeps the map's best score in the preference store.
class GameManager : public dw::Component {
    DW_FIELDS_ACCESS(GameManager);

public:
    // The live match manager; a second manager in the arena removes its own component.
    static dw::Handle<GameManager> Instance;

    // The chosen character's health; reads as empty once the character is removed.
    dw::Handle<PlayerHealth> Player;
    // What zombies chase: the chosen character's object, cleared at its death.
    dw::Handle<dw::SceneObject> EnemyTarget;

    void PlayerChosen(PlayerHealth* selected);
    void SetHealthText(float currentHealth);
    // 0 or less means there is no count to show (unlimited or empty).
    void SetbulletRemaning(int bulletRemaining);
    void PlayerDied();
    // Called twice per death: right after PlayerDied and again at the end of the death animation.
    void PlayerDeathComplete();
    void ReloadScene();

    void OnCreate() override;
    void OnFirstFrame() override;

private:
    // The scene pointer is only trusted while the engine still lists it.
    bool SceneLoaded() const;
    // The best-score key of this arena, empty when its build index names no map.
    std::string MapKey() const;
    int StoredBestScore() const;

    dw::Handle<dw::Text> healthText;
    dw::Handle<dw::Text> gameoverText;
    dw::Handle<dw::SceneObject> gameOverCanvas;
    dw::Handle<dw::SceneObject> controlsCanvas;
    dw::Handle<dw::SceneObject> playerCanvas;
    dw::Handle<dw::SceneObject> HighScore;
    dw::Handle<dw::SceneObject> currentHighScore;
    dw::Handle<dw::SceneObject> enemySpawners;
    dw::Handle<dw::SceneObject> pickupSpawners;
    dw::Handle<dw::SceneObject> scoreManager;
    dw::Handle<dw::Text> OldHighScore;
    dw::Handle<dw::Text> weaponAmmoLeft;
    dw::Handle<dw::SceneObject> spawnpoint;
    // Taken before the first frame. Only read while it is still loaded (see MapKey).
    dw::Scene* currentScene = nullptr;
};
