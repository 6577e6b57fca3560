// The three native advertisement panels and the two cross-promotion buttons. Each unit is asked
// for one advertisement at start; one that fails stays hidden for the rest of the run.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/object.h"
#include "services/native_ad_source.h"

namespace numivo {

class NativeUnit;

class NativeAdManager : public Component {
public:
    static NativeAdManager* Instance;

    std::string idNative0, idNative1, idNative2;
    NativeUnit* m_NativeUnit0 = nullptr;
    NativeUnit* m_NativeUnit1 = nullptr;
    NativeUnit* m_NativeUnit2 = nullptr;
    std::vector<std::string> testDeviceIds;
    std::string reefstackPage;
    std::string mareviaPage;

    void SetSource(std::unique_ptr<NativeAdSource> source) { source_ = std::move(source); }
    NativeAdSource* source() const { return source_.get(); }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void Init();
    void RequestNativeAd0();
    void RequestNativeAd1();
    void RequestNativeAd2();
    void SetNativeUnit(NativeUnit* unit);
    // A default request: the local source needs nothing more than the unit.
    struct AdRequest {};
    static AdRequest AdRequestBuild() { return {}; }
    void HandleNativeAdLoaded0(std::shared_ptr<NativeAd> ad);
    void HandleNativeAdLoaded1(std::shared_ptr<NativeAd> ad);
    void HandleNativeAdLoaded2(std::shared_ptr<NativeAd> ad);
    void HandleNativeAdFailedToLoad(const std::string& unit, const std::string& error);

    // The cross-promotion buttons: the store page of each title in the browser.
    void Reefstack();
    void Marevia();

private:
    void Request(const std::string& unit, void (NativeAdManager::*loaded)(std::shared_ptr<NativeAd>));
    void Store(NativeUnit* unit, std::shared_ptr<NativeAd> ad);
    std::unique_ptr<NativeAdSource> source_;
};

}  // namespace numivo
