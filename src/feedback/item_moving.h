// A reward that flies along a drawn path: shown at a starting point, carried along the spline by
// its walker, hidden when the walker reports the end. Whoever starts the flight listens to the
// walker's onMyPathCompleted and calls OnMyPathCompleted from there. The object and the walker
// (on the same object) rest hidden and disabled between flights. Depends on the spline and its
// walker (bezier.h).
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

class MyBezierSpline;
class MyBezierSplineWalker;

class ItemMoving : public Component {
public:
    MyBezierSpline* myBezierSpline = nullptr;
    MyBezierSplineWalker* myBezierSplineWalker = nullptr;

    // Shows the object at startPos (world) at full size and starts the walker on the path; it
    // moves from the next frame.
    void Moving(Vec3 startPos);
    // Hides the object and stops the walker.
    void OnMyPathCompleted();
};

}  // namespace numivo
