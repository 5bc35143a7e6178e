#include "menus/CustomizeModels.h"

#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/media/Rendering.h"

int CustomizeModels::currentHead = 0;
int CustomizeModels::currentColorHead = 0;
int CustomizeModels::currentBody = 0;
int CustomizeModels::currentColorBody = 0;

namespace {

// The wrap rule of the screen's stepping buttons; `count` is at least 1.
int Step(int index, int change, size_t count) {
    // Worked in 64 bits so that no index and step can overflow. With three entries, 2 stepped by 1
    // gives 0, 0 stepped by -1 gives 2, and 1 stepped by 5 gives 0 as well.
    const int64_t last = static_cast<int64_t>(count) - 1;
    const int64_t next = static_cast<int64_t>(index) + change;
    if (next > last) return 0;
    if (next < 0) return static_cast<int>(last);
    return static_cast<int>(next);
}

// Stored indexes are used as read, so one may lie outside an array shortened since it was stored.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)]
                                                               : nullptr;
}

void Show(const std::vector<dw::Handle<dw::SceneObject>>& models, int index, bool shown) {
    // Two checks are needed: the index may miss the list, and an entry in the list may hold an
    // empty handle.
    if (const auto* model = At(models, index); model && *model) (*model)->SetActive(shown);
}

}  // namespace

void CustomizeModels::OnFirstFrame() {
    const dw::PrefStore* prefs = engine().prefs();
    // Without a store the indexes keep their values from earlier in this run.
    if (!prefs) return;
    currentHead = prefs->GetInt("PlayerHead", 0);
    currentColorHead = prefs->GetInt("PlayerColorHead", 0);
    currentBody = prefs->GetInt("PlayerBody", 0);
    currentColorBody = prefs->GetInt("PlayerColorBody", 0);
}

void CustomizeModels::Store(const std::string& key, int value) const {
    if (dw::PrefStore* prefs = engine().prefs()) prefs->SetInt(key, value);
}

void CustomizeModels::Paint(const Models& models, int index, int color) const {
    const auto* model = At(models, index);
    const auto* material = At(colors, color);
    // A missing colour leaves the model with the material it already has.
    if (!model || !*model || !material) return;
    if (auto* renderer = (*model)->GetInChildren<dw::Renderer>(true))
        renderer->SetMaterial(*material);
}

void CustomizeModels::SwitchModel(const Models& models, int& index, int change, int color,
                                  const std::string& key) {
    if (models.empty()) return;  // nothing to choose from
    // Must run before the index changes, or the old model would stay visible beside the new one.
    Show(models, index, false);
    // Writes through the reference into the static index. A stale index recovers here: 7 in a list
    // of three, stepped by 1, becomes 0.
    index = Step(index, change, models.size());
    Paint(models, index, color);
    Show(models, index, true);
    Store(key, index);
}

void CustomizeModels::SwitchColor(const Models& models, int index, int& color, int change,
                                  const std::string& key) {
    if (colors.empty()) return;  // nothing to choose from
    color = Step(color, change, colors.size());
    // Does nothing if no model is at the index, yet the new colour is still stored and is used by
    // the next model switch.
    Paint(models, index, color);
    Store(key, color);
}

void CustomizeModels::SwitchHeads(int change) {
    SwitchModel(heads, currentHead, change, currentColorHead, "PlayerHead");
}

void CustomizeModels::SwitchBodies(int change) {
    SwitchModel(bodies, currentBody, change, currentColorBody, "PlayerBody");
}

void CustomizeModels::SwitchColorHeads(int change) {
    SwitchColor(heads, currentHead, currentColorHead, change, "PlayerColorHead");
}

void CustomizeModels::SwitchColorBodies(int change) {
    SwitchColor(bodies, currentBody, currentColorBody, change, "PlayerColorBody");
}

void CustomizeModels::UpdateCustomization() {
    Paint(heads, currentHead, currentColorHead);
    Show(heads, currentHead, true);
    Paint(bodies, currentBody, currentColorBody);
    Show(bodies, currentBody, true);
}

DW_REGISTER_COMPONENT(CustomizeModels) {
    t.Field("heads", &CustomizeModels::heads);
    t.Field("colors", &CustomizeModels::colors);
    t.Field("bodies", &CustomizeModels::bodies);
    t.Op("SwitchHeads", &CustomizeModels::SwitchHeads);
    t.Op("SwitchBodies", &CustomizeModels::SwitchBodies);
    t.Op("SwitchColorHeads", &CustomizeModels::SwitchColorHeads);
    t.Op("SwitchColorBodies", &CustomizeModels::SwitchColorBodies);
    t.Op("UpdateCustomization", &CustomizeModels::UpdateCustomization);
}
