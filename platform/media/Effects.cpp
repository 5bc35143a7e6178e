#include "platform/media/Effects.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace dw {

DW_REGISTER_COMPONENT(ParticleEffect) {
    t.Field("kind", &ParticleEffect::kind);
    t.Field("color", &ParticleEffect::color);
    t.Field("duration", &ParticleEffect::duration);
    t.Field("size", &ParticleEffect::size);
    t.Field("loop", &ParticleEffect::loop);
    t.Field("playOnAwake", &ParticleEffect::playOnAwake);
    t.Field("destroyOnFinish", &ParticleEffect::destroyOnFinish);
    t.Op("Play", static_cast<void (ParticleEffect::*)()>(&ParticleEffect::Play));
    t.Op("Stop", static_cast<void (ParticleEffect::*)()>(&ParticleEffect::Stop));
}

void ParticleEffect::Play(bool withChildren) {
    PlayOne();
    if (!withChildren) return;
    for (ParticleEffect* e : object().GetAllInChildren<ParticleEffect>())
        if (e != this) e->PlayOne();
}

void ParticleEffect::Stop(bool withChildren) {
    StopOne();
    if (!withChildren) return;
    for (ParticleEffect* e : object().GetAllInChildren<ParticleEffect>())
        if (e != this) e->StopOne();
}

void ParticleEffect::PlayOne() {
    // An effect on an inactive object (or a template) does not play; enabling it later plays it
    // when playOnAwake.
    if (!IsActiveAndEnabled()) return;
    // A playing effect keeps running: the flamethrower plays its jet at every shot, and the jet
    // must grow along its cone rather than start over ten times a second.
    if (run_.playing) return;
    run_.playing = true;
    run_.startedAt = engine().timePrecise();
    ++run_.playCount;
    if (!run_.listed)
        if (auto* world = engine().system<EffectsWorld>()) world->Track(*this);
}

void ParticleEffect::StopOne() { run_.playing = false; }

float ParticleEffect::elapsed() const {
    return run_.playing ? static_cast<float>(engine().timePrecise() - run_.startedAt) : 0;
}

void ParticleEffect::OnEnable() {
    if (playOnAwake) PlayOne();
}

void ParticleEffect::OnDisable() { StopOne(); }

void EffectsWorld::Track(ParticleEffect& e) {
    e.run_.listed = true;
    playing_.emplace_back(&e);
}

void EffectsWorld::AfterFrameSteps(float) {
    const double now = engine_.timePrecise();
    // One pass that stops the finished effects and keeps those still playing, in order. A
    // horde's rising effects are thousands, apart in memory: ask for the ones ahead early.
    size_t kept = 0;
    const size_t n = playing_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) playing_[i + 8].PrefetchSlot();
        if (i + 4 < n) playing_[i + 4].PrefetchTarget(2);
        ParticleEffect* e = playing_[i].get();
        if (e && e->run_.playing && !e->loop && !(now - e->run_.startedAt < e->duration)) {
            e->StopOne();
            if (e->destroyOnFinish) engine_.Destroy(&e->object());
        }
        if (!e || !e->run_.playing) {
            if (e) e->run_.listed = false;
            continue;
        }
        playing_[kept++] = playing_[i];
    }
    playing_.resize(kept);
}

std::vector<ParticleEffect*> EffectsWorld::Playing() const {
    std::vector<ParticleEffect*> out;
    for (const auto& h : playing_)
        if (ParticleEffect* e = h.get(); e && e->run_.playing) out.push_back(e);
    return out;
}

}  // namespace dw
