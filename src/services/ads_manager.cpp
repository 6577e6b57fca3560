/*
 * Starts the advertising service, requests its interstitial and rewarded units, and stops game
 * time while one is on screen. Start routes the callbacks and initialises the network; its ready
 * answer leads, through the reminders' set-up when there is one, to EndNotificaion, which opens
 * the handlers and begins the loads. From then on each unit runs in a loop: a failed load is
 * retried after a growing delay, and an advertisement that is hidden or fails to show restarts
 * game time and loads the next.
 */
#include "services/ads_manager.h"

#include <algorithm>
#include <cmath>

#include "feedback/vibration.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "services/local_ad_network.h"
#include "services/native_ad_manager.h"
#include "services/notification_manager.h"
#include "services/plugin_manager.h"

namespace numivo {

AdsManager* AdsManager::Instance = nullptr;
std::function<void()> AdsManager::OnRewardedFinishedEvent;

const CallTable& AdsManager::Callables() const {
    // Built once, on the first call, and linked to the base class's table. Three of the names
    // bound here are the strings the retries pass to Invoke, so a rename has to be made in both
    // places.
    static const CallTable table(
        &Component::Callables(),
        {NUMIVO_BIND(AdsManager, LoadInterstitial), NUMIVO_BIND(AdsManager, LoadInterstitialLong),
         NUMIVO_BIND(AdsManager, LoadRewardedAd), NUMIVO_BIND(AdsManager, EndNotificaion)});
    return table;
}

// The delay doubles with each failure in a row: 1 gives 2, 3 gives 8, and from 6 on it stays at
// 64.
float AdsManager::RetryDelay(int failures) {
    return static_cast<float>(std::ldexp(1.0, std::clamp(failures, 0, 6)));
}

// Takes ownership. Call it before Start, which routes the callbacks and initialises only the
// network held at that moment; Awake supplies the local one when none has been set.
void AdsManager::SetNetwork(std::unique_ptr<AdNetwork> network) {
    network_ = std::move(network);
}

void AdsManager::Awake() {
    Instance = this;
    // The event is static and outlives the component, so a callback left by an earlier instance is
    // dropped here.
    OnRewardedFinishedEvent = nullptr;
    if (!network_) network_ = std::make_unique<LocalAdNetwork>();
}

void AdsManager::OnDestroy() {
    // A newer instance may already have taken the pointer, and must keep it.
    if (Instance == this) Instance = nullptr;
    OnRewardedFinishedEvent = nullptr;
    // The time scale belongs to the engine, so going away in the middle of an advertisement would
    // otherwise leave the game frozen.
    if (fullScreen_) SetGameTimeScale(1);
}

void AdsManager::Start() {
    Vibration::Init();
    // Comes before Initialize so that the ready answer finds its handler in place.
    RouteCallbacks();
    network_->SetSdkKey(sdkKey);
    network_->SetVerboseLogging(false);
    network_->SetTestDeviceIds(testDeviceIDs);
    network_->Initialize();
}

void AdsManager::Update() {
    // Unscaled, because the time scale is 0 behind a full-screen advertisement and scaled time
    // would stand still for the service too.
    network_->Tick(engine().time().unscaledDeltaTime);
}

void AdsManager::OnSdkInitialised() {
    // The local reminders are set up first; their routine hands start-up back to EndNotificaion.
    if (NotificationManager* reminders = NotificationManager::Instance)
        reminders->StartRoutine(reminders->Co_Init());
    else
        EndNotificaion();
}

void AdsManager::EndNotificaion() {
    // A second pass would load the units and create the banner again, and emit servicesStarted
    // twice.
    if (startUpDone_) return;
    startUpDone_ = true;
    if (PluginManager::Instance) PluginManager::Instance->Init();
    if (nativeAds) nativeAds->Init();
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
    // The intro stays a moment longer, then the screens take over (the assembly connects this to
    // the screen registry's EndLoad, a second later).
    servicesStarted.Emit();
}

// ---- interstitials -------------------------------------------------------------------------------

void AdsManager::RouteCallbacks() {
    // One service answers for every unit; the rewarded unit's answers go to the rewarded
    // handlers, any other unit's to the interstitial ones, each set once it is registered.
    AdNetworkCallbacks& cb = network_->callbacks;
    cb.initialised = [this] { OnSdkInitialised(); };
    cb.loaded = [this](const std::string& unit) {
        if (IsRewardedUnit(unit)) {
            if (rewardedCallbacks_) OnRewardedAdLoaded(unit);
        } else if (interstitialCallbacks_) {
            OnInterstitialLoaded(unit);
        }
    };
    cb.loadFailed = [this](const std::string& unit, int code) {
        if (IsRewardedUnit(unit)) {
            if (rewardedCallbacks_) OnRewardedAdLoadFailed(unit, code);
        } else if (interstitialCallbacks_) {
            OnInterstitialLoadFailed(unit, code);
        }
    };
    // Failing to show ends the advertisement as hiding it does.
    auto ended = [this](const std::string& unit) {
        if (IsRewardedUnit(unit)) {
            if (rewardedCallbacks_) OnRewardedAdHidden(unit);
        } else if (interstitialCallbacks_) {
            OnInterstitialHidden(unit);
        }
    };
    cb.hidden = ended;
    // The error code is dropped: what matters is that game time runs again and the unit is
    // reloaded.
    cb.displayFailed = [ended](const std::string& unit, int) { ended(unit); };
    cb.rewardReceived = [this](const std::string& unit) {
        if (rewardedCallbacks_ && IsRewardedUnit(unit)) OnRewardedAdReceivedReward(unit);
    };
    // Calling an empty std::function throws, so the events the game has no use for get handlers
    // that do nothing.
    cb.displayed = [](const std::string&) {};
    cb.clicked = [](const std::string&) {};
    cb.revenuePaid = [](const std::string&) {};
}

void AdsManager::InitializeInterstitialAds() {
    // Set before the loads, since an answer that arrives while the flag is off is discarded and
    // would neither reset nor schedule a retry.
    interstitialCallbacks_ = true;
    LoadInterstitial();
    LoadInterstitialLong();
}

void AdsManager::LoadInterstitial() {
    network_->Load(interstitialUnit, AdFormat::Interstitial);
}
void AdsManager::LoadInterstitialLong() {
    network_->Load(interstitialLongUnit, AdFormat::Interstitial);
}

void AdsManager::OnInterstitialLoaded(const std::string& unit) {
    // Rewarded units were sorted out in RouteCallbacks, so whatever is not the normal interstitial
    // counts as the long one.
    if (unit == interstitialUnit)
        interstitialRetryAttempt = 0;
    else
        interstitialRetryAttemptLong = 0;
}

void AdsManager::OnInterstitialLoadFailed(const std::string& unit, int) {
    if (unit == interstitialUnit) {
        // Counted before the delay is worked out, so the first failure waits 2 and the second 4. A
        // successful load sets the count back to 0.
        ++interstitialRetryAttempt;
        Invoke("LoadInterstitial", RetryDelay(interstitialRetryAttempt));
    } else {
        ++interstitialRetryAttemptLong;
        Invoke("LoadInterstitialLong", RetryDelay(interstitialRetryAttemptLong));
    }
}

void AdsManager::OnInterstitialHidden(const std::string& unit) {
    // Reached after a failed showing as well as a closed one, so the time stopped by
    // ShowFullScreen starts again either way.
    SetGameTimeScale(1);
    if (unit == interstitialUnit)
        LoadInterstitial();
    else
        LoadInterstitialLong();
}

void AdsManager::ShowInterstitial() {
    ShowFullScreen(interstitialUnit);
}
void AdsManager::ShowInterstitialLong() {
    ShowFullScreen(interstitialLongUnit);
}

void AdsManager::ShowFullScreen(const std::string& unit) {
    // A request is dropped, not queued, while another advertisement is up or this unit has none
    // loaded.
    if (fullScreen_ || !network_->IsReady(unit)) return;
    // Time stops before Show, so a failure reported from within that call would still be followed
    // by the restart and not be overridden by a late stop.
    SetGameTimeScale(0);
    network_->Show(unit);
}

// The flag and the engine's time scale change together here, so the flag always matches the last
// scale set. Ending an advertisement sets the scale to 1, not to what it was before.
void AdsManager::SetGameTimeScale(float scale) {
    fullScreen_ = scale == 0;
    engine().time().timeScale = scale;
}

// ---- rewarded ------------------------------------------------------------------------------------

void AdsManager::InitializeRewardedAds() {
    rewardedCallbacks_ = true;
    LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
    network_->Load(rewardedUnit, AdFormat::Rewarded);
}

void AdsManager::OnRewardedAdLoaded(const std::string&) {
    rewardedRetryAttempt = 0;
}

void AdsManager::OnRewardedAdLoadFailed(const std::string&, int) {
    ++rewardedRetryAttempt;
    Invoke("LoadRewardedAd", RetryDelay(rewardedRetryAttempt));
}

void AdsManager::OnRewardedAdHidden(const std::string&) {
    SetGameTimeScale(1);
    LoadRewardedAd();
}

void AdsManager::OnRewardedAdReceivedReward(const std::string&) {
    // May be empty, as Awake clears it and a caller can pass no callback.
    if (OnRewardedFinishedEvent) OnRewardedFinishedEvent();
}

// The callback belongs to the reward, not to closing: hiding the advertisement does not run it,
// and nothing is reported when none is ready to show.
void AdsManager::ShowRewardedAd(std::function<void()> callback) {
    OnRewardedFinishedEvent = std::move(callback);
    ShowFullScreen(rewardedUnit);
}

// ---- banner --------------------------------------------------------------------------------------

void AdsManager::InitializeBannerAds() {
    // The banner has to exist first, since the calls after it name no unit.
    network_->CreateBanner(bannerUnit);
    network_->SetBannerExtraParameter("adaptive_banner", "true");
    ShowBannerAd();
    network_->SetBannerBackgroundColor(0, 0, 0, 0);
}

void AdsManager::ShowBannerAd() {
    network_->ShowBanner();
    isBannerShowing = true;
}

void AdsManager::HideBannerAd() {
    // Repeated calls stop here, so the service is asked to hide only a banner that was shown.
    if (!isBannerShowing) return;
    network_->HideBanner();
    isBannerShowing = false;
}

}  // namespace numivo
