/*
 * Hands out pooled instances by a linear search and takes them back by marking them free and
 * switching them off. GetObject makes a missing pool on demand, reuses the first prepared
 * instance, and otherwise builds one through the template's factory and appends it to that
 * template's list. An instance stays in the list while handed out, so Restore changes only its
 * state, activity and parent.
 */
#include "core/pool_manager.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace numivo {

PoolManager* PoolManager::Instance = nullptr;

namespace {
// New instances start at the origin of the view plane (their depth is their canvas's).
void AtOrigin(Recycler* r) {
    RectTransform& t = r->gameObject()->transform();
    t.SetPosition({0, 0, t.position().z});
}
}  // namespace

void PoolManager::Awake() { Instance = this; }
void PoolManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

Recycler* PoolManager::MakeInstance(Recycler* objToPool) {
    if (!objToPool->factory) {
        ReportProgrammingError("pool template '" + objToPool->gameObject()->name() + "' has no factory");
        return nullptr;
    }
    Recycler* r = objToPool->factory(engine());
    if (!r) return nullptr;
    // IsPrepared tests both of these, inactive and PREPARED, so CreatePool can list the instance
    // as it is.
    r->gameObject()->SetActive(false);
    r->State = RECYCLE_STATE::PREPARED;
    return r;
}

bool PoolManager::CreatePool(Recycler* objToPool, int initialPoolSize) {
    if (!objToPool || objectPools.count(objToPool)) return false;
    std::vector<Recycler*> list;
    list.reserve(static_cast<std::size_t>(std::max(initialPoolSize, 1)) * 2);
    for (int i = 0; i < initialPoolSize; ++i) {
        Recycler* r = MakeInstance(objToPool);
        // A failing factory still leaves a pool registered, possibly an empty one.
        if (!r) break;
        r->gameObject()->SetParent(gameObject(), true);
        AtOrigin(r);
        list.push_back(r);
    }
    objectPools.emplace(objToPool, std::move(list));
    return true;
}

Recycler* PoolManager::GetObject(Recycler* objToPool, GameObject* parent) {
    if (!objToPool) return nullptr;
    if (!objectPools.count(objToPool)) CreatePool(objToPool, 1);
    // Entries of a std::map do not move, so this pointer outlives the adding of other pools.
    tempPool = &objectPools[objToPool];
    for (Recycler* r : *tempPool) {
        if (!r->IsPrepared()) continue;
        r->gameObject()->SetParent(parent, true);
        r->State = RECYCLE_STATE::OCCUPIED;
        r->gameObject()->SetActive(true);
        return r;
    }
    Recycler* r = MakeInstance(objToPool);
    if (!r) return nullptr;
    AtOrigin(r);
    r->gameObject()->transform().SetLocalRotation(objToPool->transform().localRotation());
    r->gameObject()->SetParent(parent, true);
    r->State = RECYCLE_STATE::OCCUPIED;
    r->gameObject()->SetActive(true);
    tempPool->push_back(r);
    return r;
}

void PoolManager::Restore(Recycler* objToPool) {
    if (!objToPool) return;
    objToPool->State = RECYCLE_STATE::PREPARED;
    objToPool->gameObject()->SetActive(false);
    objToPool->gameObject()->SetParent(gameObject(), true);
}

void PoolManager::Restore_Obj(Recycler* objToPool) {
    auto it = objectPools.find(objToPool);
    if (it == objectPools.end()) return;
    // Recycle is virtual, so a derived type's own version runs; instances that are already free
    // get the call too.
    for (Recycler* r : it->second) r->Recycle();
}

}  // namespace numivo
