#pragma once
// The controls page of the settings: one label per key slot (KeyBindings), a press on a slot
// waits for the next key, mouse button or pad control, which the window hands over with TakeKey; keys bound to two actions
// are shown in red and named in the status line; "reset to defaults" puts every key back.
#include <string>
#include <string_view>
#include <vector>

#include "menus/KeyBindings.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class Text;
}

class ControlsMenu : public dw::Component {
    DW_FIELDS_ACCESS(ControlsMenu);

public:
    // `slot` is action * 2 + column; out of range is ignored.
    void Rebind(int slot);
    void ResetToDefaults();

    // The slot waiting for a key, or -1.
    int listening() const { return listening_; }
    // Binds the key to the waiting slot and stores it. Escape cancels; nothing waits: ignored.
    void TakeKey(std::string_view key);
    void Cancel();
    const KeyBindings& bindings() const { return bindings_; }

    void OnEnable() override;
    void OnDisable() override { listening_ = -1; }
    void OnFrame() override;

private:
    void Store();

    std::vector<dw::Handle<dw::Text>> slotLabels;
    dw::Handle<dw::Text> status;

    KeyBindings bindings_;
    int listening_ = -1;
};
