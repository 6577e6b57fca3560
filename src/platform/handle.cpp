/*
 * Hands out slots, reusing the last one released first, and raises the generation on both Register
 * and Release: a slot's first id has generation 1, its next 3.
 */
#include "platform/handle.h"

namespace numivo {

ObjectId HandleTable::Register(void* object, std::uint8_t kind) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.object = object;
    s.kind = kind;
    if (++s.generation == 0) s.generation = 1;  // wrap past 0, which never names anything
    return {index, s.generation};
}

void HandleTable::Release(ObjectId id) {
    // A repeated release no longer matches, so an index cannot enter free_ twice.
    if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
    Slot& s = slots_[id.index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(id.index);
}

}  // namespace numivo
