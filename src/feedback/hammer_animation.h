// The colour hammer's strike: a small keyframed rig that appears over the chosen block, swings
// down on it and calls back when the clip "hammer" ends (the callback breaks the blocks). On the
// two right-hand columns the rig is mirrored so that it swings in from the left and stays on the
// screen. The rig is hidden except while the strike plays. Depends on the keyframe animator
// (platform/animation.h) and the block (core/hexagon.h).
#pragma once

#include <functional>
#include <string_view>

#include "platform/object.h"

namespace numivo {

class Hexagon;
class KeyframeAnimator;

class HammerAnimation : public Component {
public:
    static HammerAnimation* Instance;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The rig: its object is shown only while the strike plays; its x scale mirrors it.
    KeyframeAnimator* hammer = nullptr;

    // Plays the strike on the block, then calls callback.
    void StartAnimation(Hexagon* hexagon, std::function<void()> callback);
    // The animator finished a clip; anything but "hammer" is ignored.
    void CompleteAnimation(std::string_view name);

    static constexpr const char* kClip = "hammer";

private:
    void Subscribe();
    std::function<void()> callback_;
    bool subscribed_ = false;
};

}  // namespace numivo
