// Typed events from a lower layer to the layers above it. A component of the board, say, raises
// `scoreChanged` without knowing that the head-up display listens; the scene assembly (src/app)
// connects the listeners once, when it builds the scene.
//
// Listeners run synchronously, at the point of Emit, in the order they were connected, so the
// order of a game's effects is the order of the connections and is fixed by the assembly. A
// listener connected while the signal is being raised runs from the next Emit on. A signal lives
// as long as its owner; listeners that capture components must not outlive the scene (the
// assembly connects only objects of the same scene). Depends on the standard library only.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace numivo {

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    void Connect(Listener listener) {
        if (listener) listeners_.push_back(std::move(listener));
    }
    void Emit(Args... args) const {
        // By index and up to the count at the start: a listener may connect another.
        const std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n; ++i) listeners_[i](args...);
    }
    bool connected() const { return !listeners_.empty(); }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<Listener> listeners_;
};

}  // namespace numivo
