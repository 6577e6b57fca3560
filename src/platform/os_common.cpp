// The parts of os.h that need no operating system: dates, the clock, the random source, the
// recording stand-in and the rules for the addresses handed to the system.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/log.h"
#include "platform/os.h"

namespace numivo {

namespace {
// Days from 1970-01-01 to the civil date (proleptic Gregorian), after H. Hinnant's algorithm.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no later month.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days; 719468 moves day 0 from 0000-03-01 to 1970-01-01. For
    // 1970-01-01, era 4 gives 584388 and doe is 135080, which sum to 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
// The inverse of DaysFromCivil, working down from era to year, day of year and month, still with
// years that start in March.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365: doe 1460, the leap day ending the
    // fourth year, becomes 1459 and stays in year 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}
// The month must already be 1..12, since it indexes the table; Parse tests it first.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}
// Plain division rounds toward zero. For -1 second, -1 / 86400 is 0 and the correction makes it
// -1, so the time of day becomes 86399, or 23:59:59 on 1969-12-31.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

std::int64_t LocalDateTime::LocalEpochSeconds() const {
    // Nothing is range-checked: hour 24 simply counts as midnight of the next day.
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::int64_t LocalDateTime::LocalDayNumber() const { return DaysFromCivil(year, month, day); }

LocalDateTime LocalDateTime::FromLocalEpochSeconds(std::int64_t s) {
    LocalDateTime t;
    std::int64_t days = FloorDiv(s, 86400);
    std::int64_t rest = s - days * 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM:SS (or a space for the T).
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // Takes digits only, so signs and blanks fail; the size check above keeps every index inside
    // the text.
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v = v * 10 + (text[i] - '0');
        }
        out = v;
        return true;
    };
    LocalDateTime t;
    if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) ||
        !num(14, 2, t.minute) || !num(17, 2, t.second))
        return std::nullopt;
    // The month is tested before DaysInMonth uses it. The time parts need no lower bound, as
    // digits alone cannot give a negative number.
    if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

std::string LocalDateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

// ---- clock ------------------------------------------------------------------------------------

std::int64_t Clock::NowLocalEpochSeconds() const {
    if (fixed_) return fixedWhole_;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A leap second may be reported as 60; held at 59, it cannot turn 23:59:60 into the next day.
    LocalDateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    std::min(local.tm_sec, 59)};
    return t.LocalEpochSeconds();
}

LocalDateTime Clock::Now() const { return LocalDateTime::FromLocalEpochSeconds(NowLocalEpochSeconds()); }

void Clock::SetFixedStart(const LocalDateTime& start) {
    fixed_ = true;
    fixedWhole_ = start.LocalEpochSeconds();
    fixedFraction_ = 0;
}

void Clock::Advance(double seconds) {
    if (!fixed_) return;
    // A frame time is never negative, and a century is far beyond any frame.
    if (!(seconds >= 0 && seconds < 3.2e9)) {
        LogWarning("the clock ignores a frame time of " + std::to_string(seconds) + " s");
        return;
    }
    fixedFraction_ += seconds;
    // Sixty frames of 1/60 s sum to a hair under or over one second; a microsecond's slack lets the
    // second turn on the frame it should. The fraction may then sit a hair below zero, which keeps
    // the sum exact.
    const double carry = std::floor(fixedFraction_ + 1e-6);
    // Long frames carry several seconds at once: 2.5 adds 2 and leaves 0.5.
    fixedWhole_ += static_cast<std::int64_t>(carry);
    fixedFraction_ -= carry;
}

// ---- random (xoshiro256**, seeded through splitmix64) ------------------------------------------

namespace {
// Steps x through the reference, so successive calls yield different words. The four state words
// therefore can't all be zero, a state xoshiro would never leave.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
// k must be 1..63; 0 would shift by the full width, which is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
    if (seed == 0) {
        std::random_device rd;
        seed = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        // 0 is kept to mean "draw from entropy", so the seed() stored below, given back to Seed,
        // always repeats the sequence.
        if (seed == 0) seed = 1;
    }
    seed_ = seed;
    std::uint64_t x = seed;
    for (auto& s : state_) s = SplitMix(x);
}

std::uint64_t Random::NextU64() {
    // The result and t come from the state before the update. The exclusive-ors below feed on each
    // other's results, so their order is part of the algorithm.
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting, because the span of two ints can exceed an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    // The limit is a multiple of span. For span 10 it ends in 610 where UINT64_MAX ends in 615, so
    // the top six draws are repeated.
    do r = NextU64();
    while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

// The top 24 bits fit a float exactly, and dividing by 16777215 makes both 0 and 1 reachable.
float Random::value() { return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1); }

// Uses one draw even when both bounds are equal, unlike the integer version, which draws nothing
// for an empty range.
float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

// ---- recording stand-in -----------------------------------------------------------------------

RecordingOsServices::RecordingOsServices(std::string dataPath, std::string cachePath)
    : dataPath_(dataPath.empty() ? std::string("/tmp") : std::move(dataPath)),
      cachePath_(cachePath.empty() ? std::string("/tmp") : std::move(cachePath)) {}

bool RecordingOsServices::OpenURL(std::string_view url) {
    // Records the address unfiltered, without consulting WhyAddressRefused.
    openedUrls.emplace_back(url);
    return true;
}

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

std::string WhyAddressRefused(std::string_view url) {
    static const std::string_view kSchemes[] = {"http://", "https://", "mailto:"};
    std::string_view scheme;
    for (std::string_view s : kSchemes)
        if (StartsWithNoCase(url, s)) scheme = s;
    if (scheme.empty()) return "only http, https and mailto addresses are opened";
    if (url.size() == scheme.size()) return "it has nothing after the scheme";
    // White space and control characters never belong in an address; a NUL would also cut it short.
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "it contains spaces or control characters";
    }
    return {};
}

std::string PrintableAddress(std::string_view text) {
    constexpr std::size_t kMax = 200;
    std::string out;
    // The limit counts bytes, so the result has at most 203 with the dots; a line break becomes
    // '?' and cannot split a log line.
    for (char c : text.substr(0, kMax)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (text.size() > kMax) out += "...";
    return out;
}

}  // namespace numivo
