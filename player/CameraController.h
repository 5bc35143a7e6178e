#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

// Keeps the camera at a fixed offset above and behind the followed object, after all frame
// steps. The camera's rotation is authored and never changed.
class CameraController : public dw::Component {
    DW_FIELDS_ACCESS(CameraController);

public:
    dw::Handle<dw::SceneObject> player;

    void OnFirstFrame() override;
    void OnAfterFrame() override;

    // (0, yAxis, -(yAxis * 0.98480773 / 0.98480779)) in single precision, multiplication first.
    static dw::Vec3 OffsetFor(float yAxis);

private:
    float yAxis = 7;  // world units
    dw::Vec3 offset{0};
};
