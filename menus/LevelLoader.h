#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

class LoadingAd;
namespace dw {
class Slider;
class Text;
}  // namespace dw

// The map page's loader: steps through the arenas with the page's buttons and loads the chosen
// one behind the loading screen, hiding the banner and starting the loading ad as it does.
class LevelLoader : public dw::Component {
    DW_FIELDS_ACCESS(LevelLoader);

public:
    // Position in sceneIndex of the map to load; back to 0 whenever a LevelLoader is created.
    static int currentSceneIndex;

    // Past the last entry goes to the first, below the first to the last (not a modulo).
    void changeScene(int change);
    void LoadLevel();

    void OnCreate() override { currentSceneIndex = 0; }

private:
    dw::Routine LoadAsynchronously();

    dw::Handle<dw::SceneObject> loadingScreen;
    dw::Handle<LoadingAd> loadingAd;
    dw::Handle<dw::Slider> slider;
    dw::Handle<dw::Text> progressText;
    // Build index of the arena for each position of the map page: entry i is i + 1.
    std::vector<int> sceneIndex;
};
