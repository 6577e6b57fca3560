// Checked handles: an {index, generation} pair that names an object held across frames, so that a
// delayed call, tween or routine whose target has gone finds nothing instead of a dangling pointer.
#pragma once

#include <cstdint>
#include <vector>

namespace numivo {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never issued: a default id names nothing
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ObjectId&) const = default;
};

// Slots of live objects. Releasing a slot bumps its generation, so old ids stop resolving.
class HandleTable {
public:
    // kind tells apart the sorts of object that share one table (see Resolve).
    ObjectId Register(void* object, std::uint8_t kind = 0);
    void Release(ObjectId id);
    void* Resolve(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    // The object only when it was registered with that kind.
    void* Resolve(ObjectId id, std::uint8_t kind) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation && s.kind == kind ? s.object : nullptr;
    }
    std::size_t LiveCount() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        void* object = nullptr;
        std::uint32_t generation = 0;
        std::uint8_t kind = 0;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace numivo
