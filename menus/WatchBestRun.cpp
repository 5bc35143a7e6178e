#include "menus/WatchBestRun.h"

#include "match/MapNames.h"
#include "menus/MapManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/media/ReplayLibrary.h"

namespace {

// Null when there is no page or its index has no map name; otherwise points into MAPNAMES, so
// nothing is copied.
const std::string* MapOnShow(const MapManager* page) {
    const auto& names = MapNames::MAPNAMES;
    const int i = page ? page->GetMapIndex() : -1;
    return i >= 0 && i < static_cast<int>(names.size()) ? &names[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

void WatchBestRun::Watch() {
    auto* library = engine().system<dw::ReplayLibrary>();
    // Asks the library again, since the operation can be run whatever state the button is in.
    if (const std::string* map = MapOnShow(mapPage.get()); library && map && library->HasBestRun(*map))
        library->RequestWatch(*map);
}

void WatchBestRun::OnFrame() {
    const auto* library = engine().system<dw::ReplayLibrary>();
    const std::string* map = MapOnShow(mapPage.get());
    const bool offered = library && map && library->HasBestRun(*map);
    // SetActive is called only when the state really changes, not on each frame.
    if (dw::SceneObject* b = button.get(); b && b->activeSelf() != offered) b->SetActive(offered);
}

DW_REGISTER_COMPONENT(WatchBestRun) {
    t.Field("mapPage", &WatchBestRun::mapPage, dw::Wire::SameObject);
    t.Field("button", &WatchBestRun::button);
    t.Op("Watch", &WatchBestRun::Watch);
}
