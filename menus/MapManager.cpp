#include "menus/MapManager.h"

#include <cstdint>

#include "match/MapNames.h"
#include "match/NumberText.h"
#include "platform/core/Engine.h"
#include "platform/media/Picture.h"
#include "platform/store/PrefStore.h"
#include "platform/core/Registry.h"
#include "platform/media/UI.h"

void MapManager::OnCreate() {
    mapIndex = 0;
    UpdateMapSelectionUI();
}

void MapManager::SwitchMap(int change) {
    const int64_t count = static_cast<int64_t>(mapImages.size());
    // Summed wide so that an authored step of any size cannot overflow.
    int64_t next = static_cast<int64_t>(mapIndex) + change;
    // With 5 pictures, -1 from 0 gives 4, and +3 from 4 gives 7 and so 0, not 2. With no pictures
    // a step down leaves -1, which the range checks in UpdateMapSelectionUI catch.
    if (next < 0) next = count - 1;
    if (next >= count) next = 0;
    mapIndex = static_cast<int>(next);
    UpdateMapSelectionUI();
}

void MapManager::UpdateMapSelectionUI() {
    // A page with more pictures than map names shows no name or score past the last name.
    const auto& names = MapNames::MAPNAMES;
    if (mapIndex >= 0 && mapIndex < static_cast<int>(names.size())) {
        const std::string& name = names[static_cast<size_t>(mapIndex)];
        if (mapName) mapName->text = name;
        const dw::PrefStore* prefs = engine().prefs();
        if (highScores) highScores->text = numbertext::N0(prefs ? prefs->GetInt(name, 0) : 0);
    }
    // Checked apart from the names, since the two lists can differ in length.
    if (mapImage && mapIndex >= 0 && mapIndex < static_cast<int>(mapImages.size()))
        mapImage->picture = mapImages[static_cast<size_t>(mapIndex)];
}

DW_REGISTER_COMPONENT(MapManager) {
    t.Field("mapImages", &MapManager::mapImages);
    t.Required("highScores", &MapManager::highScores);
    t.Required("mapName", &MapManager::mapName);
    t.Required("mapImage", &MapManager::mapImage);
    t.Op("SwitchMap", &MapManager::SwitchMap);
    t.Op("UpdateMapSelectionUI", &MapManager::UpdateMapSelectionUI);
}
