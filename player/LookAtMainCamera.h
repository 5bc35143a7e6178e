#pragma once
#include "platform/core/Component.h"

// Turns a label or marker in the world to face the camera every frame; with `follow` it also
// hovers beside the live character.
class LookAtMainCamera : public dw::Component {
    DW_FIELDS_ACCESS(LookAtMainCamera);

public:
    void OnFrame() override;

private:
    bool follow = false;
    int xOffset = 2;  // world units
    int yOffset = 2;  // world units
};
