// A press-down look for buttons: the pressed element sinks 3 layout units and rises back on
// release. Its two calls are wired to a button's pointer-down and pointer-up events. Depends on
// the engine layer's objects.
#pragma once

#include "platform/object.h"

namespace numivo {

class ButtonEventControl : public Component {
public:
    static constexpr float kPressDepth = 3;

    void ButtonDown(RectTransform* rectTran);
    void ButtonUp(RectTransform* rectTran);
};

}  // namespace numivo
