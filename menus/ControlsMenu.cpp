#include "menus/ControlsMenu.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

namespace {
const dw::Color kNormal{1, 1, 1, 1};
const dw::Color kConflict{1, 0.35f, 0.3f, 1};
const dw::Color kWaiting{1, 0.85f, 0.3f, 1};
constexpr int kSlotCount = KeyBindings::kActions * KeyBindings::kSlots;
}  // namespace

void ControlsMenu::OnEnable() {
    bindings_ = KeyBindings::Load(engine().prefs());
    listening_ = -1;
}

void ControlsMenu::Rebind(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    listening_ = slot;
}

void ControlsMenu::Cancel() { listening_ = -1; }

void ControlsMenu::TakeKey(std::string_view key) {
    if (listening_ < 0) return;
    const int slot = listening_;
    // Cleared before the key is examined, so Escape or a key that cannot be bound also ends the
    // waiting and leaves the old binding in place.
    listening_ = -1;
    if (key == "escape") return;
    // Backspace and delete clear the slot: an action may have only one key.
    std::string bound = key == "backspace" || key == "delete" ? "" : std::string(key);
    if (!bound.empty() && !KeyBindings::IsBindable(bound)) return;
    // A slot number packs action and column: with two columns, slot 5 is action 2, column 1.
    bindings_.Set(static_cast<KeyAction>(slot / KeyBindings::kSlots), slot % KeyBindings::kSlots, bound);
    Store();
}

void ControlsMenu::ResetToDefaults() {
    bindings_ = KeyBindings();
    listening_ = -1;
    Store();
}

void ControlsMenu::Store() {
    if (dw::PrefStore* prefs = engine().prefs()) bindings_.Save(*prefs);
    // Raised even when there is no preference store, so the counter moves on every rebind or
    // reset.
    ++KeyBindings::revision;
}

void ControlsMenu::OnFrame() {
    const std::vector<int> conflicts = bindings_.ConflictingSlots();
    for (size_t i = 0; i < slotLabels.size() && i < static_cast<size_t>(kSlotCount); ++i) {
        dw::Text* label = slotLabels[i].get();
        if (!label) continue;
        const int slot = static_cast<int>(i);
        const auto action = static_cast<KeyAction>(slot / KeyBindings::kSlots);
        const std::string& key = bindings_.Key(action, slot % KeyBindings::kSlots);
        const bool conflict = std::find(conflicts.begin(), conflicts.end(), slot) != conflicts.end();
        if (slot == listening_) {
            label->text = "Press a key";
            label->color = kWaiting;
        } else {
            label->text = key.empty() ? "-" : KeyBindings::Display(key);
            label->color = conflict ? kConflict : kNormal;
        }
    }
    if (dw::Text* line = status.get()) {
        if (listening_ >= 0) {
            line->text = "Press a key for " +
                         std::string(KeyBindings::ActionName(static_cast<KeyAction>(listening_ / KeyBindings::kSlots))) +
                         ", a mouse button or the pad (Escape cancels, Backspace clears)";
            line->color = kWaiting;
        } else if (!conflicts.empty()) {
            const int slot = conflicts.front();
            const std::string& key =
                bindings_.Key(static_cast<KeyAction>(slot / KeyBindings::kSlots), slot % KeyBindings::kSlots);
            std::string names;
            for (KeyAction a : bindings_.ActionsOf(key))
                names += (names.empty() ? "" : " and ") + std::string(KeyBindings::ActionName(a));
            line->text = KeyBindings::Display(key) + " is bound to " + names;
            line->color = kConflict;
        } else {
            line->text = "Click a key to change it";
            line->color = kNormal;
        }
    }
}

DW_REGISTER_COMPONENT(ControlsMenu) {
    t.Field("slotLabels", &ControlsMenu::slotLabels);
    t.Field("status", &ControlsMenu::status);
    t.Op("Rebind", &ControlsMenu::Rebind);
    t.Op("ResetToDefaults", &ControlsMenu::ResetToDefaults);
}
