// The small pieces the screens share: the forgiving integer parser, the canvas's fit to the
// screen's shape (alone and in the real scene on a tablet), the press-down look, and a drag that
// starts on the coin shop's offer scrolling the list instead of buying.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../core/board_fixture.h"
#include "core/extentions.h"
#include "data/game_data_manager.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "services/ads_manager.h"
#include "services/local_ad_network.h"
#include "ui/button_event_control.h"
#include "ui/button_touch_handler.h"
#include "ui/canvas_scale_setter.h"
#include "ui/coin_shop_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

TEST(TryParseInt, ReadsWholeNumbersAndGivesZeroForAnythingElse) {
    struct Case {
        const char* text;
        int value;
    };
    // clang-format off
    const Case cases[] = {
        {" 42 ", 42},      {"\t7\r\n", 7},  {"-17", -17},  {"+5", 5},  {"007", 7},
        {"2147483647", 2147483647},  {"-2147483648", -2147483647 - 1},
        {"2147483648", 0}, {"-2147483649", 0}, {"99999999999", 0},
        {"4.2", 0},  {"abc", 0},  {"", 0},  {"   ", 0},  {"-", 0},  {"+-3", 0},
        {"4 2", 0},  {"- 4", 0},  {"12abc", 0},  {"0x10", 0},  {"1e3", 0},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Extentions::TryParseInt(c.text), c.value) << "'" << c.text << "'";
    EXPECT_EQ(Extentions::TryParseInt(static_cast<const char*>(nullptr)), 0) << "a missing value";
    EXPECT_EQ(Extentions::TryParseInt(std::string_view("123", 2)), 12) << "only the text it is given";
}

TEST(CanvasScaleSetter, TallScreensFitTheWidthAndWideOnesTheHeight) {
    struct Case {
        int width, height;
        float match;
    };
    const Case cases[] = {
        {1080, 1920, 0},                   // 16:9 phone
        {1080, 2400, 0},                   // a taller phone
        {1000, 1775, 0},                   // exactly 1.775
        {1000, 1774, 1}, {1536, 2048, 1},  // tablet
        {1920, 1080, 1},                   // on its side
        {0, 0, 0},                         // no screen yet: laid out as a phone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Engine engine({c.width, c.height, 1});
        GameObject* go = engine.CreateObject("Canvas");
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->SetMatchWidthOrHeight(0.5f);  // so that a setter that did nothing shows
        go->AddComponent<Canvas>();
        go->AddComponent<CanvasScaleSetter>();
        EXPECT_EQ(scaler->matchWidthOrHeight(), c.match);
    }
    Engine engine({1536, 2048, 1});
    // Without a scaler there is nothing to set, and nothing breaks.
    engine.CreateObject("Bare")->AddComponent<CanvasScaleSetter>();
}

TEST(ButtonEventControl, APressSinksTheElementAndTheReleaseBringsItBack) {
    Engine engine({1080, 1920, 1});
    GameObject* go = engine.CreateObject("Button");
    go->transform().SetAnchoredPosition({40, 100});
    auto* look = go->AddComponent<ButtonEventControl>();
    RectTransform* t = &go->transform();
    look->ButtonDown(t);
    EXPECT_EQ(t->anchoredPosition(), (Vec2{40, 97}));
    look->ButtonUp(t);
    EXPECT_EQ(t->anchoredPosition(), (Vec2{40, 100}));
    look->ButtonDown(nullptr);  // nothing wired: nothing moves, nothing breaks
    look->ButtonUp(nullptr);
}

// The real scene on a tablet fits the height of its layout.
class TabletScene : public GameFixture {
protected:
    void SetUp() override {
        GameAppConfig config = DefaultConfig();
        config.screenWidth = 1536;
        config.screenHeight = 2048;
        Boot(nullptr, config);
    }
};

TEST_F(TabletScene, TheCanvasFitsTheHeight) {
    GameObject* canvas = app->engine().Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 1);
}

class CoinShopDrag : public BoardFixture {
protected:
    // Where a finger on the object's centre is, in the runner's reference pixels.
    Vec2 ReferencePoint(const GameObject* go) {
        Rect r = go->transform().rect();
        Vec2 screen = app->engine().mainCamera()->WorldToScreen().Apply(
            go->transform().LocalToWorld().Apply(r.Center()));
        float w = static_cast<float>(app->engine().screenWidth()),
              h = static_cast<float>(app->engine().screenHeight());
        return {screen.x * 1080.0f / w, (h - screen.y) * 1920.0f / h};
    }
    static bool AdShowing() {
        auto* network =
            AdsManager::Instance ? dynamic_cast<LocalAdNetwork*>(AdsManager::Instance->network()) : nullptr;
        return network && network->showing().has_value();
    }
    static std::string At(const char* verb, Vec2 p) {
        return std::string(verb) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
    }
};

TEST_F(CoinShopDrag, ADragThatStartsOnTheOfferScrollsTheListAndBuysNothing) {
    gm->m_State = GameState::SHOOT;
    Run("press GameUI/Coin\nframes 120");  // long enough for a rewarded advertisement to load
    ASSERT_EQ(UIManager::Instance->Peek(), "CoinShopUI");
    GameObject* offer = CoinShopUI::Instance->coinFree;
    ASSERT_NE(offer, nullptr);
    RectTransform& content = CoinShopUI::Instance->scrollTrns->transform();
    const float rest = content.anchoredPosition().y;
    const int coins = GameDataManager::Instance->gameData.coin.GetInt();
    auto* button = offer->GetComponent<Button>();
    ASSERT_NE(button, nullptr);

    // Down on the offer, then a slow pull downwards: the list's top comes into view.
    Vec2 p = ReferencePoint(offer);
    Run(At("down", p));
    EXPECT_TRUE(button->pressed());
    for (int i = 1; i <= 6; ++i) Run(At("move", {p.x, p.y + 15.0f * static_cast<float>(i)}));
    EXPECT_LT(content.anchoredPosition().y, rest) << "the list follows the finger";
    Run("up\nframes 60");

    EXPECT_FALSE(button->pressed());
    EXPECT_FALSE(AdShowing()) << "the offer was not taken";
    EXPECT_EQ(UIManager::Instance->Peek(), "CoinShopUI");
    EXPECT_EQ(GameDataManager::Instance->gameData.coin.GetInt(), coins);

    // A plain tap on the offer still takes it: the pass-through only concerns drags.
    Run(At("tap", ReferencePoint(offer)));
    ASSERT_TRUE(AdShowing());
    Run("ad finish\nframes 2");
    EXPECT_EQ(GameDataManager::Instance->gameData.coin.GetInt(), coins + CoinShopUI::kFreeCoins);
}

}  // namespace
}  // namespace numivo::testing
