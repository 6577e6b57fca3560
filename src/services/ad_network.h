// The mediation advertising service as the game sees it: banner, interstitial and rewarded units,
// loaded and shown by unit id, answering through callbacks. A back end delivers every callback
// from Tick, which the advertising component calls from its frame update, so the game always
// hears from the service on the main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace numivo {

enum class AdFormat { Interstitial, Rewarded };

struct AdNetworkCallbacks {
    std::function<void()> initialised;
    std::function<void(const std::string& unit)> loaded;
    std::function<void(const std::string& unit, int errorCode)> loadFailed;
    std::function<void(const std::string& unit)> displayed;
    std::function<void(const std::string& unit)> clicked;
    std::function<void(const std::string& unit)> hidden;
    std::function<void(const std::string& unit, int errorCode)> displayFailed;
    std::function<void(const std::string& unit)> rewardReceived;
    std::function<void(const std::string& unit)> revenuePaid;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    AdNetworkCallbacks callbacks;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetVerboseLogging(bool on) = 0;
    virtual void SetTestDeviceIds(const std::vector<std::string>& ids) = 0;
    // Starts the service; callbacks.initialised follows when it is ready.
    virtual void Initialize() = 0;
    virtual bool initialised() const = 0;

    // One advertisement of the unit; callbacks.loaded or loadFailed follows.
    virtual void Load(const std::string& unit, AdFormat format) = 0;
    virtual bool IsReady(const std::string& unit) const = 0;
    // Shows the unit's loaded advertisement full screen; displayed, then hidden (and for a
    // rewarded unit watched to its end, rewardReceived before hidden), or displayFailed.
    virtual void Show(const std::string& unit) = 0;

    virtual void CreateBanner(const std::string& unit) = 0;
    virtual void SetBannerExtraParameter(const std::string& key, const std::string& value) = 0;
    virtual void SetBannerBackgroundColor(float r, float g, float b, float a) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    // Delivers what happened since the last call; `seconds` is real (unscaled) time.
    virtual void Tick(float seconds) = 0;
};

}  // namespace numivo
