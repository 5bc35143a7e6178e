#include "app/run/StartupSettings.h"

#include <cmath>
#include <string>

#include "menus/CustomizeModels.h"
#include "platform/content/Assets.h"
#include "platform/media/Audio.h"
#include "platform/media/Display.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"

namespace {

// The same sum as the settings page: a linear gain as decibels; the mixer clamps what is left.
void ApplyVolume(const char* mixerPath, float gain) {
    std::string error;
    auto mixer = dw::Assets::Load<dw::AudioMixer>(mixerPath, error);
    if (!mixer) {
        dw::Log::Write(std::string("settings: no mixer ") + mixerPath + ": " + error);
        return;
    }
    mixer->SetFloat("MusicVol", 20.0f * std::log10(gain));
}

}  // namespace

void ApplyStoredSettings(dw::Engine& engine) {
    const dw::PrefStore* prefs = engine.prefs();
    if (!prefs) return;
    if (auto* quality = engine.system<dw::QualitySettings>())
        quality->SetQualityLevel(prefs->GetInt("Quality", quality->defaultLevel()), true);
    ApplyVolume("mixers/music.json", prefs->GetFloat("MusicVolume", 0.5f));
    ApplyVolume("mixers/sfx.json", prefs->GetFloat("SFXVolume", 0.3f));
    CustomizeModels::currentHead = prefs->GetInt("PlayerHead", 0);
    CustomizeModels::currentColorHead = prefs->GetInt("PlayerColorHead", 0);
    CustomizeModels::currentBody = prefs->GetInt("PlayerBody", 0);
    CustomizeModels::currentColorBody = prefs->GetInt("PlayerColorBody", 0);
}
