#pragma once
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/ObjectTemplate.h"

namespace dw {
class ParticleEffect;
}
class ZombieFixture;

// Keeps a clone of a spawn effect and plays it on request (for outside callers).
class SpawnPoint : public dw::Component {
public:
    void PlaySpawnEffect();
    // The clone made before the first frame; empty before that.
    dw::ParticleEffect* GetSpawnEffect() const { return spawnEffectClone.get(); }

    void OnFirstFrame() override;

private:
    DW_FIELDS_ACCESS(SpawnPoint);
    friend class ZombieFixture;

    // Authored as a template; replaced before the first frame by its clone, kept in
    // spawnEffectClone (a template and a live effect are different things here).
    dw::TemplateRef spawnEffect;
    dw::Handle<dw::ParticleEffect> spawnEffectClone;
};
