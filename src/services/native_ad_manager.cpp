/*
 * Fills three native panels with one advertisement each and opens store pages for two buttons.
 * Init hides the panels and asks the source for the advertisements; an answer arrives during a
 * later source Tick, where Store parks it on its unit and raises nativeLoaded. Update drives that
 * Tick, then hands flagged units to SetNativeUnit, which writes the parts and shows the panel.
 * Awake must run before Init and Update, because both rely on the source it guarantees.
 */
#include "services/native_ad_manager.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "services/native_unit.h"

namespace numivo {

NativeAdManager* NativeAdManager::Instance = nullptr;

void NativeAdManager::Awake() {
    Instance = this;
    // A source given through SetSource beforehand is kept. The fallback has no content, so its
    // loads fail with "no fill" and the panels stay hidden.
    if (!source_) source_ = std::make_unique<LocalNativeAdSource>(std::vector<NativeAd>{});
}

void NativeAdManager::OnDestroy() {
    // A newer manager may already have taken Instance in its own Awake; the check keeps this one's
    // teardown from clearing it.
    if (Instance == this) Instance = nullptr;
}

void NativeAdManager::Init() {
    for (NativeUnit* unit : {m_NativeUnit0, m_NativeUnit1, m_NativeUnit2})
        if (unit && unit->adNativePanel) unit->adNativePanel->SetActive(false);
    source_->Initialize([] {});
    source_->SetTestDeviceIds(testDeviceIds);
    RequestNativeAd0();
    RequestNativeAd1();
    RequestNativeAd2();
}

void NativeAdManager::Request(const std::string& unit,
                              void (NativeAdManager::*loaded)(std::shared_ptr<NativeAd>)) {
    (void)AdRequestBuild();
    ObjectId self = id();
    Engine* e = &engine();
    // The source may outlive a scene restart by a frame; reach this manager through its id.
    source_->Load(
        unit,
        [e, self, loaded](std::shared_ptr<NativeAd> ad) {
            // When the id no longer resolves to a manager, the answer is dropped.
            if (auto* m = e->Resolve<NativeAdManager>(self)) (m->*loaded)(std::move(ad));
        },
        [e, self](const std::string& u, const std::string& error) {
            if (auto* m = e->Resolve<NativeAdManager>(self)) m->HandleNativeAdFailedToLoad(u, error);
        });
}

void NativeAdManager::RequestNativeAd0() {
    Request(idNative0, &NativeAdManager::HandleNativeAdLoaded0);
}
void NativeAdManager::RequestNativeAd1() {
    Request(idNative1, &NativeAdManager::HandleNativeAdLoaded1);
}
void NativeAdManager::RequestNativeAd2() {
    Request(idNative2, &NativeAdManager::HandleNativeAdLoaded2);
}

void NativeAdManager::Store(NativeUnit* unit, std::shared_ptr<NativeAd> ad) {
    if (!unit) return;
    unit->adNative = std::move(ad);
    unit->nativeLoaded = true;
}

void NativeAdManager::HandleNativeAdLoaded0(std::shared_ptr<NativeAd> ad) {
    Store(m_NativeUnit0, std::move(ad));
}
void NativeAdManager::HandleNativeAdLoaded1(std::shared_ptr<NativeAd> ad) {
    Store(m_NativeUnit1, std::move(ad));
}
void NativeAdManager::HandleNativeAdLoaded2(std::shared_ptr<NativeAd> ad) {
    Store(m_NativeUnit2, std::move(ad));
}

void NativeAdManager::HandleNativeAdFailedToLoad(const std::string&, const std::string&) {}

void NativeAdManager::Update() {
    // Ticking first lets an advertisement delivered in this frame reach its panel in the same
    // frame.
    source_->Tick(engine().time().unscaledDeltaTime);
    for (NativeUnit* unit : {m_NativeUnit0, m_NativeUnit1, m_NativeUnit2}) {
        if (unit && unit->nativeLoaded) {
            unit->nativeLoaded = false;
            SetNativeUnit(unit);
        }
    }
}

void NativeAdManager::SetNativeUnit(NativeUnit* unit) {
    if (!unit || !unit->adNative) return;
    NativeAd& ad = *unit->adNative;
    auto picture = [&ad](Image* image, const std::string& sprite, NativePart part) {
        if (!image) return;
        // An empty sprite name leaves the element's present picture and colour, yet the element is
        // still registered as that part's view.
        if (!sprite.empty()) {
            image->SetSprite(sprite);
            image->color = Color::White();
        }
        ad.RegisterView(part, image->gameObject()->id());
    };
    auto text = [&ad](TextLabel* label, const std::string& value, NativePart part) {
        if (!label) return;
        label->text = value;
        ad.RegisterView(part, label->gameObject()->id());
    };
    picture(unit->adIcon, ad.icon, NativePart::Icon);
    picture(unit->adChoices, ad.adChoices, NativePart::AdChoices);
    text(unit->adHeadline, ad.headline, NativePart::Headline);
    text(unit->adAdvertiser, ad.advertiser, NativePart::Advertiser);
    text(unit->adBody, ad.body, NativePart::Body);
    // Just the first picture has a place; with an empty list adImage is neither changed nor
    // registered.
    if (!ad.images.empty()) picture(unit->adImage, ad.images.front(), NativePart::Image);
    text(unit->adCallToAction, ad.callToAction, NativePart::CallToAction);
    // Shown last, so the panel appears with its parts already in place.
    if (unit->adNativePanel) unit->adNativePanel->SetActive(true);
}

void NativeAdManager::Reefstack() {
    if (reefstackPage.empty()) {
        LogWarning("no store page is set for Reefstack");
        return;
    }
    engine().os().OpenURL(reefstackPage);
}

void NativeAdManager::Marevia() {
    if (mareviaPage.empty()) {
        LogWarning("no store page is set for Marevia");
        return;
    }
    engine().os().OpenURL(mareviaPage);
}

}  // namespace numivo
