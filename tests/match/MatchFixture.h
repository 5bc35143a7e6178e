#pragma once
// Small arenas for the match and player tests, loaded with the real content loader from JSON
// written in the tests, with templates, controllers and materials from tests/match/content.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "MatchStatics.h"
#include "SceneText.h"
#include "match/FloatingEnemyController.h"
#include "match/GameManager.h"
#include "match/PauseMenu.h"
#include "match/ScoreManager.h"
#include "menus/CustomizeModels.h"
#include "platform/anim/Animator.h"
#include "platform/content/Assets.h"
#include "platform/content/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "platform/content/Resources.h"
#include "platform/media/UI.h"
#include "player/PlayerSelect.h"

namespace matchtest {

// The heads-up texts, the screens the match manager switches, the spawn point, the camera and
// the inactive holders of the spawner and the score keeper. The spawner runs its waves with no
// waits and spawns nothing.
inline constexpr std::string_view kArena = R"(
  { "name": "GameManager", "components": [ { "type": "GameManager",
      "healthText": "Canvas UI/Health#Text", "gameoverText": "Canvas UI/GameOverText#Text",
      "gameOverCanvas": "GameOverCanvas", "controlsCanvas": "ControlsCanvas", "playerCanvas": "PlayerCanvas",
      "HighScore": "GameOverCanvas/HighScore", "currentHighScore": "GameOverCanvas/CurrentHighScore",
      "enemySpawners": "Holders/Spawner", "scoreManager": "Holders/Score",
      "OldHighScore": "Canvas UI/OldHighScore#Text", "weaponAmmoLeft": "Canvas UI/Ammo#Text",
      "spawnpoint": "SpawnPoint" } ] },
  { "name": "Canvas UI", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Health", "components": [ { "type": "Text" } ] },
      { "name": "Ammo", "components": [ { "type": "Text" } ] },
      { "name": "OldHighScore", "components": [ { "type": "Text" } ] },
      { "name": "GameOverText", "active": false, "components": [ { "type": "Text", "text": "GAME OVER" } ] },
      { "name": "Score", "components": [ { "type": "Text" } ] },
      { "name": "FinalScore", "components": [ { "type": "Text" } ] },
      { "name": "Multiplier", "components": [ { "type": "Text" } ] },
      { "name": "WeaponMultiplier", "components": [ { "type": "Text", "text": "stale" } ] } ] },
  { "name": "GameOverCanvas", "active": false, "children": [
      { "name": "HighScore", "active": false }, { "name": "CurrentHighScore", "active": false } ] },
  { "name": "ControlsCanvas", "children": [
      { "name": "Move", "components": [ { "type": "TouchStick" } ] },
      { "name": "Aim", "components": [ { "type": "TouchStick" } ] } ] },
  { "name": "PlayerCanvas" },
  { "name": "SpawnPoint", "position": [3, 0, 4] },
  { "name": "Main Camera", "tag": "MainCamera", "position": [0, 7, -7], "rotation": [45, 0, 0],
    "components": [ { "type": "Camera" } ] },
  { "name": "Holders", "children": [
      { "name": "Spawner", "active": false,
        "components": [ { "type": "EnemySpawner", "spawnRate": 0, "waveRate": 0 } ] },
      { "name": "Score", "active": false, "components": [ { "type": "ScoreManager",
          "scoreText": "Canvas UI/Score#Text", "finalscore": "Canvas UI/FinalScore#Text",
          "scoreMultiplierText": "Canvas UI/Multiplier#Text",
          "weaponMultiplierText": "Canvas UI/WeaponMultiplier#Text" } ] } ] },
  { "name": "Weapons", "components": [ { "type": "WeaponFactory",
      "Weapons": ["@weapons/pistol", "@weapons/pistol", "@weapons/pistol", "@weapons/rifle", "@weapons/pistol",
                  "@weapons/pistol", "@weapons/pistol", "@weapons/pistol", "@weapons/frenzy"],
      "Throwables": ["@weapons/grenade"] } ] }
)";

// A complete selectable character in touch mode, not yet chosen, holding a pistol. Its body
// floats (no gravity) so that only the tests move it.
inline std::string Character(std::string_view name = "Player", std::string_view extra = "") {
    std::string n(name);
    return R"({ "name": ")" + n + R"(", "tag": "Player", "components": [
      { "type": "Rigidbody", "useGravity": false, "freezeRotation": true },
      { "type": "CapsuleCollider" },
      { "type": "Animator", "controller": "controllers/player.json" },
      { "type": "PlayerInputPC", "isPC": false,
        "moveStick": "ControlsCanvas/Move#TouchStick", "aimStick": "ControlsCanvas/Aim#TouchStick" },
      { "type": "PlayerMovement" },
      { "type": "PlayerAttack", "cursor": ")" + n + R"(/Cursor" },
      { "type": "PlayerHealth" },
      { "type": "PlayerSwitchWeapon", "rightHand": ")" + n + R"(/Hand", "weaponFactory": "Weapons#WeaponFactory" },
      { "type": "PlayerSelect", "enabled": false,
        "heads": [")" + n + R"(/Head0", ")" + n + R"(/Head1", ")" + n + R"(/Head2"],
        "bodies": [")" + n + R"(/Body0", ")" + n + R"(/Body1"],
        "colors": ["materials/p0.json", "materials/p1.json", "materials/p2.json", "materials/p3.json"] )" +
           std::string(extra) + R"( } ],
    "children": [
      { "name": "Hand", "children": [ { "name": "StartPistol", "tag": "Weapon",
          "components": [ { "type": "Weapon", "weaponIndex": 0, "animator": "controllers/player.json" } ],
          "children": [ { "name": "Muzzle" } ] } ] },
      { "name": "Cursor", "position": [0, 1, 4], "active": false },
      { "name": "ThrowPoint", "components": [ { "type": "Throwable", "throwDelay": 1 } ] },
      { "name": "Head0", "active": false, "components": [ { "type": "Renderer", "material": "materials/p0.json" } ] },
      { "name": "Head1", "active": false, "components": [ { "type": "Renderer", "material": "materials/p0.json" } ] },
      { "name": "Head2", "active": false, "components": [ { "type": "Renderer", "material": "materials/p0.json" } ] },
      { "name": "Body0", "active": false, "components": [ { "type": "Renderer", "material": "materials/p0.json" } ] },
      { "name": "Body1", "active": false, "components": [ { "type": "Renderer", "material": "materials/p0.json" } ] } ] })";
}

class MatchFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;  // one frame holds exactly one physics step

    void SetUp() override {
        previousRoot_ = dw::Assets::ContentRoot();
        dw::Assets::SetContentRoot(DEADWAVE_SOURCE_DIR "/tests/match/content");
        ResetStatics();
        dw::Log::Clear();
        dw::InstallStandardSystems(engine);
        engine.SetPrefs(&prefs);
        arena = &engine.CreateScene("Camp", 2);
        engine.SetActiveScene(*arena);
    }

    void TearDown() override {
        ResetStatics();
        dw::Assets::SetContentRoot(previousRoot_);
    }

    static void ResetStatics() {
        GameManager::Instance.reset();
        ScoreManager::Instance.reset();
        matchstatics::ResetArenaStatics();
        CustomizeModels::currentHead = CustomizeModels::currentColorHead = 0;
        CustomizeModels::currentBody = CustomizeModels::currentColorBody = 0;
    }

    // Loads the objects (JSON object texts, all of one file so they can refer to each other) into
    // the arena, in order; any loader error fails the test.
    void Load(std::initializer_list<std::string_view> objects) { scenetext::LoadInto(*arena, objects); }
    // The arena and one character.
    void LoadArenaWithPlayer() { Load({kArena, Character()}); }

    dw::SceneObject* Obj(std::string_view path) const {
        dw::SceneObject* o = arena->FindRoot(path);
        EXPECT_NE(o, nullptr) << "no object " << path;
        return o;
    }
    template <class T> T* Find(std::string_view path) const {
        dw::SceneObject* o = Obj(path);
        return o ? o->Get<T>() : nullptr;
    }
    std::string TextOf(std::string_view path) const {
        auto* t = Find<dw::Text>(path);
        return t ? t->text : "<no text>";
    }

    void Frames(int n = 1, float dt = kStep) {
        for (int i = 0; i < n; ++i) engine.StepFrame(dt);
    }
    // Frames of kStep until `seconds` of real time have passed.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kStep + 0.5f)); }
    // Runs the arena's first frame (which freezes it) and lets time run, as Resume does.
    void StartRunning() {
        Frames();
        engine.SetTimeScale(1);
    }
    // Chooses the character by enabling its selection component.
    void Choose(std::string_view name = "Player") {
        if (auto* select = Find<PlayerSelect>(name)) select->SetEnabled(true);
    }

    dw::PrefStore prefs;  // in memory; declared before the engine, which may use it until it goes
    dw::Engine engine;
    dw::Scene* arena = nullptr;

private:
    std::string previousRoot_;
};

}  // namespace matchtest
