// The title, boost and reward screens (see screens.h).
#include "app/screens.h"

#include "app/block_art.h"
#include "app/scene_helpers.h"
#include "app/screen_kit.h"
#include "core/game_manager.h"
#include "feedback/move_coin.h"
#include "feedback/sound_manager.h"
#include "platform/particles.h"
#include "platform/sprite.h"
#include "platform/transition.h"
#include "platform/ui.h"
#include "ui/boost_ui.h"
#include "ui/button_event_control.h"
#include "ui/coin_counter.h"
#include "ui/reward_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

namespace {

using scene::Make;
using scene::MakeImage;
using scene::MakeText;

// Registered as "reward_crown" by BuildRewardScreen for the new-best-score view. The title's
// best-score plate uses another sprite, "end_crown", so a change here does not reach it. SVG
// paints in order: the band comes after the spikes and covers their foot, and the jewels come
// last, over the tips.
std::string CrownSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='288' height='198' viewBox='0 0 288 198'>"
           "<defs><linearGradient id='c' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#FFE27A'/>"
           "<stop offset='1' stop-color='#F5A300'/></linearGradient></defs>"
           "<path d='M24 70 L84 112 L144 26 L204 112 L264 70 L240 176 L48 176 Z' fill='url(#c)' "
           "stroke='#B86E00' "
           "stroke-width='8' stroke-linejoin='round'/>"
           "<rect x='48' y='160' width='192' height='26' rx='10' fill='#F5A300' stroke='#B86E00' "
           "stroke-width='6'/>"
           "<circle cx='144' cy='24' r='14' fill='#FF6E8A'/><circle cx='24' cy='68' r='12' fill='#4FC3F7'/>"
           "<circle cx='264' cy='68' r='12' fill='#4FC3F7'/></svg>";
}

// Soft rays behind a celebrated content.
std::string RaysSvg() {
    // The group carries the gradient fill, and the wedges inherit it. SVG scales such a gradient
    // to the shape it fills, so a wedge is brightest halfway along its length and fades towards
    // both ends, rather than fading outwards from the picture's centre.
    std::string s =
        "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='600' viewBox='0 0 600 600'>"
        "<defs><radialGradient id='g' cx='0.5' cy='0.5' r='0.5'><stop offset='0' stop-color='#FFFFFF' "
        "stop-opacity='0.45'/><stop offset='1' stop-color='#FFFFFF' stop-opacity='0'/></radialGradient>"
        "</defs><g fill='url(#g)'>";
    // Twelve wedges at 30 degree steps close the full circle: i = 3 gives rotate(90 300 300), i =
    // 11 gives 330. Change the count and the step together, or a gap or an overlap appears.
    for (int i = 0; i < 12; ++i)
        s +=
            "<path d='M300 300 L285 0 L315 0 Z' transform='rotate(" + std::to_string(i * 30) + " 300 300)'/>";
    // The group must close here, after the last wedge. The circle then names the gradient itself
    // and adds a round glow where the wedges meet.
    s += "</g><circle cx='300' cy='300' r='170' fill='url(#g)'/></svg>";
    return s;
}

// BuildRewardScreen registers this as "reward_play_ad", yet the boost screen and both shops show
// it too. It therefore belongs to all the offers paid for with a video, and a new look changes
// them together.
std::string PlayAdSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
           "<rect x='4' y='10' width='56' height='44' rx='10' fill='#FFFFFF'/>"
           "<path d='M26 22 L44 32 L26 42 Z' fill='#5E35B1'/></svg>";
}

// The tick is an unfilled stroke, down from (28,52) to (44,68) and up to (74,36). Without
// fill='none' SVG would fill the corner between the two arms.
std::string CheckSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
           "<circle cx='50' cy='50' r='46' fill='#26A69A'/><path d='M28 52 L44 68 L74 36' fill='none' "
           "stroke='#FFFFFF' stroke-width='12' stroke-linecap='round' stroke-linejoin='round'/></svg>";
}

using scene::MakeScreenButton;

// ---- the title screen ----------------------------------------------------------------------------

using kit::kGold;
using kit::kSoftText;
using kit::kWarmInk;

// The ribbon and bow are drawn last so that they lie over both the box and its lid. The bow's two
// loops both start at (36,20), the top edge of the lid.
std::string GiftIconSvg() {
    return scene::Svg(72, 72,
                      "<rect x='8' y='30' width='56' height='36' rx='6' fill='#FF6E8A' stroke='#FFFFFF' "
                      "stroke-width='4'/>"
                      "<rect x='4' y='20' width='64' height='16' rx='5' fill='#FF8FA6' stroke='#FFFFFF' "
                      "stroke-width='4'/>"
                      "<rect x='31' y='20' width='10' height='46' fill='#FFD54F'/>"
                      "<path d='M36 20 C26 4 12 10 20 20 Z M36 20 C46 4 60 10 52 20 Z' fill='#FFD54F' "
                      "stroke='#FFFFFF' stroke-width='3'/>");
}

// Teeth first, then the disc over their inner ends: a tooth reaches from y = 2 to 18 and the disc
// begins at y = 14, so 4 units overlap and no seam shows. The hub is painted navy, not cut out, so
// it keeps that colour on any plate.
std::string GearIconSvg() {
    std::string teeth;
    // Eight teeth at 45 degree steps around the centre (36,36); i = 2 gives rotate(90 36 36).
    // Count times step must stay 360.
    for (int i = 0; i < 8; ++i)
        teeth += "<rect x='30' y='2' width='12' height='16' rx='3' fill='#FFFFFF' transform='rotate(" +
                 std::to_string(i * 45) + " 36 36)'/>";
    return scene::Svg(72, 72,
                      teeth +
                          "<circle cx='36' cy='36' r='22' fill='#FFFFFF'/>"
                          "<circle cx='36' cy='36' r='9' fill='#2F348A'/>");
}

// The flap is a navy line over the white envelope, in the same colour as the gear's hub, so the
// two icons match on their plates.
std::string MailIconSvg() {
    return scene::Svg(72, 72,
                      "<rect x='6' y='16' width='60' height='42' rx='7' fill='#FFFFFF'/>"
                      "<path d='M10 22 L36 42 L62 22' fill='none' stroke='#2F348A' stroke-width='5' "
                      "stroke-linecap='round' stroke-linejoin='round'/>");
}

// The daily marker: a red dot that says rewards are waiting.
std::string DotSvg() {
    // Radius 17 plus half the 4 unit stroke makes 19, just inside the 40 unit box; a thicker rim
    // would be clipped. The title's sparkles use this picture as their particle too.
    return scene::Svg(40, 40,
                      "<circle cx='20' cy='20' r='17' fill='#FF3B5C' stroke='#FFFFFF' stroke-width='4'/>");
}

// A soft hexagon for the background's drifting motes.
std::string MoteSvg() {
    // Drawn in plain white because its colour and faintness come from the particle system's
    // startColor in BuildBackParticle.
    return scene::Svg(60, 52, "<polygon points='2,26 16,2 44,2 58,26 44,50 16,50' fill='#FFFFFF'/>");
}

// The name of the game over a little honeycomb of blocks.
void BuildLogo(Engine& e, GameObject* parent, Vec2 at) {
    // Title and intro share this logo. Everything hangs under one object, so the positions below
    // are relative to `at` and the whole moves as one.
    GameObject* logo = Make(e, "Logo", parent, {900, 520}, at);
    struct Cell {
        Vec2 at;
        // Selects the block's sprite, its ink and its number together.
        int index;
    };
    // Centres of a flower of seven cells, 150 units across.
    const Cell cells[] = {{{0, 120}, 6},  {{-130, 195}, 1}, {{130, 195}, 3}, {{-130, 45}, 4},
                          {{130, 45}, 2}, {{0, 270}, 0},    {{0, -30}, 9}};
    // Neighbours sit 150 units from the middle cell at (0,120): straight up is (0,270), and
    // (130,195) is 130 across and 75 up, again about 150. Blocks are 150 by 130, so stacked ones
    // keep a 20 unit gap.
    for (const Cell& c : cells) {
        Image* block = MakeImage(e, "Block", logo, BlockSpriteName(c.index), {150, 130}, c.at);
        // Index 0 is block 2 and each step doubles it: index 6 gives 128, index 9 gives 1024. In
        // this logo 1024 is the one value that needs the smaller type.
        const int value = 2 << c.index;
        InkBlockNumber(MakeText(e, "Num", block->gameObject(), {140, 90}, {0, 2}, value >= 1000 ? 44 : 58,
                                std::to_string(value)),
                       c.index)
            ->outlineWidth = 3;
    }
    scene::Outlined(MakeText(e, "Name", logo, {900, 170}, {0, -190}, 156, "NUMIVO", kGold), 8);
    MakeText(e, "Tagline", logo, {900, 60}, {0, -286}, 40, "aim, bounce, merge", kSoftText);
}

// A round icon button with a caption below, the plate of the head-up display's buttons.
Button* MakeRoundButton(Engine& e, GameObject* parent, const char* name, Vec2 at, const char* icon,
                        const char* caption, std::function<void()> operation) {
    // The plate is 150 by 155 for each of these buttons, so callers choose only place, icon,
    // caption and operation. The click runs `operation`; the press effect below is wired
    // separately.
    Button* b = scene::MakeButton(e, name, parent, {150, 155}, at, "hud_round", "hud_round_pressed", false,
                                  std::move(operation));
    Image* picture = MakeImage(e, "Icon", b->gameObject(), icon, {76, 76}, {0, 4});
    // The icon sinks with the plate while the button is held.
    auto* sink = b->gameObject()->AddComponent<ButtonEventControl>();
    auto* trigger = b->gameObject()->AddComponent<EventTrigger>();
    // Both handlers keep raw pointers to the icon's transform and to the sink component. These
    // live on the button and its child, so the icon must not be destroyed while the button can
    // still be pressed.
    RectTransform* iconRect = &picture->gameObject()->transform();
    trigger->Add(EventTrigger::Type::PointerDown,
                 [sink, iconRect](PointerEventData&) { sink->ButtonDown(iconRect); });
    trigger->Add(EventTrigger::Type::PointerUp,
                 [sink, iconRect](PointerEventData&) { sink->ButtonUp(iconRect); });
    // A null caption leaves the label out, as for the settings button. The label's centre lies 106
    // below the button's centre, clear of the plate, whose lower edge is at about 78.
    if (caption) MakeText(e, "Caption", b->gameObject(), {240, 50}, {0, -106}, 34, caption, kSoftText);
    return b;
}

// Reads ctx.ui->settingUI and ctx.ui->dailyUI once, while building, to decide which buttons show
// and how the row is spaced. Those screens must be built before this one; setting the pointers
// later changes nothing here.
void BuildTitleScreen(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    SpriteLibrary& lib = SpriteLibrary::Instance();
    lib.Add("title_gift", GiftIconSvg());
    lib.Add("title_gear", GearIconSvg());
    lib.Add("title_mail", MailIconSvg());
    lib.Add("title_dot", DotSvg());

    GameObject* screen = MakeNamedScreen(ctx, "TitleUI");
    ctx.ui->titleUI = screen;
    auto* title = screen->AddComponent<TitleUI>();
    // The title takes every touch: nothing behind it can be played.
    auto* catcher = screen->AddComponent<Image>();
    catcher->color = Color::Clear();

    // The coins, where every screen shows them: the counter itself opens the coin shop.
    title->coinTxt = kit::MakeCoinCounter(e, screen, scene::Call(&TitleUI::Coin))->count;

    Button* setting = MakeRoundButton(e, screen, "Setting", {-430, 840}, "title_gear", nullptr,
                                      scene::Call(&TitleUI::Setting));
    // The settings screen arrives with its own feature; until then the button stays away.
    setting->gameObject()->SetActive(ctx.ui->settingUI != nullptr);

    BuildLogo(e, screen, {0, 420});

    GameObject* best = Make(e, "Best", screen, {560, 130}, {0, 20});
    auto* well = best->AddComponent<Image>();
    well->SetSprite("end_well");
    well->type = ImageType::Sliced;
    // The plate is decoration, so it stays out of pointer hits.
    well->raycastTarget = false;
    MakeImage(e, "Crown", best, "end_crown", {64, 64}, {-205, 4});
    MakeText(e, "Caption", best, {160, 60}, {-100, 0}, 38, "BEST", kSoftText);
    title->bestScoreTxt = scene::Outlined(MakeText(e, "Score", best, {300, 90}, {100, 0}, 64, "0"), 3);

    Button* play = scene::MakeButton(e, "Play", screen, {620, 190}, {0, -210}, "end_gold", "end_gold_pressed",
                                     true, scene::Call(&TitleUI::Play));
    MakeText(e, "Label", play->gameObject(), {560, 120}, {0, 6}, 92, "PLAY", kWarmInk);

    // The round buttons share the row evenly; the daily one joins once its screen exists.
    const bool hasDaily = ctx.ui->dailyUI != nullptr;
    // With the daily button the row stands at -260, 0 and 260. Without it `first` is -130, and the
    // two remaining buttons stand at -130 and 130, still centred.
    const float rowY = -500, step = 260, first = hasDaily ? -step : -step / 2;
    Button* daily = MakeRoundButton(e, screen, "Daily", {-step, rowY}, "title_gift", "DAILY",
                                    scene::Call(&TitleUI::Daily));
    // The button is built even when hidden, so title->dailyPs below has a parent and is set in
    // either case.
    daily->gameObject()->SetActive(hasDaily);
    // Sparkles and a red dot while rewards remain today.
    title->dailyPs = Make(e, "DailyPs", daily->gameObject(), {150, 150});
    // Dot and sparkles both hang under dailyPs, so switching that one object shows or hides the
    // two together.
    MakeImage(e, "Dot", title->dailyPs, "title_dot", {40, 40}, {52, 54});
    auto* sparkle = Make(e, "Sparkle", title->dailyPs, {1, 1})->AddComponent<ParticleSystem>();
    sparkle->duration = 1;
    sparkle->loop = true;
    sparkle->startLifetime = {0.6f, 1.1f};
    sparkle->startSpeed = {10, 30};
    sparkle->startSize = {10, 22};
    // At 7 a second and a life of 0.6 to 1.1 seconds, about six sparkles are alive at a time.
    sparkle->emission.rateOverTime = 7;
    sparkle->shape.type = ParticleShapeType::Circle;
    sparkle->shape.radius = 70;
    // Sparkles start on the rim of the 70 unit circle, near the plate's edge, which keeps the gift
    // icon readable.
    sparkle->shape.emitFromEdge = true;
    sparkle->startColor = kGold;
    sparkle->overLifetime.colorEnd = Color::White().WithAlpha(0);
    // The sprite is fetched by name, so "title_dot" has to be in the library already; it is added
    // at the top of this function.
    sparkle->sprite = lib.Get("title_dot");

    // First free place in the row: 0 after the daily button, otherwise -130. Record takes it and
    // CS stands one step further right.
    const float next = hasDaily ? first + step : first;
    MakeRoundButton(e, screen, "Record", {next, rowY}, "hud_record", "RECORD", scene::Call(&TitleUI::Record));
    MakeRoundButton(e, screen, "CS", {next + step, rowY}, "title_mail", "SUPPORT", scene::Call(&TitleUI::CS));
}

// The intro: the name of the game while the outside services start.
void BuildIntroScreen(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* screen = MakeNamedScreen(ctx, "IntroUI");
    ctx.ui->introUI = screen;
    screen->AddComponent<IntroUI>();
    auto* backdrop = screen->AddComponent<Image>();
    backdrop->SetSprite("background");
    BuildLogo(e, screen, {0, 200});
    MakeText(e, "Loading", screen, {800, 60}, {0, -420}, 40, "Loading...", kSoftText);
}

// Soft hexagons drifting up behind the screens.
void BuildBackParticle(ScreenContext& ctx, GameObject* background) {
    SpriteLibrary::Instance().Add("title_mote", MoteSvg());
    // Parented to the canvas rather than to a screen, so the motes do not depend on which screen
    // is active. They start low, at y = -1000, along the whole 1080 width.
    GameObject* go = Make(ctx.engine, "BackParticle", ctx.canvas, {1080, 10}, {0, -1000});
    // Placed directly after the background among its siblings, hence drawn over it but under what
    // follows. With no background, the object stays where Make put it.
    if (background) go->SetSiblingIndex(background->GetSiblingIndex() + 1);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->loop = true;
    ps->duration = 4;
    ps->startLifetime = {14, 22};
    ps->startSpeed = {50, 110};
    ps->startSize = {24, 70};
    // Above what the settings can reach: 1.6 a second times the longest life of 22 seconds is
    // about 35. Raising the rate or the lifetime without this cap would thin the stream.
    ps->maxParticles = 40;
    ps->emission.rateOverTime = 1.6f;
    ps->shape.type = ParticleShapeType::Edge;
    ps->shape.length = 1080;
    ps->startColor = Color::Hex(0xB8C0FF, 0.09f);
    ps->sprite = SpriteLibrary::Instance().Get("title_mote");
    ctx.ui->backParticle = go;
}

// The buttons and the check are children of the screen, not of the panel, so their positions count
// from the screen's centre. The panel spans y from -300 to 460: Coin and Ad at -150 lie on it,
// Play at -420 stands below it.
void BuildBoostScreen(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    SpriteLibrary::Instance().Add("boost_check", CheckSvg());
    GameObject* screen = MakeNamedScreen(ctx, "BoostUI");
    ctx.ui->boostUI = screen;
    auto* boost = screen->AddComponent<BoostUI>();
    GameObject* dim = Make(e, "Dim", screen);
    dim->transform().SetStretch();
    dim->AddComponent<Image>()->color = Color::Hex(0x0B0C24, 0.6f);
    transition::MarkBackdrop(dim);

    boost->panel = Make(e, "Panel", screen, {860, 760}, {0, 80});
    auto* card = boost->panel->AddComponent<Image>();
    card->SetSprite("tutorial_card");
    card->type = ImageType::Sliced;
    card->raycastTarget = false;
    MakeText(e, "Title", boost->panel, {800, 90}, {0, 290}, 64, "BOOST", Color::Hex(0xFFD54F));
    MakeText(e, "Text", boost->panel, {760, 120}, {0, 170}, 38, "See the next number for the whole game",
             Color::White().WithAlpha(0.85f))
        ->wrap = true;
    GameObject* preview = Make(e, "Preview", boost->panel, {300, 180}, {0, -14});
    // Sprite index, ink index and text must agree by value = 2 << index: index 2 is "8" here and
    // index 4 is "32" next to it. The texts are literals, so change them along with the indices.
    MakeImage(e, "Now", preview, BlockSpriteName(2), {134, 116}, {-80, 0});
    MakeImage(e, "Next", preview, BlockSpriteName(4), {100, 87}, {90, 10});
    InkBlockNumber(MakeText(e, "NowNum", preview, {120, 70}, {-80, 2}, 46, "8"), 2);
    InkBlockNumber(MakeText(e, "NextNum", preview, {90, 60}, {90, 12}, 34, "32"), 4);
    MakeText(e, "NextLabel", preview, {160, 40}, {90, 82}, 30, "NEXT", Color::White().WithAlpha(0.6f));

    Button* coin = MakeScreenButton<BoostUI>(e, screen, "Coin", {360, 130}, {-200, -150}, "tutorial_pill",
                                             "tutorial_pill_pressed", &BoostUI::Coin);
    boost->coin = coin->gameObject();
    MakeImage(e, "Icon", boost->coin, "coin_badge", {58, 58}, {-80, 0});
    // Taken from BoostUI::kPrice, so the label follows the constant.
    MakeText(e, "Price", boost->coin, {200, 70}, {30, 0}, 52, std::to_string(BoostUI::kPrice));
    Button* ad = MakeScreenButton<BoostUI>(e, screen, "Ad", {360, 130}, {200, -150}, "tutorial_pill",
                                           "tutorial_pill_pressed", &BoostUI::Ad);
    boost->ad = ad->gameObject();
    MakeImage(e, "Icon", boost->ad, "reward_play_ad", {58, 58}, {-90, 0});
    MakeText(e, "Free", boost->ad, {200, 70}, {30, 0}, 48, "FREE");
    // Stands at x = 0, midway between Coin at -200 and Ad at 200, and starts hidden. `check` and
    // `checkRectTran` name the same object.
    boost->check = MakeImage(e, "Check", screen, "boost_check", boost->checkSize, {0, -150})->gameObject();
    boost->checkRectTran = boost->check;
    boost->check->SetActive(false);

    Button* play = MakeScreenButton<BoostUI>(e, screen, "Play", {520, 150}, {0, -420}, "tutorial_button",
                                             "tutorial_button_pressed", &BoostUI::Play);
    MakeText(e, "Label", play->gameObject(), {480, 100}, {0, 4}, 64, "PLAY", Color::Hex(0x4A2600));
}

// Two views share one card: bestScore and collectNumber, with the prompt and the buttons common to
// both. It begins with bestScore visible and collectNumber hidden; whoever switches must turn one
// off when turning the other on, since they overlap.
void BuildRewardScreen(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    SpriteLibrary& lib = SpriteLibrary::Instance();
    lib.Add("reward_crown", CrownSvg());
    lib.Add("reward_rays", RaysSvg());
    lib.Add("reward_play_ad", PlayAdSvg());

    GameObject* screen = MakeNamedScreen(ctx, "RewardUI");
    ctx.ui->rewardUI = screen;
    auto* reward = screen->AddComponent<RewardUI>();
    // A dim backdrop that takes every touch, so the board behind cannot be played.
    GameObject* dim = Make(e, "Dim", screen);
    dim->transform().SetStretch();
    dim->AddComponent<Image>()->color = Color::Hex(0x0B0C24, 0.72f);
    transition::MarkBackdrop(dim);

    GameObject* card = Make(e, "Card", screen, {860, 1000}, {0, 60});
    auto* cardImage = card->AddComponent<Image>();
    cardImage->SetSprite("tutorial_card");
    cardImage->type = ImageType::Sliced;
    cardImage->raycastTarget = false;

    // Added to the card before the two views, so the rays draw behind them. Their centre (0,210)
    // is also the crown's.
    reward->ps2 = Make(e, "Rays", card, {720, 720}, {0, 210});
    MakeImage(e, "Image", reward->ps2, "reward_rays", {720, 720});

    reward->bestScore = Make(e, "BestScore", card, {860, 700});
    MakeText(e, "Title", reward->bestScore, {800, 90}, {0, 400}, 64, "NEW BEST SCORE!", Color::Hex(0xFFD54F));
    reward->crownRectTran =
        MakeImage(e, "Crown", reward->bestScore, "reward_crown", reward->crownSize, {0, 210})->gameObject();
    reward->bestScoreTxt = MakeText(e, "Score", reward->bestScore, {800, 130}, {0, 20}, 110, "0");

    reward->collectNumber = Make(e, "CollectNumber", card, {860, 700});
    MakeText(e, "Title", reward->collectNumber, {800, 90}, {0, 400}, 64, "NEW BLOCK!", Color::Hex(0xFFD54F));
    reward->hexagonImg =
        MakeImage(e, "Block", reward->collectNumber, BlockSpriteName(9), reward->hexagonSize, {0, 120});
    reward->hexagonRectTran = reward->hexagonImg->gameObject();
    // The number is a child of the block's picture, so it follows when the block is moved or
    // scaled. Sprite and ink index 9 match the text: 2 << 9 is 1024.
    reward->hexagonTxtTmp =
        InkBlockNumber(MakeText(e, "Num", reward->hexagonRectTran, {250, 120}, {0, 4}, 70, "1024"), 9);
    reward->hexagonTxtTmp->outlineWidth = 4;
    reward->collectNumber->SetActive(false);

    MakeText(e, "Prompt", card, {800, 60}, {0, -170}, 36, "Collect your coins",
             Color::White().WithAlpha(0.75f));

    // Measured from the screen's centre, since the buttons are not children of the card. They end
    // up at -340 + 60 = -280, above the card's lower edge at -440.
    const float buttonsY = -340;
    reward->coinButton[0] =
        MakeScreenButton<RewardUI>(e, screen, "FreeBtn", {380, 150}, {-205, buttonsY + 60}, "tutorial_pill",
                                   "tutorial_pill_pressed", &RewardUI::FreeBtn);
    reward->coinButton[1] =
        MakeScreenButton<RewardUI>(e, screen, "AdBtn", {380, 150}, {205, buttonsY + 60}, "tutorial_button",
                                   "tutorial_button_pressed", &RewardUI::AdBtn);
    // Index 0 is the free button and index 1 the one with the video, in coinButton, coinTran and
    // coinText alike. The amount is white on the pill and dark brown on the gold plate.
    for (int i = 0; i < 2; ++i) {
        GameObject* b = reward->coinButton[static_cast<std::size_t>(i)]->gameObject();
        reward->coinTran[static_cast<std::size_t>(i)] =
            MakeImage(e, "Coin", b, "coin_badge", {64, 64}, {-90, 0})->gameObject();
        TextLabel* amount = MakeText(e, "Amount", b, {200, 80}, {30, 0}, 58, "0");
        amount->color = i == 0 ? Color::White() : Color::Hex(0x4A2600);
        reward->coinText[static_cast<std::size_t>(i)] = amount;
    }
    MakeImage(e, "Ad", reward->coinButton[1]->gameObject(), "reward_play_ad", {54, 54}, {150, 48});

    // Copied once: ctx.gm->coinTran must be set before this runs. Without a game manager the
    // arrival point stays null.
    reward->coinArrivePoint = ctx.gm ? ctx.gm->coinTran : nullptr;
    // Created last under the screen, so the coin draws over the card and the buttons. It stays
    // inactive until it is needed.
    reward->moveCoin = MakeImage(e, "MoveCoin", screen, "coin_badge", reward->coinSize)->gameObject();
    reward->moveCoin->AddComponent<MoveCoin>()->m_rectTran = &reward->moveCoin->transform();
    reward->moveCoin->SetActive(false);
}

}  // namespace

// The reward screen comes before the boost and shop screens because it registers "reward_play_ad",
// which they show. Keep that order when adding a screen, or move the registration along with it.
void BuildOtherScreens(ScreenContext& ctx) {
    BuildBackParticle(ctx, ctx.refs.background);
    BuildTitleScreen(ctx);
    BuildRewardScreen(ctx);
    BuildBoostScreen(ctx);
    BuildShopScreens(ctx);
    BuildIntroScreen(ctx);
}

}  // namespace numivo
