#pragma once
// The display and comfort settings of the settings page: fullscreen, vsync, frame cap,
// resolution scale, interface scale, frame-rate readout (dropdowns) and the shake and flash
// strength (a slider), and for touch screens the sticks' size, the left-handed swap and
// vibration (dropdowns). Each control shows the stored value when the page opens and stores every
// change at once (menus/FrontendPrefs.h); the window applies what is stored.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class Dropdown;
class Slider;
}  // namespace dw

class DisplayOptions : public dw::Component {
    DW_FIELDS_ACCESS(DisplayOptions);

public:
    void OnCreate() override;
    void OnEnable() override;

    // Store the control's current value; bound to the controls' change events.
    void StoreFullscreen();
    void StoreVSync();
    void StoreFrameCap();
    void StoreResolutionScale();
    void StoreInterfaceScale();
    void StoreFrameRate();
    void StoreShake();
    void StoreStickSize();
    void StoreLeftHanded();
    void StoreVibration();

private:
    dw::Handle<dw::Dropdown> fullscreen;
    dw::Handle<dw::Dropdown> vsync;
    dw::Handle<dw::Dropdown> frameCap;
    dw::Handle<dw::Dropdown> resolutionScale;
    dw::Handle<dw::Dropdown> interfaceScale;
    dw::Handle<dw::Dropdown> frameRate;
    dw::Handle<dw::Slider> shake;
    dw::Handle<dw::Dropdown> stickSize;
    dw::Handle<dw::Dropdown> leftHanded;
    dw::Handle<dw::Dropdown> vibration;
};
