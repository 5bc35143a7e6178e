#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class AudioClip;
class AudioSource;
}  // namespace dw

// Background music: one of the candidate clips, picked at random before the first frame and
// played on request.
class Background : public dw::Component {
    DW_FIELDS_ACCESS(Background);

public:
    void PlayMusic();

    // Takes the object's audio source and sets its clip; does not start playing.
    void OnFirstFrame() override;

private:
    dw::Handle<dw::AudioSource> fxSound;
    std::vector<std::shared_ptr<const dw::AudioClip>> backMusic;
};
