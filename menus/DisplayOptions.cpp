#include "menus/DisplayOptions.h"

#include <cmath>
#include <iterator>

#include "menus/FrontendPrefs.h"
#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

namespace fp = frontendprefs;

namespace {

// The choice nearest a stored value.
template <class T, size_t N>
int Nearest(const T (&choices)[N], float value) {
    // A stored cap of 100 lies 20 from 120 and 44 from 144, so index 3 is returned. The strict
    // comparison keeps the earlier choice on a tie: 45 gives 30, not 60.
    int best = 0;
    for (size_t i = 1; i < N; ++i)
        if (std::abs(static_cast<float>(choices[i]) - value) <
            std::abs(static_cast<float>(choices[static_cast<size_t>(best)]) - value))
            best = static_cast<int>(i);
    return best;
}

template <class T, size_t N>
T Choice(const T (&choices)[N], const dw::Dropdown& d) {
    // A position outside the list falls back to the first choice, which for the frame cap is 0, no
    // cap.
    const int i = d.value();
    return choices[i >= 0 && static_cast<size_t>(i) < N ? static_cast<size_t>(i) : 0];
}

void Show(const dw::Handle<dw::Dropdown>& d, int value) {
    if (d) {
        // Notifying here would run the store method and overwrite the stored value with the
        // nearest choice, turning a cap of 100 into 120 merely by opening the page.
        d->SetValueWithoutNotify(value);
        d->RefreshShownValue();
    }
}

template <void (DisplayOptions::*Store)()>
void Listen(DisplayOptions& self, const dw::Handle<dw::Dropdown>& d) {
    // The listener holds a handle instead of a plain pointer because the control may outlive this
    // component; the handle is checked on each event.
    if (d)
        d->onValueChanged.AddListener([h = dw::Handle<DisplayOptions>(&self)](int) {
            if (DisplayOptions* o = h.get()) (o->*Store)();
        });
}

}  // namespace

void DisplayOptions::OnCreate() {
    Listen<&DisplayOptions::StoreFullscreen>(*this, fullscreen);
    Listen<&DisplayOptions::StoreVSync>(*this, vsync);
    Listen<&DisplayOptions::StoreFrameCap>(*this, frameCap);
    Listen<&DisplayOptions::StoreResolutionScale>(*this, resolutionScale);
    Listen<&DisplayOptions::StoreInterfaceScale>(*this, interfaceScale);
    Listen<&DisplayOptions::StoreFrameRate>(*this, frameRate);
    Listen<&DisplayOptions::StoreStickSize>(*this, stickSize);
    Listen<&DisplayOptions::StoreLeftHanded>(*this, leftHanded);
    Listen<&DisplayOptions::StoreVibration>(*this, vibration);
    if (shake)
        shake->onValueChanged.AddListener([h = dw::Handle<DisplayOptions>(this)](float) {
            if (DisplayOptions* o = h.get()) o->StoreShake();
        });
}

void DisplayOptions::OnEnable() {
    const fp::Settings s = fp::Read(engine().prefs());
    Show(fullscreen, s.fullscreen ? 1 : 0);
    Show(vsync, s.vsync ? 1 : 0);
    Show(frameCap, Nearest(fp::kFrameCaps, static_cast<float>(s.frameCap)));
    Show(resolutionScale, Nearest(fp::kResolutionScales, s.resolutionScale));
    Show(interfaceScale, Nearest(fp::kInterfaceScales, s.interfaceScale));
    Show(frameRate, s.showFrameRate ? 1 : 0);
    Show(stickSize, Nearest(fp::kStickSizes, s.stickSize));
    Show(leftHanded, s.leftHanded ? 1 : 0);
    // Not chosen yet: on, which the device honours where it can buzz.
    Show(vibration, s.vibration != 0 ? 1 : 0);
    if (shake) shake->SetValueWithoutNotify(s.shakeStrength);
}

#define DW_STORE(Name, Widget, Call)                               \
    void DisplayOptions::Name() {                                  \
        dw::PrefStore* prefs = engine().prefs();                   \
        if (!prefs || !Widget) return;                             \
        Call;                                                      \
    }
DW_STORE(StoreFullscreen, fullscreen, prefs->SetInt(fp::kFullscreen, fullscreen->value() != 0))
DW_STORE(StoreVSync, vsync, prefs->SetInt(fp::kVSync, vsync->value() != 0))
DW_STORE(StoreFrameCap, frameCap, prefs->SetInt(fp::kFrameCap, Choice(fp::kFrameCaps, *frameCap)))
DW_STORE(StoreResolutionScale, resolutionScale,
         prefs->SetFloat(fp::kResolutionScale, Choice(fp::kResolutionScales, *resolutionScale)))
DW_STORE(StoreInterfaceScale, interfaceScale,
         prefs->SetFloat(fp::kInterfaceScale, Choice(fp::kInterfaceScales, *interfaceScale)))
DW_STORE(StoreFrameRate, frameRate, prefs->SetInt(fp::kShowFrameRate, frameRate->value() != 0))
DW_STORE(StoreShake, shake, prefs->SetFloat(fp::kShakeStrength, shake->value()))
DW_STORE(StoreStickSize, stickSize, prefs->SetFloat(fp::kStickSize, Choice(fp::kStickSizes, *stickSize)))
DW_STORE(StoreLeftHanded, leftHanded, prefs->SetInt(fp::kLeftHanded, leftHanded->value() != 0))
DW_STORE(StoreVibration, vibration, prefs->SetInt(fp::kVibration, vibration->value() != 0))
#undef DW_STORE

DW_REGISTER_COMPONENT(DisplayOptions) {
    t.Field("fullscreen", &DisplayOptions::fullscreen);
    t.Field("vsync", &DisplayOptions::vsync);
    t.Field("frameCap", &DisplayOptions::frameCap);
    t.Field("resolutionScale", &DisplayOptions::resolutionScale);
    t.Field("interfaceScale", &DisplayOptions::interfaceScale);
    t.Field("frameRate", &DisplayOptions::frameRate);
    t.Field("shake", &DisplayOptions::shake);
    t.Field("stickSize", &DisplayOptions::stickSize);
    t.Field("leftHanded", &DisplayOptions::leftHanded);
    t.Field("vibration", &DisplayOptions::vibration);
}
