// A local test advertisement network: no outside service, no network traffic. It is on this
// machine, so it is ready at once: the Tick after Initialize tells so. It loads each unit after a
// short delay (or fails to, while fill is off),
// and shows our own full-screen TEST advertisement: a countdown, then it counts as watched; a
// close button hides it at any time. A rewarded advertisement grants its reward only when it was
// watched to its end. The overlay screen reads showing() and calls Close(); the headless runner
// drives it with Finish() and Close().
#pragma once

#include <deque>
#include <map>
#include <optional>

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
    void Post(std::function<void()> event) { events_.push_back(std::move(event)); }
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
    std::deque<std::function<void()>> events_;
    std::string bannerUnit_;
    std::map<std::string, std::string> bannerExtras_;
    float bannerAlpha_ = 1;
    bool bannerVisible_ = false;
};

}  // namespace numivo
