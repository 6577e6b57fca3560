/*
 * Routes an instance's return through the current PoolManager, at once or by a delayed call that
 * names Recycle as text, which is why Recycle is bound here.
 */
#include "core/recycler.h"

#include "core/pool_manager.h"

namespace numivo {

const CallTable& Recycler::Callables() const {
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(Recycler, Recycle)});
    return table;
}

bool Recycler::IsPrepared() const { return State == RECYCLE_STATE::PREPARED && !gameObject()->activeSelf(); }

void Recycler::Recycle() {
    if (PoolManager::Instance) PoolManager::Instance->Restore(this);
}

void Recycler::RecycleDelay(float time) { Invoke("Recycle", time); }

}  // namespace numivo
