#include "menus/KeyBindings.h"

#include <cctype>

#include "platform/media/Input.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"

// Set and Save leave this alone; the code that changes a binding has to bump it.
int KeyBindings::revision = 0;

namespace {

struct ActionInfo {
    const char* pref;
    const char* name;
    const char* first;
    const char* second;
};
constexpr ActionInfo kInfo[KeyBindings::kActions] = {
    {"Forward", "Walk forward", "w", "up"},     {"Back", "Walk back", "s", "down"},
    {"Left", "Walk left", "a", "left"},         {"Right", "Walk right", "d", "right"},
    {"Throw", "Throw grenade", "left shift", "g"}, {"Pause", "Pause", "p", ""},
    {"Fullscreen", "Fullscreen", "f11", ""},    {"FrameRate", "Frame rate readout", "f3", ""},
    {"Fire", "Aim and fire", "mouse left", "pad rightstick"},
    {"PointerThrow", "Throw (mouse, pad)", "mouse right", "pad righttrigger"},
    {"Walk", "Walk (stick)", "pad leftstick", ""},
};

constexpr const char* kMouseButtons[] = {"left", "right", "middle", "x1", "x2"};
constexpr const char* kPadAxes[] = {"lefttrigger", "righttrigger", "leftstick", "rightstick"};

template <size_t N>
bool OneOf(std::string_view name, const char* const (&names)[N]) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

size_t Index(KeyAction a) { return static_cast<size_t>(a); }

// Slots count from 0 in code and from 1 in storage: action 0, slot 1 gives "Key.Forward.2".
std::string PrefKey(int action, int slot) {
    return std::string("Key.") + kInfo[action].pref + "." + std::to_string(slot + 1);
}

}  // namespace

KeyBindings::KeyBindings() {
    for (int a = 0; a < kActions; ++a) {
        keys_[static_cast<size_t>(a)][0] = kInfo[a].first;
        keys_[static_cast<size_t>(a)][1] = kInfo[a].second;
    }
}

KeyBindings KeyBindings::Load(const dw::PrefStore* prefs) {
    KeyBindings b;
    if (!prefs) return b;
    for (int a = 0; a < kActions; ++a)
        for (int s = 0; s < kSlots; ++s) {
            const std::string key = PrefKey(a, s);
            if (!prefs->HasKey(key)) continue;
            std::string name = prefs->GetString(key, "\x01");
            // A stored empty name is accepted, so a slot the player cleared stays clear instead of
            // regaining its default.
            if (name == "\x01" || (!name.empty() && !IsBindable(name))) {
                dw::Log::Write("KeyBindings: " + key + " is not a key name; using the default");
                continue;
            }
            b.keys_[static_cast<size_t>(a)][static_cast<size_t>(s)] = std::move(name);
        }
    return b;
}

void KeyBindings::Save(dw::PrefStore& prefs) const {
    for (int a = 0; a < kActions; ++a)
        for (int s = 0; s < kSlots; ++s)
            prefs.SetString(PrefKey(a, s), keys_[static_cast<size_t>(a)][static_cast<size_t>(s)]);
}

// The slot must be 0 or 1. The reference is to the stored string itself, so a later Set on that
// slot shows through it.
const std::string& KeyBindings::Key(KeyAction action, int slot) const {
    return keys_[Index(action)][static_cast<size_t>(slot)];
}

void KeyBindings::Set(KeyAction action, int slot, std::string key) {
    if (slot < 0 || slot >= kSlots) return;
    keys_[Index(action)][static_cast<size_t>(slot)] = std::move(key);
}

bool KeyBindings::Has(KeyAction action, std::string_view key) const {
    if (key.empty()) return false;
    for (const std::string& k : keys_[Index(action)])
        if (k == key) return true;
    return false;
}

std::vector<KeyAction> KeyBindings::ActionsOf(std::string_view key) const {
    std::vector<KeyAction> out;
    for (int a = 0; a < kActions; ++a)
        if (Has(static_cast<KeyAction>(a), key)) out.push_back(static_cast<KeyAction>(a));
    return out;
}

// The same key in both slots of one action is no conflict. With "w" in Forward's first slot and
// Back's second, the result is 0 * 2 + 0 = 0 and 1 * 2 + 1 = 3.
std::vector<int> KeyBindings::ConflictingSlots() const {
    std::vector<int> out;
    for (int a = 0; a < kActions; ++a)
        for (int s = 0; s < kSlots; ++s) {
            const std::string& k = keys_[static_cast<size_t>(a)][static_cast<size_t>(s)];
            if (k.empty()) continue;
            for (int other = 0; other < kActions; ++other)
                if (other != a && Has(static_cast<KeyAction>(other), k)) {
                    out.push_back(a * kSlots + s);
                    // One other holder is enough; going on could list the slot twice.
                    break;
                }
        }
    return out;
}

std::string_view KeyBindings::ActionName(KeyAction action) { return kInfo[Index(action)].name; }
std::string_view KeyBindings::PrefName(KeyAction action) { return kInfo[Index(action)].pref; }

bool KeyBindings::IsBindable(std::string_view name) {
    const std::string_view pad(kPadPrefix), mouse(kMousePrefix);
    if (name.substr(0, pad.size()) == pad)
        return dw::InputMapping::IsGamepadButtonName(name.substr(pad.size())) || OneOf(name.substr(pad.size()), kPadAxes);
    if (name.substr(0, mouse.size()) == mouse) return OneOf(name.substr(mouse.size()), kMouseButtons);
    return dw::InputMapping::IsKeyName(name);
}

std::string KeyBindings::Display(std::string_view key) {
    if (key == kLeftStick) return "Left Stick";
    if (key == kRightStick) return "Right Stick";
    if (key == "pad lefttrigger") return "Left Trigger";
    if (key == "pad righttrigger") return "Right Trigger";
    std::string out(key);
    bool start = true;
    for (char& c : out) {
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return out;
}
