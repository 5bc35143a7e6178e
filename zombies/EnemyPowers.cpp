#include "zombies/EnemyPowers.h"

#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "player/PlayerHealth.h"

void EnemyPowers::OnFirstFrame() { startPosition = object().position(); }

void EnemyPowers::OnFrame() {
    object().Translate(dw::Vec3(0, 0, travelSpeed * engine().deltaTime()));
    // Measured in a straight line from the first-frame position; at exactly maxDistance it still
    // flies on.
    if (dw::Distance(startPosition, object().position()) > maxDistance) engine().Destroy(&object());
}

// Anything but the player is passed through.
void EnemyPowers::OnTriggerEnter(dw::Collider& other) {
    if (!other.object().CompareTag("Player")) return;
    // A tagged object without PlayerHealth takes no damage but still ends the flight.
    if (auto* player = other.object().Get<PlayerHealth>()) player->TakeDamage(damage);
    engine().Destroy(&object());
}

DW_REGISTER_COMPONENT(EnemyPowers) {
    t.HearsTags({"Player"});
    t.Field("damage", &EnemyPowers::damage);
    t.Field("maxDistance", &EnemyPowers::maxDistance);
    t.Field("travelSpeed", &EnemyPowers::travelSpeed);
}
