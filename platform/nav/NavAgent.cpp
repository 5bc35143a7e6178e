#include "platform/nav/NavAgent.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavMesh.h"
#include "platform/core/Registry.h"

namespace dw {

DW_REGISTER_COMPONENT(NavAgent) {
    t.Field("radius", &NavAgent::radius);
    t.Field("height", &NavAgent::height);
}

DW_REGISTER_COMPONENT(NavSurface) {
    t.Field("size", &NavSurface::size);
    t.Field("center", &NavSurface::center);
}

DW_REGISTER_COMPONENT(NavObstacle) {
    t.Field("size", &NavObstacle::size);
    t.Field("center", &NavObstacle::center);
}

void NavAgent::OnEnable() {
    // Where the object was while the agent was off says nothing: find the place afresh.
    run_.polygon = 0;
    if (NavWorld* w = engine().system<NavWorld>()) w->Track(*this);
}

void NavAgent::OnDisable() {
    if (run_.world) run_.world->Untrack(*this);
}

NavAgent::~NavAgent() {
    if (run_.world) run_.world->Untrack(*this);
}

}  // namespace dw
