#include "menus/Background.h"

#include "platform/media/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

void Background::OnFirstFrame() {
    fxSound = Get<dw::AudioSource>();
    // With no candidates the source keeps its own clip.
    if (!fxSound || backMusic.empty()) return;
    const int pick = engine().random().Range(0, static_cast<int>(backMusic.size()));
    fxSound->clip = backMusic[static_cast<size_t>(pick)];
}

void Background::PlayMusic() {
    if (fxSound) fxSound->Play();
}

DW_REGISTER_COMPONENT(Background) {
    t.Field("backMusic", &Background::backMusic);
    t.Op("PlayMusic", &Background::PlayMusic);
}
