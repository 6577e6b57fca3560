// Banner, interstitial and rewarded advertising, paid rewards through a callback, and the first
// half of the application's start-up: everything after the advertising service's initialisation
// hangs on its callback. Full-screen advertisements stop the game's time (scale 0) from the moment
// they are asked to show until they are hidden or fail to show. Failed loads retry after
// 2, 4, 8, 16, 32 and then 64 s, for ever; a success starts the count again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/signal.h"
#include "services/ad_network.h"

namespace numivo {

class NativeAdManager;

class AdsManager : public Component {
public:
    static AdsManager* Instance;
    // The reward callback of the rewarded advertisement now offered; it stays after it ran.
    static std::function<void()> OnRewardedFinishedEvent;

    std::vector<std::string> testDeviceIDs;
    bool isBannerShowing = false;
    int interstitialRetryAttempt = 0;
    int interstitialRetryAttemptLong = 0;
    int rewardedRetryAttempt = 0;

    std::string sdkKey;
    std::string interstitialUnit;
    std::string interstitialLongUnit;
    std::string rewardedUnit;
    std::string bannerUnit;
    // Started by EndNotificaion when present.
    NativeAdManager* nativeAds = nullptr;

    // The service back end; set by the scene before the first frame.
    void SetNetwork(std::unique_ptr<AdNetwork> network);
    AdNetwork* network() const { return network_.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Start-up is through: every outside service is started (the screens leave the intro).
    Signal<> servicesStarted;

    void ShowInterstitial();
    void ShowInterstitialLong();
    void ShowRewardedAd(std::function<void()> callback);
    void ShowBannerAd();
    void HideBannerAd();
    void LoadInterstitial();
    void LoadInterstitialLong();
    void LoadRewardedAd();
    // The second half of start-up, once the local reminders are set up.
    void EndNotificaion();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();

    // Seconds before the retry that follows `failures` failed loads in a row.
    static float RetryDelay(int failures);
    // A full-screen advertisement was asked to show and is not hidden yet.
    bool fullScreenShowing() const { return fullScreen_; }
    // The start-up chain reached EndNotificaion.
    bool startUpDone() const { return startUpDone_; }

    NUMIVO_CALLABLES();

private:
    void RouteCallbacks();
    void OnSdkInitialised();
    void OnInterstitialLoaded(const std::string& unit);
    void OnInterstitialLoadFailed(const std::string& unit, int errorCode);
    void OnInterstitialHidden(const std::string& unit);
    void OnRewardedAdLoaded(const std::string& unit);
    void OnRewardedAdLoadFailed(const std::string& unit, int errorCode);
    void OnRewardedAdHidden(const std::string& unit);
    void OnRewardedAdReceivedReward(const std::string& unit);
    void ShowFullScreen(const std::string& unit);
    void SetGameTimeScale(float scale);
    bool IsRewardedUnit(const std::string& unit) const { return !unit.empty() && unit == rewardedUnit; }

    std::unique_ptr<AdNetwork> network_;
    bool interstitialCallbacks_ = false;
    bool rewardedCallbacks_ = false;
    bool fullScreen_ = false;
    bool startUpDone_ = false;
};

}  // namespace numivo
