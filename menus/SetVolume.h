#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class AudioMixer;
class Slider;
}  // namespace dw

// The music and effects volume sliders: linear gains turned into decibels on the "MusicVol"
// level of their mixers, and stored.
class SetVolume : public dw::Component {
    DW_FIELDS_ACCESS(SetVolume);

public:
    void SetLevelmusic();
    void SetLevelsfx();

    // Sets the sliders to the stored volumes; the mixers change only through the two operations.
    void OnFirstFrame() override;

private:
    std::shared_ptr<const dw::AudioMixer> musicmixer;
    std::shared_ptr<const dw::AudioMixer> sfxmixer;
    dw::Handle<dw::Slider> music;
    dw::Handle<dw::Slider> sfx;
};
