#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"

namespace dw {

void InstallStandardSystems(Engine& engine) {
    engine.AddSystem(std::make_unique<PhysicsWorld>());
}

}  // namespace dw
