// The tutorial's overlay: what a new player sees around their first shot, and the panels that
// explain the game afterwards. The pictures are drawn here in code as SVG; the texts are short
// and large enough to read at a glance on a phone.
#include "app/scene_tutorial.h"
#include "app/scene_helpers.h"
#include "app/screen_kit.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/block_art.h"
#include "core/game_manager.h"
#include "core/map.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "feedback/sound_manager.h"

namespace numivo {

namespace {

using scene::Make;
using scene::MakeImage;
using scene::MakeText;

using kit::kGold;
using kit::kInk;
constexpr Color kTextOutline = Color::Hex(0x10122e, 0.8f);
constexpr Color kBodyText = Color::Hex(0xE8EAFF);
// The targets' light: from bright and full size to dim and a little drawn in, and back.
constexpr float kGlowBright = 1.0f;
constexpr float kGlowDim = 0.45f;
constexpr float kGlowSmall = 0.9f;
constexpr float kGlowBreathSeconds = 1.2f;

// ---- pictures -----------------------------------------------------------------------------------

// A flat-topped hexagon filling a w x h box, inset by `inset`.
std::string HexPoints(float w, float h, float inset) {
    const float l = inset, r = w - inset, t = inset, b = h - inset;
    const float q = w / 4 + inset * 0.42f;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f", l, h / 2, q,
                  t, w - q, t, r, h / 2, w - q, b, q, b);
    return buf;
}

// The target marker: a bold white outline (the image's colour tints it while it pulses), a faint
// fill and an inner dashed ring; the landing preview's number stays readable through it.
std::string TargetSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='150' height='130' viewBox='0 0 150 130'>"
           "<polygon points='" +
           HexPoints(150, 130, 5) +
           "' fill='#FFFFFF' fill-opacity='0.18' stroke='#FFFFFF' "
           "stroke-width='8' stroke-linejoin='round'/>"
           "<polygon points='" +
           HexPoints(150, 130, 18) +
           "' fill='none' stroke='#FFFFFF' stroke-opacity='0.6' "
           "stroke-width='3' stroke-dasharray='10 8'/>"
           "</svg>";
}

// The light around a target: a warm halo that is clear over the cell itself and brightest just
// outside its outline, then fades out, with two thin hexagonal rings of light hugging the
// outline, so the cell glows without being covered. Measured in a 260 x 226 box around the
// 150 x 130 marker.
std::string TargetGlowSvg() {
    char rings[640];
    std::snprintf(rings, sizeof rings,
                  "<g transform='translate(55 48)'>"
                  "<polygon points='%s' fill='none' stroke='#FFE9A8' stroke-opacity='0.35' stroke-width='22' "
                  "stroke-linejoin='round'/>"
                  "<polygon points='%s' fill='none' stroke='#FFF6D6' stroke-opacity='0.55' stroke-width='9' "
                  "stroke-linejoin='round'/></g>",
                  HexPoints(150, 130, -4).c_str(), HexPoints(150, 130, -2).c_str());
    return "<svg xmlns='http://www.w3.org/2000/svg' width='260' height='226' viewBox='0 0 260 226'>"
           "<defs><radialGradient id='halo' cx='0.5' cy='0.5' r='0.5'>"
           "<stop offset='0' stop-color='#FFD36B' stop-opacity='0'/>"
           "<stop offset='0.5' stop-color='#FFD36B' stop-opacity='0.05'/>"
           "<stop offset='0.64' stop-color='#FFE08A' stop-opacity='0.55'/>"
           "<stop offset='0.8' stop-color='#FFC94D' stop-opacity='0.22'/>"
           "<stop offset='1' stop-color='#FFC94D' stop-opacity='0'/></radialGradient></defs>"
           "<ellipse cx='130' cy='113' rx='130' ry='113' fill='url(#halo)'/>" +
           std::string(rings) + "</svg>";
}

// The panels' card, nine-sliced: a rounded navy plate with a soft drop shadow.
std::string CardSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='128' height='128' viewBox='0 0 128 128'>"
           "<rect x='2' y='8' width='124' height='118' rx='44' fill='#070820' fill-opacity='0.55'/>"
           "<rect x='2' y='2' width='124' height='118' rx='44' fill='#272B70' stroke='#FFFFFF' "
           "stroke-opacity='0.18' stroke-width='3'/></svg>";
}

// The big golden button, nine-sliced, with its lip; pressed, it sits down on the lip.
std::string GoldButtonSvg(bool pressed) {
    const char* top = pressed ? "#F2C94C" : "#FFE27A";
    const char* bottom = pressed ? "#E09A00" : "#FFB300";
    const int y = pressed ? 10 : 2;
    char body[200];
    std::snprintf(body, sizeof body, "<rect x='2' y='%d' width='196' height='104' rx='52' fill='url(#b)'/>",
                  y);
    return std::string(
               "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='120' viewBox='0 0 200 120'>"
               "<defs><linearGradient id='b' x1='0' y1='0' x2='0' y2='1'>"
               "<stop offset='0' stop-color='") +
           top + "'/><stop offset='1' stop-color='" + bottom +
           "'/></linearGradient></defs>"
           "<rect x='2' y='12' width='196' height='106' rx='52' fill='#A86A00'/>" +
           body +
           (pressed
                ? ""
                : "<rect x='30' y='12' width='140' height='22' rx='11' fill='#FFFFFF' fill-opacity='0.3'/>") +
           "</svg>";
}

// The small see-through pill of the skip button, nine-sliced.
std::string SoftPillSvg(bool pressed) {
    return std::string(
               "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='84' viewBox='0 0 120 84'>"
               "<rect x='2' y='2' width='116' height='80' rx='40' fill='#FFFFFF' fill-opacity='") +
           (pressed ? "0.28" : "0.12") + "' stroke='#FFFFFF' stroke-opacity='0.45' stroke-width='3'/></svg>";
}

std::string ChevronSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
           "<path d='M11 6 L22 16 L11 26' fill='none' stroke='#FFFFFF' stroke-width='5' "
           "stroke-linecap='round' "
           "stroke-linejoin='round'/></svg>";
}

// A four-pointed sparkle.
std::string Sparkle(float cx, float cy, float r, const char* color) {
    char buf[320];
    const float k = r * 0.28f;
    std::snprintf(
        buf, sizeof buf,
        "<path d='M%.1f %.1f Q%.1f %.1f %.1f %.1f Q%.1f %.1f %.1f %.1f Q%.1f %.1f %.1f %.1f Q%.1f %.1f "
        "%.1f %.1f Z' fill='%s'/>",
        cx, cy - r, cx + k, cy - k, cx + r, cy, cx + k, cy + k, cx, cy + r, cx - k, cy + k, cx - r, cy,
        cx - k, cy - k, cx, cy - r, color);
    return buf;
}

// The praise banner: a coral ribbon with folded tails and two sparkles.
std::string RibbonSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='780' height='210' viewBox='0 0 780 210'>"
           "<defs><linearGradient id='r' x1='0' y1='0' x2='0' y2='1'>"
           "<stop offset='0' stop-color='#FF8FA5'/><stop offset='1' "
           "stop-color='#E53950'/></linearGradient></defs>"
           "<polygon points='8,78 120,78 120,186 8,186 52,132' fill='#B3223B'/>"
           "<polygon points='772,78 660,78 660,186 772,186 728,132' fill='#B3223B'/>"
           "<polygon points='80,166 120,186 120,166' fill='#6E1024'/>"
           "<polygon points='700,166 660,186 660,166' fill='#6E1024'/>"
           "<rect x='80' y='40' width='620' height='128' rx='22' fill='url(#r)' stroke='#FFFFFF' "
           "stroke-opacity='0.35' stroke-width='4'/>"
           "<rect x='110' y='52' width='560' height='20' rx='10' fill='#FFFFFF' fill-opacity='0.25'/>" +
           Sparkle(60, 34, 26, "#FFE27A") + Sparkle(724, 28, 20, "#FFFFFF") +
           Sparkle(752, 70, 12, "#FFE27A") + "</svg>";
}

// "Drag to aim": the launcher, a dotted path bouncing off the left wall, and the cell it reaches.
std::string AimIconSvg() {
    std::string dots;
    auto segment = [&dots](float x0, float y0, float x1, float y1, int n) {
        for (int i = 1; i <= n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            char buf[96];
            std::snprintf(buf, sizeof buf, "<circle cx='%.1f' cy='%.1f' r='5' fill='#FFFFFF'/>",
                          x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
            dots += buf;
        }
    };
    segment(100, 160, 28, 96, 5);
    segment(28, 96, 118, 52, 5);
    return "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' viewBox='0 0 200 200'>"
           "<line x1='16' y1='14' x2='16' y2='190' stroke='#FFFFFF' stroke-opacity='0.35' stroke-width='5' "
           "stroke-linecap='round'/>"
           "<line x1='184' y1='14' x2='184' y2='190' stroke='#FFFFFF' stroke-opacity='0.35' stroke-width='5' "
           "stroke-linecap='round'/>"
           "<g transform='translate(96 10)'><polygon points='" +
           HexPoints(64, 56, 3) +
           "' fill='none' stroke='#FFD54F' stroke-width='5' stroke-linejoin='round'/></g>" + dots +
           "<circle cx='100' cy='172' r='22' fill='#4FC3F7' stroke='#FFFFFF' stroke-opacity='0.7' "
           "stroke-width='4'/>"
           "</svg>";
}

// "The board sinks": a row of blocks, a big arrow down, and the red line below.
std::string SinkIconSvg() {
    auto hex = [](float x, float y, const char* color) {
        return "<g transform='translate(" + std::to_string(static_cast<int>(x)) + " " +
               std::to_string(static_cast<int>(y)) + ")'><polygon points='" + HexPoints(54, 47, 2) +
               "' fill='" + color + "'/></g>";
    };
    return "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' viewBox='0 0 200 200'>" +
           hex(16, 10, "#9CCC65") + hex(73, 34, "#4FC3F7") + hex(130, 10, "#FFD54F") +
           "<path d='M100 92 V142 M78 122 L100 146 L122 122' fill='none' stroke='#FFFFFF' stroke-width='12' "
           "stroke-linecap='round' stroke-linejoin='round'/>"
           "<line x1='14' y1='178' x2='186' y2='178' stroke='#FF6E8A' stroke-width='8' "
           "stroke-linecap='round' "
           "stroke-dasharray='22 12'/></svg>";
}

// ---- building blocks ----------------------------------------------------------------------------

// Panels, the banner and the final button pop into view whenever they are shown: a quick fade with
// a small overshoot in size, staggered by `delay`. After a good shot the praise comes first, over
// the board the player has just changed, and the panels follow a moment later.
class TutorialPop : public Component {
public:
    float delay = 0;
    bool grow = true;
    CanvasGroup* group = nullptr;
    static constexpr float kAfterPraise = 0.7f;

    void OnEnable() override {
        GameManager* gm = GameManager::Instance;
        const bool praised = gm && gm->goodjob && gm->goodjob != gameObject() && gm->goodjob->activeSelf();
        const float wait = delay + (praised ? kAfterPraise : 0);
        if (grow) {
            Tweens::Kill(gameObject()->id());
            transform().SetLocalScale(0.82f);
            Tweens::DoScale(gameObject(), 1, 0.35f).SetDelay(wait).SetEase(Ease::OutBack);
        }
        if (group) {
            Tweens::Kill(group->id());
            group->alpha = 0;
            Tweens::DoFade(group, 1, 0.22f).SetDelay(wait);
        }
    }
};

// The aiming prompt belongs to the skip button's phase: once the shot is in (or skipped) there is
// nothing left to aim at, so it goes with the button.
class TutorialPromptFollow : public Component {
public:
    GameObject* prompt = nullptr;
    GameObject* skip = nullptr;

    void Update() override {
        if (prompt && skip && prompt->activeSelf() != skip->activeSelf())
            prompt->SetActive(skip->activeSelf());
    }
};

void AddPop(GameObject* go, float delay, bool grow = true) {
    auto* pop = go->AddComponent<TutorialPop>();
    pop->delay = delay;
    pop->grow = grow;
    pop->group = go->AddComponent<CanvasGroup>();
}

// A button that plays the click and then runs one of the controller's tutorial operations (looked
// up at the click, so the button never holds on to the controller).
Button* MakeButton(Engine& engine, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                   const char* sprite, const char* pressedSprite, void (GameManager::*operation)()) {
    return scene::MakeButton(engine, name, parent, size, at, sprite, pressedSprite, true, [operation] {
        if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Click");
        if (GameManager::Instance) (GameManager::Instance->*operation)();
    });
}

GameObject* MakeCard(Engine& engine, GameObject* parent, Vec2 size, Vec2 at) {
    GameObject* card = Make(engine, "Card", parent, size, at);
    auto* plate = card->AddComponent<Image>();
    plate->SetSprite("tutorial_card");
    plate->type = ImageType::Sliced;
    plate->raycastTarget = false;
    return card;
}

// One rule on a card: a picture on the left, its sentence on the right.
GameObject* MakeRule(Engine& engine, GameObject* card, const std::string& name, float y,
                     const std::string& text) {
    GameObject* row = Make(engine, name, card, {900, 220}, {0, y});
    TextLabel* t = MakeText(engine, "Text", row, {540, 210}, {170, 0}, 40, text, kBodyText);
    t->alignment = TextAlign::MiddleLeft;
    t->style = FontStyle::Regular;
    t->wrap = true;
    return row;
}

// "2 + 2 = 4" made of the game's own blocks.
void MakeMergePicture(Engine& engine, GameObject* row, Vec2 centre) {
    GameObject* pic = Make(engine, "Picture", row, {310, 80}, centre);
    auto block = [&](const char* name, int num, float x) {
        Image* img = MakeImage(engine, name, pic, BlockSpriteName(num).c_str(), {80, 69}, {x, 0});
        TextLabel* t = InkBlockNumber(
            MakeText(engine, "Num", img->gameObject(), {72, 46}, {0, 1}, 34, std::to_string(2 << num)), num);
        t->outlineWidth = 2;
    };
    block("A", 0, -112);
    MakeText(engine, "Plus", pic, {32, 60}, {-56, 0}, 42, "+", kBodyText);
    block("B", 0, 0);
    MakeText(engine, "Equals", pic, {32, 60}, {56, 0}, 42, "=", kBodyText);
    block("C", 1, 112);
}

}  // namespace

void AddTutorialSprites() {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    lib.Add("tutorial_target", TargetSvg());
    lib.Add("tutorial_target_glow", TargetGlowSvg());
    lib.Add("tutorial_card", CardSvg(), {}, {48, 48, 48, 48});
    lib.Add("tutorial_button", GoldButtonSvg(false), {}, {60, 60, 60, 58});
    lib.Add("tutorial_button_pressed", GoldButtonSvg(true), {}, {60, 60, 60, 58});
    lib.Add("tutorial_pill", SoftPillSvg(false), {}, {42, 40, 42, 40});
    lib.Add("tutorial_pill_pressed", SoftPillSvg(true), {}, {42, 40, 42, 40});
    lib.Add("tutorial_chevron", ChevronSvg());
    lib.Add("tutorial_ribbon", RibbonSvg());
    lib.Add("tutorial_icon_aim", AimIconSvg());
    lib.Add("tutorial_icon_sink", SinkIconSvg());
}

void BuildTutorialOverlay(Engine& engine, GameObject* gameScreen, GameManager* gm) {
    if (!gameScreen || !gm) {
        ReportProgrammingError("the tutorial overlay needs the game screen and the game controller");
        return;
    }

    GameObject* tutorial = engine.CreateObject("Tutorial", gameScreen);
    tutorial->transform().SetStretch();

    // While the player aims: what to do, and a way out. Nothing else here takes the pointer, so a
    // drag anywhere else still aims.
    GameObject* prompt = Make(engine, "Prompt", tutorial, {960, 170}, {0, 110});
    TextLabel* how = MakeText(engine, "How", prompt, {960, 70}, {0, 36}, 52, "Drag to aim, release to shoot");
    how->outlineColor = kTextOutline;
    how->outlineWidth = 5;
    TextLabel* goal =
        MakeText(engine, "Goal", prompt, {960, 60}, {0, -40}, 42, "Land your 2 on a glowing cell", kGold);
    goal->outlineColor = kTextOutline;
    goal->outlineWidth = 5;

    Button* skip = MakeButton(engine, "SkipBtn", tutorial, {210, 84}, {325, 886}, "tutorial_pill",
                              "tutorial_pill_pressed", &GameManager::SkipBtn);
    auto* follow = tutorial->AddComponent<TutorialPromptFollow>();
    follow->prompt = prompt;
    follow->skip = skip->gameObject();
    MakeText(engine, "Label", skip->gameObject(), {150, 60}, {-14, 0}, 38, "SKIP");
    MakeImage(engine, "Chevron", skip->gameObject(), "tutorial_chevron", {30, 30}, {62, 0});

    // The first panel dims the game and takes every touch, so nothing reaches the board behind it.
    GameObject* info = engine.CreateObject("Info", tutorial);
    info->transform().SetStretch();
    GameObject* dimObject = engine.CreateObject("Dim", info);
    dimObject->transform().SetStretch();
    dimObject->AddComponent<Image>()->color = Color::Hex(0x0B0C26, 0.78f);
    AddPop(dimObject, 0, false);  // it takes touches at once, while it fades in
    GameObject* card = MakeCard(engine, info, {960, 660}, {0, 270});
    AddPop(card, 0);
    MakeText(engine, "Title", card, {900, 80}, {0, 258}, 58, "HOW TO PLAY", kGold);
    GameObject* aim =
        MakeRule(engine, card, "Aim", 80, "Drag to aim and let go to shoot. Shots bounce off the walls.");
    MakeImage(engine, "Picture", aim, "tutorial_icon_aim", {190, 190}, {-290, 0});
    auto* divider = Make(engine, "Divider", card, {820, 3}, {0, -40})->AddComponent<Image>();
    divider->color = Color::White().WithAlpha(0.1f);
    divider->raycastTarget = false;
    GameObject* merge =
        MakeRule(engine, card, "Merge", -160, "Equal numbers merge and double. Chain them for combos!");
    MakeMergePicture(engine, merge, {-290, 0});

    GameObject* info2 = engine.CreateObject("Info2", tutorial);
    info2->transform().SetStretch();
    GameObject* card2 = MakeCard(engine, info2, {960, 480}, {0, -380});
    AddPop(card2, 0.08f);
    GameObject* sink = MakeRule(engine, card2, "Sink", 100,
                                "The board keeps sinking. Merges push it back up: keep it off the red line!");
    MakeImage(engine, "Picture", sink, "tutorial_icon_sink", {190, 190}, {-290, 0});

    GameObject* goodjob = Make(engine, "GoodJob", tutorial, {780, 210}, {0, 848});
    auto* ribbon = goodjob->AddComponent<Image>();
    ribbon->SetSprite("tutorial_ribbon");
    ribbon->raycastTarget = false;
    TextLabel* praise = MakeText(engine, "Text", goodjob, {600, 120}, {0, -2}, 84, "GOOD JOB!");
    praise->outlineColor = Color::Hex(0x7A1428, 0.9f);
    praise->outlineWidth = 6;
    AddPop(goodjob, 0);

    Button* play = MakeButton(engine, "TutorialBtn", tutorial, {560, 140}, {0, -500}, "tutorial_button",
                              "tutorial_button_pressed", &GameManager::TutorialBtn);
    MakeText(engine, "Label", play->gameObject(), {520, 90}, {0, 4}, 58, "LET'S PLAY", kInk);
    AddPop(play->gameObject(), 0.16f);

    // The markers live in the board's own frame, drawn above the empty cells and below the blocks.
    GameObject* mapObject = gm->m_Map ? gm->m_Map->gameObject() : nullptr;
    for (int i = 0; i < 5; ++i) {
        if (!mapObject) break;
        GameObject* marker =
            Make(engine, "TutorialTarget " + std::to_string(i), mapObject, {150, 130}, Map::CellCentre(i, 5));
        auto* img = marker->AddComponent<Image>();
        img->SetSprite("tutorial_target");
        img->color = kGold;
        img->raycastTarget = false;
        // The marker's light breathes on its own, a little out of step with the marker's colour.
        GameObject* glow = Make(engine, "Glow", marker, {260, 226});
        auto* light = glow->AddComponent<Image>();
        light->SetSprite("tutorial_target_glow");
        light->raycastTarget = false;
        light->color = Color::White().WithAlpha(kGlowBright);
        Tweens::DoFade(light, kGlowDim, kGlowBreathSeconds * 0.5f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
        Tweens::DoScale(glow, kGlowSmall, kGlowBreathSeconds * 0.5f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
        marker->SetActive(false);
        gm->targetRectTrans[static_cast<std::size_t>(i)] = marker;
        gm->targetImages[static_cast<std::size_t>(i)] = img;
    }

    info->SetActive(false);
    info2->SetActive(false);
    goodjob->SetActive(false);
    play->gameObject()->SetActive(false);
    tutorial->SetActive(false);

    gm->tutorial = tutorial;
    gm->skipBtn = skip->gameObject();
    gm->g_tutorialInfo = info;
    gm->tutorialInfo2 = info2;
    gm->goodjob = goodjob;
    gm->tutorialBtn = play->gameObject();
}

}  // namespace numivo
