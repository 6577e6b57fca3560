// A local test advertisement network: no outside service, no network traffic. It is on this
// machine, so it is ready at once: the Tick after Initialize tells so. It loads each unit after a
// short delay (or fails to, while fill is off), and shows our own full-screen TEST advertisement:
// a countdown, then it counts as watched; a close button hides it at any time. A rewarded
// advertisement grants its reward only when it was watched to its end. The overlay screen reads showing() and calls Close(); the headless runner
// drives it with Finish() and Close(). What happens is queued as small records naming their unit
// (by its entry in the unit table) and delivered from the next Tick, so a failed load retried
// every few seconds for hours costs the heap nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/ad_network.h"

namespace numivo {

class LocalAdNetwork final : public AdNetwork {
public:
    static constexpr float kLoadSeconds = 1.0f;
    static constexpr float kWatchSeconds = 5.0f;
    static constexpr int kNoFill = 204;
    static constexpr int kNotReady = -24;

    struct Showing {
        std::string unit;
        AdFormat format = AdFormat::Interstitial;
        float remaining = kWatchSeconds;  // seconds left of the countdown
        bool watched = false;
    };

    LocalAdNetwork() {
        // Room for a tick's worth of answers (every unit's load and a shown advertisement's) from the
        // start, so even the first answers allocate nothing.
        events_.reserve(kReservedEvents);
        delivering_.reserve(kReservedEvents);
    }

    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    void SetVerboseLogging(bool on) override { verbose_ = on; }
    void SetTestDeviceIds(const std::vector<std::string>& ids) override { testDevices_ = ids; }
    void Initialize() override;
    bool initialised() const override { return initialised_; }

    void Load(const std::string& unit, AdFormat format) override;
    bool IsReady(const std::string& unit) const override;
    void Show(const std::string& unit) override;

    void CreateBanner(const std::string& unit) override { bannerUnit_ = unit; }
    void SetBannerExtraParameter(const std::string& key, const std::string& value) override {
        bannerExtras_[key] = value;
    }
    void SetBannerBackgroundColor(float, float, float, float a) override { bannerAlpha_ = a; }
    void ShowBanner() override { bannerVisible_ = !bannerUnit_.empty(); }
    void HideBanner() override { bannerVisible_ = false; }

    void Tick(float seconds) override;

    // ---- the test controls
    // Whether loads succeed (on by default); a load under way finishes as fill is when it ends.
    void SetFill(bool on) { fill_ = on; }
    bool fill() const { return fill_; }
    // The advertisement on screen, if any.
    const std::optional<Showing>& showing() const { return showing_; }
    // Watches the advertisement to its end at once and closes it.
    bool Finish();
    // Closes it as it is (a rewarded one closed before its end grants nothing).
    bool Close();
    // Taps the advertisement.
    void Click();

    bool bannerVisible() const { return bannerVisible_; }
    const std::string& bannerUnit() const { return bannerUnit_; }
    const std::map<std::string, std::string>& bannerExtras() const { return bannerExtras_; }
    float bannerAlpha() const { return bannerAlpha_; }
    const std::string& sdkKey() const { return sdkKey_; }
    bool verbose() const { return verbose_; }
    const std::vector<std::string>& testDevices() const { return testDevices_; }

private:
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        bool loading = false;
        float remaining = 0;
        bool ready = false;
    };
    enum class EventKind : std::uint8_t {
        Initialised,
        Loaded,
        LoadFailed,
        Displayed,
        DisplayFailed,
        Clicked,
        Rewarded,
        Hidden
    };
    struct Event {
        EventKind kind = EventKind::Initialised;
        const std::string* unit = nullptr;  // the key of its entry in units_ (stable while the map lives)
    };
    // The unit's own name as kept in units_ (entered there if new).
    const std::string* UnitName(const std::string& unit);
    void Post(EventKind kind, const std::string* unit = nullptr) { events_.push_back({kind, unit}); }
    void Deliver(const Event& event);
    void CompleteWatch();
    void Hide();

    std::string sdkKey_;
    bool verbose_ = true;
    std::vector<std::string> testDevices_;
    bool initialising_ = false;  // Initialize was called; the next Tick makes it ready
    bool initialised_ = false;
    bool fill_ = true;
    std::map<std::string, Unit> units_;
    std::optional<Showing> showing_;
    static constexpr std::size_t kReservedEvents = 8;
    std::vector<Event> events_;      // posted, for the next Tick
    std::vector<Event> delivering_;  // being delivered (kept, with its room, between ticks)
    std::string bannerUnit_;
    std::map<std::string, std::string> bannerExtras_;
    float bannerAlpha_ = 1;
    bool bannerVisible_ = false;
};

}  // namespace numivo
