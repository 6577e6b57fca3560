// Lets a drag that starts on a button inside a scrolling list scroll the list: the button takes
// the drag and hands each drag event, unchanged, to the list around it (ParentSR). Without one the
// drag is dropped, with a warning. Depends on the engine layer's pointer events and scroll view.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace numivo {

class ButtonTouchHandler : public Component, public IDragHandler {
public:
    ScrollRect* ParentSR = nullptr;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    bool Ready();
    bool warned_ = false;
};

}  // namespace numivo
