#include "weapons/Pickup.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "weapons/PickupManager.h"

void Pickup::OnCreate() {
    PickupManager* manager = PickupManager::Instance.get();
    dw::TemplateRef marker = manager ? manager->GetPickupSpawnEffect() : nullptr;
    if (!marker) return;
    dw::SceneObject* effect = engine().Clone(*marker, object().position(), dw::kIdentity, &object());
    effect->SetTag("SpawnEffect");
    spawnEffect = effect;
}

void Pickup::OnFrame() {
    timeLeft -= engine().deltaTime();
    if (timeLeft <= 0 && itemSpawned) {
        object().SetTag("Untagged");
        DestroyItem();
        object().SetActive(false);
    }
}

namespace {
// Removes the items below `o`; a removed item takes its own subtree with it.
void RemoveItems(dw::Engine& engine, dw::SceneObject& o) {
    for (const auto& child : o.children()) {
        if (!child->activeSelf()) continue;
        if (child->CompareTag("Weapon") || child->CompareTag("Throwable")) engine.Destroy(child.get());
        else RemoveItems(engine, *child);
    }
}
}  // namespace

void Pickup::DestroyItem() {
    itemSpawned = false;
    // Untagged first, so the point itself is never taken for an item.
    object().SetTag("Untagged");
    RemoveItems(engine(), object());
}

DW_REGISTER_COMPONENT(Pickup) {
    t.Field("spawnEffect", &Pickup::spawnEffect);
    t.Field("itemSpawned", &Pickup::itemSpawned);
    t.Op("DestroyItem", &Pickup::DestroyItem);
}
