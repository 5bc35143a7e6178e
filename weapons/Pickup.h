#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

// One pickup point. Its tag tells what it holds ("Weapon", "Throwable", "Untagged" when empty);
// the item lies below it next to the point's marker effect. An item not taken within its time is
// removed, and the point hidden.
class Pickup : public dw::Component {
    DW_FIELDS_ACCESS(Pickup);

public:
    void StartCountDown(float delayTime) { timeLeft = delayTime; }
    void SetItemSpawn(bool itemSpawn) { itemSpawned = itemSpawn; }
    bool HasItemSpawned() const { return itemSpawned; }
    // Empties the point: removes the items below it, keeps the marker effect.
    void DestroyItem();

    void OnCreate() override;
    void OnFrame() override;

private:
    dw::Handle<dw::SceneObject> spawnEffect;  // this point's marker
    float timeLeft = 0;  // seconds
    bool itemSpawned = false;
};
