#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/SceneObject.h"

namespace dw {
class AnimatorController;
class AudioClip;
class AudioSource;
class MeshCollider;
class ParticleEffect;
}  // namespace dw

// The weapon in the character's hand (and the copy lying on a pickup point). `Fire` makes one
// shot according to `weaponIndex`, which is both the kind and the slot in the weapon table:
//   0 pistol and 8 frenzy weapon: unlimited, the count reported is always -1;
//   0, 4, 7 one straight projectile; 1, 2, 6, 8 one projectile turned by a random recoil entry;
//   3 a fan of five (-10, -5, 0, +5, +10 degrees) for one count; 5 the flame, on until StopFire;
//   any other value fires nothing but still counts down.
//
// Content: the projectile of every kind but 5 is the template `bullet`; the flame of kind 5 is
// the child object `bulletObject` (a particle effect and, on it or a child, the flame's mesh
// trigger volume with FireAttack), so that each clone in a hand drives its own flame.
// `bulletRemaining` is a copy of `maxBullets` unless the content writes it, so that a weapon put
// into the hand is full.
class Weapon : public dw::Component {
    DW_FIELDS_ACCESS(Weapon);

public:
    // `direction` is a world position: the aim point. Only its x and z count; shots fly level at
    // the muzzle's height.
    void Fire(dw::Vec3 direction);
    // Switches the flame off (kind 5); nothing for other kinds.
    void StopFire();
    // A projectile at the muzzle aimed at the aim point, then turned `angle` degrees about its own
    // vertical axis (positive: to the right). Nullptr when the weapon has no projectile template.
    dw::SceneObject* InstantiateBullet(dw::Vec3 direction, float angle);

    // -1 for the pistol and the frenzy weapon.
    int GetBulletsRemaining() const;
    // 0 while the weapon is full, so the first shot is never held back; else delayTime.
    float GetDelayTime() const;
    dw::SceneObject* GetFireLocation() const;
    std::shared_ptr<const dw::AnimatorController> GetAnimator() const;
    int GetWeaponIndex() const { return weaponIndex; }
    const std::string& GetName() const { return weaponName; }

private:
    dw::MeshCollider* FlameVolume() const;

    float delayTime = 1;  // seconds
    std::string weaponName = "Pistol";

public:
    int weaponIndex = 0;

private:
    dw::Handle<dw::SceneObject> fireLocation;  // the muzzle: the first child
    int maxBullets = 10;
    dw::TemplateRef bullet;
    dw::Handle<dw::SceneObject> bulletObject;  // kind 5 only: the flame
    dw::Handle<dw::ParticleEffect> muzzleEffect;
    std::shared_ptr<const dw::AnimatorController> animator;
    int bulletRemaining = 10;
    dw::Handle<dw::AudioSource> audioSource;
    std::vector<std::shared_ptr<const dw::AudioClip>> fireSound;
    std::vector<int> fireRecoil;  // degrees
};
