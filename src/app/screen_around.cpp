// The screens around the title (see screens.h): the daily reward with its two pop-ups, the push
// notice, the settings, the rate prompt, the leave-the-game question and the support panel. They
// share the dialog look of the end screens (screen_kit.h).
#include <string>

#include "app/block_art.h"
#include "app/scene_helpers.h"
#include "app/screen_kit.h"
#include "app/screens.h"
#include "feedback/bezier.h"
#include "feedback/item_moving.h"
#include "platform/engine.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "services/service_config.h"
#include "ui/coin_counter.h"
#include "ui/daily_ui.h"
#include "ui/notice_ui.h"
#include "ui/setting_ui.h"
#include "ui/support_ui.h"
#include "ui/ui_manager.h"
#include "ui/ui_screen.h"

namespace numivo {

namespace {

using kit::kBodyText;
using kit::kGold;
using kit::kInk;
using kit::kSoftText;
using kit::MakeBackdrop;
using kit::MakeButton;
using kit::MakePanel;
using kit::MakeRoundButton;
using scene::Call;
using scene::Make;
using scene::MakeImage;
using scene::MakeText;
using scene::Svg;

// The shared heading look: one gold line in a box 860 wide with an outline of 4. The text is not
// wrapped here, so a long heading needs a smaller size passed in, as the rate prompt does with 60
// in place of 76.
TextLabel* Title(Engine& e, GameObject* parent, const std::string& text, Vec2 at, float size = 76) {
    return scene::Outlined(MakeText(e, "Title", parent, {860, 100}, at, size, text, kGold), 4);
}

// A pill button with its label.
Button* MakePill(Engine& e, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                 const std::string& sprite, const std::string& label, std::function<void()> operation,
                 Color labelColor = kInk) {
    // The button is sliced, and the kit's MakeButton adds "_pressed" to the sprite name, so both
    // pictures of a look must be registered. The pills' looks come from AddEndSprites, not from
    // AddAroundSprites.
    Button* b = MakeButton(e, name, parent, size, at, sprite, true, std::move(operation));
    // The lettering follows the pill's height: 160 gives a text size of 60.8, 110 gives 41.8. The
    // label is raised by 4 because the pill's face sits higher than the middle of the picture,
    // with the lip below it.
    MakeText(e, "Label", b->gameObject(), {size.x - 40, size.y * 0.6f}, {0, 4}, size.y * 0.38f, label,
             labelColor);
    return b;
}

// ---- pictures -----------------------------------------------------------------------------------

const char* kIconBell =
    "<path d='M60 28 C44 28 36 40 36 54 L36 70 L28 80 L92 80 L84 70 L84 54 C84 40 76 28 60 28 Z' "
    "fill='#FFFFFF'/><circle cx='60' cy='88' r='8' fill='#FFFFFF'/><rect x='56' y='20' width='8' height='10' "
    "rx='4' fill='#FFFFFF'/>";

std::string StarSvg(bool filled) {
    return Svg(
        100, 96,
        std::string("<polygon points='50,4 62,36 96,37 69,58 79,91 50,72 21,91 31,58 4,37 38,36' fill='") +
            (filled ? "#FFD54F" : "#3D4295") +
            "' stroke='#B87800' stroke-width='4' stroke-linejoin='round'/>");
}

// The bar is 40 high with a corner radius of 20, so its ends are full half circles. Track and fill
// share this shape and differ in colour alone, which lets the fill lie exactly over the track.
std::string BarSvg(const char* fill) {
    return Svg(600, 44,
               std::string("<rect x='2' y='2' width='596' height='40' rx='20' fill='") + fill + "'/>");
}

std::string DoorSvg() {
    return Svg(120, 120,
               "<rect x='30' y='14' width='52' height='92' rx='6' fill='#7FA8FF'/>"
               "<rect x='36' y='20' width='40' height='80' rx='4' fill='#283A96'/>"
               "<circle cx='68' cy='62' r='5' fill='#FFD54F'/>"
               "<path d='M84 60 L108 60 M98 50 L108 60 L98 70' fill='none' stroke='#FFFFFF' stroke-width='7' "
               "stroke-linecap='round' stroke-linejoin='round'/>");
}

// Registers the pictures special to these screens. AddSwitchSprites makes four from the bell,
// "around_push" with _on, _on_pressed, _off and _off_pressed, and BuildSetting spells those same
// names. The fill gets no slice borders, unlike the track, since it is drawn as a Filled image.
void AddAroundSprites() {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    kit::AddSwitchSprites("around_push", kIconBell);
    lib.Add("around_star", StarSvg(true));
    lib.Add("around_bar", BarSvg("#1B1D4F"), {}, {20, 20, 20, 20});
    lib.Add("around_bar_fill", BarSvg("#4CD964"));
    lib.Add("around_door", DoorSvg());
}

// ---- the daily reward ---------------------------------------------------------------------------

// One of the three totals at the top: an icon and a count in a well.
TextLabel* MakeTotal(Engine& e, GameObject* parent, const char* name, const std::string& icon, Vec2 at) {
    // The icon covers -115 to -45 in the well and the count's box starts at -35. Left alignment
    // keeps the first digit beside the icon however long the number grows.
    GameObject* well = MakePanel(e, name, parent, "end_well", {260, 92}, at);
    MakeImage(e, "Icon", well, icon, {70, 70}, {-80, 0});
    TextLabel* t = MakeText(e, "Count", well, {150, 70}, {40, 0}, 44, "0", kGold);
    t->alignment = TextAlign::MiddleLeft;
    return t;
}

// Builds three screens for one component: DailyUI sits on the first, but its fields also point
// into the prize pop-up and the invitation. The three must therefore be built together and live
// equally long.
void BuildDaily(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "DailyUI");
    ctx.ui->dailyUI = s;
    auto* daily = s->AddComponent<DailyUI>();
    // The order is that of the prizes array below and of the claimed and prizeWells slots: hammer,
    // changer, coins. Changing one of these orders means changing the others.
    daily->rewardSprites = {"item_hammer", "item_change", "coin_badge"};
    auto* catcher = s->AddComponent<Image>();  // over the background: nothing behind takes a touch
    catcher->color = Color::Hex(0x0B0C26, 0.35f);

    // The items' totals to the left of the coin counter, which is where every screen has it.
    daily->hammerTxt = MakeTotal(e, s, "Hammers", "item_hammer", {-380, kit::kCoinCounterAt.y});
    daily->numberTxt = MakeTotal(e, s, "Changers", "item_change", {-100, kit::kCoinCounterAt.y});
    daily->coins = kit::MakeCoinCounter(e, s);
    // The same label as the counter's own count, not a second one, so a text set through either
    // pointer shows in the same place.
    daily->coinTxt = daily->coins->count;

    // The card fills the screen under the totals; the button to watch sits in the thumb's reach.
    MakePanel(e, "Card", s, "end_card", {900, 1240}, {0, -30});
    Title(e, s, "DAILY REWARD", {0, 490});
    MakeText(e, "Text", s, {780, 110}, {0, 380}, 38, "Watch a short video for a prize, up to three a day",
             kBodyText)
        ->wrap = true;
    // Not sliced: 120 by 124 is the size the round picture is drawn at. The button overhangs the
    // card's top right corner, which lies at (450, 590), while the button reaches to (460, 632).
    MakeButton(e, "Exit", s, {120, 124}, {400, 570}, "end_close", false, Call(&DailyUI::Exit));

    struct PrizeLook {
        const char* name;
        const char* icon;
        const char* caption;
        Vec2 iconSize;
    };
    const PrizeLook prizes[] = {{"Prize1", "item_hammer", "HAMMER", {150, 150}},
                                {"Prize2", "item_change", "CHANGER", {150, 150}},
                                {"Prize3", "coin_badge", "200", {136, 136}}};
    // The wells stand at x -270, 0 and 270; at 250 wide they leave gaps of 20. Positions inside a
    // well count from its centre, so the step number at 126 is near the top and the caption at
    // -114 near the bottom.
    for (int i = 0; i < 3; ++i) {
        const PrizeLook& p = prizes[i];
        GameObject* well = MakePanel(e, p.name, s, "end_well", {250, 340}, {-270.0f + 270.0f * i, 110});
        MakeText(e, "Step", well, {200, 50}, {0, 126}, 40, std::to_string(i + 1), kSoftText);
        MakeImage(e, "Icon", well, p.icon, p.iconSize, {0, 14});
        MakeText(e, "Caption", well, {230, 56}, {0, -114}, 38, p.caption, kGold);
        // Made last in the well and in the well's full size, so that it covers the step number,
        // icon and caption once shown. It comes back hidden, which leaves the prize visible at
        // first.
        daily->claimed[static_cast<std::size_t>(i)] =
            kit::MakeCollectedMark(e, "Claimed", well, {250, 340}, {0, 0}, "CLAIMED");
        daily->prizeWells[static_cast<std::size_t>(i)] = well;
    }

    // Sliced, so stretching the 600 wide picture to 720 keeps the round ends.
    Image* track = MakeImage(e, "Progress", s, "around_bar", {720, 48}, {0, -200});
    track->type = ImageType::Sliced;
    // The fill is a child of the track with the same size, so the two stay aligned if the track is
    // moved. It starts at 0, an empty bar, and DailyUI gets the image to change the amount.
    daily->slider = MakeImage(e, "Fill", track->gameObject(), "around_bar_fill", {720, 48});
    daily->slider->type = ImageType::Filled;
    daily->slider->fillMethod = FillMethod::Horizontal;
    daily->slider->fillAmount = 0;

    Button* ad = MakePill(e, "AdBtn", s, {640, 160}, {0, -440}, "end_green", "WATCH", Call(&DailyUI::AdBtn),
                          Color::White());
    MakeImage(e, "Icon", ad->gameObject(), "end_ad", {70, 70}, {-210, 2});
    // The button covers heights -520 to -360 and the countdown -520 to -320, so the two share one
    // place. DailyUI gets both objects; the button starts shown and the countdown hidden.
    daily->adBtn = ad->gameObject();

    daily->timer = Make(e, "Timer", s, {700, 200}, {0, -420});
    MakeText(e, "Caption", daily->timer, {700, 50}, {0, 60}, 34, "NEXT PRIZES IN", kSoftText);
    // Makes one two-digit field of the countdown. The fields are 140 wide and 170 apart, which
    // leaves gaps of 30 with a colon centred in each, at -85 and 85. The captures by reference are
    // fine because the lambda is called within this function alone.
    auto digits = [&](const char* name, float x) {
        return scene::Outlined(MakeText(e, name, daily->timer, {140, 100}, {x, -20}, 80, "00"), 3);
    };
    daily->hour = digits("Hour", -170);
    MakeText(e, "Colon1", daily->timer, {40, 100}, {-85, -16}, 70, ":", kSoftText);
    daily->minute = digits("Minute", 0);
    MakeText(e, "Colon2", daily->timer, {40, 100}, {85, -16}, 70, ":", kSoftText);
    daily->second = digits("Second", 170);
    daily->timer->SetActive(false);

    // The prize just won.
    GameObject* got = MakeNamedScreen(ctx, "DailyGetUI");
    ctx.ui->dailyGetUI = got;
    // Back on the prize goes on as its button does; back on the offer declines it.
    got->AddComponent<UIScreen>()->backAction = [] {
        // DailyUI sits on another screen object, so it is looked up when the player goes back
        // rather than captured here. With no instance the press does nothing.
        if (DailyUI::Instance) DailyUI::Instance->NextBtn();
    };
    MakeBackdrop(e, got);
    MakePanel(e, "Card", got, "end_card", {760, 720}, {0, 40});
    Title(e, got, "YOU GOT", {0, 300});
    // The hammer is a starting picture, in the box size that DailyUI itself holds as iconSize.
    // With preserveAspect a picture of other proportions is fitted into that box instead of being
    // stretched.
    daily->rewardImg = MakeImage(e, "Reward", got, "item_hammer", daily->iconSize, {0, 80});
    daily->rewardImg->preserveAspect = true;
    // The same object as the image above, held a second time so that DailyUI can reach its
    // transform without going through the picture.
    daily->rewardImgRectTran = daily->rewardImg->gameObject();
    MakePill(e, "NextBtn", got, {420, 140}, {0, -200}, "end_gold", "OK", Call(&DailyUI::NextBtn));

    // The invitation to the next one.
    GameObject* more = MakeNamedScreen(ctx, "OneMoreUI");
    ctx.ui->oneMoreUI = more;
    more->AddComponent<UIScreen>()->backAction = [] {
        if (DailyUI::Instance) DailyUI::Instance->NoBtn();
    };
    MakeBackdrop(e, more);
    MakePanel(e, "Card", more, "end_card", {760, 760}, {0, 40});
    Title(e, more, "ONE MORE?", {0, 320});
    daily->countTxt = scene::Outlined(MakeText(e, "Count", more, {300, 140}, {0, 150}, 120, "2"), 4);
    MakeText(e, "Caption", more, {600, 50}, {0, 50}, 36, "prizes left today", kSoftText);
    // Runs the same operation as the WATCH button on the first screen, so DailyUI::AdBtn must cope
    // with being called from either. This button is not kept in a field; the adBtn field stays on
    // the first one.
    Button* again = MakePill(e, "AdBtn", more, {520, 140}, {0, -100}, "end_green", "WATCH",
                             Call(&DailyUI::AdBtn), Color::White());
    MakeImage(e, "Icon", again->gameObject(), "end_ad", {60, 60}, {-170, 2});
    MakePill(e, "NoBtn", more, {420, 110}, {0, -250}, "end_blue", "NO, THANKS", Call(&DailyUI::NoBtn),
             Color::White());
}

// ---- the notice ---------------------------------------------------------------------------------

// The gift coin's flight: a curve from the gift up to the coin counter, swinging out to the left
// first; the coin shrinks on the way.
void BuildNoticeFlight(ScreenContext& ctx, NoticeUI* notice) {
    // Needs the NoticeUI already on its screen, since the curve and the coin are made as children
    // of that object. It ends by handing the finished ItemMoving back to the notice.
    Engine& e = ctx.engine;
    GameObject* screen = notice->gameObject();
    GameObject* path = Make(e, "CoinPath", screen);
    auto* spline = path->AddComponent<MyBezierSpline>();
    const Vec2 end = kit::kCoinCounterAt + kit::kCoinCounterIconAt;
    // One cubic segment: start, two handles, end. The start (-110, -60) is where BuildNotice puts
    // the resting gift coin, so both must be moved together or the coin jumps. The first handle
    // lies 310 to the left and 320 above the start, which gives the swing outwards. The end is the
    // counter's position plus its icon's offset, and so follows the counter if that is moved.
    spline->points = {{-110, -60, 0}, {-420, 260, 0}, {60, 760, 0}, {end.x, end.y, 0}};
    // One mode for each end point of the segment. Free lets the handles stand where they are set,
    // without one being mirrored from the other.
    spline->modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};

    Image* coin = MakeImage(e, "FlyingCoin", screen, "coin_badge", {96, 96}, {-110, -60});
    GameObject* flyer = coin->gameObject();
    auto* walker = flyer->AddComponent<MyBezierSplineWalker>();
    walker->spline = spline;
    walker->duration = 0.8f;
    walker->mode = SplineWalkerMode::Once;
    // Held back twice until the flight is wanted: the walker is disabled here and the whole object
    // is made inactive below. Otherwise the coin could set off as soon as the notice opens.
    walker->SetEnabled(false);
    auto* moving = flyer->AddComponent<ItemMoving>();
    moving->myBezierSpline = spline;
    moving->myBezierSplineWalker = walker;
    // Runs once the walker reaches the end, after 0.8 seconds in Once mode. The notice is looked
    // up at that moment, so a landing without a live NoticeUI is ignored.
    walker->onMyPathCompleted.AddListener([] {
        if (NoticeUI::Instance) NoticeUI::Instance->OnMyPathCompleted();
    });
    flyer->SetActive(false);
    notice->itemMoving = moving;
}

// The component is added first because the later steps fill its fields, and the flight is built
// last so that its coin draws above the card, the gift and the button.
void BuildNotice(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "NoticeUI");
    ctx.ui->noticeUI = s;
    auto* notice = s->AddComponent<NoticeUI>();
    MakeBackdrop(e, s);
    notice->coins = kit::MakeCoinCounter(e, s);
    notice->coinText = notice->coins->count;
    MakePanel(e, "Card", s, "end_card", {900, 900}, {0, 40});
    Title(e, s, "NOTICE", {0, 400});
    // Left empty here for NoticeUI to fill. The wrapped box of 760 by 300 covers heights 30 to
    // 330, which keeps a long message clear of the gift's well, whose top is at 15.
    notice->messageText = MakeText(e, "Message", s, {760, 300}, {0, 180}, 40, "", kBodyText);
    notice->messageText->wrap = true;
    // The well, the coin and the amount are siblings on the screen, not parent and children.
    // Hiding the well alone leaves the other two visible, so a notice without a gift has to hide
    // the three separately.
    notice->bgCoin = MakePanel(e, "Gift", s, "end_well", {420, 150}, {0, -60});
    notice->coinImage = MakeImage(e, "Coin", s, "coin_badge", {96, 96}, {-110, -60});
    notice->getCoinText = scene::Outlined(MakeText(e, "Amount", s, {240, 100}, {50, -60}, 72, "0", kGold), 4);
    notice->okBtn = MakePill(e, "Exit", s, {460, 140}, {0, -280}, "end_gold", "OK", Call(&NoticeUI::Exit));
    BuildNoticeFlight(ctx, notice);
}

// ---- settings, rate, exit -----------------------------------------------------------------------

void BuildSetting(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    const ServiceConfig& config = ServiceConfig::Get();
    GameObject* s = MakeNamedScreen(ctx, "SettingUI");
    ctx.ui->settingUI = s;
    auto* setting = s->AddComponent<SettingUI>();
    setting->privacyPage = config.privacyPolicy;
    setting->termsPage = config.termsOfService;
    // Holds a reference to the engine, which must outlive this screen. The page text is passed
    // straight on and not stored.
    setting->openURL = [&e](std::string_view page) { e.os().OpenURL(page); };
    // A light tint in place of the usual dark backdrop. It fills the screen object and takes the
    // touches that miss a button.
    auto* catcher = s->AddComponent<Image>();
    catcher->color = Color::Hex(0x0B0C26, 0.35f);

    Title(e, s, "SETTINGS", {0, 780});
    MakeButton(e, "Exit", s, {120, 124}, {430, 780}, "end_close", false, Call(&SettingUI::Exit));
    MakePanel(e, "Switches", s, "end_well", {960, 300}, {0, 560});
    // One row of the table below. The pointers to members let a single loop attach the operation,
    // the button field and the looks field of a switch, so a new switch is a new row plus its
    // pictures. ToggleLooks is borrowed from PauseUI, so both screens describe a switch alike.
    struct Switch {
        const char* name;
        const char* look;
        const char* caption;
        void (SettingUI::*operation)();
        Button* SettingUI::*button;
        PauseUI::ToggleLooks SettingUI::*looks;
    };
    const Switch switches[] = {
        {"Push", "around_push", "PUSH", &SettingUI::Push, &SettingUI::pushBtn, &SettingUI::pushImg},
        {"Sfx", "end_sfx", "SOUND", &SettingUI::Sfx, &SettingUI::sfxBtn, &SettingUI::sfxImg},
        {"Bgm", "end_bgm", "MUSIC", &SettingUI::Bgm, &SettingUI::bgmBtn, &SettingUI::bgmImg},
        {"Vib", "end_vib", "VIBRATION", &SettingUI::Vib, &SettingUI::vibBtn, &SettingUI::vibImg},
    };
    // The buttons stand at x -345, -115, 115 and 345, evenly about the centre. They are at 590,
    // not at the well's middle of 560, because the captions hang below them: button and caption
    // together run from about 668 down to 459.
    for (int i = 0; i < 4; ++i) {
        const Switch& w = switches[i];
        const std::string base = w.look;
        // The button is first given its "on" picture, whatever the saved setting is. The member
        // selection w.button binds tighter than ->*, so no brackets are needed.
        setting->*w.button = MakeRoundButton(e, w.name, s, {-345.0f + 230.0f * i, 590}, base + "_on",
                                             w.caption, Call(w.operation));
        // The order is on, on pressed, off, off pressed, and the names must match those made by
        // AddSwitchSprites for the same base.
        setting->*w.looks = {base + "_on", base + "_on_pressed", base + "_off", base + "_off_pressed"};
    }
    // The native advertisement panel comes to (0, 148) while the screen is open.
    MakePill(e, "Privacy", s, {620, 120}, {0, -230}, "end_blue", "PRIVACY POLICY", Call(&SettingUI::Privacy),
             Color::White());
    MakePill(e, "Eula", s, {620, 120}, {0, -380}, "end_blue", "TERMS OF SERVICE", Call(&SettingUI::Eula),
             Color::White());
    // The version is joined to the text at compile time, so NUMIVO_VERSION has to be a string
    // literal, not a number or a variable.
    MakeText(e, "Version", s, {600, 50}, {0, -520}, 30, "Numivo " NUMIVO_VERSION, kSoftText);
}

void BuildRate(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "RateUI");
    ctx.ui->rateUI = s;
    auto* rate = s->AddComponent<RateUI>();
    // The link is handed over as the screen is built, so the service configuration must be ready
    // before that.
    rate->storeLink = ServiceConfig::Get().storeLink;
    rate->openURL = [&e](std::string_view page) { e.os().OpenURL(page); };
    MakeBackdrop(e, s);
    MakePanel(e, "Card", s, "end_card", {860, 820}, {0, 40});
    Title(e, s, "ENJOYING NUMIVO?", {0, 340}, 60);
    // Five plain pictures without an operation: the stars decorate and do not take a rating. They
    // run from x -280 to 280 in steps of 140, and 120 by 115 keeps the proportions of the 100 by
    // 96 drawing.
    for (int i = 0; i < 5; ++i)
        MakeImage(e, "Star", s, "around_star", {120, 115}, {-280.0f + 140.0f * i, 170});
    MakeText(e, "Text", s, {720, 110}, {0, 20}, 38, "A good rating helps other players find the game",
             kBodyText)
        ->wrap = true;
    MakePill(e, "Rate", s, {560, 150}, {0, -140}, "end_gold", "RATE NUMIVO", Call(&RateUI::Rate));
    MakePill(e, "Exit", s, {420, 110}, {0, -290}, "end_blue", "LATER", Call(&RateUI::Exit), Color::White());
}

void BuildExit(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "ExitUI");
    ctx.ui->exitUI = s;
    // ExitUI gets no fields filled in here; its two buttons are tied to it by their operations
    // alone.
    s->AddComponent<ExitUI>();
    MakeBackdrop(e, s);
    MakeImage(e, "Door", s, "around_door", {150, 150}, {0, 620});
    // The title ends at height 420 and the upper button starts at -165. The band between them is
    // kept free for the advertisement panel, so nothing else should be put there.
    Title(e, s, "LEAVE THE GAME?", {0, 470});
    // The native advertisement panel comes to (0, 148) while the question is open.
    MakePill(e, "Stay", s, {600, 150}, {0, -240}, "end_gold", "KEEP PLAYING", Call(&ExitUI::Stay));
    MakePill(e, "Exit", s, {420, 110}, {0, -400}, "end_blue", "LEAVE", Call(&ExitUI::Exit), Color::White());
}

// Where no mail program takes the support mail: the address, the mail's text (which is on the
// clipboard) and a button to close. Text stays at 30 layout units and more, to read on a small
// window.
void BuildSupport(ScreenContext& ctx) {
    // Unlike the other screens here this one is not stored in a field of ctx.ui. It is entered in
    // ctx.refs.screens by MakeNamedScreen and run by its SupportUI component.
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "SupportUI");
    auto* support = s->AddComponent<SupportUI>();
    // The clipboard is reached through the engine by reference, so the engine must still exist
    // when the text is copied.
    support->copyText = [&e](const std::string& text) { return e.os().SetClipboardText(text); };
    MakeBackdrop(e, s);
    MakePanel(e, "Card", s, "end_card", {960, 1240}, {0, 20});
    Title(e, s, "SUPPORT", {0, 540});
    TextLabel* why = MakeText(e, "Message", s, {840, 100}, {0, 420}, 36,
                              "No mail program opened on this computer. Write to us at:", kBodyText);
    why->wrap = true;
    why->style = FontStyle::Regular;
    // The address, the mail and the note start empty and are filled through SupportUI's fields,
    // while the subject line below is fixed text.
    support->addressTxt = MakeText(e, "Address", s, {860, 70}, {0, 320}, 44, {}, kGold);
    MakeText(e, "Subject", s, {860, 50}, {0, 250}, 32, "Subject: [Numivo]", kSoftText)->style =
        FontStyle::Regular;
    MakePanel(e, "Mail", s, "end_well", {880, 420}, {0, 0});
    // The box is 820 by 380 in a well of 880 by 420, leaving margins of 30 at the sides and 20
    // above and below. Left alignment and wrapping make it read as a letter.
    support->mailTxt = MakeText(e, "Text", s, {820, 380}, {0, 0}, 30, {}, kBodyText);
    support->mailTxt->alignment = TextAlign::MiddleLeft;
    support->mailTxt->style = FontStyle::Regular;
    support->mailTxt->wrap = true;
    support->noteTxt = MakeText(e, "Note", s, {840, 100}, {0, -280}, 32, {}, kSoftText);
    support->noteTxt->wrap = true;
    support->noteTxt->style = FontStyle::Regular;
    MakePill(e, "Close", s, {460, 140}, {0, -460}, "end_gold", "OK", Call(&SupportUI::Close));
}

}  // namespace

// The pictures are registered before the screens that name them. These screens also use the "end_"
// looks from AddEndSprites, so those are needed too. The calling order sets the order of the
// screens in ctx.refs.screens.
void BuildAroundScreens(ScreenContext& ctx) {
    AddAroundSprites();
    BuildDaily(ctx);
    BuildNotice(ctx);
    BuildSetting(ctx);
    BuildRate(ctx);
    BuildExit(ctx);
    BuildSupport(ctx);
}

}  // namespace numivo
