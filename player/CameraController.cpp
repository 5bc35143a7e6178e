#include "player/CameraController.h"

#include "platform/core/Registry.h"

dw::Vec3 CameraController::OffsetFor(float yAxis) {
    // The two constants differ in their last bit: the camera sits almost exactly yAxis behind.
    const float behind = yAxis * 0.98480773f;
    return {0, yAxis, -(behind / 0.98480779f)};
}

void CameraController::OnFirstFrame() { offset = OffsetFor(yAxis); }

void CameraController::OnAfterFrame() {
    if (player) object().SetPosition(player->position() + offset);
}

DW_REGISTER_COMPONENT(CameraController) {
    t.Field("player", &CameraController::player);
    t.Field("yAxis", &CameraController::yAxis);
    t.Field("offset", &CameraController::offset);
}
