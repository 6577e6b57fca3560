// The head-up display's buttons and the screens over a game (see screens.h): the pause and record
// buttons along the top (the coin counter, which opens the coin shop, is the game screen's), the two item
// buttons and the next-number unlock beside the launcher, the tap-to-continue overlay, the item banner and
// the number picker. The art is drawn here in code as SVG, in the plates and colours of the tutorial's
// panels.
#include "app/screens.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/block_art.h"
#include "app/scene_helpers.h"
#include "app/scene_values.h"
#include "app/screen_kit.h"
#include "core/game_manager.h"
#include "feedback/sound_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/game_ui.h"
#include "ui/item_info_ui.h"
#include "ui/number_select_ui.h"
#include "ui/ui_manager.h"
#include "ui/ui_screen.h"

namespace numivo {

namespace {

using scene::Make;
using scene::MakeButton;
using scene::MakeImage;
using scene::MakeText;
using scene::Outlined;
namespace sv = scene_values;

using kit::kBodyText;
using kit::kGold;
using kit::kInk;

// ---- pictures -----------------------------------------------------------------------------------

using scene::Svg;

// The round plate of the small buttons; pressed, it darkens and sits lower.
std::string RoundPlateSvg(bool pressed) {
    const std::string y = pressed ? "60" : "56";
    return Svg(120, 124,
               "<circle cx='60' cy='64' r='56' fill='#070820' fill-opacity='0.5'/>"
               "<circle cx='60' cy='" +
                   y + "' r='56' fill='" + (pressed ? "#1E2160" : "#2F348A") +
                   "' stroke='#FFFFFF' stroke-opacity='0.25' stroke-width='4'/>");
}

std::string PauseIconSvg() {
    return Svg(64, 64,
               "<rect x='14' y='10' width='13' height='44' rx='5' fill='#FFFFFF'/>"
               "<rect x='37' y='10' width='13' height='44' rx='5' fill='#FFFFFF'/>");
}

// A little podium: the record screen lists the best games.
std::string RecordIconSvg() {
    return Svg(64, 64,
               "<rect x='4' y='30' width='18' height='28' rx='3' fill='#FFFFFF' fill-opacity='0.8'/>"
               "<rect x='23' y='16' width='18' height='42' rx='3' fill='#FFD54F'/>"
               "<rect x='42' y='38' width='18' height='20' rx='3' fill='#FFFFFF' fill-opacity='0.6'/>"
               "<circle cx='32' cy='8' r='5' fill='#FFD54F'/>");
}

std::string HammerIconSvg() {
    return Svg(96, 96,
               "<g transform='rotate(-35 48 48)'>"
               "<rect x='42' y='34' width='12' height='56' rx='5' fill='#C98A4B' stroke='#7A4E22' "
               "stroke-width='3'/>"
               "<rect x='18' y='12' width='60' height='30' rx='8' fill='#FF6E8A' stroke='#FFFFFF' "
               "stroke-width='4'/>"
               "<rect x='26' y='18' width='20' height='7' rx='3' fill='#FFFFFF' fill-opacity='0.45'/></g>");
}

// Two small blocks and a turning arrow: one number becomes another.
std::string ChangeIconSvg() {
    return Svg(96, 96,
               "<polygon points='6,34 16,16 36,16 46,34 36,52 16,52' fill='#5AC8FA' stroke='#FFFFFF' "
               "stroke-width='3'/>"
               "<polygon points='50,62 60,44 80,44 90,62 80,80 60,80' fill='#FFD54F' stroke='#FFFFFF' "
               "stroke-width='3'/>"
               "<path d='M56 18 Q80 18 80 36' fill='none' stroke='#FFFFFF' stroke-width='6' "
               "stroke-linecap='round'/>"
               "<polygon points='72,34 88,34 80,46' fill='#FFFFFF'/>"
               "<path d='M40 78 Q16 78 16 60' fill='none' stroke='#FFFFFF' stroke-width='6' "
               "stroke-linecap='round'/>"
               "<polygon points='8,62 24,62 16,50' fill='#FFFFFF'/>");
}

// The cover over the locked preview: a dim block with a question mark.
std::string LockedBlockSvg() {
    return Svg(130, 112,
               "<polygon points='4,56 34,4 96,4 126,56 96,108 34,108' fill='#FFFFFF' fill-opacity='0.1' "
               "stroke='#FFFFFF' stroke-opacity='0.45' stroke-width='5' stroke-dasharray='12 8'/>"
               "<text x='65' y='74' font-size='56' font-weight='bold' fill='#FFFFFF' fill-opacity='0.7' "
               "text-anchor='middle'>?</text>");
}

// The play mark of the advertisement unlock.
std::string AdIconSvg() {
    return Svg(40, 40,
               "<rect x='2' y='6' width='36' height='28' rx='7' fill='#FFFFFF'/>"
               "<polygon points='16,13 27,20 16,27' fill='#2F348A'/>");
}

// The highlight over the block being changed.
std::string SelectRingSvg() {
    return Svg(150, 130,
               "<polygon points='5,65 39,5 111,5 145,65 111,125 39,125' fill='#FFFFFF' fill-opacity='0.15' "
               "stroke='#FFD54F' stroke-width='9' stroke-linejoin='round'/>");
}

// The count badge on an item button.
std::string BadgeSvg() {
    return Svg(56, 40, "<rect x='2' y='2' width='52' height='36' rx='18' fill='#FF6E8A'/>");
}

void AddHudSprites() {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    lib.Add("hud_round", RoundPlateSvg(false));
    lib.Add("hud_round_pressed", RoundPlateSvg(true));
    lib.Add("hud_pause", PauseIconSvg());
    lib.Add("hud_record", RecordIconSvg());
    lib.Add("item_hammer", HammerIconSvg());
    lib.Add("item_change", ChangeIconSvg());
    lib.Add("hud_locked_block", LockedBlockSvg());
    lib.Add("hud_ad", AdIconSvg());
    lib.Add("hud_select_ring", SelectRingSvg());
    lib.Add("hud_badge", BadgeSvg(), {}, {18, 18, 18, 18});
}

// ---- building blocks ----------------------------------------------------------------------------

template <void (GameUI::*Op)()>
void OnHud() {
    if (GameUI::Instance) (GameUI::Instance->*Op)();
}

// A round button with an icon on the game screen.
Button* MakeRoundButton(Engine& engine, const std::string& name, GameObject* parent, float diameter, Vec2 at,
                        const char* icon, float iconSize, void (*handler)()) {
    Button* b = MakeButton(engine, name, parent, {diameter, diameter * 124 / 120}, at, "hud_round",
                           "hud_round_pressed", false, handler);
    MakeImage(engine, "Icon", b->gameObject(), icon, {iconSize, iconSize}, {0, 2});
    return b;
}

// An item button: its icon and the count badge.
TextLabel* MakeItemButton(Engine& engine, const std::string& name, GameObject* parent, Vec2 at,
                          const char* icon, void (*handler)()) {
    Button* b = MakeRoundButton(engine, name, parent, 132, at, icon, 88, handler);
    Image* badge = MakeImage(engine, "Badge", b->gameObject(), "hud_badge", {64, 42}, {44, -44});
    badge->type = ImageType::Sliced;
    return Outlined(MakeText(engine, "Count", badge->gameObject(), {64, 40}, {0, 1}, 28, "0"), 2);
}

// The tutorial keeps the game screen to the board and the launcher: the buttons leave with the
// counters while it plays and come back, refreshed, when it ends.
class HudTutorialGate : public Component {
public:
    std::vector<GameObject*> buttons;
    std::vector<GameObject*> preview;

    void Update() override {
        GameManager* gm = GameManager::Instance;
        const bool tutorial = gm && gm->tutorialPlay;
        if (tutorial == hidden_) return;
        hidden_ = tutorial;
        for (GameObject* b : buttons)
            if (b) b->SetActive(!tutorial);
        if (tutorial) {
            for (GameObject* p : preview)
                if (p) p->SetActive(false);
        } else if (GameUI::Instance) {
            GameUI::Instance->Init();
        }
    }

private:
    bool hidden_ = false;
};

// ---- the game screen's buttons ------------------------------------------------------------------

void BuildGameButtons(ScreenContext& ctx) {
    Engine& engine = ctx.engine;
    GameObject* screen = ctx.gameScreen;
    GameUI* hud = ctx.gameUI;

    MakeRoundButton(engine, "Pause", screen, 104, {-468, 720}, "hud_pause", 48, OnHud<&GameUI::Pause>);
    MakeRoundButton(engine, "Record", screen, 104, {468, 720}, "hud_record", 56, OnHud<&GameUI::Record>);

    const float y = sv::launcherY;
    hud->hammerTxt =
        MakeItemButton(engine, "Hammer", screen, {-420, y + 20}, "item_hammer", OnHud<&GameUI::Hammer>);
    hud->changerTxt =
        MakeItemButton(engine, "Number", screen, {-262, y + 20}, "item_change", OnHud<&GameUI::Number>);

    // The preview's place: the cover while it is locked and the two ways to unlock it.
    if (GameObject* next = screen->Find("NextGroup/Next")) {
        hud->nextBlock = next;
    } else {
        LogWarning("GameUI: the next-number preview is not in the scene");
    }
    GameObject* hide = Make(engine, "NextBlockHide", screen, {200, 200}, {300, y});
    MakeText(engine, "Label", hide, {200, 40}, {0, 72}, 30, "NEXT")->color = Color::White().WithAlpha(0.6f);
    MakeImage(engine, "Cover", hide, "hud_locked_block", {100, 87}, {0, -10});
    Outlined(MakeText(engine, "Mark", hide, {100, 80}, {0, -8}, 50, "?", kBodyText), 2);
    hud->nextBlockHide = hide;

    // The two ways to unlock, side by side under the preview, wide enough for a readable label.
    Button* byCoin = MakeButton(engine, "NextBlockCoin", screen, {150, 60}, {216, y - 92}, "tutorial_button",
                                "tutorial_button_pressed", true, OnHud<&GameUI::NextBlockCoin>);
    MakeImage(engine, "Icon", byCoin->gameObject(), "coin_badge", {36, 36}, {-42, 3});
    TextLabel* price = MakeText(engine, "Price", byCoin->gameObject(), {80, 48}, {20, 3}, 32,
                                std::to_string(GameUI::kNextBlockPrice), kInk);
    (void)price;
    hud->nextBlockCoin = byCoin->gameObject();

    Button* byAd = MakeButton(engine, "NextBlockAd", screen, {150, 60}, {376, y - 92}, "tutorial_pill",
                              "tutorial_pill_pressed", true, OnHud<&GameUI::NextBlockAd>);
    MakeImage(engine, "Icon", byAd->gameObject(), "hud_ad", {34, 34}, {-50, 0});
    Outlined(MakeText(engine, "Free", byAd->gameObject(), {96, 48}, {18, 1}, 30, "FREE"), 2);
    hud->nextBlockAd = byAd->gameObject();

    // The copy that grows in the middle of the screen and flies into the preview's place.
    GameObject* fly = Make(engine, "NextBlockAnim", screen, {0, 0}, {0, 0});
    auto* flyImage = fly->AddComponent<Image>();
    flyImage->SetSprite(BlockSpriteName(0));
    flyImage->raycastTarget = false;
    fly->SetActive(false);
    hud->nextBlockAnimObject = fly;

    auto* gate = screen->AddComponent<HudTutorialGate>();
    for (const char* name : {"Pause", "Record", "Coin", "Hammer", "Number"})
        gate->buttons.push_back(screen->Find(name));
    gate->preview = {hud->nextBlockAd, hud->nextBlockCoin, hud->nextBlockHide};
}

// ---- the screens over the game ------------------------------------------------------------------

void BuildContinue(ScreenContext& ctx) {
    Engine& engine = ctx.engine;
    GameObject* screen = MakeNamedScreen(ctx, "ContinueUI");
    ctx.ui->continueUI = screen;
    // The back key does nothing: the tap continues, and so does a launch key.
    screen->AddComponent<UIScreen>()->confirmAction = OnHud<&GameUI::TapContinue>;
    GameObject* tap = engine.CreateObject("TapContinue", screen);
    tap->transform().SetStretch();
    auto* veil = tap->AddComponent<Image>();
    veil->color = Color::Hex(0x070820, 0.45f);
    auto* button = tap->AddComponent<Button>();
    button->targetGraphic = veil;
    button->AddListener(OnHud<&GameUI::TapContinue>);
    TextLabel* t =
        Outlined(MakeText(engine, "Text", tap, {900, 100}, {0, -260}, 64, "TAP TO CONTINUE", kGold));
    t->raycastTarget = false;
    Tweens::DoFade(t, 0.35f, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetUnscaled();
}

void BuildItemInfo(ScreenContext& ctx) {
    Engine& engine = ctx.engine;
    GameObject* screen = MakeNamedScreen(ctx, "ItemInfoUI");
    ctx.ui->itemInfoUI = screen;
    auto* info = screen->AddComponent<ItemInfoUI>();
    info->iconImgs = {"item_hammer", "item_change"};

    // The banner sits over the top counters and leaves the board free for the tap.
    GameObject* card = Make(engine, "Card", screen, {1010, 256}, {0, 812});
    auto* plate = card->AddComponent<Image>();
    plate->SetSprite("tutorial_card");
    plate->type = ImageType::Sliced;
    info->iconImg = MakeImage(engine, "Icon", card, "item_hammer", {130, 130}, {-410, 0});
    info->nameTxt = Outlined(MakeText(engine, "Name", card, {620, 64}, {-10, 66}, 50, "", kGold));
    info->nameTxt->alignment = TextAlign::MiddleLeft;
    // The description takes two or three lines under the name, clear of the close button.
    info->infoTxt = MakeText(engine, "Info", card, {620, 140}, {-10, -30}, 34, "", kBodyText);
    info->infoTxt->alignment = TextAlign::MiddleLeft;
    info->infoTxt->style = FontStyle::Regular;
    info->infoTxt->wrap = true;
    for (TextLabel* t : {info->nameTxt, info->infoTxt}) t->raycastTarget = false;

    // The close button sits directly under the screen, over the card's right end.
    Button* close = MakeButton(engine, "Exit", screen, {150, 84}, {400, 820}, "tutorial_pill",
                               "tutorial_pill_pressed", true, [] {
                                   if (ItemInfoUI::Instance) ItemInfoUI::Instance->Exit();
                               });
    Outlined(MakeText(engine, "Text", close->gameObject(), {150, 60}, {0, 2}, 34, "DONE"), 2);
}

void BuildNumberSelect(ScreenContext& ctx) {
    Engine& engine = ctx.engine;
    GameObject* screen = MakeNamedScreen(ctx, "NumberSelectUI");
    ctx.ui->numberSelectUI = screen;
    auto* picker = screen->AddComponent<NumberSelectUI>();

    GameObject* ring = Make(engine, "SelectImg", screen, {150, 130});
    auto* ringImage = ring->AddComponent<Image>();
    ringImage->SetSprite("hud_select_ring");
    ringImage->raycastTarget = false;
    Tweens::DoScale(ring, 1.08f, 0.45f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetUnscaled();
    picker->selectImg = ring;

    GameObject* plateObject = Make(engine, "Plate", screen, {760, 190});
    auto* plate = plateObject->AddComponent<Image>();
    plate->SetSprite("tutorial_card");
    plate->type = ImageType::Sliced;

    for (int i = 0; i < 4; ++i) {
        const float x = -270.0f + 180.0f * static_cast<float>(i);
        Button* b = MakeButton(engine, "SelectNumber" + std::to_string(i), screen, {154, 133}, {x, 0},
                               BlockSpriteName(i).c_str(), BlockSpriteName(i).c_str(), false, [i] {
                                   if (SoundManager::Instance)
                                       SoundManager::Instance->SfxPlay("Button Click");
                                   if (NumberSelectUI::Instance) NumberSelectUI::Instance->SelectNumber(i);
                               });
        b->pressedSprite = nullptr;
        InkBlockNumber(
            MakeText(engine, "Num", b->gameObject(), {140, 80}, {0, 2}, 50, std::to_string(2 << i)), i)
            ->outlineWidth = 3;
        picker->changeBtn[static_cast<std::size_t>(i)] = b->gameObject();
    }
}

}  // namespace

void BuildHudScreens(ScreenContext& ctx) {
    AddHudSprites();
    BuildGameButtons(ctx);
    BuildContinue(ctx);
    BuildItemInfo(ctx);
    BuildNumberSelect(ctx);
}

}  // namespace numivo
