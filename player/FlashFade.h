#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace dw {
class Image;
}

// A full-screen flash: the image takes the flash colour and fades to clear.
class FlashFade : public dw::Component {
    DW_FIELDS_ACCESS(FlashFade);

public:
    void Flash();

private:
    dw::Routine Fade();

    dw::Handle<dw::Image> image;
    dw::Color flashColor{1, 0, 0, 0.1f};
    float flashSpeed = 5;  // per second
};
