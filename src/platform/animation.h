// Keyframed animation of a small rig of objects (the hammer's strike): clips of tracks, each track
// moving one property of the animated object or of a descendant along its keyframes. A
// KeyframeAnimator plays one clip at a time on scaled time, fires the clip's timed events and a
// completion signal carrying the clip's name.
//
// The animated object's own transform is where its owner places and mirrors the rig (the hammer
// goes to the block it strikes, x scale −1 on the right-hand columns); the moving parts are best
// put below it, so that the clip's positions and turns are mirrored with the rig.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

struct Sprite;

// How a key blends into the next one.
enum class KeyInterpolation : std::uint8_t {
    Linear,
    Smooth,  // eases in and out (smoothstep)
    Step,    // holds the key's value until the next key
};

struct Keyframe {
    float time = 0;  // seconds into the clip
    float value = 0;
    KeyInterpolation interpolation = KeyInterpolation::Linear;  // towards the next key
};

enum class AnimatedProperty : std::uint8_t {
    AnchoredX,  // anchored position, x
    AnchoredY,  // anchored position, y
    Rotation,   // local rotation, degrees
    // Scales: the value is the scale's size; each axis keeps the sign it had when the clip
    // started, so a rig mirrored with x scale −1 plays mirrored.
    ScaleX,
    ScaleY,
    ScaleUniform,  // x, y and z
    Alpha,         // the alpha of the colour of the object's Graphic
    Active,        // the object's active flag: on at 0.5 and above; always stepped
    // The picture of the object's Image: the key's value is an index into the track's sprites
    // (rounded); always stepped.
    Sprite,
};

struct KeyframeTrack {
    std::string path;  // of the target below the animated object ("a/b"); empty: the object itself
    AnimatedProperty property = AnimatedProperty::AnchoredX;
    std::vector<Keyframe> keys;  // in time order (AddClip sorts them)
    // Sprite tracks: the pictures the keys pick from. A key whose index has no picture leaves the
    // picture as it is (AddClip reports it).
    std::vector<const Sprite*> sprites;

    // The value at clip time t: the first key's before it, the last key's after it; 0 without keys.
    float Sample(float t) const;
};

struct ClipEvent {
    float time = 0;
    std::string name;
};

struct KeyframeClip {
    std::string name;
    float length = 1;  // seconds
    std::vector<KeyframeTrack> tracks;
    std::vector<ClipEvent> events;
};

// Listeners that receive a name. Listeners may be added while the signal fires (they first hear
// the next firing) and all may be removed (the rest of this firing is skipped).
class NameSignal {
  public:
    void AddListener(std::function<void(std::string_view)> listener);
    void RemoveAllListeners();
    void Invoke(std::string_view name);
    std::size_t listenerCount() const { return listeners_.size() - clearCount_; }

  private:
    // A deque keeps each listener in place while others are added during a firing.
    std::deque<std::function<void(std::string_view)>> listeners_;
    int firing_ = 0;
    std::size_t clearCount_ = 0;  // listeners removed during the firing, dropped when it ends
};

class KeyframeAnimator : public Component {
  public:
    // Adds a clip, or replaces the clip of the same name (stopping it if it plays). Keys and
    // events are sorted by time; events are kept within the clip's length.
    void AddClip(KeyframeClip clip);
    bool HasClip(std::string_view name) const;
    // Plays the clip from its start, replacing what plays (without its completion). The pose at
    // time 0 is applied at once. An unknown name logs a message, stops what played and returns
    // false.
    bool Play(std::string_view name, bool loop = false);
    // Stops where it is: the pose stays, no completion.
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool isLooping() const { return playing_ && loop_; }
    // The clip playing, or nullptr.
    const KeyframeClip* currentClip() const;
    // Time into the clip (within the current round when looping), as a fraction of its length.
    float normalizedTime() const;

    // The event's name, when the clip's time reaches an event.
    NameSignal onEvent;
    // The clip's name, once per play that is not looping, after its last frame is applied.
    NameSignal onComplete;

    void Update() override;

  private:
    struct Binding {
        ObjectId object;
        ObjectId graphic;    // Alpha tracks: the Graphic; Sprite tracks: the Image
        Vec3 sign{1, 1, 1};  // scale signs at the start of the clip
        bool bound = false;
    };
    struct StoredClip {
        KeyframeClip clip;
        std::vector<Binding> bindings;  // one per track
        bool missingReported = false;
    };

    StoredClip* FindClip(std::string_view name) const;
    void Bind(StoredClip& stored);
    void Apply(float t);
    // Fires the events of the playing clip up to time t; false when a listener started, stopped
    // or replaced a clip, so the caller must not go on with this one.
    bool FireEventsUpTo(float t);

    std::vector<std::unique_ptr<StoredClip>> clips_;
    StoredClip* playing_ = nullptr;
    bool loop_ = false;
    float time_ = 0;
    std::size_t nextEvent_ = 0;
    std::uint64_t playSerial_ = 0;  // bumped by every Play and Stop
    std::string firingName_;        // a copy, so listeners that change the clips cannot pull it away
};

}  // namespace numivo
