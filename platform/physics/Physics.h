#pragma once
// The physics facility in one include: colliders, rigid bodies and the world with its queries.
// Game code reaches the world through `engine().system<PhysicsWorld>()`.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
