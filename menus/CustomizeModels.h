#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

namespace dw {
class Material;
}

// The character customization: one head and one body, each in a colour of a shared palette. The
// choice lives in process-wide indexes that the arena's character reads through the getters, and
// is mirrored in the preference store.
class CustomizeModels : public dw::Component {
    DW_FIELDS_ACCESS(CustomizeModels);

public:
    // Written by this component alone (and by a replay putting back the dress it was recorded
    // with); 0 until one has started in this run.
    static int currentHead;
    static int currentColorHead;
    static int currentBody;
    static int currentColorBody;

    static int GetHead() { return currentHead; }
    static int GetHeadColor() { return currentColorHead; }
    static int GetBody() { return currentBody; }
    static int GetBodyColor() { return currentColorBody; }

    // Each step wraps past the last entry to the first and below the first to the last (not a
    // modulo), shows the result on the display character and stores it at once.
    void SwitchHeads(int change);
    void SwitchBodies(int change);
    void SwitchColorHeads(int change);
    void SwitchColorBodies(int change);
    // Shows the chosen head and body in their colours; the others are left as they are.
    void UpdateCustomization();

    // Loads the stored choice; what is shown does not change.
    void OnFirstFrame() override;

private:
    using Models = std::vector<dw::Handle<dw::SceneObject>>;
    // Hides the model shown at `index`, steps it and shows the new one in palette entry `color`.
    void SwitchModel(const Models& models, int& index, int change, int color,
                     const std::string& key);
    void SwitchColor(const Models& models, int index, int& color, int change,
                     const std::string& key);
    // Paints the model at `index` (if any) in palette entry `color` (if any).
    void Paint(const Models& models, int index, int color) const;
    void Store(const std::string& key, int value) const;

    Models heads;
    std::vector<std::shared_ptr<const dw::Material>> colors;
    Models bodies;
};
