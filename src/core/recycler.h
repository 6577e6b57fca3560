// The base of everything the game takes from a pool and gives back: blocks and short-lived
// effects. A template is a Recycler that is never handed out itself; it knows how to build a
// fresh instance of its kind (factory), which is how a pool grows.
#pragma once

#include <functional>

#include "platform/object.h"

namespace numivo {

enum class RECYCLE_STATE { PREPARED = 0, OCCUPIED = 1 };

class Recycler : public Component {
public:
    NUMIVO_CALLABLES();

    RECYCLE_STATE State = RECYCLE_STATE::PREPARED;
    // Free in its pool: prepared, and its object switched off (an instance that something else
    // switched on is not handed out).
    bool IsPrepared() const;
    // Gives this instance back to its pool.
    virtual void Recycle();
    // Gives it back after `time` seconds of game time (the delayed call "Recycle").
    virtual void RecycleDelay(float time);

    // Templates only: builds a new instance (an inactive root object carrying a component of
    // the template's own type) and returns that component.
    using Factory = std::function<Recycler*(Engine& engine)>;
    Factory factory;
};

}  // namespace numivo
