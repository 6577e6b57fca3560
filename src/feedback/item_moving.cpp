/*
 * Starts and ends a flight by switching the object and its walker on and off together.
 */
#include "feedback/item_moving.h"

#include "platform/log.h"
#include "feedback/bezier.h"

namespace numivo {

void ItemMoving::Moving(Vec3 startPos) {
    // Checked before anything is shown, so an item without a walker stays as it was instead of
    // appearing and standing still.
    if (!myBezierSplineWalker) {
        LogWarning("flying item \"" + gameObject()->Path() + "\" has no path walker: it does not fly");
        return;
    }
    gameObject()->SetActive(true);
    transform().SetPosition(startPos);
    transform().SetLocalScale(1);
    MyBezierSplineWalker& walker = *myBezierSplineWalker;
    walker.InitMove(myBezierSpline, walker.duration);
    walker.bMoving = false;
    walker.SetStartMove();
    walker.SetEnabled(true);
}

void ItemMoving::OnMyPathCompleted() {
    gameObject()->SetActive(false);
    if (myBezierSplineWalker) myBezierSplineWalker->SetEnabled(false);
}

}  // namespace numivo
