#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class Dropdown;
}

// The graphics quality choice: a dropdown of the engine's quality levels, stored under "Quality".
class OptionsMenu : public dw::Component {
    DW_FIELDS_ACCESS(OptionsMenu);

public:
    // Applies the dropdown's level (with the expensive changes) and stores it.
    void SetQuality();

    // Selects the stored level in the dropdown, then listens to its changes. Every enabling adds
    // one more listener, and the earlier ones stay.
    void OnEnable() override;

private:
    dw::Handle<dw::Dropdown> qualitydropdown;
};
