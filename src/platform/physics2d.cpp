#include "platform/physics2d.h"

namespace numivo {
PhysicsWorld2D::PhysicsWorld2D(Engine& engine) : engine_(engine) {}
PhysicsWorld2D::~PhysicsWorld2D() = default;
void PhysicsWorld2D::Step(float) {}
}  // namespace numivo
