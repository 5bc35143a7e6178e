#pragma once
// A match's input as named channels (see ReplayChange): what the recorder samples between frames
// and what the player puts back. The touch controls are found once per scene load.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/replay/ReplayFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/media/Input.h"

// The value of every channel at one moment, sorted by name.
using InputSample = std::vector<std::pair<std::string, ReplayValue>>;

// The changes that lead from `before` to `now`: new or different values, and channels gone
// (as absent). `channelOf` gives a name its channel number, adding it when new.
template <class ChannelOf>
void DiffSamples(const InputSample& before, const InputSample& now, ChannelOf&& channelOf,
                 std::vector<ReplayChange>& out) {
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i].first < now[j].first)) {
            if (before[i].second.n != 0) out.push_back({channelOf(before[i].first), ReplayValue{}});
            ++i;
        } else if (i == before.size() || now[j].first < before[i].first) {
            out.push_back({channelOf(now[j].first), now[j].second});
            ++j;
        } else {
            if (!(before[i].second == now[j].second)) out.push_back({channelOf(now[j].first), now[j].second});
            ++i, ++j;
        }
    }
}

// Watches one engine's input channels.
class InputChannels {
public:
    explicit InputChannels(dw::Engine& engine);

    // Every channel's value now: the input model's devices and overrides, the screen's size, and
    // the touch sticks and buttons of the loaded scenes.
    void Sample(InputSample& out);
    // Puts a channel's recorded value back. Device channels collect until ApplyDevices.
    void Apply(const std::string& channel, const ReplayValue& value);
    void ApplyDevices();

private:
    struct Control {
        std::string channel;
        dw::Handle<dw::TouchStick> stick;
        dw::Handle<dw::TouchButton> button;
    };
    void FindControls();
    dw::Component* ControlAt(const std::string& channel);

    dw::Engine& engine_;
    std::vector<Control> controls_;
    std::vector<const dw::Scene*> scenesSeen_;
    std::map<std::string, dw::Handle<dw::Component>> resolved_;
    dw::InputWorld::Devices devices_;
    bool devicesTouched_ = false;
};
