#include "player/PlayerSelect.h"

#include "match/GameManager.h"
#include "menus/CustomizeModels.h"
#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/media/Rendering.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerHealth.h"

namespace {

// Shows model `index` of `models` in palette entry `color`. A stored index outside the arrays
// (arrays shortened since it was stored) leaves that part undressed.
void Dress(const std::vector<dw::Handle<dw::SceneObject>>& models, int index,
           const std::vector<std::shared_ptr<const dw::Material>>& colors, int color) {
    // With three models, index 3 or -1 ends here, before the cast to an unsigned type could turn
    // -1 into a huge number.
    if (index < 0 || index >= static_cast<int>(models.size())) return;
    dw::SceneObject* model = models[static_cast<size_t>(index)].get();
    if (!model) return;
    // A colour outside the palette skips only the recolouring; the model is still shown, in the
    // material it has.
    if (color >= 0 && color < static_cast<int>(colors.size()))
        if (auto* renderer = model->GetInChildren<dw::Renderer>(true))
            renderer->SetMaterial(colors[static_cast<size_t>(color)]);
    // Activated last, so the chosen material is already set when the model appears.
    model->SetActive(true);
}

}  // namespace

void PlayerSelect::OnEnable() {
    // Head and body share one palette but have separate colour indices.
    Dress(heads, CustomizeModels::GetHead(), colors, CustomizeModels::GetHeadColor());
    Dress(bodies, CustomizeModels::GetBody(), colors, CustomizeModels::GetBodyColor());
    if (GameManager::Instance) GameManager::Instance->PlayerChosen(playerHealth.get());
    if (otherCharacter) otherCharacter->DisableSelectableCharacter();
    // Chosen once per enabling.
    SetEnabled(false);
}

void PlayerSelect::DisableSelectableCharacter() {
    if (capsuleCollider) capsuleCollider->SetEnabled(false);
}

void PlayerSelect::DeathComplete() {
    if (rigidBody) rigidBody->drag = 0;
    // Removal is delayed by 1.0, so the body outlasts this call.
    engine().Destroy(&object(), 1.0f);
}

DW_REGISTER_COMPONENT(PlayerSelect) {
    t.Field("otherCharacter", &PlayerSelect::otherCharacter);
    t.Field("heads", &PlayerSelect::heads);
    t.Field("bodies", &PlayerSelect::bodies);
    t.Field("colors", &PlayerSelect::colors);
    t.Required("playerHealth", &PlayerSelect::playerHealth, dw::Wire::SameObject);
    t.Required("rigidBody", &PlayerSelect::rigidBody, dw::Wire::SameObject);
    t.Required("capsuleCollider", &PlayerSelect::capsuleCollider, dw::Wire::SameObject);
    t.Op("DeathComplete", &PlayerSelect::DeathComplete);
    t.Op("DisableSelectableCharacter", &PlayerSelect::DisableSelectableCharacter);
}
