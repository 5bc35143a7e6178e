#include "menus/CaptionFor.h"

#include "platform/core/Registry.h"
#include "platform/media/UI.h"

void CaptionFor::OnFrame() {
    if (!caption || !watched) return;
    const bool shown = !watched->text.empty() && watched->IsActiveAndEnabled();
    if (caption->enabled() != shown) caption->SetEnabled(shown);
}

DW_REGISTER_COMPONENT(CaptionFor) {
    t.Required("caption", &CaptionFor::caption, dw::Wire::SameObject);
    t.Required("watched", &CaptionFor::watched);
}
