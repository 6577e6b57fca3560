// The native advertising service as the game sees it: an advertisement handed over in parts
// (icon, choices logo, headline, advertiser, body, pictures, call to action) that the game lays out
// itself, registering each element it filled as the advertisement's view of that part. Loaded and
// failure callbacks may come from any thread in a real service: the game's handlers only store.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/handle.h"

namespace numivo {

enum class NativePart { Icon, AdChoices, Headline, Advertiser, Body, Image, CallToAction };

struct NativeAd {
    // Pictures are sprite names of the scene's picture library.
    std::string icon;
    std::string adChoices;
    std::string headline;
    std::string advertiser;
    std::string body;
    std::vector<std::string> images;
    std::string callToAction;
    std::string clickAddress;  // where a tap on a registered view leads
    // The scene object that shows each part (impressions and taps are counted on these).
    std::map<NativePart, ObjectId> views;
    void RegisterView(NativePart part, ObjectId view) { views[part] = view; }
};

class NativeAdSource {
public:
    virtual ~NativeAdSource() = default;
    using Loaded = std::function<void(std::shared_ptr<NativeAd>)>;
    using Failed = std::function<void(const std::string& unit, const std::string& error)>;

    virtual void Initialize(std::function<void()> done) = 0;
    virtual void SetTestDeviceIds(const std::vector<std::string>& ids) = 0;
    virtual void Load(const std::string& unit, Loaded loaded, Failed failed) = 0;
    // Delivers what happened since the last call; `seconds` is real (unscaled) time.
    virtual void Tick(float seconds) = 0;
};

// Our own cross-promotion content, served after a short delay in unit order; while fill is off a
// load fails instead.
class LocalNativeAdSource final : public NativeAdSource {
public:
    static constexpr float kLoadSeconds = 1.0f;
    // The advertisements it serves, one per request in turn (repeating).
    explicit LocalNativeAdSource(std::vector<NativeAd> content);

    void Initialize(std::function<void()> done) override;
    void SetTestDeviceIds(const std::vector<std::string>& ids) override { testDevices_ = ids; }
    void Load(const std::string& unit, Loaded loaded, Failed failed) override;
    void Tick(float seconds) override;

    void SetFill(bool on) { fill_ = on; }
    const std::vector<std::string>& testDevices() const { return testDevices_; }

private:
    struct Pending {
        std::string unit;
        float remaining;
        Loaded loaded;
        Failed failed;
        std::size_t content;
    };
    std::vector<NativeAd> content_;
    std::vector<std::string> testDevices_;
    std::vector<Pending> pending_;
    std::function<void()> initDone_;
    std::size_t next_ = 0;
    bool fill_ = true;
};

}  // namespace numivo
