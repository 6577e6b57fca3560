// Pools of reusable objects, one per template. A pool hands out its oldest free instance and
// grows by one when none is free; it never shrinks and never destroys anything, so once play has
// reached its peak no frame creates objects. Free instances wait, switched off, under the pool
// manager's object; handed-out ones live under the parent their user asked for.
#pragma once

#include <map>
#include <vector>

#include "core/recycler.h"

namespace numivo {

class PoolManager : public Component {
public:
    static PoolManager* Instance;
    void Awake() override;
    void OnDestroy() override;

    // Template → its instances in creation order.
    std::map<Recycler*, std::vector<Recycler*>> objectPools;
    // The list searched by the latest GetObject.
    std::vector<Recycler*>* tempPool = nullptr;

    // Makes a pool of initialPoolSize free instances; false for a missing template or one that
    // already has a pool.
    bool CreatePool(Recycler* objToPool, int initialPoolSize);
    // A free instance of the template under parent (world position kept), switched on.
    Recycler* GetObject(Recycler* objToPool, GameObject* parent);
    template <class T>
    T* GetObject(T* objToPool, GameObject* parent) {
        Recycler* r = GetObject(static_cast<Recycler*>(objToPool), parent);
        return r ? r->gameObject()->GetComponent<T>() : nullptr;
    }
    // Takes an instance back.
    void Restore(Recycler* objToPool);
    // Gives back every instance of a template.
    void Restore_Obj(Recycler* objToPool);

private:
    Recycler* MakeInstance(Recycler* objToPool);
};

}  // namespace numivo
