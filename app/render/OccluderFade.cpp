#include "app/render/OccluderFade.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/media/Camera.h"
#include "platform/core/Engine.h"
#include "platform/media/Rendering.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "player/PlayerHealth.h"

namespace {

// Animated objects and everything under them move: they are what the player looks at.
bool Moves(const dw::SceneObject& o) {
    for (const dw::SceneObject* p = &o; p; p = p->parent())
        if (p->Get<dw::Animator>() || p->CompareTag("Zombie") || p->CompareTag("Player")) return true;
    return false;
}

template <class F>
void ForEachStill(const dw::SceneObject& o, F&& f) {
    if (!o.activeInHierarchy() || Moves(o)) return;
    for (const dw::Renderer* r : o.GetAll<dw::Renderer>())
        if (r->visible && r->IsActiveAndEnabled()) f(*r);
    for (const auto& child : o.children()) ForEachStill(*child, f);
}

}  // namespace

bool OccluderFade::Blocks(const dw::Renderer& renderer, dw::Vec3 from, dw::Vec3 to) {
    // In the mesh box's own space the box is [-0.5, 0.5] on every axis.
    const dw::SceneObject& o = renderer.object();
    dw::Vec3 size = renderer.size;
    for (int i = 0; i < 3; ++i)
        if (std::abs(size[i]) < 1e-4f) size[i] = 1e-4f;
    const dw::Vec3 a = (o.InverseTransformPoint(from) - renderer.center) / size;
    const dw::Vec3 b = (o.InverseTransformPoint(to) - renderer.center) / size;
    const dw::Vec3 d = b - a;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-7f) {
            if (a[i] < -0.5f || a[i] > 0.5f) return false;
            continue;
        }
        float ta = (-0.5f - a[i]) / d[i], tb = (0.5f - a[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

void OccluderFade::Update(const dw::Engine& engine, float seconds) {
    std::unordered_set<const dw::Renderer*> blocking;
    const GameManager* manager = GameManager::Instance.get();
    const PlayerHealth* player = manager ? manager->Player.get() : nullptr;
    const dw::Camera* camera = dw::Camera::Main(engine);
    if (player && camera) {
        const dw::Vec3 eye = camera->object().position();
        const dw::Vec3 chest = player->object().position() + dw::Vec3(0, kChestHeight, 0);
        for (const auto& scene : engine.scenes())
            for (const auto& root : scene->roots())
                ForEachStill(*root, [&](const dw::Renderer& r) {
                    if (Blocks(r, eye, chest)) blocking.insert(&r);
                });
    }
    const float step = std::max(0.0f, seconds) * kFadePerSecond;
    for (const dw::Renderer* r : blocking) fades_.emplace(r, 1.0f);
    for (auto it = fades_.begin(); it != fades_.end();) {
        const bool faded = blocking.count(it->first) > 0;
        it->second = faded ? std::max(kFadedAlpha, it->second - step) : std::min(1.0f, it->second + step);
        // Solid again: forgotten, so a destroyed renderer's entry never outlives the next frame
        // it is clear in (and a new one at the same address starts solid).
        if (!faded && it->second >= 1.0f) it = fades_.erase(it);
        else ++it;
    }
}

float OccluderFade::Of(const dw::Renderer& renderer) const {
    const auto it = fades_.find(&renderer);
    return it == fades_.end() ? 1.0f : it->second;
}
