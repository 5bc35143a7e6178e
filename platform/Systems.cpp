#include "platform/core/Engine.h"
#include "platform/ads/Ads.h"
#include "platform/media/Input.h"
#include "platform/media/UI.h"
#include "platform/media/Audio.h"
#include "platform/media/Camera.h"
#include "platform/media/Display.h"
#include "platform/media/Effects.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/content/SceneManager.h"

namespace dw {

void InstallStandardSystems(Engine& engine) {
    // Navigation first: its BeforePhysicsStep must settle agents before physics reads positions.
    engine.AddSystem(std::make_unique<NavWorld>(engine));
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    engine.AddSystem(std::make_unique<AnimationWorld>(engine));
    // UiWorld looks this one up through the engine and falls back to default screen measures
    // without it.
    engine.AddSystem(std::make_unique<Screen>(engine));
    engine.AddSystem(std::make_unique<QualitySettings>(engine));
    engine.AddSystem(std::make_unique<Cursor>(engine));
    engine.AddSystem(std::make_unique<Cameras>(engine));
    engine.AddSystem(std::make_unique<EffectsWorld>(engine));
    engine.AddSystem(std::make_unique<AudioWorld>(engine));
    engine.AddSystem(std::make_unique<SceneManager>(engine));
    engine.AddSystem(std::make_unique<InputWorld>(engine));
    engine.AddSystem(std::make_unique<UiWorld>(engine));
    engine.AddSystem(std::make_unique<AdServices>(engine));
    (void)engine;
}

}  // namespace dw
