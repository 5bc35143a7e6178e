/*
 * Creates the standard facilities and hands each one over to the engine as a unique_ptr. The order
 * of the AddSystem calls counts: navigation has to come before physics, so a new facility needs
 * its place chosen and not just added at the end.
 */
#include "platform/Engine.h"
#include "platform/Ads.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Display.h"
#include "platform/Effects.h"
#include "platform/Animator.h"
#include "platform/NavMesh.h"
#include "platform/PhysicsWorld.h"
#include "platform/SceneManager.h"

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
