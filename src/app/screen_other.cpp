// The title, boost and reward screens (see screens.h).
#include "app/screens.h"

#include "app/block_art.h"
#include "app/scene_helpers.h"
#include "core/game_manager.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "shooter/sound_manager.h"
#include "ui/boost_ui.h"
#include "ui/reward_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

namespace {

using scene::Make;
using scene::MakeImage;
using scene::MakeText;

std::string CrownSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='288' height='198' viewBox='0 0 288 198'>"
           "<defs><linearGradient id='c' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#FFE27A'/>"
           "<stop offset='1' stop-color='#F5A300'/></linearGradient></defs>"
           "<path d='M24 70 L84 112 L144 26 L204 112 L264 70 L240 176 L48 176 Z' fill='url(#c)' stroke='#B86E00' "
           "stroke-width='8' stroke-linejoin='round'/>"
           "<rect x='48' y='160' width='192' height='26' rx='10' fill='#F5A300' stroke='#B86E00' stroke-width='6'/>"
           "<circle cx='144' cy='24' r='14' fill='#FF6E8A'/><circle cx='24' cy='68' r='12' fill='#4FC3F7'/>"
           "<circle cx='264' cy='68' r='12' fill='#4FC3F7'/></svg>";
}

// Soft rays behind a celebrated content.
std::string RaysSvg() {
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='600' viewBox='0 0 600 600'>"
                    "<defs><radialGradient id='g' cx='0.5' cy='0.5' r='0.5'><stop offset='0' stop-color='#FFFFFF' "
                    "stop-opacity='0.45'/><stop offset='1' stop-color='#FFFFFF' stop-opacity='0'/></radialGradient>"
                    "</defs><g fill='url(#g)'>";
    for (int i = 0; i < 12; ++i)
        s += "<path d='M300 300 L285 0 L315 0 Z' transform='rotate(" + std::to_string(i * 30) + " 300 300)'/>";
    s += "</g><circle cx='300' cy='300' r='170' fill='url(#g)'/></svg>";
    return s;
}

std::string PlayAdSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
           "<rect x='4' y='10' width='56' height='44' rx='10' fill='#FFFFFF'/>"
           "<path d='M26 22 L44 32 L26 42 Z' fill='#5E35B1'/></svg>";
}


std::string CheckSvg() {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
           "<circle cx='50' cy='50' r='46' fill='#26A69A'/><path d='M28 52 L44 68 L74 36' fill='none' "
           "stroke='#FFFFFF' stroke-width='12' stroke-linecap='round' stroke-linejoin='round'/></svg>";
}

template <class Screen>
Button* MakeScreenButton(Engine& engine, GameObject* parent, const char* name, Vec2 size, Vec2 at, const char* sprite,
                         const char* pressed, void (Screen::*handler)()) {
    GameObject* go = Make(engine, name, parent, size, at);
    auto* image = go->AddComponent<Image>();
    image->SetSprite(sprite);
    image->type = ImageType::Sliced;
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = image;
    button->normalSprite = image->sprite;
    button->pressedSprite = SpriteLibrary::Instance().Get(pressed);
    button->AddListener([handler] {
        if (Screen::Instance) (Screen::Instance->*handler)();
    });
    return button;
}

void BuildBoostScreen(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    SpriteLibrary::Instance().Add("boost_check", CheckSvg());
    GameObject* screen = MakeNamedScreen(ctx, "BoostUI");
    ctx.ui->boostUI = screen;
    auto* boost = screen->AddComponent<BoostUI>();
    GameObject* dim = Make(e, "Dim", screen);
    dim->transform().SetStretch();
    dim->AddComponent<Image>()->color = Color::Hex(0x0B0C24, 0.6f);

    boost->panel = Make(e, "Panel", screen, {860, 760}, {0, 80});
    auto* card = boost->panel->AddComponent<Image>();
    card->SetSprite("tutorial_card");
    card->type = ImageType::Sliced;
    card->raycastTarget = false;
    MakeText(e, "Title", boost->panel, {800, 90}, {0, 290}, 64, "BOOST", Color::Hex(0xFFD54F));
    MakeText(e, "Text", boost->panel, {760, 120}, {0, 170}, 38, "See the next number for the whole game",
             Color::White().WithAlpha(0.85f))
        ->wrap = true;
    GameObject* preview = Make(e, "Preview", boost->panel, {300, 180}, {0, 20});
    MakeImage(e, "Now", preview, BlockSpriteName(2), {134, 116}, {-80, 0});
    MakeImage(e, "Next", preview, BlockSpriteName(4), {100, 87}, {90, 10});
    MakeText(e, "NowNum", preview, {120, 70}, {-80, 2}, 46, "8");
    MakeText(e, "NextNum", preview, {90, 60}, {90, 12}, 34, "32");
    MakeText(e, "NextLabel", preview, {160, 40}, {90, 80}, 26, "NEXT", Color::White().WithAlpha(0.6f));

    Button* coin = MakeScreenButton<BoostUI>(e, screen, "Coin", {360, 130}, {-200, -150}, "tutorial_pill",
                                             "tutorial_pill_pressed", &BoostUI::Coin);
    boost->coin = coin->gameObject();
    MakeImage(e, "Icon", boost->coin, "coin_badge", {58, 58}, {-80, 0});
    MakeText(e, "Price", boost->coin, {200, 70}, {30, 0}, 52, std::to_string(BoostUI::kPrice));
    Button* ad = MakeScreenButton<BoostUI>(e, screen, "Ad", {360, 130}, {200, -150}, "tutorial_pill",
                                           "tutorial_pill_pressed", &BoostUI::Ad);
    boost->ad = ad->gameObject();
    MakeImage(e, "Icon", boost->ad, "reward_play_ad", {58, 58}, {-90, 0});
    MakeText(e, "Free", boost->ad, {200, 70}, {30, 0}, 48, "FREE");
    boost->check = MakeImage(e, "Check", screen, "boost_check", boost->checkSize, {0, -150})->gameObject();
    boost->checkRectTran = boost->check;
    boost->check->SetActive(false);

    Button* play = MakeScreenButton<BoostUI>(e, screen, "Play", {520, 150}, {0, -420}, "tutorial_button",
                                             "tutorial_button_pressed", &BoostUI::Play);
    MakeText(e, "Label", play->gameObject(), {480, 100}, {0, 4}, 64, "PLAY", Color::Hex(0x4A2600));
}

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

    GameObject* card = Make(e, "Card", screen, {860, 1000}, {0, 60});
    auto* cardImage = card->AddComponent<Image>();
    cardImage->SetSprite("tutorial_card");
    cardImage->type = ImageType::Sliced;
    cardImage->raycastTarget = false;

    reward->ps2 = Make(e, "Rays", card, {720, 720}, {0, 210});
    MakeImage(e, "Image", reward->ps2, "reward_rays", {720, 720});

    reward->bestScore = Make(e, "BestScore", card, {860, 700});
    MakeText(e, "Title", reward->bestScore, {800, 90}, {0, 400}, 64, "NEW BEST SCORE!", Color::Hex(0xFFD54F));
    reward->crownRectTran = MakeImage(e, "Crown", reward->bestScore, "reward_crown", reward->crownSize, {0, 210})
                                ->gameObject();
    reward->bestScoreTxt = MakeText(e, "Score", reward->bestScore, {800, 130}, {0, 20}, 110, "0");

    reward->collectNumber = Make(e, "CollectNumber", card, {860, 700});
    MakeText(e, "Title", reward->collectNumber, {800, 90}, {0, 400}, 64, "NEW BLOCK!", Color::Hex(0xFFD54F));
    reward->hexagonImg = MakeImage(e, "Block", reward->collectNumber, BlockSpriteName(9), reward->hexagonSize, {0, 120});
    reward->hexagonRectTran = reward->hexagonImg->gameObject();
    reward->hexagonTxtTmp = MakeText(e, "Num", reward->hexagonRectTran, {250, 120}, {0, 4}, 70, "1024");
    reward->hexagonTxtTmp->outlineColor = Color::Hex(0x10122e, 0.55f);
    reward->hexagonTxtTmp->outlineWidth = 4;
    reward->collectNumber->SetActive(false);

    MakeText(e, "Prompt", card, {800, 60}, {0, -170}, 36, "Collect your coins", Color::White().WithAlpha(0.75f));

    const float buttonsY = -340;
    reward->coinButton[0] = MakeScreenButton<RewardUI>(e, screen, "FreeBtn", {380, 150}, {-205, buttonsY + 60},
                                                       "tutorial_pill", "tutorial_pill_pressed", &RewardUI::FreeBtn);
    reward->coinButton[1] = MakeScreenButton<RewardUI>(e, screen, "AdBtn", {380, 150}, {205, buttonsY + 60},
                                                       "tutorial_button", "tutorial_button_pressed", &RewardUI::AdBtn);
    for (int i = 0; i < 2; ++i) {
        GameObject* b = reward->coinButton[static_cast<std::size_t>(i)]->gameObject();
        reward->coinTran[static_cast<std::size_t>(i)] = MakeImage(e, "Coin", b, "coin_badge", {64, 64}, {-90, 0})->gameObject();
        TextLabel* amount = MakeText(e, "Amount", b, {200, 80}, {30, 0}, 58, "0");
        amount->color = i == 0 ? Color::White() : Color::Hex(0x4A2600);
        reward->coinText[static_cast<std::size_t>(i)] = amount;
    }
    MakeImage(e, "Ad", reward->coinButton[1]->gameObject(), "reward_play_ad", {54, 54}, {150, 48});

    reward->coinArrivePoint = ctx.gm ? ctx.gm->coinTran : nullptr;
    reward->moveCoin = MakeImage(e, "MoveCoin", screen, "coin_badge", reward->coinSize)->gameObject();
    reward->moveCoin->SetActive(false);
}

}  // namespace

void BuildOtherScreens(ScreenContext& ctx) {
    ctx.ui->titleUI = MakeNamedScreen(ctx, "TitleUI");
    BuildRewardScreen(ctx);
    BuildBoostScreen(ctx);
}

}  // namespace numivo
