/*
 * Moves a button's element down by kPressDepth on press and back on release. Both moves are
 * relative, so each ButtonDown needs one ButtonUp or the element stays displaced.
 */
#include "ui/button_event_control.h"

#include "platform/log.h"

namespace numivo {

void ButtonEventControl::ButtonDown(RectTransform* rectTran) {
    if (!rectTran) {
        LogWarning("a button's press look has no element to move");
        return;
    }
    rectTran->SetAnchoredPosition(rectTran->anchoredPosition() + Vec2{0, -kPressDepth});
}

void ButtonEventControl::ButtonUp(RectTransform* rectTran) {
    if (!rectTran) {
        LogWarning("a button's press look has no element to move");
        return;
    }
    rectTran->SetAnchoredPosition(rectTran->anchoredPosition() + Vec2{0, kPressDepth});
}

}  // namespace numivo
