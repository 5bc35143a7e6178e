#include "menus/DropdownLabel.h"

#include "platform/core/Registry.h"
#include "platform/media/UI.h"

void DropdownLabel::OnFrame() {
    if (!dropdown || !text) return;
    const int i = dropdown->value();
    text->text = i >= 0 && static_cast<size_t>(i) < labels.size() ? labels[static_cast<size_t>(i)] : "";
}

DW_REGISTER_COMPONENT(DropdownLabel) {
    t.Required("dropdown", &DropdownLabel::dropdown);
    t.Required("text", &DropdownLabel::text);
    t.Field("labels", &DropdownLabel::labels);
}
