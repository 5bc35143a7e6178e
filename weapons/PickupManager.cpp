#include "weapons/PickupManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "weapons/Pickup.h"
#include "weapons/WeaponFactory.h"
#include "zombies/EnemySpawner.h"

dw::Handle<PickupManager> PickupManager::Instance;

namespace {
constexpr float kItemScale = 1.5f;

// The weapon slot for a roll e of 1 to 100.
int WeaponSlotFor(int e) {
    if (e <= 10) return 4;
    if (e <= 30) return 3;
    if (e <= 40) return 2;
    if (e <= 50) return 5;
    if (e <= 60) return 7;
    if (e <= 75) return 6;
    return 1;
}
}  // namespace

void PickupManager::OnCreate() {
    if (!Instance) Instance = this;
    else if (Instance.get() != this) engine().Destroy(this);
}

void PickupManager::OnFirstFrame() {
    pickupPoints.clear();
    for (const auto& child : object().children()) pickupPoints.emplace_back(child.get());
}

void PickupManager::OnFrame() {
    spawnTimer -= engine().deltaTime();
    if (spawnTimer > 0) return;

    // No spawner yet means no wave to place items in. Wave 0 (before the first wave) and the
    // frenzy waves are multiples of 5. The timer stays run out, so the next wave tries at once.
    EnemySpawner* spawner = EnemySpawner::Instance.get();
    if (!spawner || spawner->GetWave() % 5 == 0) return;
    if (pickupPoints.empty()) return;

    const int p = engine().random().Range(0, static_cast<int>(pickupPoints.size()));
    dw::TemplateRef item = ItemToBeSpawned();
    dw::SceneObject* point = pickupPoints[static_cast<size_t>(p)].get();
    Pickup* pickup = point ? point->Get<Pickup>() : nullptr;
    // An empty slot or a full point: the next frame tries again with new rolls.
    if (!item || !pickup || pickup->HasItemSpawned()) return;

    pickup->SetItemSpawn(true);
    point->SetTag(item->root().tag());
    dw::SceneObject* clone = engine().Clone(*item, point->position(), dw::Euler({0, 0, 180}), point);
    clone->SetLocalScale(dw::Vec3(kItemScale));
    point->SetActive(true);

    spawnTimer = delayTime;
    pickup->StartCountDown(pickupLifeTime);
}

dw::TemplateRef PickupManager::ItemToBeSpawned() {
    const int d = engine().random().Range(1, 101);
    return d >= 96 ? SpawnThrowable() : SpawnWeapon();
}

dw::TemplateRef PickupManager::SpawnWeapon() {
    const int e = engine().random().Range(1, 101);
    WeaponFactory* factory = weaponFactory.get();
    return factory ? factory->GetWeapon(WeaponSlotFor(e)) : nullptr;
}

dw::TemplateRef PickupManager::SpawnThrowable() {
    WeaponFactory* factory = weaponFactory.get();
    return factory ? factory->GetThrowable(0) : nullptr;
}

DW_REGISTER_COMPONENT(PickupManager) {
    t.Field("pickupPoints", &PickupManager::pickupPoints);
    t.Required("weaponFactory", &PickupManager::weaponFactory);
    t.Field("delayTime", &PickupManager::delayTime);
    t.Field("pickupLifeTime", &PickupManager::pickupLifeTime);
    t.Field("spawnEffect", &PickupManager::spawnEffect);
}
