/*
 * Collects the intervals between frames and, once a second or more has passed, sums them up in one
 * JSON line and starts the next second.
 */
#include "platform/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace numivo {

namespace {

// The value below which `fraction` of the sorted values lie (nearest rank).
double Rank(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    // With 60 values, 0.5 gives ceil(30) - 1 = index 29, and 0.99 gives ceil(59.4) - 1 = 59, the
    // longest.
    const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

void FrameStats::SetRenderer(const std::string& name) {
    // Dropping quotes and backslashes lets the name go into the JSON without escaping.
    renderer_.clear();
    for (char c : name)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_')
            renderer_ += c;
}

bool FrameStats::Frame(double now, double cpuSeconds, std::string& line) {
    // The first call has no earlier frame to measure from, so it only sets the starting points.
    if (!started_) {
        started_ = true;
        last_ = secondStart_ = now;
        cpuAtStart_ = cpuSeconds;
        intervals_.reserve(256);
        sorted_.reserve(256);
        return false;
    }
    intervals_.push_back(now - last_);
    last_ = now;
    if (now - secondStart_ < 1.0) return false;
    sorted_.assign(intervals_.begin(), intervals_.end());
    std::sort(sorted_.begin(), sorted_.end());
    char text[160];
    // The rate divides by the true length: 61 frames in 1.0165 s make 60.01.
    std::snprintf(
        text, sizeof text,
        "{\"second\":%d,\"frames\":%zu,\"fps\":%.2f,\"p50_ms\":%.2f,\"p99_ms\":%.2f,\"max_ms\":%.2f,"
        "\"cpu_ms\":%.1f}",
        ++second_, intervals_.size(), static_cast<double>(intervals_.size()) / (now - secondStart_),
        Rank(sorted_, 0.5) * 1000, Rank(sorted_, 0.99) * 1000, sorted_.back() * 1000,
        (cpuSeconds - cpuAtStart_) * 1000);
    line = text;
    // Goes in just before the closing brace.
    if (!renderer_.empty()) line.insert(line.size() - 1, ",\"renderer\":\"" + renderer_ + "\"");
    intervals_.clear();
    secondStart_ = now;
    cpuAtStart_ = cpuSeconds;
    return true;
}

}  // namespace numivo
