#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace dw {
class Slider;
class Text;
}  // namespace dw

// The arena's way back: loads the main menu beside the arena behind the arena's loading screen,
// then unloads the arena. Waits by frames only, so it works while the match is paused.
class ExitButtonScript : public dw::Component {
    DW_FIELDS_ACCESS(ExitButtonScript);

public:
    void ExitToMainMenu();

private:
    dw::Routine LoadYourAsyncScene();

    dw::Handle<dw::SceneObject> loadingScreen;
    dw::Handle<dw::Slider> slider;
    dw::Handle<dw::Text> progressText;
};
