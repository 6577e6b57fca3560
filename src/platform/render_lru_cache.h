// The renderer's own least-recently-used cache (its sprite and text pictures, its open font sizes)
// and the hash mix of their keys. Depends on the standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace numivo::render_detail {

// Values carry `bytes`, `lastFrame` and Release(). Entries drawn in the current frame are never
// dropped, so a frame that needs more than the budget still draws completely.
template <class Key, class Value, class Hash, class Equal = std::equal_to<>>
class LruCache {
public:
    LruCache() = default;
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;
    ~LruCache() { Clear(); }

    template <class K>
    Value* Find(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }
    Value& Insert(Key key, Value value) {
        order_.push_front({std::move(key), std::move(value)});
        index_.emplace(order_.front().key, order_.begin());
        bytes_ += order_.front().value.bytes;
        return order_.front().value;
    }
    void Trim(std::size_t budgetBytes, std::size_t maxEntries, std::uint64_t frame) {
        while (!order_.empty() && (bytes_ > budgetBytes || order_.size() > maxEntries)) {
            Node& last = order_.back();
            if (last.value.lastFrame == frame) break;
            bytes_ -= last.value.bytes;
            last.value.Release();
            index_.erase(last.key);
            order_.pop_back();
        }
    }
    void Clear() {
        for (Node& n : order_) n.value.Release();
        order_.clear();
        index_.clear();
        bytes_ = 0;
    }
    std::size_t size() const { return order_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    struct Node {
        Key key;
        Value value;
    };
    std::list<Node> order_;
    std::unordered_map<Key, typename std::list<Node>::iterator, Hash, Equal> index_;
    std::size_t bytes_ = 0;
};

inline std::size_t HashMix(std::size_t seed, std::size_t v) {
    return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace numivo::render_detail
