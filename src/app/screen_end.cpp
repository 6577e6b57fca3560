// The screens at the end of a game and the pause and record screens (see screens.h). Each is a
// dimmed backdrop with a navy card; every button sits directly under its screen object and is
// named after the operation it runs. The pictures are drawn here in code as SVG.
#include "app/screens.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "app/block_art.h"
#include "app/scene_helpers.h"
#include "app/screen_kit.h"
#include "platform/engine.h"
#include "platform/sprite.h"
#include "platform/transition.h"
#include "platform/ui.h"
#include "ui/coin_counter.h"
#include "ui/pause_ui.h"
#include "ui/record_ui.h"
#include "ui/result_ui.h"
#include "ui/revive_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

namespace {

using scene::Make;
using scene::MakeImage;
using scene::MakeText;

using kit::kBodyText;
using kit::kGold;
using kit::kInk;
using kit::kSoftText;

// ---- pictures -----------------------------------------------------------------------------------

using scene::Svg;

// The dark shape lies 6 lower than the card and shows as a shadow along its bottom edge. A side
// corner takes 46 units, the 2 of margin plus the radius of 44, which fits in the slice border of
// 48 that AddEndSprites gives it.
std::string CardSvg() {
    return Svg(128, 128,
               "<rect x='2' y='8' width='124' height='118' rx='44' fill='#070820' fill-opacity='0.55'/>"
               "<rect x='2' y='2' width='124' height='118' rx='44' fill='#272B70' stroke='#FFFFFF' "
               "stroke-opacity='0.18' stroke-width='3'/>");
}

// A softer inner panel for rows of figures.
std::string WellSvg() {
    // The corner takes 32 units, 2 of margin plus the radius of 30, so the slice border of 34
    // keeps it round at any panel width. A larger radius here needs a larger border in
    // AddEndSprites.
    return Svg(96, 96,
               "<rect x='2' y='2' width='92' height='92' rx='30' fill='#181B52' stroke='#FFFFFF' "
               "stroke-opacity='0.08' stroke-width='2'/>");
}

// A big pill button with a lip, nine-sliced; pressed, it sits down on the lip.
std::string PillSvg(const char* top, const char* bottom, const char* lip, bool pressed) {
    // The face is 104 high and the lip ends at 118. At y 2 the face ends at 106 and 12 units of
    // lip show; pressed, it drops by 8 to end at 114 and 4 units are left. The pressed picture
    // also loses the highlight strip.
    const int y = pressed ? 10 : 2;
    // Large enough for the markup with the short colour codes passed in. The call is bounded by
    // the buffer's size, so longer text would be cut off and give a broken picture, not an
    // overrun.
    char body[640];
    std::snprintf(
        body, sizeof body,
        "<defs><linearGradient id='b' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='%s'/>"
        "<stop offset='1' stop-color='%s'/></linearGradient></defs>"
        "<rect x='2' y='12' width='196' height='106' rx='52' fill='%s'/>"
        "<rect x='2' y='%d' width='196' height='104' rx='52' fill='url(#b)'/>%s",
        top, bottom, lip, y,
        pressed ? ""
                : "<rect x='30' y='12' width='140' height='22' rx='11' fill='#FFFFFF' "
                  "fill-opacity='0.3'/>");
    return Svg(200, 120, body);
}

// Icons drawn in a 120 x 120 box, white strokes.
const char* kIconHome =
    "<path d='M32 60 L60 36 L88 60 M40 54 V86 H80 V54' fill='none' stroke='#FFFFFF' stroke-width='9' "
    "stroke-linecap='round' stroke-linejoin='round'/><rect x='53' y='66' width='14' height='20' "
    "fill='#FFFFFF'/>";
const char* kIconReplay =
    "<path d='M84 62 A25 25 0 1 1 74 40' fill='none' stroke='#FFFFFF' stroke-width='9' "
    "stroke-linecap='round'/><polygon points='66,26 88,36 70,52' fill='#FFFFFF'/>";
const char* kIconClose =
    "<path d='M42 42 L78 78 M78 42 L42 78' stroke='#FFFFFF' stroke-width='11' stroke-linecap='round'/>";
const char* kIconSound =
    "<polygon points='30,50 44,50 62,34 62,86 44,70 30,70' fill='#FFFFFF' stroke='#FFFFFF' stroke-width='4' "
    "stroke-linejoin='round'/><path d='M72 48 Q80 60 72 72 M80 40 Q94 60 80 80' fill='none' stroke='#FFFFFF' "
    "stroke-width='7' stroke-linecap='round'/>";
const char* kIconMusic =
    "<path d='M52 78 V36 L84 30 V72' fill='none' stroke='#FFFFFF' stroke-width='8' stroke-linejoin='round'/>"
    "<ellipse cx='44' cy='80' rx='11' ry='9' fill='#FFFFFF'/><ellipse cx='76' cy='74' rx='11' ry='9' "
    "fill='#FFFFFF'/>";
const char* kIconVibrate =
    "<rect x='44' y='30' width='32' height='60' rx='7' fill='none' stroke='#FFFFFF' stroke-width='7'/>"
    "<path d='M32 46 L26 52 L32 60 L26 68 M88 46 L94 52 L88 60 L94 68' fill='none' stroke='#FFFFFF' "
    "stroke-width='5' stroke-linecap='round' stroke-linejoin='round'/>";
const char* kIconRecord =
    "<rect x='32' y='62' width='14' height='26' rx='3' fill='#FFFFFF'/><rect x='53' y='44' width='14' "
    "height='44' rx='3' fill='#FFFFFF'/><rect x='74' y='30' width='14' height='58' rx='3' fill='#FFFFFF'/>";
// Used twice: on the round share button and, without a button round it, as the glyph on the record
// screen's wide one.
const char* kIconShare =
    "<circle cx='80' cy='36' r='11' fill='#FFFFFF'/><circle cx='40' cy='60' r='11' fill='#FFFFFF'/>"
    "<circle cx='80' cy='84' r='11' fill='#FFFFFF'/><path d='M80 36 L40 60 L80 84' fill='none' "
    "stroke='#FFFFFF' stroke-width='7'/>";
// The same line drawn twice: 14 wide in a dark tone, then 8 wide in red on top. That leaves a dark
// edge of 3 on either side, which parts the slash from the white icon beneath.
const char* kSlash =
    "<path d='M30 30 L90 90' stroke='#2A2D5E' stroke-width='14' stroke-linecap='round'/>"
    "<path d='M30 30 L90 90' stroke='#FF6E8A' stroke-width='8' stroke-linecap='round'/>";

// A round button with an icon; pressed, it sits down on its lip. `off` draws a switched-off look:
// grey, with a red slash across the icon.
std::string RoundSvg(const char* top, const char* bottom, const char* lip, const char* icon, bool pressed,
                     bool off = false) {
    // The face's centre moves from 58 to 64. The lip is a circle of the same radius at 64, so a
    // pressed face covers it completely and the button looks pushed right down.
    const int dy = pressed ? 6 : 0;
    char body[512];
    // With `off` set the three colours passed in are ignored in favour of fixed greys, so a caller
    // may leave them empty.
    std::snprintf(
        body, sizeof body,
        "<defs><linearGradient id='r' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='%s'/>"
        "<stop offset='1' stop-color='%s'/></linearGradient></defs>"
        "<circle cx='60' cy='64' r='54' fill='%s'/><circle cx='60' cy='%d' r='54' fill='url(#r)'/>",
        off ? "#8A8FB8" : top, off ? "#5D6190" : bottom, off ? "#3B3F6E" : lip, 58 + dy);
    char shift[64];
    // Icons are drawn about the centre of a 120 box, at 60. Shifting by dy - 2 puts them at 58, or
    // at 64 when pressed, which is the face's own centre, so icon and face move as one.
    std::snprintf(shift, sizeof shift, "<g transform='translate(0 %d)'>", dy - 2);
    // The icon is joined on as a string, outside the fixed buffer, so its length is not limited by
    // it. The slash comes after the icon, to lie on top, and inside the same group, to move with
    // it.
    return Svg(120, 124, std::string(body) + shift + icon + (off ? kSlash : "") + "</g>");
}

// "Watch a video": a play triangle in a rounded screen.
std::string AdIconSvg() {
    return Svg(64, 64,
               "<rect x='4' y='10' width='56' height='44' rx='10' fill='#FFFFFF'/>"
               "<polygon points='26,22 44,32 26,42' fill='#2E9E5B'/>");
}

std::string CrownSvg() {
    return Svg(64, 64,
               "<polygon points='6,50 10,18 24,34 32,12 40,34 54,18 58,50' fill='#FFD54F' "
               "stroke='#B87800' stroke-width='3' stroke-linejoin='round'/>");
}

// The small "ad choices" mark of the native advertisement.
std::string AdChoiceSvg() {
    return Svg(40, 40,
               "<circle cx='20' cy='20' r='17' fill='none' stroke='#A9AEE8' stroke-width='3'/>"
               "<polygon points='15,12 28,20 15,28' fill='#A9AEE8'/>");
}

std::string AdPlaceholderSvg() {
    return Svg(128, 128,
               "<rect x='4' y='4' width='120' height='120' rx='26' fill='#3D4295'/>"
               "<polygon points='46,36 92,64 46,92' fill='#FFFFFF' fill-opacity='0.7'/>");
}

// Registers the pictures shared by these screens and by the screens around the title. Each button
// look comes as a pair, the name and the name with "_pressed", because the kit's MakeButton builds
// the second name from the first; a missing half would leave a button without its pressed picture.
void AddEndSprites() {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    lib.Add("end_card", CardSvg(), {}, {48, 48, 48, 48});
    lib.Add("end_well", WellSvg(), {}, {34, 34, 34, 34});
    // The pill's round ends reach 54 units in from the sides, 2 of margin plus the radius of 52.
    // The borders of 58 to 60 enclose them, so a 620 wide button stretches the straight middle and
    // not the ends.
    const Vec4 pill{60, 60, 60, 58};
    lib.Add("end_gold", PillSvg("#FFE27A", "#FFB300", "#A86A00", false), {}, pill);
    lib.Add("end_gold_pressed", PillSvg("#F2C94C", "#E09A00", "#A86A00", true), {}, pill);
    lib.Add("end_green", PillSvg("#7FE0A0", "#2EA85E", "#1B6B3A", false), {}, pill);
    lib.Add("end_green_pressed", PillSvg("#6CCB8C", "#268F50", "#1B6B3A", true), {}, pill);
    lib.Add("end_blue", PillSvg("#7FA8FF", "#4A64E0", "#283A96", false), {}, pill);
    lib.Add("end_blue_pressed", PillSvg("#6E94EC", "#3F56C4", "#283A96", true), {}, pill);
    struct RoundIcon {
        const char* name;
        const char* icon;
    };
    // The plain round buttons share one blue look and differ in their icon. Adding a name and icon
    // to this list registers both states, "end_" plus the name and the same with "_pressed".
    for (const RoundIcon& r :
         {RoundIcon{"home", kIconHome}, RoundIcon{"replay", kIconReplay}, RoundIcon{"close", kIconClose},
          RoundIcon{"record", kIconRecord}, RoundIcon{"share", kIconShare}}) {
        lib.Add(std::string("end_") + r.name, RoundSvg("#7FA8FF", "#4A64E0", "#283A96", r.icon, false));
        lib.Add(std::string("end_") + r.name + "_pressed",
                RoundSvg("#6E94EC", "#3F56C4", "#283A96", r.icon, true));
    }
    // The three switches need an off look as well, so they go through AddSwitchSprites, which
    // registers four pictures for each base name.
    for (const RoundIcon& r :
         {RoundIcon{"sfx", kIconSound}, RoundIcon{"bgm", kIconMusic}, RoundIcon{"vib", kIconVibrate}})
        kit::AddSwitchSprites(std::string("end_") + r.name, r.icon);
    lib.Add("end_share_glyph", Svg(120, 120, kIconShare));
    lib.Add("end_ad", AdIconSvg());
    lib.Add("end_crown", CrownSvg());
    lib.Add("end_adchoice", AdChoiceSvg());
    lib.Add("end_adicon", AdPlaceholderSvg());
}

// ---- building blocks ----------------------------------------------------------------------------

}  // namespace

namespace kit {

// Call this before adding the rest of a screen: children made later draw above earlier ones, so a
// backdrop added last would darken the card and the buttons. It stretches with the screen object
// and is reported to the transition code as the backdrop.
void MakeBackdrop(Engine& engine, GameObject* screen) {
    GameObject* dim = engine.CreateObject("Dim", screen);
    dim->transform().SetStretch();
    dim->AddComponent<Image>()->color = Color::Hex(0x0B0C26, 0.82f);
    transition::MarkBackdrop(dim);
}

GameObject* MakePanel(Engine& engine, const std::string& name, GameObject* parent, const char* sprite,
                      Vec2 size, Vec2 at) {
    GameObject* card = Make(engine, name, parent, size, at);
    auto* plate = card->AddComponent<Image>();
    plate->SetSprite(sprite);
    plate->type = ImageType::Sliced;
    // A panel is decoration and takes no touches itself; the buttons on it are separate objects
    // with their own images.
    plate->raycastTarget = false;
    return card;
}

Button* MakeButton(Engine& engine, const std::string& name, GameObject* screen, Vec2 size, Vec2 at,
                   const std::string& sprite, bool sliced, std::function<void()> operation) {
    // The pressed picture's name is derived here, so callers pass the plain name, as in "end_gold"
    // for "end_gold" and "end_gold_pressed". `sliced` is true for the pills, which stretch, and
    // false for the round pictures, which are scaled whole.
    return scene::MakeButton(engine, name, screen, size, at, sprite, sprite + "_pressed", sliced,
                             std::move(operation));
}

Button* MakeRoundButton(Engine& engine, const std::string& name, GameObject* screen, Vec2 at,
                        const std::string& sprite, const std::string& caption,
                        std::function<void()> operation) {
    // The size is the 120 by 124 drawing enlarged by 1.25, which keeps the circle round.
    Button* b = MakeButton(engine, name, screen, {150, 155}, at, sprite, false, std::move(operation));
    // The caption is a child of the button, so it moves and hides with it. The button ends 77.5
    // below its centre and the caption's box starts at 81 below, just clear of it. An empty
    // caption makes no label at all.
    if (!caption.empty())
        MakeText(engine, "Caption", b->gameObject(), {240, 50}, {0, -106}, 34, caption, kSoftText);
    return b;
}

namespace {

// A circle in a square picture; slicing it pulls the two halves apart into a pill of the counter's
// width. The pressed form differs in a lighter fill and does not move.
std::string CounterSvg(bool pressed) {
    return Svg(96, 96,
               std::string("<rect x='2' y='2' width='92' height='92' rx='46' fill='") +
                   (pressed ? "#23276A" : "#15174A") +
                   "' fill-opacity='0.92' stroke='#FFD54F' stroke-opacity='0.35' stroke-width='3'/>");
}

std::string PlusSvg() {
    return Svg(48, 48,
               "<circle cx='24' cy='24' r='22' fill='#4CD964' stroke='#FFFFFF' stroke-width='3'/>"
               "<rect x='13' y='21' width='22' height='6' rx='3' fill='#FFFFFF'/>"
               "<rect x='21' y='13' width='6' height='22' rx='3' fill='#FFFFFF'/>");
}

std::string CheckSvg() {
    return Svg(96, 96,
               "<circle cx='48' cy='48' r='44' fill='#4CD964' stroke='#FFFFFF' stroke-width='5'/>"
               "<path d='M27 50 L42 64 L70 34' fill='none' stroke='#FFFFFF' stroke-width='11' "
               "stroke-linecap='round' stroke-linejoin='round'/>");
}

// Its pictures come with the counter, whichever screen is built first.
void AddCounterSprites() {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    // The four pictures are registered together, so finding the first stands for the whole set.
    // That lets MakeCoinCounter and MakeCollectedMark call this freely without drawing the
    // pictures again.
    if (lib.Has("coin_counter")) return;
    lib.Add("coin_counter", CounterSvg(false), {}, {46, 46, 46, 46});
    lib.Add("coin_counter_pressed", CounterSvg(true), {}, {46, 46, 46, 46});
    lib.Add("coin_counter_plus", PlusSvg());
    lib.Add("collected_check", CheckSvg());
}

}  // namespace

// Gives one of two forms of the same counter. With `toShop` it is a button named "Coin" that
// carries a plus; without it, a plain panel named "CoinCounter". The parts added afterwards are
// the same, so callers can treat the returned component alike in both cases.
CoinCounter* MakeCoinCounter(Engine& engine, GameObject* screen, std::function<void()> toShop) {
    AddCounterSprites();
    GameObject* go = nullptr;
    // An empty function counts as false, which is how the default of no shop is recognised. It has
    // to be tested before the move below, after which its content can no longer be relied on.
    if (toShop) {
        go = scene::MakeButton(engine, "Coin", screen, kCoinCounterSize, kCoinCounterAt, "coin_counter",
                               "coin_counter_pressed", true, std::move(toShop))
                 ->gameObject();
        MakeImage(engine, "Plus", go, "coin_counter_plus", {52, 52}, {132, 0});
    } else {
        go = MakePanel(engine, "CoinCounter", screen, "coin_counter", kCoinCounterSize, kCoinCounterAt);
    }
    auto* counter = go->AddComponent<CoinCounter>();
    // The group sits on the counter's own object, so it covers the icon, the count and the plus,
    // but not the flying coins, which hang on the screen.
    counter->group = go->AddComponent<CanvasGroup>();
    counter->icon = MakeImage(engine, "Icon", go, "coin_badge", {66, 66}, kCoinCounterIconAt);
    counter->count = MakeText(engine, "Count", go, {186, 70}, {14, 0}, 46, "0", kGold);
    counter->count->alignment = TextAlign::MiddleLeft;
    // The coins are children of the screen, not of the counter, so they can be placed anywhere on
    // it in the screen's own coordinates. They start hidden and take no touches, so a coin passing
    // over a button does not block it.
    for (int i = 0; i < CoinCounter::kFlyingCoins; ++i) {
        Image* coin = MakeImage(engine, "FlyingCoin", screen, "coin_badge", {60, 60});
        coin->raycastTarget = false;
        coin->gameObject()->SetActive(false);
        counter->coins[static_cast<std::size_t>(i)] = coin;
    }
    return counter;
}

GameObject* MakeCollectedMark(Engine& engine, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                              const std::string& caption) {
    // Needs the check picture, which comes with the counter's set, and "end_well", which
    // AddEndSprites registers. Asking for the counter's set here lets a mark be made before any
    // counter.
    AddCounterSprites();
    GameObject* mark = MakePanel(engine, name, parent, "end_well", size, at);
    // Dimmed, and opaque: the offer it replaces does not show through.
    if (auto* plate = mark->GetComponent<Image>()) plate->color = Color::Hex(0xB4B8D8);
    // A wide plate has the check before the caption, a tall one above it.
    const bool tall = size.y > size.x * 0.6f;
    // The check scales with the plate up to a limit. For 250 by 340 it is the smaller of 112.5 and
    // 110, so 110; for 560 by 130 the smaller of 71.5 and 72, so 71.5.
    const float side = tall ? std::min(size.x * 0.45f, 110.0f) : std::min(size.y * 0.55f, 72.0f);
    // On a wide plate the check starts 40 in from the left edge. At 560 by 130 its centre is -280
    // + 35.75 + 40 = -204.25 and its right edge -168.5.
    const Vec2 checkAt = tall ? Vec2{0, 10} : Vec2{-size.x * 0.5f + side * 0.5f + 40, 0};
    // On the same wide plate the caption's centre is 55.75 and its box 408.5 wide, so it runs from
    // -148.5 to 260: 20 after the check and 20 before the right edge. The offsets here and the 80
    // taken from the width belong together. On a tall plate the caption sits 40 above the bottom
    // edge.
    const Vec2 captionAt = tall ? Vec2{0, -size.y * 0.5f + 40} : Vec2{side * 0.5f + 20, 0};
    const Vec2 captionBox = tall ? Vec2{size.x - 16, 50} : Vec2{size.x - side - 80, size.y * 0.6f};
    MakeImage(engine, "Check", mark, "collected_check", {side, side}, checkAt);
    MakeText(engine, "Caption", mark, captionBox, captionAt, tall ? 32.0f : std::min(size.y * 0.34f, 48.0f),
             caption, kSoftText);
    // Returned hidden. The caller keeps the object and shows it once the offer has been taken.
    mark->SetActive(false);
    return mark;
}

// The four suffixes are a contract with the pause and settings screens, which build the same names
// from the same base. Gold means on. The off pictures pass empty colours because RoundSvg replaces
// them with its greys.
void AddSwitchSprites(const std::string& base, const std::string& icon) {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    lib.Add(base + "_on", RoundSvg("#FFE27A", "#FFB300", "#A86A00", icon.c_str(), false));
    lib.Add(base + "_on_pressed", RoundSvg("#F2C94C", "#E09A00", "#A86A00", icon.c_str(), true));
    lib.Add(base + "_off", RoundSvg("", "", "", icon.c_str(), false, true));
    lib.Add(base + "_off_pressed", RoundSvg("", "", "", icon.c_str(), true, true));
}

}  // namespace kit

namespace {

using kit::MakeBackdrop;
using kit::MakeButton;
using kit::MakeCoinCounter;
using kit::MakePanel;
using kit::MakeRoundButton;

TextLabel* Outlined(TextLabel* t) {
    return scene::Outlined(t, 4);
}

// A labelled figure inside a card: a caption above, the value below.
TextLabel* MakeFigure(Engine& engine, GameObject* parent, const std::string& name, Vec2 at,
                      const std::string& caption, float valueSize, Color color) {
    // The parts scale with the value's size. At 72 the caption's box covers 28.4 to 72.4 and the
    // value's -66.8 to 26.8, so they just miss each other. The gap is 0.05 times the size less 2,
    // so below a size of 40 the boxes begin to overlap.
    GameObject* box = Make(engine, name, parent, {440, 40 + valueSize * 1.4f}, at);
    MakeText(engine, "Caption", box, {440, 44}, {0, valueSize * 0.7f}, 34, caption, kSoftText);
    // Returns the value's label, the part a screen updates; the caption is fixed. The "0" stands
    // until a value is set.
    return Outlined(MakeText(engine, "Value", box, {440, valueSize * 1.3f}, {0, -20}, valueSize, "0", color));
}

using scene::Call;

// ---- the screens --------------------------------------------------------------------------------

void BuildPause(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "PauseUI");
    ctx.ui->pauseUI = s;
    MakeBackdrop(e, s);
    MakePanel(e, "Card", s, "end_card", {900, 1060}, {0, 40});
    Outlined(MakeText(e, "Title", s, {800, 100}, {0, 470}, 80, "PAUSED", kGold));
    // The component is added before the buttons because the loop below stores buttons and looks in
    // its fields.
    auto* pause = s->AddComponent<PauseUI>();

    MakePanel(e, "Settings", s, "end_well", {780, 300}, {0, 200});
    // Ties one switch to its operation and to the two PauseUI fields it fills, so that the loop
    // body is the same for the three. SettingUI's table works alike, but spaces its switches by
    // index where this one gives x directly.
    struct Toggle {
        const char* name;
        const char* look;
        const char* caption;
        float x;
        void (PauseUI::*operation)();
        Button* PauseUI::*button;
        PauseUI::ToggleLooks PauseUI::*looks;
    };
    for (const Toggle& t :
         {Toggle{"Sfx", "end_sfx", "SOUND", -240, &PauseUI::Sfx, &PauseUI::sfxBtn, &PauseUI::sfxImg},
          Toggle{"Bgm", "end_bgm", "MUSIC", 0, &PauseUI::Bgm, &PauseUI::bgmBtn, &PauseUI::bgmImg},
          Toggle{"Vib", "end_vib", "VIBRATION", 240, &PauseUI::Vib, &PauseUI::vibBtn, &PauseUI::vibImg}}) {
        const std::string base = t.look;
        // The button starts with the "on" picture whatever the saved setting is; the four names
        // stored next let PauseUI change it to the state that applies.
        pause->*t.button =
            MakeRoundButton(e, t.name, s, {t.x, 230}, base + "_on", t.caption, Call(t.operation));
        pause->*t.looks = {base + "_on", base + "_on_pressed", base + "_off", base + "_off_pressed"};
    }

    // The home button and its pair of picture names are kept in PauseUI so that its look can be
    // changed later. The restart button beside it needs no such access and is not kept.
    pause->homeBtn = MakeRoundButton(e, "Home", s, {-170, -90}, "end_home", "HOME", Call(&PauseUI::Home));
    pause->homeSprite = {"end_home", "end_home_pressed"};
    MakeRoundButton(e, "Replay", s, {170, -90}, "end_replay", "RESTART", Call(&PauseUI::Replay));
    // The operation is called Exit because it leaves the pause screen; to the player the button
    // reads CONTINUE.
    Button* resume = MakeButton(e, "Exit", s, {620, 150}, {0, -340}, "end_gold", true, Call(&PauseUI::Exit));
    MakeText(e, "Label", resume->gameObject(), {560, 90}, {0, 4}, 60, "CONTINUE", kInk);
}

void BuildRevive(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "ReviveUI");
    ctx.ui->reviveUI = s;
    MakeBackdrop(e, s);
    auto* revive = s->AddComponent<ReviveUI>();
    // Passing an operation makes this counter a button, unlike those on the other screens here.
    // ReviveUI keeps just the count's label and not the counter component.
    revive->coinTxt = MakeCoinCounter(e, s, Call(&ReviveUI::Coin))->count;

    MakePanel(e, "Card", s, "end_card", {900, 1100}, {0, 20});
    Outlined(MakeText(e, "Title", s, {820, 100}, {0, 480}, 80, "CONTINUE?", kGold));
    MakeText(e, "Hint", s, {820, 60}, {0, 400}, 38, "Clear the bottom rows and keep going", kBodyText);
    // The two figures are children of this well, so their positions count from its centre, and the
    // crown at (190, 110) sits straight above the BEST caption.
    GameObject* figures = MakePanel(e, "Scores", s, "end_well", {780, 300}, {0, 190});
    revive->currentScoreTxt = MakeFigure(e, figures, "Score", {-190, 10}, "SCORE", 72, Color::White());
    revive->bestScoreTxt = MakeFigure(e, figures, "Best", {190, 10}, "BEST", 72, kGold);
    MakeImage(e, "Crown", figures, "end_crown", {52, 52}, {190, 110});

    Button* pay =
        MakeButton(e, "CoinRevive", s, {620, 150}, {0, -60}, "end_gold", true, Call(&ReviveUI::CoinRevive));
    MakeText(e, "Label", pay->gameObject(), {300, 80}, {-120, 4}, 54, "REVIVE", kInk);
    MakeImage(e, "Coin", pay->gameObject(), "coin_badge", {64, 64}, {60, 4});
    // The price is left-aligned in a box that starts at x 100, just after the coin's right edge at
    // 92, so it stays next to the coin whatever its length. The "100" is a starting text; ReviveUI
    // holds the label to set the real price.
    revive->reviveCoinTxt = MakeText(e, "Price", pay->gameObject(), {170, 80}, {185, 4}, 54, "100", kInk);
    revive->reviveCoinTxt->alignment = TextAlign::MiddleLeft;

    Button* ad =
        MakeButton(e, "AdRevive", s, {620, 150}, {0, -240}, "end_green", true, Call(&ReviveUI::AdRevive));
    MakeImage(e, "Icon", ad->gameObject(), "end_ad", {70, 70}, {-190, 4});
    MakeText(e, "Label", ad->gameObject(), {420, 80}, {40, 4}, 50, "FREE REVIVE", Color::White());
    // The whole button is kept, not just its label, so the offer can be hidden together with its
    // icon and text.
    revive->adbtn = ad->gameObject();

    Button* no = MakeButton(e, "Exit", s, {420, 110}, {0, -420}, "end_blue", true, Call(&ReviveUI::Exit));
    MakeText(e, "Label", no->gameObject(), {380, 70}, {0, 4}, 44, "NO THANKS", Color::White());
}

void BuildResult(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "ResultUI");
    ctx.ui->resultUI = s;
    MakeBackdrop(e, s);
    auto* result = s->AddComponent<ResultUI>();
    // No operation is passed, so this is the plain counter. ResultUI keeps the component and, in
    // coinTxt, the same count label again.
    result->coins = MakeCoinCounter(e, s);
    result->coinTxt = result->coins->count;

    // The card with the game's figures fills the upper half; the buttons sit in the thumb's reach
    // below it, the native advertisement under them.
    MakePanel(e, "Card", s, "end_card", {900, 860}, {0, 350});
    Outlined(MakeText(e, "Title", s, {820, 100}, {0, 680}, 80, "GAME OVER", kGold));
    result->scoreTxt = MakeFigure(e, s, "Score", {0, 480}, "SCORE", 120, Color::White());
    GameObject* best = MakePanel(e, "Best", s, "end_well", {520, 110}, {0, 280});
    MakeImage(e, "Crown", best, "end_crown", {56, 56}, {-190, 2});
    MakeText(e, "Caption", best, {160, 60}, {-90, 0}, 36, "BEST", kSoftText);
    // The value has a label of its own rather than MakeFigure, because this row sets crown,
    // caption and number side by side instead of one above the other.
    result->bestScoreTxt = MakeText(e, "Value", best, {260, 70}, {110, 0}, 52, "0", kGold);

    Button* ad = MakeButton(e, "Adbtn", s, {560, 130}, {0, 70}, "end_green", true, Call(&ResultUI::Adbtn));
    MakeImage(e, "Icon", ad->gameObject(), "end_ad", {62, 62}, {-190, 4});
    MakeText(e, "Label", ad->gameObject(), {250, 70}, {-20, 4}, 46, "+100", Color::White());
    MakeImage(e, "Coin", ad->gameObject(), "coin_badge", {58, 58}, {130, 4});
    result->adBtn = ad->gameObject();
    result->adCollected = kit::MakeCollectedMark(e, "AdCollected", s, {560, 130}, {0, 110}, "COLLECTED");

    Button* replay =
        MakeButton(e, "Replay", s, {640, 160}, {0, -250}, "end_gold", true, Call(&ResultUI::Replay));
    MakeText(e, "Label", replay->gameObject(), {580, 90}, {0, 4}, 62, "PLAY AGAIN", kInk);
    // The three round buttons stand 250 apart, and their captions end at about -601. The
    // advertisement's card starts at -645, so lowering this row by more than 44 would run it into
    // the card.
    MakeRoundButton(e, "Exit", s, {-250, -470}, "end_home", "HOME", Call(&ResultUI::Exit));
    MakeRoundButton(e, "Record", s, {0, -470}, "end_record", "RECORDS", Call(&ResultUI::Record));
    MakeRoundButton(e, "ShareBtn", s, {250, -470}, "end_share", "SHARE", Call(&ResultUI::ShareBtn));

    // The native advertisement's card; the advertising service fills it in and shows it once an
    // advertisement has come.
    GameObject* adCard = MakePanel(e, "NativeAd", s, "end_well", {900, 250}, {0, -770});
    result->adIcon = MakeImage(e, "Icon", adCard, "end_adicon", {180, 180}, {-320, 0});
    result->adChoiceIcon = MakeImage(e, "AdChoice", adCard, "end_adchoice", {40, 40}, {420, 100});
    MakeText(e, "AdTag", adCard, {80, 40}, {360, 96}, 28, "AD", kSoftText);
    result->adHeadLine = MakeText(e, "HeadLine", adCard, {560, 60}, {90, 75}, 40, "", kGold);
    result->adHeadLine->alignment = TextAlign::MiddleLeft;
    result->adBody = MakeText(e, "Body", adCard, {560, 80}, {90, 10}, 30, "", kBodyText);
    result->adBody->alignment = TextAlign::MiddleLeft;
    result->adBody->style = FontStyle::Regular;
    result->adBody->wrap = true;
    // The operation is empty, so a press on this button runs nothing of the game's own. Its label
    // is what ResultUI keeps, as buttonTxt.
    Button* cta = MakeButton(e, "CallToAction", adCard, {260, 80}, {260, -75}, "end_gold", true, [] {});
    result->buttonTxt = MakeText(e, "ButtonTxt", cta->gameObject(), {240, 60}, {0, 3}, 34, "", kInk);
    // These five parts must take touches. The list's type is written out because it mixes images
    // and labels, from which no common type could be deduced; both convert to Graphic*.
    for (Graphic* g : std::initializer_list<Graphic*>{result->adIcon, result->adChoiceIcon,
                                                      result->adHeadLine, result->adBody, result->buttonTxt})
        g->raycastTarget = true;
    adCard->SetActive(false);
}

void BuildRecord(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* s = MakeNamedScreen(ctx, "RecordUI");
    ctx.ui->recordUI = s;
    MakeBackdrop(e, s);
    auto* record = s->AddComponent<RecordUI>();
    MakePanel(e, "Card", s, "end_card", {960, 1560}, {0, -20});
    Outlined(MakeText(e, "Title", s, {800, 100}, {0, 660}, 80, "RECORDS", kGold));
    // Drawn whole, not sliced, at the picture's own size. It lies inside the card's top right
    // corner, which is at (480, 760).
    MakeButton(e, "Exit", s, {120, 124}, {400, 700}, "end_close", false, Call(&RecordUI::Exit));

    GameObject* top = MakePanel(e, "Totals", s, "end_well", {860, 220}, {0, 470});
    // The three figures share the well in steps of 280 about its centre. Size 56 keeps the
    // captions clear of the values, as MakeFigure needs at least 40.
    record->coinTxt = MakeFigure(e, top, "Coins", {-280, 0}, "COINS", 56, kGold);
    record->bestScoreTxt = MakeFigure(e, top, "Best", {0, 0}, "BEST SCORE", 56, Color::White());
    record->playTxt = MakeFigure(e, top, "Plays", {280, 0}, "GAMES", 56, Color::White());

    // Two columns of five: the block (1024 up to 524288) and how often it was made.
    MakeText(e, "Collection", s, {800, 60}, {0, 310}, 40, "BLOCKS MADE", kSoftText);
    // Entries 0 to 4 fill the left column from the top and 5 to 9 the right. The rows are 150
    // apart from 200 down to -400; at 136 high they leave gaps of 14. For example, entry 7 is at x
    // 220, y -100.
    for (int i = 0; i < 10; ++i) {
        const float x = i < 5 ? -220.0f : 220.0f;
        const float y = 200.0f - static_cast<float>(i % 5) * 150.0f;
        GameObject* row = MakePanel(e, "Block " + std::to_string(i), s, "end_well", {420, 136}, {x, y});
        // A block's index goes up by one with each doubling from 2, so 1024 has index 9 and entry
        // i has 9 + i. The last entry reaches 18, the highest index the colour tables hold.
        Image* block = MakeImage(e, "Block", row, BlockSpriteName(9 + i), {150, 130}, {-122, 0});
        // Doubles with each entry: 1024 << 0 is 1024, 1024 << 7 is 131072 and 1024 << 9 is 524288.
        // From six digits on, the text size drops from 36 to 31 to fit the 142 wide box.
        const std::string number = std::to_string(1024 << i);
        TextLabel* value = InkBlockNumber(
            MakeText(e, "Num", block->gameObject(), {142, 56}, {0, 1}, number.size() > 5 ? 31 : 36, number),
            9 + i);
        // Set after the inking so that this width stands, whatever InkBlockNumber chose; the
        // digits are small here and a thick outline would fill them in.
        value->outlineWidth = 2;
        MakeText(e, "Times", row, {40, 60}, {10, 0}, 36, "x", kSoftText);
        TextLabel* count = MakeText(e, "Count", row, {180, 70}, {110, 0}, 50, "0", Color::White());
        count->alignment = TextAlign::MiddleLeft;
        // The slot is the entry's number, so RecordUI must keep its counts in the same order,
        // beginning with 1024.
        record->collectionTxt[static_cast<std::size_t>(i)] = count;
    }
    Button* share =
        MakeButton(e, "ShareBtn", s, {560, 140}, {0, -650}, "end_blue", true, Call(&RecordUI::ShareBtn));
    MakeImage(e, "Icon", share->gameObject(), "end_share_glyph", {100, 100}, {-170, 4});
    MakeText(e, "Label", share->gameObject(), {320, 80}, {40, 4}, 52, "SHARE", Color::White());
}

}  // namespace

// The pictures go in first, since the screens refer to them by name. The screens do not depend on
// one another; their order here is the order in which they enter ctx.refs.screens.
void BuildEndScreens(ScreenContext& ctx) {
    AddEndSprites();
    BuildPause(ctx);
    BuildRevive(ctx);
    BuildResult(ctx);
    BuildRecord(ctx);
}

}  // namespace numivo
