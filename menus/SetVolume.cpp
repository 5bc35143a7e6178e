#include "menus/SetVolume.h"

#include <cmath>

#include "platform/media/Audio.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

namespace {

// The mixer clamps the level to its range, so a slider at 0 (minus infinity) lands on silence.
void Apply(const std::shared_ptr<const dw::AudioMixer>& mixer, float v) {
    if (mixer) mixer->SetFloat("MusicVol", 20.0f * std::log10(v));
}

}  // namespace

void SetVolume::OnFirstFrame() {
    const dw::PrefStore* prefs = engine().prefs();
    if (music) music->SetValue(prefs ? prefs->GetFloat("MusicVolume", 0.5f) : 0.5f);
    if (sfx) sfx->SetValue(prefs ? prefs->GetFloat("SFXVolume", 0.3f) : 0.3f);
}

void SetVolume::SetLevelmusic() {
    if (!music) return;
    const float v = music->value();
    Apply(musicmixer, v);
    if (dw::PrefStore* prefs = engine().prefs()) prefs->SetFloat("MusicVolume", v);
}

// The effects mixer exposes its volume under the same name as the music mixer.
void SetVolume::SetLevelsfx() {
    if (!sfx) return;
    const float v = sfx->value();
    Apply(sfxmixer, v);
    if (dw::PrefStore* prefs = engine().prefs()) prefs->SetFloat("SFXVolume", v);
}

DW_REGISTER_COMPONENT(SetVolume) {
    t.Required("musicmixer", &SetVolume::musicmixer);
    t.Required("sfxmixer", &SetVolume::sfxmixer);
    t.Required("music", &SetVolume::music);
    t.Required("sfx", &SetVolume::sfx);
    t.Op("SetLevelmusic", &SetVolume::SetLevelmusic);
    t.Op("SetLevelsfx", &SetVolume::SetLevelsfx);
}
