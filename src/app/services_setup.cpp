// The outside services and their local back ends (see screens.h): the advertising component with
// the local test network and its full-screen overlay, the native panels with our own
// cross-promotion content, and sharing through the desktop's share panel.
#include <memory>

#include "app/promo_art.h"
#include "app/scene_helpers.h"
#include "app/screen_kit.h"
#include "app/screens.h"

#include "ui/result_ui.h"
#include "ui/ui_manager.h"

#include "ui/boost_ui.h"

#include "feedback/sound_manager.h"
#include "platform/engine.h"
#include "platform/os.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "services/ad_overlay.h"
#include "services/ads_manager.h"
#include "services/local_ad_network.h"
#include "services/native_ad_manager.h"
#include "services/native_unit.h"
#include "services/notification_manager.h"
#include "services/service_config.h"
#include "services/share.h"
#include "services/share_panel.h"
#include "ui/coin_shop_ui.h"
#include "ui/daily_ui.h"
#include "ui/game_ui.h"
#include "ui/item_shop_ui.h"
#include "ui/reward_ui.h"
#include "ui/setting_ui.h"
#include "ui/title_ui.h"

namespace numivo {

namespace {

using scene::Make;
using scene::MakeImage;
using scene::MakeText;

using kit::kAdvertisementLayer;
using kit::kBodyText;
using kit::kGold;
using kit::kInk;

// The caption is a child named "Label", as large as the button, raised by 4 and set at 0.4 of the
// height: a button 130 high gets text of size 52. BuildNativePanel and BuildServices find that
// child by name, so a rename here must be made there too.
Button* MakePlainButton(Engine& engine, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                        const char* sprite, const char* pressedSprite, const std::string& label,
                        std::function<void()> onClick, Color labelColor = kInk) {
    Button* button =
        scene::MakeButton(engine, name, parent, size, at, sprite, pressedSprite, true, std::move(onClick));
    MakeText(engine, "Label", button->gameObject(), size, {0, 4}, size.y * 0.4f, label, labelColor);
    return button;
}

void PlayExit() {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Exit");
}

// The test advertisement: it takes the whole screen and every touch, and says it is a test. It
// is the topmost layer of the application, as a real advertisement is: whatever its reward opens
// waits under it until it closes.
void BuildAdOverlay(ScreenContext& ctx, LocalAdNetwork* network) {
    Engine& engine = ctx.engine;
    GameObject* screen = engine.CreateObject("AdUI", ctx.canvas);
    screen->transform().SetStretch();
    screen->AddComponent<Image>()->color = Color::Hex(0x0B0C26);
    auto* layer = screen->AddComponent<Canvas>();
    layer->overrideSorting = true;
    layer->sortingOrder = kAdvertisementLayer;
    // The component sits on the managers object, not on the screen it controls, so hiding the
    // screen below does not switch off the component's own object.
    auto* overlay = ctx.managers->AddComponent<AdOverlay>();
    // A borrowed pointer: BuildServices has already moved the network's ownership to AdsManager,
    // so the overlay must not delete it or use it after that manager lets it go.
    overlay->network = network;
    overlay->screen = screen;
    MakeText(engine, "Test", screen, {1000, 120}, {0, 520}, 96, "TEST AD", kGold);
    overlay->kindText = MakeText(engine, "Kind", screen, {1000, 80}, {0, 400}, 48, {}, kBodyText);
    MakeText(engine, "Note", screen, {900, 160}, {0, 120}, 40,
             "This advertisement comes from the game's local test network. Nothing is shown from outside.",
             kBodyText)
        ->wrap = true;
    overlay->countdownText = MakeText(engine, "Countdown", screen, {1000, 90}, {0, -140}, 56, {}, kGold);
    // The handler keeps the component's id and resolves it at the click. If the overlay is gone by
    // then, the click only plays the sound, where a captured pointer would dangle.
    ObjectId overlayId = overlay->id();
    Engine* e = &engine;
    MakePlainButton(engine, "Close", screen, {420, 130}, {0, -420}, "tutorial_button",
                    "tutorial_button_pressed", "CLOSE", [e, overlayId] {
                        PlayExit();
                        if (auto* o = e->Resolve<AdOverlay>(overlayId)) o->Close();
                    });
    screen->SetActive(false);
}

// The share panel of the desktop: the clipboard takes the place of a share sheet.
void BuildSharePanel(ScreenContext& ctx, Share* share) {
    Engine& engine = ctx.engine;
    GameObject* panel = engine.CreateObject("ShareUI", ctx.canvas);
    panel->transform().SetStretch();
    panel->AddComponent<Image>()->color = Color::Hex(0x0B0C26, 0.7f);
    GameObject* card = Make(engine, "Card", panel, {900, 520}, {0, 0});
    auto* plate = card->AddComponent<Image>();
    plate->SetSprite("tutorial_card");
    plate->type = ImageType::Sliced;
    MakeText(engine, "Title", card, {820, 80}, {0, 170}, 58, "SHARE", kGold);
    TextLabel* message = MakeText(engine, "Message", card, {800, 200}, {0, 20}, 40, {}, kBodyText);
    message->wrap = true;
    message->style = FontStyle::Regular;
    ObjectId panelId = panel->id();
    Engine* e = &engine;
    // The button is a child of the panel, not of the card, but both are centred on the same point,
    // so it still lies on the card: 120 high at -170, it covers -230 to -110, and the card reaches
    // down to -260.
    MakePlainButton(engine, "Close", panel, {360, 120}, {0, -170}, "tutorial_button",
                    "tutorial_button_pressed", "OK", [e, panelId] {
                        PlayExit();
                        if (GameObject* p = e->ResolveObject(panelId)) p->SetActive(false);
                    });
    // Share takes ownership of the sheet. The sheet gets ids instead of pointers for the panel and
    // its message label, so it has to resolve them when it uses them.
    share->SetSheet(std::make_unique<PanelShareSheet>(engine, panelId, message->id()));
    panel->SetActive(false);
}

// The call to action opens the advertisement's page.
void OpenOnClick(Engine& engine, Button* cta, NativeUnit* unit) {
    // ResultNativeUnit passes a null button when its "CallToAction" object has no Button
    // component; the card then has no click action from here.
    if (!cta || !unit) return;
    Engine* e = &engine;
    ObjectId unitId = unit->id();
    // The address is read at the click, not here, because nothing in the build has set an
    // advertisement on the unit yet. A click does nothing when the unit is gone, has no
    // advertisement or has an empty address.
    cta->AddListener([e, unitId] {
        auto* u = e->Resolve<NativeUnit>(unitId);
        if (u && u->adNative && !u->adNative->clickAddress.empty())
            e->os().OpenURL(u->adNative->clickAddress);
    });
}

// One native panel: icon, headline, advertiser, body, picture and call to action.
NativeUnit* BuildNativePanel(ScreenContext& ctx, GameObject* holder, const std::string& name) {
    Engine& engine = ctx.engine;
    GameObject* panel = Make(engine, name, holder, {960, 420}, {0, 0});
    auto* plate = panel->AddComponent<Image>();
    plate->SetSprite("tutorial_card");
    plate->type = ImageType::Sliced;
    auto* unit = panel->AddComponent<NativeUnit>();
    unit->adNativePanel = panel;
    // Makes one picture slot that keeps its picture's proportions and does not catch touches. It
    // captures this function's locals by reference, so it must not be stored beyond the call.
    auto picture = [&](const std::string& part, Vec2 size, Vec2 at) {
        auto* image = Make(engine, part, panel, size, at)->AddComponent<Image>();
        image->preserveAspect = true;
        image->raycastTarget = false;
        image->color = Color::Clear();  // shows once the advertisement's picture is in
        return image;
    };
    // The pictures keep to the left column, inside the plate's rim; the texts are sized for the
    // pause screen, which shows the panel at 0.8.
    unit->adIcon = picture("Icon", {124, 124}, {-335, 96});
    unit->adChoices = picture("Choices", {40, 40}, {440, 170});
    MakeText(engine, "AdTag", panel, {80, 44}, {376, 170}, 36, "AD", kBodyText);
    unit->adHeadline = MakeText(engine, "Headline", panel, {540, 64}, {60, 140}, 48, {}, kGold);
    unit->adHeadline->alignment = TextAlign::MiddleLeft;
    unit->adAdvertiser = MakeText(engine, "Advertiser", panel, {540, 48}, {60, 84}, 36, {}, kBodyText);
    unit->adAdvertiser->alignment = TextAlign::MiddleLeft;
    unit->adAdvertiser->style = FontStyle::Regular;
    unit->adBody = MakeText(engine, "Body", panel, {540, 110}, {60, -22}, 36, {}, kBodyText);
    unit->adBody->alignment = TextAlign::MiddleLeft;
    unit->adBody->style = FontStyle::Regular;
    unit->adBody->wrap = true;
    unit->adImage = picture("Image", {210, 132}, {-335, -90});
    // The caption and the handler start empty because both depend on the advertisement: the unit
    // gets the label just below, and OpenOnClick adds the action that opens the page.
    Button* cta = MakePlainButton(engine, "CallToAction", panel, {320, 100}, {300, -140}, "tutorial_button",
                                  "tutorial_button_pressed", {}, [] {});
    unit->adCallToAction = cta->gameObject()->Find("Label")->GetComponent<TextLabel>();
    OpenOnClick(engine, cta, unit);
    return unit;
}

// The result screen's own card, with the elements the result screen knows, as the third unit.
NativeUnit* ResultNativeUnit(ScreenContext& ctx) {
    GameObject* screen = ctx.ui->resultUI;
    auto* result = screen ? screen->GetComponent<ResultUI>() : nullptr;
    GameObject* card = screen ? screen->Find("NativeAd") : nullptr;
    // Without the result screen, its ResultUI or its "NativeAd" card the answer is null, and
    // BuildServices builds an ordinary panel instead. The component is added only after this
    // check, so a failed attempt leaves the card as it was.
    if (!result || !card) return nullptr;
    auto* unit = card->AddComponent<NativeUnit>();
    unit->adNativePanel = card;
    unit->adIcon = result->adIcon;
    unit->adChoices = result->adChoiceIcon;
    unit->adHeadline = result->adHeadLine;
    unit->adBody = result->adBody;
    unit->adCallToAction = result->buttonTxt;
    if (GameObject* cta = card->Find("CallToAction"))
        OpenOnClick(ctx.engine, cta->GetComponent<Button>(), unit);
    return unit;
}

// The second and third entries start as copies of the first and replace what differs, so a field
// added to the first reaches the others unless they override it. The advertiser line and the
// choices icon are shared this way.
std::vector<NativeAd> CrossPromotion(const ServiceConfig& config) {
    NativeAd reef;
    AddPromoSprites();
    reef.icon = "promo_reefstack_icon";
    reef.adChoices = "tutorial_chevron";
    reef.headline = "Reefstack";
    reef.advertiser = "From the makers of Numivo";
    reef.body = "Stack the reef as high as the tide allows.";
    reef.images = {"promo_reefstack_banner"};
    reef.callToAction = "PLAY";
    reef.clickAddress = config.reefstackPage;
    NativeAd mare = reef;
    mare.icon = "promo_marevia_icon";
    mare.headline = "Marevia";
    mare.body = "Sail calm seas and link the islands.";
    mare.images = {"promo_marevia_banner"};
    mare.clickAddress = config.mareviaPage;
    NativeAd own = reef;
    own.icon = "promo_numivo_icon";
    own.headline = "Numivo";
    own.body = "Invite a friend to merge the numbers with you.";
    // Without this the copy would keep the first entry's banner under its own headline.
    own.images.clear();
    own.callToAction = "SHARE";
    own.clickAddress = config.storeLink;
    return {reef, mare, own};
}

}  // namespace

namespace {

// The screens reach advertising and sharing through these, so they know nothing of the services.
void ConnectScreens(ScreenContext& ctx) {
    // One handler without captures, shared by the screens below. It looks the manager up when it
    // is called, so it can be handed out at any point of the build; with no manager the reward
    // function is dropped uncalled.
    auto rewarded = [](std::function<void()> reward) {
        if (AdsManager::Instance) AdsManager::Instance->ShowRewardedAd(std::move(reward));
    };
    // The screens wake at the end of the scene's build, so they are reached through their objects.
    if (auto* reward = ctx.ui->rewardUI ? ctx.ui->rewardUI->GetComponent<RewardUI>() : nullptr) {
        reward->showRewardedAd = rewarded;
        reward->showInterstitial = [] {
            if (AdsManager::Instance) AdsManager::Instance->ShowInterstitial();
        };
    }
    if (auto* boost = ctx.ui->boostUI ? ctx.ui->boostUI->GetComponent<BoostUI>() : nullptr)
        boost->showRewardedAd = rewarded;
    if (ctx.gameUI) ctx.gameUI->showRewardedAd = rewarded;
    if (auto* shop = ctx.ui->itemShopUI ? ctx.ui->itemShopUI->GetComponent<ItemShopUI>() : nullptr)
        shop->showRewardedAd = rewarded;
    if (auto* shop = ctx.ui->coinShopUI ? ctx.ui->coinShopUI->GetComponent<CoinShopUI>() : nullptr)
        shop->showRewardedAd = rewarded;
    EndScreenHooks::showRewardedAd = rewarded;
    EndScreenHooks::showInterstitialLong = [] {
        if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialLong();
    };
    EndScreenHooks::shareText = [] {
        if (Share::Instance) Share::Instance->ShareText();
    };
    if (auto* daily = ctx.ui->dailyUI ? ctx.ui->dailyUI->GetComponent<DailyUI>() : nullptr)
        daily->showRewardedAd = rewarded;
    if (auto* setting = ctx.ui->settingUI ? ctx.ui->settingUI->GetComponent<SettingUI>() : nullptr)
        setting->resetReminders = [](bool pushOn) {
            if (NotificationManager::Instance) NotificationManager::Instance->OnPushSwitched(pushOn);
        };
    if (auto* title = ctx.ui->titleUI ? ctx.ui->titleUI->GetComponent<TitleUI>() : nullptr) {
        // The title's handlers capture the engine's pointer and not ctx, which is only borrowed
        // for the build, so the engine has to outlive the title screen.
        Engine* e = &ctx.engine;
        title->showInterstitial = [] {
            if (AdsManager::Instance) AdsManager::Instance->ShowInterstitial();
        };
        title->openURL = [e](const std::string& link) { return e->os().OpenURLFollowed(link); };
        title->urlOpening = [e](std::uint32_t followed) { return e->os().UrlOpeningOf(followed); };
        title->deviceModel = [e] { return e->os().DeviceModel(); };
        title->deviceOS = [e] { return e->os().OperatingSystem(); };
        title->supportMail = ServiceConfig::Get().supportMail;
    }
}

}  // namespace

// The order follows the dependencies: AdsManager is given the native manager, the overlay needs
// the advertising network, and the share panel needs the Share component. The screens must already
// be in ctx.ui, because panels are moved onto them or use their elements. A missing pause, title
// or result screen is passed over, but ctx.ui and ctx.managers must be set.
void BuildServices(ScreenContext& ctx) {
    Engine& engine = ctx.engine;
    const ServiceConfig& config = ServiceConfig::Get();

    // Native panels wait in a hidden holder; the screens that carry one take it from there.
    GameObject* holder = engine.CreateObject("NativeAds", ctx.canvas);
    holder->transform().SetStretch();
    auto* natives = ctx.managers->AddComponent<NativeAdManager>();
    natives->SetSource(std::make_unique<LocalNativeAdSource>(CrossPromotion(config)));
    natives->idNative0 = config.nativeUnits[0];
    natives->idNative1 = config.nativeUnits[1];
    natives->idNative2 = config.nativeUnits[2];
    natives->testDeviceIds = config.nativeTestDeviceIds;
    natives->reefstackPage = config.reefstackPage;
    natives->mareviaPage = config.mareviaPage;
    natives->m_NativeUnit0 = BuildNativePanel(ctx, holder, "NativeAdUI0");
    natives->m_NativeUnit1 = BuildNativePanel(ctx, holder, "NativeAdUI1");
    natives->m_NativeUnit2 = ResultNativeUnit(ctx);
    // With no usable result card the third unit is an ordinary panel, which stays in the holder
    // that is hidden further down.
    if (!natives->m_NativeUnit2) natives->m_NativeUnit2 = BuildNativePanel(ctx, holder, "NativeAdUI2");
    ctx.ui->nativeAdUI0 = natives->m_NativeUnit0->gameObject();
    // Turns a member function of NativeAdManager into a click handler: the function's address is
    // kept, and the manager it runs on is looked up at the click. A missing sound manager or
    // native manager skips only its own step.
    auto promo = [](void (NativeAdManager::*open)()) {
        return [open] {
            if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Click");
            if (NativeAdManager::Instance) (NativeAdManager::Instance->*open)();
        };
    };
    // The second panel has its place on the pause screen, below the card, over the dimmed board;
    // the first one travels with the screens that carry it, the third is the result screen's card.
    auto place = [](NativeUnit* unit, GameObject* screen) {
        if (!screen) return;
        GameObject* panel = unit->gameObject();
        panel->SetParent(screen, false);
        // At 0.8 the panel of 960 by 420 shows as 768 by 336, so at y -745 it covers -913 to -577.
        // Scale and position are set after the move, so that they count within the new parent.
        panel->transform().SetLocalScale(0.8f);
        panel->transform().SetAnchoredPosition({0, -745});
    };
    place(natives->m_NativeUnit1, ctx.ui->pauseUI);
    // Our other games, from the title screen.
    if (GameObject* title = ctx.ui->titleUI) {
        MakeText(engine, "MoreGames", title, {600, 50}, {0, -735}, 32, "MORE GAMES", Color::Hex(0xA9AEE8));
        // Each game's button: its icon on the left, its name beside it.
        struct Promo {
            const char* name;
            const char* icon;
            float x;
            void (NativeAdManager::*open)();
        };
        // With buttons 360 wide, centres at -190 and 190 leave a gap of 20: the left one runs from
        // -370 to -10, the right one from 10 to 370.
        for (const Promo& p : {Promo{"Reefstack", "promo_reefstack_icon", -190, &NativeAdManager::Reefstack},
                               Promo{"Marevia", "promo_marevia_icon", 190, &NativeAdManager::Marevia}}) {
            Button* b = MakePlainButton(engine, p.name, title, {360, 112}, {p.x, -825}, "end_blue",
                                        "end_blue_pressed", p.name, promo(p.open), Color::White());
            MakeImage(engine, "Icon", b->gameObject(), p.icon, {80, 80}, {-124, 4});
            // The label was made as wide as the button, which would put it across the icon. At 240
            // wide about x 46 it begins at -74, clear of the icon's right edge at -84; size 40
            // replaces the 44.8 that a height of 112 gave.
            if (GameObject* label = b->gameObject()->Find("Label")) {
                label->transform().SetSizeDelta({240, 70});
                label->transform().SetAnchoredPosition({46, 4});
                label->GetComponent<TextLabel>()->fontSize = 40;
            }
        }
    }
    // By now the second panel has moved to the pause screen, if there is one, so this hides only
    // the panels still in the holder.
    holder->SetActive(false);

    auto network = std::make_unique<LocalAdNetwork>();
    // The plain pointer is taken before the move below, which leaves the unique_ptr empty;
    // BuildAdOverlay needs it afterwards.
    LocalAdNetwork* local = network.get();
    auto* ads = ctx.managers->AddComponent<AdsManager>();
    ads->SetNetwork(std::move(network));
    ads->sdkKey = config.adSdkKey;
    ads->testDeviceIDs = config.testDeviceIds;
    ads->interstitialUnit = config.interstitialUnit;
    ads->interstitialLongUnit = config.interstitialLongUnit;
    ads->rewardedUnit = config.rewardedUnit;
    ads->bannerUnit = config.bannerUnit;
    ads->nativeAds = natives;
    // Start-up done: the intro stays a moment longer, then the screen registry takes over.
    UIManager* ui = ctx.ui;
    // The handler captures the UIManager pointer itself, since ctx need not exist any more when
    // the signal comes. "EndLoad" is passed as text, so the compiler will not notice if that name
    // changes elsewhere.
    ads->servicesStarted.Connect([ui] { ui->Invoke("EndLoad", 1.0f); });

    auto* share = ctx.managers->AddComponent<Share>();
    share->storeLink = config.storeLink;
    BuildSharePanel(ctx, share);
    BuildAdOverlay(ctx, local);
    ConnectScreens(ctx);
}

}  // namespace numivo
