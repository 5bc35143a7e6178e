#include "menus/OptionsMenu.h"

#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

void OptionsMenu::OnEnable() {
    dw::Dropdown* dropdown = qualitydropdown.get();
    if (!dropdown) return;
    const dw::PrefStore* prefs = engine().prefs();
    const auto* quality = engine().system<dw::QualitySettings>();
    const int fallback = quality ? quality->defaultLevel() : 2;
    // Set before the listener below is added, so that listener does not take part in this first
    // selection.
    dropdown->SetValue(prefs ? prefs->GetInt("Quality", fallback) : fallback);
    // The dropdown may outlive this component: the listener holds it weakly.
    dropdown->onValueChanged.AddListener([self = dw::Handle<OptionsMenu>(this)](int) {
        if (OptionsMenu* menu = self.get()) menu->SetQuality();
    });
}

// Reads the level from the dropdown instead of taking it as an argument, so the listener and the
// registered operation can share it. The level is stored even when there is no quality system.
void OptionsMenu::SetQuality() {
    const dw::Dropdown* dropdown = qualitydropdown.get();
    if (!dropdown) return;
    const int level = dropdown->value();
    if (auto* quality = engine().system<dw::QualitySettings>())
        quality->SetQualityLevel(level, true);
    if (dw::PrefStore* prefs = engine().prefs()) prefs->SetInt("Quality", level);
}

DW_REGISTER_COMPONENT(OptionsMenu) {
    t.Required("qualitydropdown", &OptionsMenu::qualitydropdown);
    t.Op("SetQuality", &OptionsMenu::SetQuality);
}
