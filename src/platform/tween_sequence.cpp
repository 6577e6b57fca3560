// The tween engine's sequences (see tween.h): the timeline of tweens and callbacks, played forwards
// and backwards, rewound between loops, and the Sequence handle that builds it. Depends on
// tween_node.h and log.h.
#include "platform/tween_node.h"

#include <algorithm>

#include "platform/log.h"

namespace numivo {

using namespace tween_detail;

// ---- manager: sequences -----------------------------------------------------------------------

bool TweenManager::RenderSequence(Node& s, int loop, double t) {
    const double d = s.duration;
    if (loop != s.seqLoop) {
        const bool backward = s.loopType == LoopType::Yoyo && loop % 2 == 1;
        const bool afterBackward = s.seqLoop >= 0 && s.seqBackward;
        // A restart puts every tween back to its start; a yoyo turn has them there already.
        if (s.seqLoop >= 0 && !backward && !afterBackward && !Rewind(s)) return false;
        s.seqLoop = loop;
        s.seqBackward = backward;
        for (Item& it : s.items) {
            // With d = 2, a yoyo's callback at 2 runs as loop 0 ends, so it counts as fired for
            // loop 1; one at 0 runs as loop 1 ends and counts as fired for loop 2.
            if (!it.tween) {
                // A callback at the turning point has just run at the end of the previous pass.
                it.fired = backward ? it.start >= d : (afterBackward && it.start <= 0);
            } else if (Node* c = Get(it.tween)) {
                c->completedInPass = false;
            }
        }
    }
    const double at = s.seqBackward ? d - t : t;
    return s.seqBackward ? SequenceBackward(s, at) : SequenceForward(s, at);
}

// Plays the items from the earliest up to the given time and returns false once the sequence
// itself is dead. While a BusyScope is open, a killed sequence keeps its items until the outermost
// scope flushes, so the alive checks after each call out can still read the node.
bool TweenManager::SequenceForward(Node& s, double to) {
    // Callbacks cannot add items to a started sequence, so the list stays put while they run.
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        Item& it = s.items[i];
        if (it.start > to) break;
        if (!it.tween) {
            if (it.fired) continue;
            it.fired = true;
            if (it.callback) it.callback();
            if (!s.alive) return false;
            continue;
        }
        Node* c = Get(it.tween);
        if (!c || c->completedInPass) continue;
        // Started directly and not through Advance, because the tween's delay is already part of
        // the item's start.
        if (!c->started) {
            if (!TargetAlive(*c)) {
                KillNode(*c);
                continue;
            }
            if (!StartNode(*c)) {
                if (!s.alive) return false;
                continue;
            }
            if (!s.alive) return false;
        }
        // At or past its end it gets exactly its own length: (start + length) − start may not be.
        const double total = c->Total();
        // RunLoops takes the total time played, not a step, so a long frame still passes each loop
        // end in turn. An item at 1 with length 0.5 gets 0.25 at time 1.25.
        RunLoops(*c, to >= it.end ? total : std::min(to - it.start, total));
        if (!s.alive) return false;
    }
    return true;
}

// Goes from the last item to the first. Callbacks at or after the time reached run here, but
// tweens are only placed by SetSilently, so their own callbacks stay quiet.
bool TweenManager::SequenceBackward(Node& s, double to) {
    for (std::size_t i = s.items.size(); i-- > 0;) {
        Item& it = s.items[i];
        if (!it.tween) {
            if (it.fired || it.start < to) continue;
            it.fired = true;
            if (it.callback) it.callback();
            if (!s.alive) return false;
            continue;
        }
        Node* c = Get(it.tween);
        if (!c || !c->started) continue;
        const double local = std::clamp(to - it.start, 0.0, it.end - it.start);
        const bool wantEnd = to >= it.end;
        // A tween of zero length has local 0 both before and after its place on the timeline; only
        // atEnd tells the two apart.
        if (local == c->position && c->atEnd == wantEnd) continue;
        SetSilently(*c, local, wantEnd);
        if (!s.alive) return false;
    }
    return true;
}

// The tweens keep started set, so the next pass reuses the start value read the first time and
// does not fire their Start callback again. Position and completedLoops go back to 0, which lets
// RunLoops play them anew.
bool TweenManager::Rewind(Node& s) {
    // Latest first, so where tweens share a property the earliest one's start value is left.
    for (std::size_t i = s.items.size(); i-- > 0;) {
        Item& it = s.items[i];
        if (!it.tween) continue;
        Node* c = Get(it.tween);
        if (!c || !c->started) continue;
        SetSilently(*c, 0, false);
        if (!s.alive) return false;
    }
    return true;
}

void TweenManager::SetSilently(Node& child, double local, bool atEnd) {
    if (!TargetAlive(child)) {
        KillNode(child);
        return;
    }
    const double d = child.duration;
    const int loops = std::max(1, child.loops);
    int k;
    double t;
    if (atEnd) {
        k = loops - 1;
        t = d;
        child.position = d * loops;
        child.completedLoops = loops;
    } else if (local <= 0 || d <= 0) {
        k = 0;
        t = 0;
        child.position = 0;
        child.completedLoops = 0;
    } else {
        // With d = 0.5 and 3 loops, a local of 1.2 gives k = 2 and t = 0.2. The min keeps a local
        // of 1.5 in the last loop, as k = 2 and t = 0.5.
        k = std::min(static_cast<int>(local / d), loops - 1);
        t = local - d * k;
        child.position = local;
        child.completedLoops = k;
    }
    child.atEnd = atEnd;
    child.setter(ValueAt(child, k, t));
}

// Takes a tween from the pool's top level into the timeline. Each refusal returns before anything
// is changed, so a refused tween stays as it was.
bool TweenManager::Adopt(Node& seq, const Tween& tween, double at) {
    if (seq.started) {
        LogWarning("tween: items can be added to a sequence only before it starts; ignored");
        return false;
    }
    Node* t = tween.manager_ == serial_ ? Get(tween.id_) : nullptr;
    if (!t) {
        LogWarning("tween: a sequence was given a tween that is not active here; ignored");
        return false;
    }
    if (t->parent) {
        LogWarning("tween: that tween is already placed in a sequence; ignored");
        return false;
    }
    if (t->started) {
        LogWarning("tween: a tween that has started cannot be placed in a sequence; ignored");
        return false;
    }
    // The item's end is worked out below and needs a length now, while a speed-based tween gets
    // its length only when it starts.
    if (t->speedBased) {
        LogWarning(
            "tween: a speed-based tween cannot be placed in a sequence; its speed is taken as seconds");
        t->speedBased = false;
    }
    if (t->loops < 0) {
        LogWarning("tween: an endless tween in a sequence plays once");
        t->loops = 1;
    }
    t->parent = seq.id;
    t->delayElapsed = 0;
    // KillNode lowers this count only for nodes without a parent, so it has to be lowered here.
    --activeTopLevel_;
    orderDirty_ = true;
    Item item;
    item.start = at + t->delay;
    // Placed at 1 with a delay of 0.5 and two loops of 0.25, the item runs from 1.5 to 2.
    item.end = item.start + t->Total();
    item.tween = t->id;
    auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), item.start,
                                [](double v, const Item& e) { return v < e.start; });
    seq.items.insert(pos, std::move(item));
    seq.seqDuration = std::max(seq.seqDuration, at + t->delay + t->Total());
    // Kept without the delay, so a tween joined next counts from the same point and adds only its
    // own delay.
    seq.joinAt = at;
    return true;
}

// A callback is an item of zero length whose tween id stays empty. It moves joinAt too, so a Join
// after it begins at the callback's time.
void TweenManager::AddCallbackItem(Node& seq, double at, TweenCallback callback) {
    if (seq.started) {
        LogWarning("tween: items can be added to a sequence only before it starts; ignored");
        return;
    }
    Item item;
    item.start = item.end = at;
    item.callback = std::move(callback);
    auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), at,
                                [](double v, const Item& e) { return v < e.start; });
    seq.items.insert(pos, std::move(item));
    seq.seqDuration = std::max(seq.seqDuration, at);
    seq.joinAt = at;
}

Sequence Sequence::Append(Tween tween) const {
    TweenManager* m;
    if (TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m)) m->Adopt(*s, tween, s->seqDuration);
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    TweenManager* m;
    if (TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m)) m->Adopt(*s, tween, s->joinAt);
    return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) const {
    TweenManager* m;
    TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m);
    if (!s) return *this;
    ValidSeconds(atSeconds, "an insert time");
    m->Adopt(*s, tween, atSeconds);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    TweenManager::Node* s = TweenManager::Lookup(manager_, id_);
    if (!s) return *this;
    if (s->started) {
        LogWarning("tween: items can be added to a sequence only before it starts; ignored");
        return *this;
    }
    ValidSeconds(seconds, "an interval");
    s->seqDuration += seconds;
    return *this;
}

Sequence Sequence::AppendCallback(TweenCallback callback) const {
    TweenManager* m;
    if (TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m))
        m->AddCallbackItem(*s, s->seqDuration, std::move(callback));
    return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, TweenCallback callback) const {
    TweenManager* m;
    TweenManager::Node* s = TweenManager::Lookup(manager_, id_, &m);
    if (!s) return *this;
    ValidSeconds(atSeconds, "an insert time");
    m->AddCallbackItem(*s, atSeconds, std::move(callback));
    return *this;
}

}  // namespace numivo
