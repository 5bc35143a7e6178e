#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"

namespace dw {
class AudioClip;
class AudioSource;
class Rigidbody;
}  // namespace dw

// A grenade: kinematic until thrown (so one lying on a pickup point never goes off by its fuse),
// then a physical body that explodes when its fuse runs out or at once when it hits a zombie.
// The explosion damages every zombie collider within damageRadius.
class Grenade : public dw::Component {
    DW_FIELDS_ACCESS(Grenade);

public:
    // Makes the body dynamic and gives it `force` as an instant impulse.
    void ApplyForce(dw::Vec3 force);
    int GetThrowableIndex() const { return throwableIndex; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnCollisionEnter(dw::Collider& other) override;

private:
    void Explode();

    float explodeDelay = 0.2f;  // seconds of frame time left on the fuse
    float damageRadius = 1;     // world units
    int damage = 50;
    int throwableIndex = 0;
    dw::TemplateRef explodeEffect;
    dw::Handle<dw::Rigidbody> rb;  // must already be wired in the template: Throw uses it first
    bool exploded = false;
    dw::Handle<dw::AudioSource> audioSource;
    std::vector<std::shared_ptr<const dw::AudioClip>> fireSound;
};
