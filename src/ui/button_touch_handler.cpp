/*
 * Every drag event passes through Ready, which lets it on to ParentSR only while a list is set.
 */
#include "ui/button_touch_handler.h"

#include "platform/log.h"

namespace numivo {

bool ButtonTouchHandler::Ready() {
    if (ParentSR) return true;
    // A single drag can raise many events, so each handler warns once.
    if (!warned_)
        LogWarning("button \"" + gameObject()->Path() +
                   "\" passes drags on to a list, but has none: they are dropped");
    warned_ = true;
    return false;
}

void ButtonTouchHandler::OnBeginDrag(PointerEventData& e) {
    if (Ready()) ParentSR->OnBeginDrag(e);
}

void ButtonTouchHandler::OnDrag(PointerEventData& e) {
    if (Ready()) ParentSR->OnDrag(e);
}

void ButtonTouchHandler::OnEndDrag(PointerEventData& e) {
    if (Ready()) ParentSR->OnEndDrag(e);
}

}  // namespace numivo
