#pragma once
// The physics facility in one include: colliders, rigid bodies and the world with its queries.
// Game code reaches the world through `engine().system<PhysicsWorld>()`.
#include "platform/Collider.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"
