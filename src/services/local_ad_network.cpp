/*
 * Plays the part of an advertising service with timers alone. Load and Show change the state of a
 * unit in units_, Tick counts the load and watch times down, and each outcome is posted to events_
 * and reaches the callbacks at the end of a Tick, not inside the call that caused it. One
 * advertisement shows at a time, held in showing_. Events point at the key strings of units_, so
 * entries must not be erased while events are waiting.
 */
#include "services/local_ad_network.h"

#include "platform/log.h"

namespace numivo {

void LocalAdNetwork::Initialize() {
    // Calling again before the Tick changes nothing, and once initialised no second event is
    // posted.
    if (!initialised_) initialising_ = true;
}

void LocalAdNetwork::Load(const std::string& unit, AdFormat format) {
    Unit& u = units_[unit];
    u.format = format;
    if (u.ready || u.loading) return;  // one advertisement per unit at a time
    // Allowed before initialisation, but the countdown starts to run only once the network is
    // initialised.
    u.loading = true;
    u.remaining = kLoadSeconds;
}

bool LocalAdNetwork::IsReady(const std::string& unit) const {
    auto it = units_.find(unit);
    return initialised_ && it != units_.end() && it->second.ready;
}

const std::string* LocalAdNetwork::UnitName(const std::string& unit) {
    // try_emplace leaves an existing entry as it is. std::map never moves its nodes, so the
    // address stays good when other units are added.
    return &units_.try_emplace(unit).first->first;
}

void LocalAdNetwork::Show(const std::string& unit) {
    if (showing_ || !IsReady(unit)) {
        LogWarning("test advertisement of unit " + unit + " cannot show now");
        // The refusal is posted as an event, so a caller that stopped the game for the
        // advertisement learns that it will not show.
        Post(EventKind::DisplayFailed, UnitName(unit));
        return;
    }
    Unit& u = units_[unit];
    // The unit must be loaded again before its next Show.
    u.ready = false;  // shown once
    showing_ = Showing{unit, u.format, kWatchSeconds, false};
    Post(EventKind::Displayed, UnitName(unit));
}

void LocalAdNetwork::Deliver(const Event& e) {
    static const std::string kNone;
    const std::string& unit = e.unit ? *e.unit : kNone;
    switch (e.kind) {
        case EventKind::Initialised:
            if (callbacks.initialised) callbacks.initialised();
            break;
        case EventKind::Loaded:
            if (callbacks.loaded) callbacks.loaded(unit);
            break;
        case EventKind::LoadFailed:
            if (callbacks.loadFailed) callbacks.loadFailed(unit, kNoFill);
            break;
        case EventKind::Displayed:
            if (callbacks.displayed) callbacks.displayed(unit);
            break;
        case EventKind::DisplayFailed:
            if (callbacks.displayFailed) callbacks.displayFailed(unit, kNotReady);
            break;
        case EventKind::Clicked:
            if (callbacks.clicked) callbacks.clicked(unit);
            break;
        case EventKind::Rewarded:
            // The reward comes before the revenue report, both from one event.
            if (callbacks.rewardReceived) callbacks.rewardReceived(unit);
            if (callbacks.revenuePaid) callbacks.revenuePaid(unit);
            break;
        case EventKind::Hidden:
            if (callbacks.hidden) callbacks.hidden(unit);
            break;
    }
}

void LocalAdNetwork::Tick(float seconds) {
    if (seconds < 0) seconds = 0;
    // Initialisation and loads share one tick: with a Load made beforehand, Tick(1) posts
    // Initialised and then Loaded, and delivers them in that order.
    if (initialising_) {
        initialising_ = false;
        initialised_ = true;
        Post(EventKind::Initialised);
    }
    if (initialised_) {
        for (auto& [unit, u] : units_) {
            if (!u.loading) continue;
            u.remaining -= seconds;
            if (u.remaining > 0) continue;
            u.loading = false;
            // Loading ends either way, so a failed unit can be loaded again.
            u.ready = fill_;
            Post(fill_ ? EventKind::Loaded : EventKind::LoadFailed, &unit);
        }
    }
    // Once watched, the countdown is skipped, so the reward is posted once; the advertisement
    // stays up until it is closed.
    if (showing_ && !showing_->watched) {
        showing_->remaining -= seconds;
        if (showing_->remaining <= 0) CompleteWatch();
    }
    // Callbacks may post more (a hidden unit loads again); those wait for the next tick. The two
    // lists trade places and keep their room, so delivering allocates nothing.
    if (events_.empty()) return;
    delivering_.swap(events_);
    // Callbacks post to events_, never to this list, so it does not change while it is walked.
    for (std::size_t i = 0; i < delivering_.size(); ++i) Deliver(delivering_[i]);
    delivering_.clear();
}

bool LocalAdNetwork::Finish() {
    if (!showing_) return false;
    // The reward is posted before Close posts Hidden, so the callbacks hear of it first.
    if (!showing_->watched) CompleteWatch();
    return Close();
}

bool LocalAdNetwork::Close() {
    if (!showing_) return false;
    Hide();
    return true;
}

void LocalAdNetwork::Click() {
    if (!showing_) return;
    Post(EventKind::Clicked, UnitName(showing_->unit));
}

void LocalAdNetwork::CompleteWatch() {
    showing_->remaining = 0;
    showing_->watched = true;
    if (showing_->format != AdFormat::Rewarded) return;
    Post(EventKind::Rewarded, UnitName(showing_->unit));
}

void LocalAdNetwork::Hide() {
    // The name is fetched first because reset destroys showing_->unit.
    const std::string* id = UnitName(showing_->unit);
    showing_.reset();
    Post(EventKind::Hidden, id);
}

}  // namespace numivo
