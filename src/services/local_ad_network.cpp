#include "services/local_ad_network.h"

#include "platform/log.h"

namespace numivo {

void LocalAdNetwork::Initialize() {
    if (!initialised_) initialising_ = true;
}

void LocalAdNetwork::Load(const std::string& unit, AdFormat format) {
    Unit& u = units_[unit];
    u.format = format;
    if (u.ready || u.loading) return;  // one advertisement per unit at a time
    u.loading = true;
    u.remaining = kLoadSeconds;
}

bool LocalAdNetwork::IsReady(const std::string& unit) const {
    auto it = units_.find(unit);
    return initialised_ && it != units_.end() && it->second.ready;
}

void LocalAdNetwork::Show(const std::string& unit) {
    if (showing_ || !IsReady(unit)) {
        LogWarning("test advertisement of unit " + unit + " cannot show now");
        Post([this, unit] {
            if (callbacks.displayFailed) callbacks.displayFailed(unit, kNotReady);
        });
        return;
    }
    Unit& u = units_[unit];
    u.ready = false;  // shown once
    showing_ = Showing{unit, u.format, kWatchSeconds, false};
    Post([this, unit] {
        if (callbacks.displayed) callbacks.displayed(unit);
    });
}

void LocalAdNetwork::Tick(float seconds) {
    if (seconds < 0) seconds = 0;
    if (initialising_) {
        initialising_ = false;
        initialised_ = true;
        Post([this] {
            if (callbacks.initialised) callbacks.initialised();
        });
    }
    if (initialised_) {
        for (auto& [unit, u] : units_) {
            if (!u.loading) continue;
            u.remaining -= seconds;
            if (u.remaining > 0) continue;
            u.loading = false;
            u.ready = fill_;
            std::string id = unit;
            if (fill_)
                Post([this, id] {
                    if (callbacks.loaded) callbacks.loaded(id);
                });
            else
                Post([this, id] {
                    if (callbacks.loadFailed) callbacks.loadFailed(id, kNoFill);
                });
        }
    }
    if (showing_ && !showing_->watched) {
        showing_->remaining -= seconds;
        if (showing_->remaining <= 0) CompleteWatch();
    }
    // Callbacks may post more (a hidden unit loads again); those wait for the next tick. Most
    // frames have none, and then nothing is made (even an empty queue would allocate).
    if (events_.empty()) return;
    std::deque<std::function<void()>> due;
    due.swap(events_);
    for (auto& event : due) event();
}

bool LocalAdNetwork::Finish() {
    if (!showing_) return false;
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
    std::string id = showing_->unit;
    Post([this, id] {
        if (callbacks.clicked) callbacks.clicked(id);
    });
}

void LocalAdNetwork::CompleteWatch() {
    showing_->remaining = 0;
    showing_->watched = true;
    if (showing_->format != AdFormat::Rewarded) return;
    std::string id = showing_->unit;
    Post([this, id] {
        if (callbacks.rewardReceived) callbacks.rewardReceived(id);
        if (callbacks.revenuePaid) callbacks.revenuePaid(id);
    });
}

void LocalAdNetwork::Hide() {
    std::string id = showing_->unit;
    showing_.reset();
    Post([this, id] {
        if (callbacks.hidden) callbacks.hidden(id);
    });
}

}  // namespace numivo
