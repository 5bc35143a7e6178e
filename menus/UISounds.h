#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class AudioClip;
class AudioSource;
}  // namespace dw

// The interface's click: a random one of the candidate sounds on every call.
class UISounds : public dw::Component {
    DW_FIELDS_ACCESS(UISounds);

public:
    void random();

    // Takes the object's audio source.
    void OnFirstFrame() override;

private:
    dw::Handle<dw::AudioSource> UI;
    std::vector<std::shared_ptr<const dw::AudioClip>> UISound;
};
