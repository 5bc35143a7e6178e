#pragma once
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/SceneObject.h"

namespace dw {
class Material;
}

// The character customization: one head and one body, each in a colour of a shared palette. The
// choice lives in process-wide indexes that the arena's character reads through the getters, and
// is mirrored in the preference store.
class CustomizeModels : public dw::Component {
    DW_FIELDS_ACCESS(CustomizeModels);

public:
    // Written by this component alone; 0 until one has started in this run.
    static int currentHead;
    static int currentColorHead;
    static int currentBody;
    static int currentColorBody;

    static int GetHead() { return currentHead; }
    static int GetHeadColor() { return currentColorHead; }
    static int GetBody() { return currentBody; }
    static int GetBodyColor() { return currentColorBody; }

    // Loads the stored choice; what is shown does not change.
    void OnFirstFrame() override;

private:
    std::vector<dw::Handle<dw::SceneObject>> heads;
    std::vector<std::shared_ptr<const dw::Material>> colors;
    std::vector<dw::Handle<dw::SceneObject>> bodies;
};
