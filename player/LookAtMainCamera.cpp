#include "player/LookAtMainCamera.h"

#include "match/GameManager.h"
#include "platform/media/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "player/PlayerHealth.h"

void LookAtMainCamera::OnFrame() {
    // The facing is taken from the position before the follow move below.
    if (const dw::Camera* camera = dw::Camera::Main(engine())) {
        object().LookAt(camera->object().position(), dw::kUp);
        // Turned away from the camera so that a text on it reads the right way round.
        object().Rotate(dw::kUp, 180);
    }
    GameManager* manager = GameManager::Instance.get();
    if (follow && manager && manager->Player) {
        const dw::Vec3 beside(static_cast<float>(xOffset), static_cast<float>(yOffset), 0);
        object().SetPosition(manager->Player->object().position() + beside);
    }
}

DW_REGISTER_COMPONENT(LookAtMainCamera) {
    t.Field("follow", &LookAtMainCamera::follow);
    t.Field("xOffset", &LookAtMainCamera::xOffset);
    t.Field("yOffset", &LookAtMainCamera::yOffset);
}
