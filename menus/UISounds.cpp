#include "menus/UISounds.h"

#include "platform/media/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

void UISounds::OnFirstFrame() { UI = Get<dw::AudioSource>(); }

void UISounds::random() {
    // With no candidates the source plays its own clip.
    if (!UI) return;
    if (!UISound.empty()) {
        // The pick is used directly as an index, so this relies on Range leaving out its upper
        // bound.
        const int pick = engine().random().Range(0, static_cast<int>(UISound.size()));
        UI->clip = UISound[static_cast<size_t>(pick)];
    }
    UI->Play();
}

DW_REGISTER_COMPONENT(UISounds) {
    t.Field("UISound", &UISounds::UISound);
    t.Op("random", &UISounds::random);
}
