// The physics' own geometry that its files share (physics2d.cpp makes it, physics2d_contacts.cpp
// pairs trigger zones with it). Private to the physics.
#pragma once

#include "platform/physics2d.h"

namespace numivo::physics_detail {

bool Finite(float v);
// Whether two boxes overlap (a shared edge counts).
bool BoundsOverlap(const Bounds2D& a, const Bounds2D& b);
// Whether two world shapes overlap, exactly.
bool ShapesOverlap(const ColliderShape2D& a, const ColliderShape2D& b);

}  // namespace numivo::physics_detail
