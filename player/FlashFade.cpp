#include "player/FlashFade.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

void FlashFade::Flash() {
    StopRoutine("Fade");
    if (!image) return;
    image->color = flashColor;
    StartRoutine("Fade", Fade());
}

dw::Routine FlashFade::Fade() {
    const dw::Color clear{0, 0, 0, 0};
    dw::Log::Write(fmt::format("{}", image ? image->color.a : 0.0f));
    while (image && image->color.a > 0.01f) {
        dw::Log::Write("Inside While loop");
        // Δt is 0 at time scale 0, so a fade started then stands still.
        const float t = std::clamp(flashSpeed * engine().deltaTime(), 0.0f, 1.0f);
        // Removes the share t of what is left: at speed 5 and a 0.02 s frame, alpha 0.1 becomes
        // 0.09. Such steps only approach zero, hence the 0.01 cutoff.
        image->color = dw::Lerp(image->color, clear, t);
        co_await dw::NextFrame{};
    }
    if (image) image->color = clear;
}

DW_REGISTER_COMPONENT(FlashFade) {
    t.Required("image", &FlashFade::image, dw::Wire::SameObject);
    t.Field("flashColor", &FlashFade::flashColor);
    t.Field("flashSpeed", &FlashFade::flashSpeed);
    t.Op("Flash", &FlashFade::Flash);
}
