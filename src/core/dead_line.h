// The dead line: a trigger zone across the play area just above the launcher. A block resting in
// it while the player is shooting ends the game.
#pragma once

#include "platform/object.h"

namespace numivo {

class DeadLine : public Component {
public:
    void OnTriggerStay2D(Collider2D* other) override;
};

}  // namespace numivo
