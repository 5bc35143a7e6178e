// What the window's keys and events mean on the shipped scenes (Escape, focus, the first-match
// hint), the stored settings applied at start, the key bindings and their page, the pad's way
// through the menus, and the game-over and records texts.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "MatchStatics.h"
#include "app/render/OccluderFade.h"
#include "app/replay/ReplayState.h"
#include "app/run/StartupSettings.h"
#include "app/window/MatchCues.h"
#include "app/window/WindowControls.h"
#include "app/window/WindowRules.h"
#include "match/GameManager.h"
#include "match/PauseMenu.h"
#include "menus/ControlsMenu.h"
#include "menus/CustomizeModels.h"
#include "menus/FrontendPrefs.h"
#include "menus/KeyBindings.h"
#include "menus/MenuFixture.h"
#include "menus/QuitGame.h"
#include "platform/content/Assets.h"
#include "platform/media/Audio.h"
#include "platform/media/Display.h"
#include "platform/core/Log.h"
#include "platform/media/Rendering.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "player/PlayerSelect.h"
#include "weapons/WeaponFactory.h"
#include "zombies/EnemyHealth.h"
#include "zombies/EnemySpawner.h"

namespace {

class ShippedScenes : public menutest::MenuFixture {
protected:
    std::string ContentDir() const override { return DEADWAVE_SOURCE_DIR "/content"; }
    void TearDown() override {
        MenuFixture::TearDown();
        matchstatics::ResetArenaStatics();
        QuitGame::requested = false;
    }
    dw::UiWorld& Ui() { return *engine->system<dw::UiWorld>(); }
    bool Shown(std::string_view path) const {
        const dw::SceneObject* o = Obj(path);
        return o && o->activeInHierarchy();
    }
    void Press(std::string_view path) {
        auto* placement = Find<dw::RectPlacement>(path);
        ASSERT_NE(placement, nullptr);
        ASSERT_TRUE(Ui().Click(Ui().RectOf(*placement).center())) << path;
    }
    // The Parking Lot with the soldier chosen and running.
    void Play() {
        LoadNow(1);
        Frames();
        Press("Canvas UI/Start Screen/Start");
        Frames();
        ASSERT_TRUE(MatchInPlay(*engine));
    }
    void Die() {
        GameManager::Instance->Player->TakeDamage(100000);
        for (int i = 0; i < 100 && !Shown("Canvas UI/Game Over"); ++i) Frames();
        ASSERT_TRUE(Shown("Canvas UI/Game Over"));
    }
    // Frames until the menu has replaced the arena (the way back loads beside it first).
    void UntilMenu() {
        for (int i = 0; i < 20 && SceneNames() != std::vector<std::string>{"MainMenu"}; ++i) Frames();
        EXPECT_EQ(SceneNames(), std::vector<std::string>{"MainMenu"});
    }
};

// The pause screen's settings: the volumes and quality as the menu has them, Escape goes back
// to the pause screen, a replay's state does not see the page, and "Quit to desktop" quits.
TEST_F(ShippedScenes, ThePauseScreenOpensTheSettingsAndQuitsToTheDesktop) {
    Play();
    ASSERT_EQ(PressEscape(*engine), EscapeAction::Pause);
    Frames();
    const uint64_t paused = GameStateHash(*engine, 1);
    Press("Canvas UI/Pause Screen/Settings");
    EXPECT_EQ(GameStateHash(*engine, 1), paused) << "the page stays out of a replay's checkpoints";
    Frames();
    ASSERT_TRUE(Shown("Canvas UI/Pause Screen/Settings Page"));
    EXPECT_EQ(Find<dw::Slider>("Canvas UI/Pause Screen/Settings Page/Music")->value(), prefs.GetFloat("MusicVolume", 0.5f));
    Find<dw::Slider>("Canvas UI/Pause Screen/Settings Page/Effects")->SetValue(0.8f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("SFXVolume", 0), 0.8f);
    Find<dw::Dropdown>("Canvas UI/Pause Screen/Settings Page/Quality")->SetValue(0);
    EXPECT_EQ(prefs.GetInt("Quality", -1), 0);
    EXPECT_EQ(PressEscape(*engine), EscapeAction::CloseSettings);
    EXPECT_FALSE(Shown("Canvas UI/Pause Screen/Settings Page"));
    EXPECT_TRUE(PauseMenu::GameIsPaused);
    Press("Canvas UI/Pause Screen/Quit to desktop");
    EXPECT_TRUE(QuitGame::requested);
}

// The window's cues over a match: the wave banner as a wave begins, "No grenades" on a throw with
// none, the controls for the first seconds; none while paused.
TEST_F(ShippedScenes, CuesShowTheWaveAThrowWithNoGrenadesAndTheControlsAtFirst) {
    Play();
    MatchCues cues;
    auto texts = [&cues] {
        std::vector<std::string> out;
        for (const Caption& c : cues.captions()) out.push_back(c.text.substr(0, c.text.find('\n')));
        return out;
    };
    using Texts = std::vector<std::string>;
    const std::string lesson = "Zombies close in from every side: keep moving and keep shooting";
    cues.Frame(*engine, 0.1, false, "W A S D walk");
    EXPECT_EQ(texts(), (Texts{lesson})) << "before the first wave";
    Frames(2);
    cues.Frame(*engine, 0.1, false, "W A S D walk");
    ASSERT_EQ(EnemySpawner::Instance->GetWave(), 1);
    EXPECT_EQ(texts(), (Texts{"Wave 1", lesson}));
    EXPECT_NE(cues.captions().back().text.find("W A S D walk"), std::string::npos);
    cues.Frame(*engine, 0.1, true, "");
    EXPECT_EQ(texts(), (Texts{"Wave 1", "No grenades"})) << "the soldier starts with none";
    cues.Frame(*engine, MatchCues::kBannerSeconds, false, "W A S D walk");
    EXPECT_EQ(texts(), (Texts{lesson}));
    Find<PlayerAttack>("Soldier")->SetGrenade(Find<WeaponFactory>("WeaponFactory")->GetThrowable(0));
    cues.Frame(*engine, 0.1, true, "W A S D walk");
    EXPECT_EQ(texts(), (Texts{lesson})) << "a throw with grenades left says nothing";
    cues.Frame(*engine, MatchCues::kTeachSeconds, false, "W A S D walk");
    EXPECT_TRUE(texts().empty()) << "the first seconds are over";
    PressEscape(*engine);
    cues.Frame(*engine, 0.1, true, "W A S D walk");
    EXPECT_TRUE(texts().empty()) << "paused";
}

// Every fifth wave is a frenzy wave, and its banner says so: the zombies of four waves fall as
// they rise until the fifth begins.
TEST_F(ShippedScenes, TheFrenzyWaveIsAnnounced) {
    Play();
    MatchCues cues;
    for (int i = 0; i < 60000 && EnemySpawner::Instance->GetWave() < 5; ++i) {
        GameManager::Instance->Player->SetDamageImmune(true);
        for (dw::SceneObject* zombie : engine->FindAllWithTag("Zombie"))
            if (auto* health = zombie->Get<EnemyHealth>()) health->TakeDamage(100000, false);
        Frames();
        cues.Frame(*engine, kStep, false, "");
    }
    ASSERT_EQ(EnemySpawner::Instance->GetWave(), 5);
    cues.Frame(*engine, 0.1, false, "");
    ASSERT_EQ(cues.captions().size(), 2u);
    EXPECT_EQ(cues.captions()[0].text, "Wave 5");
    EXPECT_EQ(cues.captions()[1].text, "Frenzy - the special weapon is yours");
}

TEST_F(ShippedScenes, EscapeAsksBeforeQuittingTheMenuAndTheDialogQuits) {
    LoadNow(0);
    Frames();
    EXPECT_EQ(PressEscape(*engine), EscapeAction::AskQuit);
    EXPECT_TRUE(Shown("Menu Canvas/Quit Dialog"));
    EXPECT_EQ(Find<dw::Text>("Menu Canvas/Quit Dialog/Question")->text, "Quit Deadwave?");
    EXPECT_EQ(PressEscape(*engine), EscapeAction::CancelQuit);
    EXPECT_FALSE(Shown("Menu Canvas/Quit Dialog"));
    EXPECT_FALSE(QuitGame::requested);

    Press("Menu Canvas/Quit");  // the menu's own button opens the same question
    EXPECT_TRUE(Shown("Menu Canvas/Quit Dialog"));
    Press("Menu Canvas/Quit Dialog/Cancel");
    EXPECT_FALSE(Shown("Menu Canvas/Quit Dialog"));
    EXPECT_FALSE(QuitGame::requested);
    PressEscape(*engine);
    Press("Menu Canvas/Quit Dialog/Quit");
    EXPECT_TRUE(QuitGame::requested);
}

TEST_F(ShippedScenes, EscapePausesAndResumesAMatchAndLeavesTheOtherArenaScreensForTheMenu) {
    LoadNow(1);
    Frames();
    EXPECT_EQ(EscapeFor(*engine), EscapeAction::BackToMenu) << "the start screen";
    Play();
    EXPECT_EQ(PressEscape(*engine), EscapeAction::Pause);
    EXPECT_TRUE(PauseMenu::GameIsPaused);
    EXPECT_TRUE(Shown("Canvas UI/Pause Screen"));
    EXPECT_EQ(engine->timeScale(), 0);
    EXPECT_EQ(PressEscape(*engine), EscapeAction::Resume);
    EXPECT_FALSE(Shown("Canvas UI/Pause Screen"));
    EXPECT_EQ(engine->timeScale(), 1);

    Die();
    EXPECT_EQ(PressEscape(*engine), EscapeAction::BackToMenu);
    EXPECT_EQ(EscapeFor(*engine), EscapeAction::None) << "a second press while the menu loads does nothing";
    UntilMenu();
}

// The crosshair shows only while the player aims; a paused match left for the menu leaves the
// game's flag set (its rules say so) but nothing in the menu is paused, and the next match
// starts and runs as any other.
TEST_F(ShippedScenes, TheCrosshairShowsWhileAimingAndAPausedMatchLeftForTheMenuPausesNothing) {
    LoadNow(1);
    Frames();
    EXPECT_FALSE(Aiming(*engine)) << "the start screen";
    Play();
    EXPECT_TRUE(Aiming(*engine));
    PressEscape(*engine);
    EXPECT_FALSE(Aiming(*engine)) << "the pause screen";
    EXPECT_TRUE(MatchPaused(*engine));
    Press("Canvas UI/Pause Screen/Main Menu");
    UntilMenu();
    EXPECT_TRUE(PauseMenu::GameIsPaused) << "the game's own flag, as its rules keep it";
    EXPECT_FALSE(MatchPaused(*engine));
    EXPECT_FALSE(Aiming(*engine));
    EXPECT_EQ(EscapeFor(*engine), EscapeAction::AskQuit);

    Play();
    EXPECT_FALSE(MatchPaused(*engine));
    EXPECT_EQ(engine->timeScale(), 1);
    EXPECT_TRUE(Aiming(*engine));
    EXPECT_EQ(PressEscape(*engine), EscapeAction::Pause) << "Escape pauses it, not resumes it";
    PressEscape(*engine);
    Die();
    EXPECT_FALSE(Aiming(*engine)) << "the game-over screen";
}

TEST_F(ShippedScenes, EscapeOnTheStartScreenGoesBackToTheMenu) {
    LoadNow(3);
    Frames();
    EXPECT_EQ(PressEscape(*engine), EscapeAction::BackToMenu);
    UntilMenu();
    EXPECT_TRUE(InMainMenu(*engine));
}

TEST_F(ShippedScenes, LosingFocusPausesOnlyAMatchInPlay) {
    LoadNow(1);
    Frames();
    EXPECT_FALSE(PauseOnFocusLoss(*engine)) << "the start screen waits anyway";
    EXPECT_FALSE(PauseMenu::GameIsPaused);
    Play();
    const float health = GameManager::Instance->Player->GetCurrentHealth();
    EXPECT_TRUE(PauseOnFocusLoss(*engine));
    EXPECT_TRUE(PauseMenu::GameIsPaused);
    EXPECT_FALSE(PauseOnFocusLoss(*engine)) << "already paused: nothing more";
    Frames(24);  // three seconds away
    EXPECT_EQ(GameManager::Instance->Player->GetCurrentHealth(), health);
}

TEST_F(ShippedScenes, StoredSettingsHoldFromTheFirstFrameOfAnArena) {
    prefs.SetInt("Quality", 0);
    prefs.SetFloat("MusicVolume", 0.1f);
    prefs.SetFloat("SFXVolume", 1.0f);
    prefs.SetInt("PlayerHead", 2);
    prefs.SetInt("PlayerColorBody", 5);
    ApplyStoredSettings(*engine);
    EXPECT_EQ(engine->system<dw::QualitySettings>()->GetQualityLevel(), 0);
    std::string error;
    EXPECT_NEAR(*dw::Assets::Load<dw::AudioMixer>("mixers/music.json", error)->GetFloat("MusicVol"), -20, 1e-3);
    EXPECT_NEAR(*dw::Assets::Load<dw::AudioMixer>("mixers/sfx.json", error)->GetFloat("MusicVol"), 0, 1e-3);
    EXPECT_EQ(CustomizeModels::GetHead(), 2);
    EXPECT_EQ(CustomizeModels::GetBodyColor(), 5);
    // The menu's settings page then shows the level that is in use.
    LoadNow(0);
    Frames();
    Press("Menu Canvas/Settings Tab");
    EXPECT_EQ(Find<dw::Dropdown>("Menu Canvas/SettingsPage/Quality")->value(), 0);
}

TEST_F(ShippedScenes, TheControlsHintShowsUntilTheFirstMatchHasBeenPlayed) {
    const KeyBindings keys;
    LoadNow(1);
    Frames();
    UpdateControlsHint(*engine, InputDevice::Gamepad, keys);
    EXPECT_TRUE(Shown("Canvas UI/Start Screen/Controls Hint"));
    EXPECT_EQ(Find<dw::Text>("Canvas UI/Start Screen/Controls Hint")->text,
              ControlsHintText(InputDevice::Gamepad, keys));
    UpdateControlsHint(*engine, InputDevice::KeysAndMouse, keys);
    EXPECT_NE(Find<dw::Text>("Canvas UI/Start Screen/Controls Hint")->text.find("W A S D walk"), std::string::npos);

    Play();
    Die();
    UpdateControlsHint(*engine, InputDevice::KeysAndMouse, keys);
    EXPECT_EQ(prefs.GetInt(frontendprefs::kControlsHintSeen, 0), 1);
    matchstatics::ResetArenaStatics();
    LoadNow(1);
    Frames();
    UpdateControlsHint(*engine, InputDevice::KeysAndMouse, keys);
    EXPECT_FALSE(Shown("Canvas UI/Start Screen/Controls Hint"));
}

TEST(ControlsHint, KeysAreNamedAsBound) {
    KeyBindings keys;
    keys.Set(KeyAction::Forward, 0, "i");
    keys.Set(KeyAction::Throw, 0, "");
    keys.Set(KeyAction::Throw, 1, "space");
    const std::string text = ControlsHintText(InputDevice::KeysAndMouse, keys);
    EXPECT_EQ(text.rfind("I A S D walk", 0), 0u) << text;
    EXPECT_NE(text.find("Space or the right mouse button"), std::string::npos) << text;
    EXPECT_NE(text.find("hold the left mouse button to aim and fire"), std::string::npos) << text;
    keys.Set(KeyAction::Fire, 0, "pad rightstick");
    keys.Set(KeyAction::Fire, 1, "f");
    EXPECT_NE(ControlsHintText(InputDevice::KeysAndMouse, keys).find("hold F to aim"), std::string::npos);
    EXPECT_EQ(ControlsHintText(InputDevice::Gamepad, KeyBindings()),
              "Left Stick walks - Right Stick aims and fires\nA or Right Trigger throws a grenade - Start pauses");
    keys.Set(KeyAction::Walk, 0, "pad rightstick");
    keys.Set(KeyAction::PointerThrow, 1, "pad x");
    EXPECT_EQ(ControlsHintText(InputDevice::Gamepad, keys).rfind("Right Stick walks - Right Stick aims", 0), 0u);
    EXPECT_NE(ControlsHintText(InputDevice::Gamepad, keys).find("A or X throws"), std::string::npos);
    EXPECT_NE(ControlsHintText(InputDevice::Touch, keys).find("Throw button"), std::string::npos);
}

TEST_F(ShippedScenes, AfterANewBestTheGameOverTextsAgree) {
    Play();
    Die();
    // A final score of 0 does not beat the stored 0: only the stored best shows.
    EXPECT_FALSE(Shown("Canvas UI/Game Over/HighScore"));
    EXPECT_TRUE(Shown("Canvas UI/Game Over/CurrentHighScore"));
    Frames();
    EXPECT_EQ(Find<dw::Text>("Canvas UI/Game Over/CurrentHighScore")->text, "Best score on this map: 0");
    // A new best (below a stored -1): both objects end up active, as the match rules have it,
    // and they say the same thing.
    prefs.SetInt("Parking Lot", -1);
    GameManager::Instance->PlayerDeathComplete();
    GameManager::Instance->PlayerDeathComplete();
    Frames();
    EXPECT_TRUE(Shown("Canvas UI/Game Over/HighScore"));
    EXPECT_TRUE(Shown("Canvas UI/Game Over/CurrentHighScore"));
    EXPECT_EQ(Find<dw::Text>("Canvas UI/Game Over/HighScore")->text, "New best score!");
    EXPECT_EQ(Find<dw::Text>("Canvas UI/Game Over/CurrentHighScore")->text, "Best score on this map: 0");
}

TEST_F(ShippedScenes, TheRecordsBoxSaysWhoseRecordItShows) {
    prefs.SetInt("Camp", 4321);
    LoadNow(0);
    Frames(2);
    EXPECT_EQ(Find<dw::Text>("Menu Canvas/MapPage/Records Label")->text, "Records: old Parking Lot");
    Press("Menu Canvas/MapPage/Records Next");
    Frames();
    EXPECT_EQ(Find<dw::Text>("Menu Canvas/MapPage/Records Label")->text, "Records: Camp");
    EXPECT_EQ(Find<dw::Text>("Menu Canvas/MapPage/Records/Caption")->text, "4,321");
}

TEST_F(ShippedScenes, HudCaptionsShowWithTheirNumbers) {
    Play();
    EXPECT_TRUE(Find<dw::Text>("Canvas UI/HUD/Score Multiplier Caption")->IsActiveAndEnabled());
    EXPECT_TRUE(Find<dw::Text>("Canvas UI/HUD/Ammo Caption")->IsActiveAndEnabled());
    auto* bonus = Find<dw::Text>("Canvas UI/HUD/Weapon Multiplier Caption");
    EXPECT_FALSE(bonus->IsActiveAndEnabled()) << "no weapon bonus yet";
    Find<dw::Text>("Canvas UI/HUD/Weapon Multiplier")->text = "x2";
    Frames();
    EXPECT_TRUE(bonus->IsActiveAndEnabled());
}

// ---------------------------------------------------------------- the pad in the menus

TEST_F(ShippedScenes, ThePadMovesThroughTheMenuAndPressesWhatIsFocused) {
    LoadNow(0);
    Frames();
    dw::UiControl* first = NextFocus(*engine, nullptr, {0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "Maps Tab") << "the tabs first, from the left";
    dw::UiControl* maps = Find<dw::Button>("Menu Canvas/Maps Tab");
    EXPECT_EQ(NextFocus(*engine, maps, {1, 0}), Find<dw::Button>("Menu Canvas/Character Tab"));
    EXPECT_EQ(NextFocus(*engine, Find<dw::Button>("Menu Canvas/Character Tab"), {-1, 0}), maps);
    dw::UiControl* play = NextFocus(*engine, Find<dw::Button>("Menu Canvas/MapPage/Next"), {0, -1});
    ASSERT_NE(play, nullptr);

    PressControl(*Find<dw::Button>("Menu Canvas/Settings Tab"));
    EXPECT_TRUE(Shown("Menu Canvas/SettingsPage"));
    auto* quality = Find<dw::Dropdown>("Menu Canvas/SettingsPage/Quality");
    ASSERT_TRUE(IsFocusable(*engine, *quality));
    EXPECT_TRUE(AdjustControl(*quality, -1));
    EXPECT_EQ(quality->value(), 1);
    EXPECT_EQ(prefs.GetInt("Quality", -1), 1) << "the page's own listener stored it";
    auto* music = Find<dw::Slider>("Menu Canvas/SettingsPage/Music");
    const float before = music->value();
    EXPECT_TRUE(AdjustControl(*music, 1));
    EXPECT_GT(music->value(), before);
    EXPECT_FALSE(AdjustControl(*Find<dw::Button>("Menu Canvas/SettingsPage/Back"), 1));

    // A screen's blocker and the controls under an open dialog are never focused.
    PressEscape(*engine);
    for (dw::UiControl* at = NextFocus(*engine, nullptr, {0, 0}); at; at = nullptr)
        EXPECT_EQ(at->object().parent()->name(), "Quit Dialog");
    EXPECT_FALSE(IsFocusable(*engine, *Find<dw::Button>("Menu Canvas/Quit Dialog/Blocker")));
    EXPECT_FALSE(IsFocusable(*engine, *Find<dw::Button>("Menu Canvas/Maps Tab")));
}

// ---------------------------------------------------------------- settings pages

TEST_F(ShippedScenes, TheDisplaySettingsShowAndStoreTheirValues) {
    prefs.SetInt(frontendprefs::kFrameCap, 120);
    prefs.SetFloat(frontendprefs::kInterfaceScale, 1.3f);  // not a choice: the nearest one shows
    LoadNow(0);
    Frames();
    Press("Menu Canvas/Settings Tab");
    EXPECT_EQ(Find<dw::Text>("Menu Canvas/SettingsPage/Frame Cap/Caption")->text, "120");
    EXPECT_EQ(Find<dw::Text>("Menu Canvas/SettingsPage/Text Size/Caption")->text, "Large");
    Find<dw::Dropdown>("Menu Canvas/SettingsPage/Fullscreen")->SetValue(1);
    Find<dw::Dropdown>("Menu Canvas/SettingsPage/Resolution")->SetValue(0);
    Find<dw::Slider>("Menu Canvas/SettingsPage/Shake")->SetValue(0.25f);
    const frontendprefs::Settings s = frontendprefs::Read(&prefs);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.frameCap, 120);
    EXPECT_FLOAT_EQ(s.resolutionScale, 0.5f);
    EXPECT_FLOAT_EQ(s.shakeStrength, 0.25f);
}

TEST(FrontendPrefs, StoredValuesOutOfRangeAreBroughtIntoRange) {
    dw::PrefStore prefs;
    prefs.SetFloat(frontendprefs::kShakeStrength, 7);
    prefs.SetFloat(frontendprefs::kResolutionScale, -1);
    prefs.SetFloat(frontendprefs::kInterfaceScale, std::numeric_limits<float>::quiet_NaN());
    prefs.SetInt(frontendprefs::kFrameCap, 3);
    const frontendprefs::Settings s = frontendprefs::Read(&prefs);
    EXPECT_EQ(s.shakeStrength, 1);
    EXPECT_EQ(s.resolutionScale, 0.25f);
    EXPECT_EQ(s.interfaceScale, 1);
    EXPECT_EQ(s.frameCap, 15);
    EXPECT_TRUE(frontendprefs::Read(nullptr).vsync);
}

TEST(KeyBindingsTest, StoredKeysLoadAndABadNameKeepsTheDefault) {
    dw::Log::Clear();
    dw::PrefStore prefs;
    KeyBindings b;
    b.Set(KeyAction::Forward, 0, "i");
    b.Set(KeyAction::Forward, 1, "");
    b.Save(prefs);
    prefs.SetString("Key.Back.1", "not a key");
    prefs.SetString("Key.Throw.2", "pad x");
    prefs.SetString("Key.Pause.2", "pad nothing");
    prefs.SetInt("Key.Left.1", 5);
    const KeyBindings loaded = KeyBindings::Load(&prefs);
    EXPECT_EQ(loaded.Key(KeyAction::Forward, 0), "i");
    EXPECT_EQ(loaded.Key(KeyAction::Forward, 1), "") << "an emptied slot stays empty";
    EXPECT_EQ(loaded.Key(KeyAction::Back, 0), "s");
    EXPECT_EQ(loaded.Key(KeyAction::Left, 0), "a");
    EXPECT_EQ(dw::Log::Count("KeyBindings: Key.Back.1 is not a key name; using the default"), 1);
    EXPECT_EQ(dw::Log::Count("KeyBindings: Key.Left.1 is not a key name; using the default"), 1);
    EXPECT_EQ(loaded.Key(KeyAction::Throw, 1), "pad x") << "a pad button";
    EXPECT_EQ(loaded.Key(KeyAction::Pause, 1), "");
    EXPECT_EQ(dw::Log::Count("KeyBindings: Key.Pause.2 is not a key name; using the default"), 1);
    EXPECT_EQ(KeyBindings::Display("pad x"), "Pad X");
    for (const char* name : {"mouse left", "mouse x2", "pad righttrigger", "pad leftstick", "pad a"})
        EXPECT_TRUE(KeyBindings::IsBindable(name)) << name;
    for (const char* name : {"mouse wheel", "mouse", "pad lefty", "pad stick"})
        EXPECT_FALSE(KeyBindings::IsBindable(name)) << name;
}

TEST(KeyBindingsTest, AKeyOnTwoActionsIsAConflictOnBothSlots) {
    KeyBindings b;
    EXPECT_TRUE(b.ConflictingSlots().empty()) << "the defaults agree";
    b.Set(KeyAction::Throw, 1, "w");
    EXPECT_EQ(b.ConflictingSlots(), (std::vector<int>{0, 9}));
    EXPECT_EQ(b.ActionsOf("w"), (std::vector<KeyAction>{KeyAction::Forward, KeyAction::Throw}));
    b.Set(KeyAction::Forward, 1, "w");  // twice on one action is no conflict of its own
    EXPECT_EQ(b.ConflictingSlots(), (std::vector<int>{0, 1, 9}));
    EXPECT_EQ(KeyBindings::Display("left shift"), "Left Shift");
}

TEST_F(ShippedScenes, TheControlsPageRebindsShowsConflictsAndResets) {
    LoadNow(0);
    Frames();
    Press("Menu Canvas/Controls Tab");
    auto* menu = Find<ControlsMenu>("Menu Canvas/ControlsPage");
    auto label = [this](const char* slot) { return Find<dw::Text>(std::string("Menu Canvas/ControlsPage/") + slot + "/Label"); };
    Frames();
    EXPECT_EQ(label("Walk forward Key 1")->text, "W");

    Press("Menu Canvas/ControlsPage/Throw grenade Key 2");
    EXPECT_EQ(menu->listening(), 9);
    Frames();
    EXPECT_EQ(label("Throw grenade Key 2")->text, "Press a key");
    const int revision = KeyBindings::revision;
    menu->TakeKey("w");
    Frames();
    EXPECT_GT(KeyBindings::revision, revision);
    EXPECT_EQ(prefs.GetString("Key.Throw.2", ""), "w");
    EXPECT_EQ(label("Throw grenade Key 2")->color, label("Walk forward Key 1")->color);
    EXPECT_NE(label("Walk forward Key 1")->color, label("Walk back Key 1")->color) << "the conflict is red";
    EXPECT_EQ(Find<dw::Text>("Menu Canvas/ControlsPage/Status")->text, "W is bound to Walk forward and Throw grenade");

    Press("Menu Canvas/ControlsPage/Pause Key 1");
    menu->TakeKey("escape");
    EXPECT_EQ(menu->listening(), -1);
    EXPECT_EQ(KeyBindings::Load(&prefs).Key(KeyAction::Pause, 0), "p") << "Escape cancels";
    Press("Menu Canvas/ControlsPage/Pause Key 1");
    menu->TakeKey("backspace");
    EXPECT_EQ(KeyBindings::Load(&prefs).Key(KeyAction::Pause, 0), "") << "Backspace clears";

    Press("Menu Canvas/ControlsPage/Fullscreen Key 2");
    menu->TakeKey("pad y");
    EXPECT_EQ(KeyBindings::Load(&prefs).Key(KeyAction::Fullscreen, 1), "pad y");

    // The mouse and the pad's sticks and triggers bind as keys do, with the same conflicts.
    Press("Menu Canvas/ControlsPage/Aim and fire Key 1");
    menu->TakeKey("mouse right");
    Frames();
    EXPECT_EQ(label("Aim and fire Key 1")->text, "Mouse Right");
    EXPECT_EQ(label("Aim and fire Key 1")->color, label("Walk forward Key 1")->color) << "red: it also throws";
    EXPECT_EQ(label("Throw (mouse, pad) Key 1")->color, label("Walk forward Key 1")->color);
    Press("Menu Canvas/ControlsPage/Walk (stick) Key 2");
    menu->TakeKey("pad lefttrigger");
    Frames();
    EXPECT_EQ(label("Walk (stick) Key 2")->text, "Left Trigger");
    EXPECT_EQ(KeyBindings::Load(&prefs).Key(KeyAction::Walk, 1), "pad lefttrigger");

    Press("Menu Canvas/ControlsPage/Reset");
    Frames();
    EXPECT_EQ(KeyBindings::Load(&prefs).Key(KeyAction::Fire, 0), "mouse left");
    EXPECT_EQ(KeyBindings::Load(&prefs).Key(KeyAction::Walk, 1), "");
    EXPECT_EQ(KeyBindings::Load(&prefs).Key(KeyAction::Throw, 1), "g");
    EXPECT_EQ(KeyBindings::Load(&prefs).Key(KeyAction::Pause, 0), "p");
    EXPECT_EQ(Find<dw::Text>("Menu Canvas/ControlsPage/Status")->text, "Click a key to change it");
}

TEST(IdleTimerTest, AMinuteWithoutInputOnTheMenuStartsTheAttractMode) {
    IdleTimer idle;
    EXPECT_FALSE(idle.Frame(59.9, true));
    idle.Input();
    EXPECT_FALSE(idle.Frame(59.9, true));
    EXPECT_TRUE(idle.Frame(0.2, true));
    EXPECT_FALSE(idle.Frame(30, true)) << "counting starts again";
    EXPECT_FALSE(idle.Frame(40, false)) << "away from the menu nothing counts";
    EXPECT_FALSE(idle.Frame(59, true));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- what hides the character

TEST_F(ShippedScenes, TheWallBetweenTheCameraAndTheCharacterFadesAndComesBack) {
    Play();
    dw::SceneObject& soldier = GameManager::Instance->Player->object();
    const dw::SceneObject* south = Obj("Walls/Wall South");
    ASSERT_NE(south, nullptr);
    auto* wall = south->Get<dw::Renderer>();
    // Right inside the south wall: the camera, behind and above, looks through it.
    soldier.SetPosition({0, 0, south->position().z + 0.9f});
    Frames(8);
    OccluderFade fade;
    // It fades at 4 a second, down to a quarter opaque.
    fade.Update(*engine, 0.1f);
    EXPECT_FLOAT_EQ(fade.Of(*wall), 0.6f) << "it fades over time";
    fade.Update(*engine, 1);
    EXPECT_FLOAT_EQ(fade.Of(*wall), 0.25f);
    for (const dw::Renderer* r : soldier.GetAllInChildren<dw::Renderer>()) EXPECT_EQ(fade.Of(*r), 1);
    EXPECT_EQ(fade.Of(*Obj("Walls/Wall North")->Get<dw::Renderer>()), 1);

    soldier.SetPosition({0, 0, 0});
    Frames(8);
    fade.Update(*engine, 0.1f);
    EXPECT_GT(fade.Of(*wall), OccluderFade::kFadedAlpha);
    fade.Update(*engine, 1);
    EXPECT_EQ(fade.Of(*wall), 1);
}

TEST_F(ShippedScenes, ALineBlocksOnlyWhenItPassesThroughTheMeshBox) {
    Load({R"({ "name": "Post", "position": [2, 0, 0], "rotation": [0, 45, 0], "components": [
        { "type": "Renderer", "shape": "Box", "size": [1, 4, 1], "center": [0, 2, 0] } ] })"});
    const auto* post = Find<dw::Renderer>("Post");
    struct Case {
        dw::Vec3 from, to;
        bool blocks;
    };
    for (const Case& c : {Case{{0, 1, 0}, {4, 1, 0}, true}, Case{{0, 5, 0}, {4, 5, 0}, false},
                          Case{{0, 1, 0}, {1.2f, 1, 0}, false}, Case{{2, 10, 0}, {2, 3, 0}, true},
                          Case{{0, 1, 0.8f}, {4, 1, 0.8f}, false}})
        EXPECT_EQ(OccluderFade::Blocks(*post, c.from, c.to), c.blocks)
            << c.from.x << "," << c.from.y << "," << c.from.z << " to " << c.to.x << "," << c.to.y << "," << c.to.z;
}

}  // namespace
