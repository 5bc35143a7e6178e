#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

class PlayerHealth;
namespace dw {
class CapsuleCollider;
class Material;
class Rigidbody;
}  // namespace dw

// Enabling it chooses its character: dresses it with the customization choice, hands it to the
// match manager and makes the other selectable character intangible. Also removes the character
// after its death animation.
class PlayerSelect : public dw::Component {
    DW_FIELDS_ACCESS(PlayerSelect);

public:
    void DisableSelectableCharacter();
    // Animation event at the end of the death animation.
    void DeathComplete();

    void OnEnable() override;

private:
    dw::Handle<PlayerSelect> otherCharacter;
    // Same lengths and order as the customization screen's arrays.
    std::vector<dw::Handle<dw::SceneObject>> heads;
    std::vector<dw::Handle<dw::SceneObject>> bodies;
    std::vector<std::shared_ptr<const dw::Material>> colors;
    dw::Handle<PlayerHealth> playerHealth;
    dw::Handle<dw::Rigidbody> rigidBody;
    dw::Handle<dw::CapsuleCollider> capsuleCollider;
};
