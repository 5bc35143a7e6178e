#include "weapons/Weapon.h"

#include "match/GameManager.h"
#include "platform/anim/AnimatorController.h"
#include "platform/media/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/media/Effects.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace {
constexpr float kFanAngles[] = {-10, -5, 0, 5, 10};

bool IsUnlimited(int weaponIndex) { return weaponIndex == 0 || weaponIndex == 8; }
}  // namespace

void Weapon::Fire(dw::Vec3 direction) {
    // Both draws happen on every shot, whatever the kind, so a seed replays the same shots.
    dw::Random& random = engine().random();
    // Range leaves out its upper bound, so three clips give 0, 1 or 2. An empty list has no valid
    // index, which is why hasSound guards fireSound[s] and fireRecoil.empty() guards
    // fireRecoil[r].
    int s = random.Range(0, static_cast<int>(fireSound.size()));
    int r = random.Range(0, static_cast<int>(fireRecoil.size()));
    const bool hasSound = s < static_cast<int>(fireSound.size());

    if (weaponIndex == 0 || weaponIndex == 4 || weaponIndex == 7) InstantiateBullet(direction, 0);

    // Every shot restarts the weapon's sound; the flame keeps one continuous sound (below).
    dw::AudioSource* audio = audioSource.get();
    if (audio && weaponIndex != 5 && hasSound) {
        audio->clip = fireSound[s];
        audio->Play();
    }

    if (weaponIndex == 1 || weaponIndex == 2 || weaponIndex == 6 || weaponIndex == 8)
        InstantiateBullet(direction, fireRecoil.empty() ? 0.0f : static_cast<float>(fireRecoil[r]));

    if (weaponIndex == 3)
        for (float angle : kFanAngles) InstantiateBullet(direction, angle);

    if (weaponIndex == 5) {
        // Without the IsPlaying test, each repeated call while the flame burns would start the
        // clip from its beginning again. A new clip is taken only once the last one has ended.
        if (audio && hasSound && !audio->IsPlaying()) {
            audio->clip = fireSound[s];
            audio->Play();
        }
        if (dw::SceneObject* flame = bulletObject.get()) {
            if (auto* effect = flame->Get<dw::ParticleEffect>()) effect->Play();
            if (dw::MeshCollider* volume = FlameVolume()) volume->SetEnabled(true);
        }
    }

    // One count per call: a fan of five costs one.
    --bulletRemaining;
    // The counter of the unlimited kinds falls too and can drop below zero, so -1 is reported in
    // its place.
    if (GameManager* manager = GameManager::Instance.get())
        manager->SetbulletRemaning(IsUnlimited(weaponIndex) ? -1 : bulletRemaining);

    if (dw::ParticleEffect* muzzle = muzzleEffect.get()) muzzle->Play(true);
}

void Weapon::StopFire() {
    // This guard also keeps a call on any other kind from cutting off the sound of its last shot.
    if (weaponIndex != 5) return;
    if (dw::SceneObject* flame = bulletObject.get()) {
        if (auto* effect = flame->Get<dw::ParticleEffect>()) effect->Stop();
        if (dw::MeshCollider* volume = FlameVolume()) volume->SetEnabled(false);
    }
    if (dw::AudioSource* audio = audioSource.get()) audio->Stop();
}

dw::SceneObject* Weapon::InstantiateBullet(dw::Vec3 direction, float angle) {
    if (!bullet) return nullptr;
    const dw::SceneObject* muzzle = fireLocation ? fireLocation.get() : &object();
    const dw::Vec3 from = muzzle->position();
    dw::SceneObject* projectile = engine().Clone(*bullet, from, dw::kIdentity);
    // Level at the muzzle's height: the aim point's own height is ignored.
    projectile->LookAt(dw::Vec3(direction.x, from.y, direction.z), dw::kUp);
    // The turn has to follow LookAt, which sets the whole orientation and would wipe out an
    // earlier turn.
    if (angle != 0) projectile->Rotate(dw::kUp, angle);
    return projectile;
}

int Weapon::GetBulletsRemaining() const { return IsUnlimited(weaponIndex) ? -1 : bulletRemaining; }

// With maxBullets 10, the first Fire leaves 9, and from then on delayTime applies. The unlimited
// kinds count down as well, so they too get only their first shot without delay.
float Weapon::GetDelayTime() const { return bulletRemaining == maxBullets ? 0.0f : delayTime; }

dw::SceneObject* Weapon::GetFireLocation() const { return fireLocation.get(); }

std::shared_ptr<const dw::AnimatorController> Weapon::GetAnimator() const { return animator; }

dw::MeshCollider* Weapon::FlameVolume() const {
    dw::SceneObject* flame = bulletObject.get();
    return flame ? flame->GetInChildren<dw::MeshCollider>(true) : nullptr;
}

DW_REGISTER_COMPONENT(Weapon) {
    t.Field("delayTime", &Weapon::delayTime);
    t.Field("weaponName", &Weapon::weaponName);
    t.Field("weaponIndex", &Weapon::weaponIndex);
    t.Required("fireLocation", &Weapon::fireLocation, dw::Wire::FirstChild);
    t.Field("maxBullets", &Weapon::maxBullets);
    t.Field("bullet", &Weapon::bullet);
    t.Field("bulletObject", &Weapon::bulletObject);
    t.Field("muzzleEffect", &Weapon::muzzleEffect, dw::Wire::InChildren);
    t.Field("animator", &Weapon::animator);
    t.CopyOf("bulletRemaining", &Weapon::bulletRemaining, &Weapon::maxBullets);
    t.Field("audioSource", &Weapon::audioSource, dw::Wire::SameObject);
    t.Field("fireSound", &Weapon::fireSound);
    t.Field("fireRecoil", &Weapon::fireRecoil);
    t.Op("StopFire", &Weapon::StopFire);
}
