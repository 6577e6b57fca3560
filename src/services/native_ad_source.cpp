/*
 * Queues load requests and answers them from Tick, with a copy of the next advertisement or a "no
 * fill" failure.
 */
#include "services/native_ad_source.h"

namespace numivo {

LocalNativeAdSource::LocalNativeAdSource(std::vector<NativeAd> content) : content_(std::move(content)) {}

void LocalNativeAdSource::Initialize(std::function<void()> done) {
    initDone_ = std::move(done);
}

void LocalNativeAdSource::Load(const std::string& unit, Loaded loaded, Failed failed) {
    // With three advertisements, successive requests take 0, 1, 2, 0; the empty check avoids a
    // division by zero.
    std::size_t index = content_.empty() ? 0 : next_++ % content_.size();
    pending_.push_back({unit, kLoadSeconds, std::move(loaded), std::move(failed), index});
}

void LocalNativeAdSource::Tick(float seconds) {
    if (initDone_) {
        auto done = std::move(initDone_);
        initDone_ = nullptr;
        done();
    }
    // Due requests leave pending_ before their callbacks run, because a callback may call Load,
    // and a growing pending_ would invalidate the loop's iterator.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        it->remaining -= seconds;
        if (it->remaining <= 0) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        if (!fill_ || content_.empty()) {
            if (p.failed) p.failed(p.unit, "no fill");
        } else if (p.loaded) {
            p.loaded(std::make_shared<NativeAd>(content_[p.content]));
        }
    }
}

}  // namespace numivo
