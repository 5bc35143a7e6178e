#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"

class WeaponFactory;

// Places weapon and grenade pickups on the pickup points (the direct children of its object), one
// attempt per delayTime, never before the first wave nor during frenzy waves (wave numbers that
// are multiples of 5). An item lies for pickupLifeTime seconds.
class PickupManager : public dw::Component {
    DW_FIELDS_ACCESS(PickupManager);

public:
    // The live pickup manager; a second one removes its own component at creation.
    static dw::Handle<PickupManager> Instance;

    dw::TemplateRef GetPickupSpawnEffect() const { return spawnEffect; }
    // One roll of 1 to 100: 96 and above (5 in 100) the grenade of throwable slot 0, else a weapon
    // by SpawnWeapon. Nullptr when the chosen slot is empty.
    dw::TemplateRef ItemToBeSpawned();
    // A second roll of 1 to 100 chooses one of the weapon slots 1 to 7.
    dw::TemplateRef SpawnWeapon();
    dw::TemplateRef SpawnThrowable();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    std::vector<dw::Handle<dw::SceneObject>> pickupPoints;
    dw::Handle<WeaponFactory> weaponFactory;
    float delayTime = 0;  // seconds from one placed item to the next attempt
    float spawnTimer = 0;
    float pickupLifeTime = 10;  // seconds
    dw::TemplateRef spawnEffect;
};
