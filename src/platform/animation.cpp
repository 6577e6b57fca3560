/*
 * Plays keyframed clips: tracks of timed values are sampled at the current clip time and written
 * to objects' transforms, graphics and active flags. Clips are repaired and sorted when added, so
 * that sampling and event firing can rely on time order. Starting a clip resolves its track paths
 * to object ids and applies the pose at time 0; each update then advances the time, applies the
 * pose and fires the events that were passed. Listeners may start, stop or replace clips from
 * inside an event, so a serial number tells the running update when its clip is no longer current.
 */
#include "platform/animation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace numivo {

namespace {

// A huge frame on a very short looping clip must not spin: later rounds of that frame are dropped.
constexpr int kMaxRoundsPerFrame = 64;

float SignOf(float v) {
    // The sign bit rather than a comparison with 0: a mirrored axis scaled to 0 becomes −1 * 0 =
    // −0, which still reads as −1 here, while a plain 0 gives 1.
    return std::signbit(v) ? -1.0f : 1.0f;
}

// The picture a sprite key's value picks, or nullptr when there is none at that index.
const Sprite* SpriteAt(const KeyframeTrack& track, float value) {
    if (!std::isfinite(value)) return nullptr;
    // Halves round away from zero: with three sprites 2.4 picks index 2, while 2.5 becomes 3 and
    // picks nothing. The range is checked while the index is still a float, because converting a
    // negative or oversized float to an unsigned integer is undefined.
    float index = std::round(value);
    if (index < 0 || index >= static_cast<float>(track.sprites.size())) return nullptr;
    return track.sprites[static_cast<std::size_t>(index)];
}

}  // namespace

// ---- tracks -----------------------------------------------------------------------------------

float KeyframeTrack::Sample(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The first key later than t. The two returns above put t strictly between the first and last
    // key times, so this is neither the first key nor the end. Of several keys at one time, the
    // last becomes a, which makes an instant jump possible.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float span = b.time - a.time;
    if (!(span > 0)) return b.value;
    // From 0 up to but not including 1. With keys 10 at 1 s and 20 at 3 s, t = 1.5 gives u = 0.25:
    // 12.5 when linear, and about 11.56 when smooth, where u becomes 0.15625.
    float u = (t - a.time) / span;
    bool stepped = property == AnimatedProperty::Active || property == AnimatedProperty::Sprite;
    KeyInterpolation how = stepped ? KeyInterpolation::Step : a.interpolation;
    switch (how) {
        case KeyInterpolation::Step:
            return a.value;
        case KeyInterpolation::Smooth:
            u = u * u * (3 - 2 * u);
            break;
        case KeyInterpolation::Linear:
            break;
    }
    return Lerp(a.value, b.value, u);
}

// ---- signal -----------------------------------------------------------------------------------

void NameSignal::AddListener(std::function<void(std::string_view)> listener) {
    // An empty function is dropped here, since calling it in Invoke would throw.
    if (listener) listeners_.push_back(std::move(listener));
}

void NameSignal::RemoveAllListeners() {
    // A listener that is running cannot be destroyed under itself: drop them when the firing ends.
    if (firing_ > 0)
        clearCount_ = listeners_.size();
    else
        listeners_.clear();
}

void NameSignal::Invoke(std::string_view name) {
    ++firing_;
    // The count is taken before the first call, so listeners added meanwhile wait for the next
    // firing. Indexing matters too: adding to a deque invalidates its iterators but not references
    // to its elements.
    std::size_t n = listeners_.size();
    for (std::size_t i = 0; i < n && clearCount_ == 0; ++i) listeners_[i](name);
    // Firings can nest, so only the outermost one erases. Just the first clearCount_ listeners go;
    // those added after the removal sit behind them and stay.
    if (--firing_ == 0 && clearCount_ > 0) {
        listeners_.erase(listeners_.begin(), listeners_.begin() + static_cast<std::ptrdiff_t>(clearCount_));
        clearCount_ = 0;
    }
}

// ---- clips ------------------------------------------------------------------------------------

void KeyframeAnimator::AddClip(KeyframeClip clip) {
    auto warn = [&](const std::string& what) {
        LogWarning("animator \"" + gameObject()->Path() + "\", clip \"" + clip.name + "\": " + what);
    };
    if (clip.name.empty()) warn("the clip has no name");

    for (KeyframeTrack& track : clip.tracks) {
        // A key at no time (NaN or infinite, from bad data) cannot be placed in the order.
        std::size_t erased = std::erase_if(
            track.keys, [](const Keyframe& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); });
        if (erased > 0)
            warn("the track of \"" + track.path + "\" has keys that are not numbers; they are left out");
    }
    // Runs after the bad keys are gone, as that may have emptied a track. The code below takes the
    // last key of each remaining track.
    std::erase_if(clip.tracks, [&](const KeyframeTrack& track) {
        if (!track.keys.empty()) return false;
        warn("the track of \"" + track.path + "\" has no keys; it is left out");
        return true;
    });
    float lastTime = 0;
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    for (KeyframeTrack& track : clip.tracks) {
        // Stable, so keys at the same time keep the order they were given in, which decides the
        // values on either side of a jump.
        std::stable_sort(track.keys.begin(), track.keys.end(), byTime);
        lastTime = std::max(lastTime, track.keys.back().time);
        if (track.property != AnimatedProperty::Sprite) continue;
        for (const Keyframe& k : track.keys)
            if (!SpriteAt(track, k.value)) {
                char at[32];
                std::snprintf(at, sizeof at, "%g", static_cast<double>(k.time));
                warn("the sprite track of \"" + track.path + "\" has no picture for its key at " + at +
                     " s; that key leaves the picture as it is");
                break;
            }
    }
    // The negated comparison also catches NaN. Without tracks, or with no key after 0, the length
    // becomes 0; Play then refuses to loop the clip.
    if (!(clip.length > 0) || !std::isfinite(clip.length)) {
        warn("the length must be a number above 0; using the time of the last key");
        clip.length = lastTime;
    }
    // Repaired before sorting: a time that is not a number has no place in the order.
    for (ClipEvent& e : clip.events) {
        // NaN fails both comparisons and ends up at 0. In a clip of 2 s, an event at 2.5 moves to
        // 2 and one at −1 moves to 0.
        if (e.time >= 0 && e.time <= clip.length) continue;
        warn("the event \"" + e.name + "\" lies outside the clip; it fires at the nearest end");
        e.time = std::clamp(std::isnan(e.time) ? 0.0f : e.time, 0.0f, clip.length);
    }
    std::stable_sort(clip.events.begin(), clip.events.end(), byTime);

    StoredClip* existing = FindClip(clip.name);
    // Stopping also changes playSerial_, so an event loop whose listener replaced this clip leaves
    // before it reads the new event list.
    if (existing && existing == playing_) Stop();
    if (!existing) existing = clips_.emplace_back(std::make_unique<StoredClip>()).get();
    // One unbound entry per track, filled in by the next Play. This reads the tracks, so it must
    // come before the clip is moved away.
    existing->bindings.assign(clip.tracks.size(), Binding{});
    existing->missingReported = false;
    existing->clip = std::move(clip);
}

bool KeyframeAnimator::HasClip(std::string_view name) const {
    return FindClip(name) != nullptr;
}

KeyframeAnimator::StoredClip* KeyframeAnimator::FindClip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->clip.name == name) return c.get();
    return nullptr;
}

// Resolves every track anew at each Play, so objects created or renamed since the last play are
// picked up. Missing targets are logged only the first time after the clip was added.
void KeyframeAnimator::Bind(StoredClip& stored) {
    bool report = !stored.missingReported;
    stored.missingReported = true;
    auto missing = [&](const std::string& what) {
        if (report)
            LogWarning("animator \"" + gameObject()->Path() + "\", clip \"" + stored.clip.name +
                       "\": " + what + "; its track is ignored");
    };
    for (std::size_t i = 0; i < stored.clip.tracks.size(); ++i) {
        const KeyframeTrack& track = stored.clip.tracks[i];
        Binding& b = stored.bindings[i];
        // Cleared first, so a track whose target has gone does not keep the binding of an earlier
        // play.
        b = Binding{};
        GameObject* target = gameObject()->Find(track.path);
        if (!target) {
            missing("no object at \"" + track.path + "\"");
            continue;
        }
        if (track.property == AnimatedProperty::Alpha) {
            Graphic* graphic = target->GetComponent<Graphic>();
            if (!graphic) {
                missing("the object at \"" + track.path + "\" has no graphic");
                continue;
            }
            b.graphic = graphic->id();
        } else if (track.property == AnimatedProperty::Sprite) {
            Image* image = target->GetComponent<Image>();
            if (!image) {
                missing("the object at \"" + track.path + "\" has no image");
                continue;
            }
            b.graphic = image->id();
        }
        Vec3 s = target->transform().localScale();
        b.sign = {SignOf(s.x), SignOf(s.y), SignOf(s.z)};
        // Ids rather than pointers are kept, so Apply can look the object up each time and skip it
        // once it is gone.
        b.object = target->id();
        b.bound = true;
    }
}

// ---- playing ----------------------------------------------------------------------------------

bool KeyframeAnimator::Play(std::string_view name, bool loop) {
    // Changed even when the name turns out to be unknown, since that also ends the current clip
    // and an event loop in progress must notice.
    ++playSerial_;
    StoredClip* stored = FindClip(name);
    if (!stored) {
        LogWarning("animator \"" + gameObject()->Path() + "\": no clip named \"" + std::string(name) + "\"");
        playing_ = nullptr;
        return false;
    }
    // Looping subtracts the length once per round and may take a remainder by it, neither of which
    // works with 0.
    if (loop && !(stored->clip.length > 0)) {
        LogWarning("animator \"" + gameObject()->Path() + "\": the clip \"" + stored->clip.name +
                   "\" has no length to loop; it plays once");
        loop = false;
    }
    playing_ = stored;
    loop_ = loop;
    time_ = 0;
    // Events at time 0 are not fired here but by the first Update.
    nextEvent_ = 0;
    Bind(*stored);
    Apply(0);
    return true;
}

void KeyframeAnimator::Stop() {
    ++playSerial_;
    playing_ = nullptr;
}

const KeyframeClip* KeyframeAnimator::currentClip() const {
    // Points into the stored clip itself, whose contents change when AddClip replaces that name.
    return playing_ ? &playing_->clip : nullptr;
}

float KeyframeAnimator::normalizedTime() const {
    if (!playing_) return 0;
    float length = playing_->clip.length;
    // A clip without length counts as being at its end.
    return length > 0 ? Clamp01(time_ / length) : 1.0f;
}

// Needs a playing clip. Tracks are written in order, so when two drive the same value the later
// one wins.
void KeyframeAnimator::Apply(float t) {
    const KeyframeClip& clip = playing_->clip;
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const Binding& b = playing_->bindings[i];
        if (!b.bound) continue;
        GameObject* go = engine().ResolveObject(b.object);
        if (!go || go->destroyed()) continue;
        const KeyframeTrack& track = clip.tracks[i];
        float v = track.Sample(t);
        RectTransform& tr = go->transform();
        switch (track.property) {
            case AnimatedProperty::AnchoredX:
                tr.SetAnchoredPosition({v, tr.anchoredPosition().y});
                break;
            case AnimatedProperty::AnchoredY:
                tr.SetAnchoredPosition({tr.anchoredPosition().x, v});
                break;
            case AnimatedProperty::Rotation:
                tr.SetLocalRotation(v);
                break;
            case AnimatedProperty::ScaleX: {
                Vec3 s = tr.localScale();
                // The other axes are read back from the transform, so separate x and y tracks
                // combine. On a mirrored rig with sign −1, a key of 1.2 gives −1.2.
                tr.SetLocalScale({b.sign.x * v, s.y, s.z});
                break;
            }
            case AnimatedProperty::ScaleY: {
                Vec3 s = tr.localScale();
                tr.SetLocalScale({s.x, b.sign.y * v, s.z});
                break;
            }
            case AnimatedProperty::ScaleUniform:
                tr.SetLocalScale({b.sign.x * v, b.sign.y * v, b.sign.z * v});
                break;
            case AnimatedProperty::Alpha:
                if (auto* g = engine().Resolve<Graphic>(b.graphic)) g->color.a = v;
                break;
            case AnimatedProperty::Active: {
                bool on = v >= 0.5f;
                if (go->activeSelf() != on) go->SetActive(on);
                break;
            }
            case AnimatedProperty::Sprite:
                if (const Sprite* picture = SpriteAt(track, v))
                    if (auto* image = engine().Resolve<Image>(b.graphic)) image->sprite = picture;
                break;
        }
    }
}

bool KeyframeAnimator::FireEventsUpTo(float t) {
    std::uint64_t serial = playSerial_;
    const std::vector<ClipEvent>& events = playing_->clip.events;
    while (nextEvent_ < events.size() && events[nextEvent_].time <= t) {
        firingName_ = events[nextEvent_].name;
        // Advanced before the call: a listener that calls Play resets it to 0, and advancing
        // afterwards would skip the new clip's first event.
        ++nextEvent_;
        onEvent.Invoke(firingName_);
        if (serial != playSerial_) return false;
    }
    return true;
}

void KeyframeAnimator::Update() {
    if (!playing_) return;
    float dt = engine().time().deltaTime;
    // A negative or NaN frame time counts as no time, so the clip never runs backwards.
    if (!(dt > 0)) dt = 0;
    float length = playing_->clip.length;
    time_ += dt;

    if (loop_) {
        // Each completed round fires its remaining events, including those exactly at the end.
        // With length 1 and time 2.3, two rounds finish and about 0.3 is left for the pose and
        // events below.
        for (int round = 0; time_ >= length && round < kMaxRoundsPerFrame; ++round) {
            if (!FireEventsUpTo(length)) return;
            time_ -= length;
            nextEvent_ = 0;
        }
        // Reached with time left over only after the round limit; the remainder puts the time back
        // inside the clip, without firing the events of the dropped rounds.
        if (time_ >= length) time_ = std::fmod(time_, length);
        Apply(time_);
        // The result can be ignored, because nothing after this touches the clip.
        FireEventsUpTo(time_);
        return;
    }

    bool finished = time_ >= length;
    // Held at the length so that the final pose is exact and events at the very end still fire.
    if (finished) time_ = length;
    Apply(time_);
    // A listener that changed what plays also cancels this clip's completion signal.
    if (!FireEventsUpTo(time_) || !finished) return;
    // Cleared before the listeners run, so that they can start another clip.
    firingName_ = playing_->clip.name;
    playing_ = nullptr;
    ++playSerial_;
    onComplete.Invoke(firingName_);
}

}  // namespace numivo
