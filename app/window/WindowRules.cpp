#include "app/window/WindowRules.h"

#include "match/GameManager.h"
#include "match/PauseMenu.h"
#include "menus/ExitButtonScript.h"
#include "menus/FrontendPrefs.h"
#include "menus/KeyBindings.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/media/UI.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "weapons/Weapon.h"

namespace {

// The objects the frontend looks for, by the names the shipped scenes give them.
constexpr const char* kQuitDialog = "Menu Canvas/Quit Dialog";
constexpr const char* kQuitButton = "Menu Canvas/Quit Dialog/Quit";
constexpr const char* kMenuCanvas = "Menu Canvas";
constexpr const char* kGameOver = "Canvas UI/Game Over";
constexpr const char* kLoading = "Canvas UI/Loading Screen";
constexpr const char* kHint = "Canvas UI/Start Screen/Controls Hint";
constexpr const char* kPauseSettings = "Canvas UI/Pause Screen/Settings Page";

bool Shown(const dw::Engine& engine, const char* path) {
    const dw::SceneObject* o = engine.Find(path);
    return o && o->activeInHierarchy();
}

// Searches inactive objects too (Find sees active ones only).
dw::SceneObject* FindAny(const dw::Engine& engine, const char* path) {
    for (const auto& scene : engine.scenes())
        if (dw::SceneObject* o = scene->FindRoot(path)) return o;
    return nullptr;
}

template <class T>
T* FirstInScenes(const dw::Engine& engine) {
    for (const auto& scene : engine.scenes())
        for (const auto& root : scene->roots())
            if (T* c = root->GetInChildren<T>()) return c;
    return nullptr;
}

}  // namespace

bool InMainMenu(const dw::Engine& engine) { return !GameManager::Instance && Shown(engine, kMenuCanvas); }

bool MatchInPlay(const dw::Engine& engine) {
    const GameManager* manager = GameManager::Instance.get();
    return manager && manager->Player && manager->EnemyTarget && !Shown(engine, kGameOver);
}

bool MatchPaused(const dw::Engine&) { return GameManager::Instance && PauseMenu::GameIsPaused; }

bool Aiming(const dw::Engine& engine) { return MatchInPlay(engine) && !MatchPaused(engine); }

EscapeAction EscapeFor(const dw::Engine& engine) {
    if (GameManager::Instance) {
        if (Shown(engine, kLoading)) return EscapeAction::None;
        if (Shown(engine, kPauseSettings)) return EscapeAction::CloseSettings;
        if (MatchInPlay(engine) && FirstInScenes<PauseMenu>(engine))
            return PauseMenu::GameIsPaused ? EscapeAction::Resume : EscapeAction::Pause;
        return FirstInScenes<ExitButtonScript>(engine) ? EscapeAction::BackToMenu : EscapeAction::None;
    }
    if (Shown(engine, kQuitDialog)) return EscapeAction::CancelQuit;
    if (FindAny(engine, kQuitDialog)) return EscapeAction::AskQuit;
    return EscapeAction::None;
}

EscapeAction PressEscape(dw::Engine& engine) {
    const EscapeAction action = EscapeFor(engine);
    switch (action) {
        case EscapeAction::Pause: FirstInScenes<PauseMenu>(engine)->Pause(); break;
        case EscapeAction::Resume: FirstInScenes<PauseMenu>(engine)->Resume(); break;
        case EscapeAction::BackToMenu: FirstInScenes<ExitButtonScript>(engine)->ExitToMainMenu(); break;
        case EscapeAction::AskQuit: FindAny(engine, kQuitDialog)->SetActive(true); break;
        case EscapeAction::CancelQuit: FindAny(engine, kQuitDialog)->SetActive(false); break;
        case EscapeAction::CloseSettings: engine.Find(kPauseSettings)->SetActive(false); break;
        case EscapeAction::None: break;
    }
    return action;
}

dw::UiControl* ConfirmControl(const dw::Engine& engine) {
    if (!Shown(engine, kQuitDialog)) return nullptr;
    dw::SceneObject* quit = engine.Find(kQuitButton);
    return quit ? quit->Get<dw::UiControl>() : nullptr;
}

bool PauseOnFocusLoss(dw::Engine& engine) {
    if (EscapeFor(engine) != EscapeAction::Pause) return false;
    FirstInScenes<PauseMenu>(engine)->Pause();
    return true;
}

std::string ControlsHintText(InputDevice device, const KeyBindings& keys) {
    // The first slot of an action the device can press, as a sentence says it.
    auto key = [&keys](KeyAction a, bool pad) {
        const std::string padPrefix(KeyBindings::kPadPrefix), mousePrefix(KeyBindings::kMousePrefix);
        for (int slot = 0; slot < KeyBindings::kSlots; ++slot) {
            const std::string& k = keys.Key(a, slot);
            if (k.empty() || (k.rfind(padPrefix, 0) == 0) != pad) continue;
            if (k.rfind(mousePrefix, 0) == 0) return "the " + k.substr(mousePrefix.size()) + " mouse button";
            std::string shown = KeyBindings::Display(k);
            if (pad && shown.rfind("Pad ", 0) == 0) shown = shown.substr(4);  // "Pad X" reads "X" here
            return shown;
        }
        return std::string("(unbound)");
    };
    switch (device) {
        case InputDevice::Gamepad:
            return key(KeyAction::Walk, true) + " walks - " + key(KeyAction::Fire, true) + " aims and fires\nA or " +
                   key(KeyAction::PointerThrow, true) + " throws a grenade - Start pauses";
        case InputDevice::Touch:
            return "Left stick walks - right stick aims and fires\nThe Throw button throws a grenade";
        case InputDevice::KeysAndMouse: break;
    }
    return key(KeyAction::Forward, false) + " " + key(KeyAction::Left, false) + " " + key(KeyAction::Back, false) +
           " " + key(KeyAction::Right, false) + " walk - hold " + key(KeyAction::Fire, false) +
           " to aim and fire\n" + key(KeyAction::Throw, false) + " or " + key(KeyAction::PointerThrow, false) +
           " throws a grenade - Esc pauses";
}

void UpdateControlsHint(dw::Engine& engine, InputDevice device, const KeyBindings& keys) {
    dw::PrefStore* prefs = engine.prefs();
    const bool seen = prefs && prefs->GetInt(frontendprefs::kControlsHintSeen, 0) != 0;
    if (!seen && prefs && GameManager::Instance && Shown(engine, kGameOver))
        prefs->SetInt(frontendprefs::kControlsHintSeen, 1);
    dw::SceneObject* hint = FindAny(engine, kHint);
    if (!hint) return;
    if (hint->activeSelf() == seen) hint->SetActive(!seen);
    if (dw::Text* text = hint->Get<dw::Text>(); text && !seen) text->text = ControlsHintText(device, keys);
}

bool IdleTimer::Frame(double seconds, bool inMenu) {
    if (!inMenu) {
        idle_ = 0;
        return false;
    }
    idle_ += seconds;
    if (idle_ < after_) return false;
    idle_ = 0;
    return true;
}

std::string WeaponInHandName(const dw::Engine&) {
    const GameManager* gm = GameManager::Instance.get();
    const PlayerHealth* player = gm ? gm->Player.get() : nullptr;
    const PlayerAttack* attack = player ? player->Get<PlayerAttack>() : nullptr;
    const Weapon* weapon = attack ? attack->weaponInHand() : nullptr;
    return weapon ? weapon->GetName() : "";
}
