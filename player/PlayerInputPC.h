#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

class PlayerAttack;
class PlayerMovement;
namespace dw {
class TouchStick;
}

// Turns the player's input into walking, looking and attack requests for the live character,
// once per frame: touch sticks, or keyboard axes, pointer and buttons (`isPC`).
class PlayerInputPC : public dw::Component {
    DW_FIELDS_ACCESS(PlayerInputPC);

    dw::Handle<PlayerMovement> playerMovement;
    dw::Handle<PlayerAttack> playerAttack;

public:
    bool isPC = true;  // keyboard and mouse; false for the touch sticks
    dw::Handle<dw::TouchStick> moveStick;
    dw::Handle<dw::TouchStick> aimStick;

    void OnFrame() override;

private:
    // True only on the character the match manager holds as its Player.
    bool CanUpdate() const;
    void WalkingInput();
    void LookInput();
    void AttackInput();
};
