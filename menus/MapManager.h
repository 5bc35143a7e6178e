#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
struct Picture;
class RawImage;
class Text;
}  // namespace dw

// The map page: one map at a time, with its picture, its name and its stored best score.
class MapManager : public dw::Component {
    DW_FIELDS_ACCESS(MapManager);

public:
    // Below the first goes to the last, past the last to the first (not a modulo).
    void SwitchMap(int change);
    void UpdateMapSelectionUI();
    int GetMapIndex() const { return mapIndex; }

    // Starts at the first map every time the page's scene is loaded.
    void OnCreate() override;

private:
    // One per map, in the order of the map names; as many as the loader's scene indexes.
    std::vector<std::shared_ptr<const dw::Picture>> mapImages;
    int mapIndex = 0;
    dw::Handle<dw::Text> highScores;
    dw::Handle<dw::Text> mapName;
    dw::Handle<dw::RawImage> mapImage;
};
