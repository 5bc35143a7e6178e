#include "zombies/SpawnPoint.h"

#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

void SpawnPoint::OnFirstFrame() {
    if (!spawnEffect) return;
    dw::SceneObject* clone = engine().Clone(*spawnEffect);
    spawnEffectClone = clone->Get<dw::ParticleEffect>();
}

// Without a template, or a particle effect on the clone, this does nothing.
void SpawnPoint::PlaySpawnEffect() {
    if (auto* effect = spawnEffectClone.get()) effect->Play();
}

DW_REGISTER_COMPONENT(SpawnPoint) {
    t.Field("spawnEffect", &SpawnPoint::spawnEffect);
    t.Op("PlaySpawnEffect", &SpawnPoint::PlaySpawnEffect);
}
