// Marks the reward screen's flying coin: it only holds its own user-interface element, which the
// reward screen's tweens move and grow. Depends on the engine layer's objects.
#pragma once

#include "platform/object.h"

namespace numivo {

class MoveCoin : public Component {
public:
    RectTransform* m_rectTran = nullptr;

    // Holds its own element unless the scene gave it one.
    void Awake() override {
        if (!m_rectTran) m_rectTran = &transform();
    }
};

}  // namespace numivo
