#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

class MapManager;

// The map page's "Watch best run": shown while the frontend keeps a best run of the map on show,
// and asks it to play that run.
class WatchBestRun : public dw::Component {
    DW_FIELDS_ACCESS(WatchBestRun);

public:
    void Watch();
    void OnFrame() override;

private:
    dw::Handle<MapManager> mapPage;
    dw::Handle<dw::SceneObject> button;
};
