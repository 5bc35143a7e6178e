#include "app/run/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "match/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/media/Input.h"
#include "platform/core/SceneObject.h"
#include "player/PlayerAttack.h"
#include "player/PlayerHealth.h"
#include "weapons/Pickup.h"
#include "weapons/Throwable.h"

namespace {
constexpr float kDangerRadius = 7.0f;   // zombies nearer than this push the bot away
constexpr float kCalmRadius = 5.5f;     // pickups are fetched while no zombie is this near
constexpr float kGroupRadius = 3.5f;    // a grenade is worth it on this many zombies near the aim
constexpr int kGroupSize = 4;
}  // namespace

bool AutoplayBot::FindControls() {
    if (moveStick_ && aimStick_) return true;
    if (dw::SceneObject* o = engine_.Find("Canvas UI/Controls/MoveStick")) moveStick_ = o->Get<dw::TouchStick>();
    if (dw::SceneObject* o = engine_.Find("Canvas UI/Controls/AimStick")) aimStick_ = o->Get<dw::TouchStick>();
    if (dw::SceneObject* o = engine_.Find("Canvas UI/Controls/Throw")) throwButton_ = o->Get<dw::TouchButton>();
    if (dw::SceneObject* g = engine_.Find("Ground"))
        if (auto* box = g->Get<dw::BoxCollider>())
            arenaHalfSize_ = 0.5f * std::min(box->size.x * g->lossyScale().x, box->size.z * g->lossyScale().z);
    return moveStick_ && aimStick_;
}

void AutoplayBot::Update() {
    if (!FindControls()) return;
    GameManager* gm = GameManager::Instance.get();
    PlayerHealth* player = gm ? gm->Player.get() : nullptr;
    if (!player || !player->IsAlive()) {
        moveStick_->SetValue(0, 0);
        aimStick_->SetValue(0, 0);
        return;
    }
    dw::Vec3 self = player->object().position();

    std::vector<dw::Vec3> zombies;
    for (dw::SceneObject* z : engine_.FindAllWithTag("Zombie")) zombies.push_back(z->position());
    const dw::Vec3* nearest = nullptr;
    float best = 1e9f;
    for (const auto& z : zombies) {
        float d = glm::length(dw::Vec3(z.x - self.x, 0, z.z - self.z));
        if (d < best) best = d, nearest = &z;
    }

    // Aim: the stick's direction is the world direction (x right, z up the screen); pushed fully
    // so that it fires. At rest when nothing is there to shoot.
    if (nearest) {
        dw::Vec3 d = dw::Normalized(dw::Vec3(nearest->x - self.x, 0, nearest->z - self.z));
        aimStick_->SetValue(d.x, d.z);
    } else {
        aimStick_->SetValue(0, 0);
    }

    dw::Vec3 walk = ChooseWalk(self, zombies);
    moveStick_->SetValue(walk.x, walk.z);

    if (throwHeld_ > 0 && --throwHeld_ == 0 && throwButton_) throwButton_->Release();
    if (nearest && throwButton_ && throwHeld_ == 0) {
        auto* attack = player->object().Get<PlayerAttack>();
        auto* launcher = player->object().GetInChildren<Throwable>();
        if (attack && launcher && launcher->GetRemainingThrowables() > 0) {
            int group = 0;
            for (const auto& z : zombies) group += glm::length(z - *nearest) < kGroupRadius;
            if (group >= kGroupSize && best < 9.0f) PressThrow();
        }
    }
}

void AutoplayBot::PressThrow() {
    throwButton_->Press();
    throwHeld_ = 2;
}

dw::Vec3 AutoplayBot::ChooseWalk(dw::Vec3 self, const std::vector<dw::Vec3>& zombies) {
    dw::Vec3 push(0);
    float nearestZombie = 1e9f;
    for (const auto& z : zombies) {
        dw::Vec3 away(self.x - z.x, 0, self.z - z.z);
        float d = glm::length(away);
        nearestZombie = std::min(nearestZombie, d);
        if (d < kDangerRadius && d > 1e-3f) push += away / (d * d);
    }
    // Keep off the walls: the arena's edge pushes back as a crowd would.
    float margin = 6.0f;
    auto wall = [&](float v) {
        float inside = arenaHalfSize_ - std::abs(v);
        return inside < margin ? (v > 0 ? -1.0f : 1.0f) * (margin - inside) / margin : 0.0f;
    };
    push += dw::Vec3(wall(self.x), 0, wall(self.z)) * 0.6f;

    if (nearestZombie > kCalmRadius) {
        // Fetch the nearest pickup, or drift back towards the middle.
        dw::Vec3 target(0);
        float bestD = 1e9f;
        for (const char* tag : {"Weapon", "Throwable"})
            for (dw::SceneObject* p : engine_.FindAllWithTag(tag)) {
                auto* pickup = p->Get<Pickup>();
                if (!pickup || !pickup->HasItemSpawned()) continue;
                float d = glm::length(p->position() - self);
                if (d < bestD) bestD = d, target = p->position();
            }
        dw::Vec3 to = bestD < 1e8f ? target - self : -self * 0.3f;
        to.y = 0;
        if (glm::length(to) > 0.5f) push += dw::Normalized(to) * (bestD < 1e8f ? 0.5f : 0.15f);
    }

    // Walking into a car: step sideways for a while.
    float moved = glm::length(dw::Vec3(self.x - lastPosition_.x, 0, self.z - lastPosition_.z));
    lastPosition_ = self;
    if (glm::length(push) > 0.05f && moved < 0.01f && engine_.timeScale() > 0) {
        if (++stuckFrames_ > 20) {
            sidestep_ = -sidestep_;
            stuckFrames_ = 0;
        }
    } else if (stuckFrames_ > 0) {
        --stuckFrames_;
    }
    if (stuckFrames_ > 5) push = dw::Vec3(-push.z, 0, push.x) * sidestep_ + push * 0.2f;

    if (glm::length(push) < 0.05f) return dw::Vec3(0);
    return dw::Normalized(push);
}
