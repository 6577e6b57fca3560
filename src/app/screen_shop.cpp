// The item shop and the coin shop (see screens.h). Both are a dimmed backdrop with a navy card;
// every button is named after the operation it runs. The item shop's buttons sit directly under
// its screen object; the coin shop's offers sit in a scrolling list, so more can join them.
#include "app/screens.h"

#include <optional>
#include <string>

#include "app/scene_helpers.h"
#include "app/screen_kit.h"
#include "platform/engine.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "ui/button_touch_handler.h"
#include "ui/coin_counter.h"
#include "ui/coin_shop_ui.h"
#include "ui/item_shop_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

namespace {

using scene::Make;
using scene::MakeImage;
using scene::MakeText;

using kit::kBodyText;
using kit::kGold;
using kit::kSoftText;
using kit::kWarmInk;
using kit::MakeBackdrop;
using kit::MakePanel;

using scene::MakeScreenButton;

// ---- the item shop -------------------------------------------------------------------------------

struct ItemRow {
    const char* key;      // "Hammer" or "Number": the buttons are "Purchase" + key + pack size
    const char* caption;  // the item's name on screen
    const char* icon;
    TextLabel* ItemShopUI::*total;
    GameObject* ItemShopUI::*free;
    void (ItemShopUI::*buy)(int);
    void (ItemShopUI::*freeOffer)();
    std::optional<int> (*price)(int);
};

// One item: its name, picture and the player's total, the three packs and the free offer.
void BuildItemRow(Engine& e, GameObject* screen, ItemShopUI* shop, const ItemRow& row, float y) {
    GameObject* well = MakePanel(e, std::string(row.key) + "Row", screen, "end_well", {900, 540}, {0, y});
    MakeImage(e, "Icon", well, row.icon, {120, 120}, {-360, 175});
    TextLabel* name =
        scene::Outlined(MakeText(e, "Name", well, {460, 64}, {-60, 190}, 50, row.caption, kGold), 3);
    name->alignment = TextAlign::MiddleLeft;
    TextLabel* hint =
        MakeText(e, "Hint", well, {460, 44}, {-60, 140}, 32, "Packs for coins, one free", kSoftText);
    hint->alignment = TextAlign::MiddleLeft;
    hint->style = FontStyle::Regular;
    MakeText(e, "Owned", well, {200, 40}, {330, 205}, 30, "OWNED", kSoftText);
    shop->*row.total = scene::Outlined(MakeText(e, "Total", well, {200, 70}, {330, 150}, 60, "0"), 3);

    const int packs[] = {1, 3, 10};
    for (int i = 0; i < 3; ++i) {
        const int count = packs[i];
        const std::string name = std::string("Purchase") + row.key + std::to_string(count);
        auto buy = row.buy;
        Button* b =
            scene::MakeButton(e, name, screen, {260, 190}, {-290.0f + 290.0f * static_cast<float>(i), y + 5},
                              "tutorial_pill", "tutorial_pill_pressed", true, [buy, count] {
                                  if (ItemShopUI::Instance) (ItemShopUI::Instance->*buy)(count);
                              });
        GameObject* go = b->gameObject();
        scene::Outlined(MakeText(e, "Count", go, {240, 80}, {0, 38}, 64, "x" + std::to_string(count)), 3);
        MakeImage(e, "Coin", go, "coin_badge", {48, 48}, {-70, -44});
        TextLabel* price = MakeText(e, "Price", go, {150, 60}, {45, -44}, 44,
                                    std::to_string(row.price(count).value_or(0)), kGold);
        price->alignment = TextAlign::MiddleLeft;
    }

    Button* free = MakeScreenButton<ItemShopUI>(e, screen, (std::string("PurchaseFree") + row.key).c_str(),
                                                {600, 120}, {0, y - 185}, "tutorial_button",
                                                "tutorial_button_pressed", row.freeOffer);
    shop->*row.free = free->gameObject();
    MakeImage(e, "Icon", free->gameObject(), "reward_play_ad", {64, 64}, {-200, 2});
    MakeText(e, "Label", free->gameObject(), {380, 80}, {40, 4}, 54, "FREE  x1", kWarmInk);
}

void BuildItemShop(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* screen = MakeNamedScreen(ctx, "ItemShopUI");
    ctx.ui->itemShopUI = screen;
    auto* shop = screen->AddComponent<ItemShopUI>();
    MakeBackdrop(e, screen);

    MakePanel(e, "Card", screen, "tutorial_card", {980, 1320}, {0, 50});
    scene::Outlined(MakeText(e, "Title", screen, {800, 100}, {0, 640}, 80, "ITEM SHOP", kGold), 4);
    shop->coinTxt = kit::MakeCoinCounter(e, screen, scene::Call(&ItemShopUI::Coin))->count;
    kit::MakeButton(e, "Exit", screen, {120, 124}, {430, 700}, "end_close", false,
                    scene::Call(&ItemShopUI::Exit));

    BuildItemRow(e, screen, shop,
                 {"Hammer", "COLOR HAMMER", "item_hammer", &ItemShopUI::hammerTxt, &ItemShopUI::freeHammer,
                  &ItemShopUI::PurchaseHammer, &ItemShopUI::PurchaseFreeHammer, &ItemShopUI::HammerPrice},
                 306);
    BuildItemRow(e, screen, shop,
                 {"Number", "NUMBER CHANGE", "item_change", &ItemShopUI::numberTxt, &ItemShopUI::freeNumber,
                  &ItemShopUI::PurchaseNumber, &ItemShopUI::PurchaseFreeNumber, &ItemShopUI::NumberPrice},
                 -294);
}

// ---- the coin shop -------------------------------------------------------------------------------

// A list item under the content's top edge, `top` units down.
GameObject* PlaceInList(GameObject* item, float top) {
    RectTransform& t = item->transform();
    t.SetAnchors({0.5f, 1}, {0.5f, 1});
    t.SetPivot({0.5f, 1});
    t.SetAnchoredPosition({0, -top});
    return item;
}

void BuildCoinShop(ScreenContext& ctx) {
    Engine& e = ctx.engine;
    GameObject* screen = MakeNamedScreen(ctx, "CoinShopUI");
    ctx.ui->coinShopUI = screen;
    auto* shop = screen->AddComponent<CoinShopUI>();
    MakeBackdrop(e, screen);

    // The card reaches down to the thumb; the offer is a large card of its own in the middle.
    MakePanel(e, "Card", screen, "tutorial_card", {920, 1120}, {0, 0});
    scene::Outlined(MakeText(e, "Title", screen, {700, 100}, {0, 470}, 80, "COIN SHOP", kGold), 4);
    kit::MakeButton(e, "Exit", screen, {120, 124}, {410, 520}, "end_close", false,
                    scene::Call(&CoinShopUI::Exit));
    shop->coins = kit::MakeCoinCounter(e, screen);
    shop->coinTxt = shop->coins->count;

    // The list: the viewport takes the drags and clips its content, which rests at its top.
    constexpr Vec2 kViewport{820, 700};
    constexpr float kRowHeight = 350;
    GameObject* scroll = Make(e, "Scroll", screen, kViewport, {0, -180});
    scroll->AddComponent<Image>()->color = Color::Clear();
    scroll->AddComponent<RectMask2D>();
    auto* list = scroll->AddComponent<ScrollRect>();
    GameObject* content = Make(e, "Content", scroll);
    content->transform().SetAnchors({0, 1}, {1, 1});
    content->transform().SetPivot({0.5f, 1});
    // Never shorter than the viewport plus the margin above the first offer, so the resting place
    // is always within the list's reach.
    content->transform().SetSizeDelta({0, kViewport.y + CoinShopUI::kListTop.y});
    list->content = &content->transform();
    shop->scrollTrns = content;

    const float first = CoinShopUI::kListTop.y + 20;
    Button* freeCoin =
        MakeScreenButton<CoinShopUI>(e, content, "PurchaseFreeCoin", {760, kRowHeight}, {}, "tutorial_pill",
                                     "tutorial_pill_pressed", &CoinShopUI::PurchaseFreeCoin);
    GameObject* row = PlaceInList(freeCoin->gameObject(), first);
    // A drag that starts on the offer still scrolls the list.
    row->AddComponent<ButtonTouchHandler>()->ParentSR = list;
    shop->coinFree = row;
    shop->coinFreeCollected = PlaceInList(
        kit::MakeCollectedMark(e, "FreeCoinCollected", content, {760, kRowHeight}, {}, "COLLECTED"), first);
    // The coins and their amount side by side, the free tag across the foot of the offer.
    MakeImage(e, "Coin", row, "coin_badge", {150, 150}, {-125, 55});
    scene::Outlined(MakeText(e, "Amount", row, {280, 120}, {120, 55}, 100,
                             "+" + std::to_string(CoinShopUI::kFreeCoins), kGold),
                    3)
        ->alignment = TextAlign::MiddleLeft;
    GameObject* tag = MakePanel(e, "Free", row, "tutorial_button", {360, 120}, {0, -105});
    MakeImage(e, "Icon", tag, "reward_play_ad", {64, 64}, {-90, 2});
    MakeText(e, "Label", tag, {180, 80}, {40, 4}, 56, "FREE", kWarmInk);

    TextLabel* note = MakeText(
        e, "Note", content, {720, 150}, {}, 38,
        "Watch a short video for free coins. The offer comes back each time you open the shop.", kBodyText);
    note->wrap = true;
    note->style = FontStyle::Regular;
    PlaceInList(note->gameObject(), first + kRowHeight + 100);
}

}  // namespace

void BuildShopScreens(ScreenContext& ctx) {
    BuildItemShop(ctx);
    BuildCoinShop(ctx);
}

}  // namespace numivo
