#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace dw {
class AudioClip;
class AudioSource;
}  // namespace dw
class ZombieFixture;

// The arena's one player of bullet-impact sounds: a random clip on its object's audio source
// whenever a zombie takes a bullet.
class ZombieImpact : public dw::Component {
public:
    static dw::Handle<ZombieImpact> Instance;

    void PlayBulletImpact();

    void OnCreate() override;

private:
    DW_FIELDS_ACCESS(ZombieImpact);
    friend class ZombieFixture;

    dw::Handle<dw::AudioSource> audiosource;
    std::vector<std::shared_ptr<const dw::AudioClip>> bulletImpact;
};
