// The item shop and the coin shop, played through the real scene: packs for coins, the free
// offers paid by rewarded advertisements, and where the coin shop returns to when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "../core/board_fixture.h"
#include "data/game_data_manager.h"
#include "platform/ui.h"
#include "ui/boost_ui.h"
#include "ui/coin_shop_ui.h"
#include "ui/game_ui.h"
#include "ui/item_shop_ui.h"
#include "ui/revive_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

// Public, so that the tables of cases can drive the fixture.
class Shops : public BoardFixture {
public:
    using BoardFixture::gm;
    using GameFixture::Run;

    // Table tests call this again for each case to start from a fresh game, so the members are
    // read from the singletons anew each time. In such a direct call a failed ASSERT leaves only
    // this method, not the test.
    void SetUp() override {
        BoardFixture::SetUp();
        ui = UIManager::Instance;
        data = GameDataManager::Instance;
        hud = GameUI::Instance;
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(ItemShopUI::Instance, nullptr);
        ASSERT_NE(CoinShopUI::Instance, nullptr);
        gm->m_State = GameState::SHOOT;
    }

    // Turns both wanted counts into differences for one AddItem call: from 0 hammers and 5
    // changers, SetItems(2, 2) passes 2 and -3.
    void SetItems(int hammers, int changers) {
        data->AddItem(hammers - data->gameData.hammer.GetInt(), changers - data->gameData.changer.GetInt(),
                      0);
    }
    int Coins() { return data->gameData.coin.GetInt(); }
    int Hammers() { return data->gameData.hammer.GetInt(); }
    int Changers() { return data->gameData.changer.GetInt(); }
    // Static, so that the lambdas in the case tables can call it without capturing the fixture. A
    // null screen counts as closed.
    static bool Open(const GameObject* screen) { return screen && screen->activeSelf(); }
    // Looks through everything recorded since the last sounds.clear(), so a test must clear first
    // if an earlier sound of the same name could count.
    bool Played(const std::string& name) const {
        return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
    }

    // The way a player gets there: a hammer tap with none left, during play.
    void OpenItemShop() {
        // Only the hammers go to zero; the changers are passed back unchanged, so a caller's count
        // survives.
        SetItems(0, Changers());
        gm->m_State = GameState::SHOOT;
        Run("press GameUI/Hammer");
        // A failed ASSERT in this helper returns to the caller, which goes on with the failure
        // recorded.
        ASSERT_TRUE(Open(ui->itemShopUI));
        ASSERT_EQ(ui->Peek(), "ItemShopUI");
        Run("wait 0.5");  // opened for lack of hammers, it comes in by itself
    }
    void OpenCoinShopFromHud() {
        // The coin button acts only while the player may shoot, so the state is set before the
        // press.
        gm->m_State = GameState::SHOOT;
        Run("press GameUI/Coin");
        ASSERT_TRUE(Open(ui->coinShopUI));
    }

    // Presses an advertisement offer once a rewarded advertisement has loaded, and watches it to
    // the end or closes it at once.
    void WatchAd(const std::string& button, bool toTheEnd) {
        // The 120 frames give the advertisement time to load, and the one after the press lets it
        // come up. Finishing it earns the reward, closing it does not; the last two frames let the
        // outcome reach the shop.
        Run("frames 120\npress " + button + "\nframes 1");
        Run(toTheEnd ? "ad finish\nframes 2" : "ad close\nframes 2");
    }

    UIManager* ui = nullptr;
    GameDataManager* data = nullptr;
    GameUI* hud = nullptr;
};

TEST_F(Shops, EachPackCostsItsPriceAndShortOfCoinsOpensTheCoinShop) {
    struct Case {
        const char* button;
        int price;
        int hammers, changers;  // what the pack brings
    };
    const Case cases[] = {
        {"PurchaseHammer1", 200, 1, 0}, {"PurchaseHammer3", 500, 3, 0}, {"PurchaseHammer10", 1500, 10, 0},
        {"PurchaseNumber1", 300, 0, 1}, {"PurchaseNumber3", 700, 0, 3}, {"PurchaseNumber10", 1700, 0, 10},
    };
    OpenItemShop();
    ItemShopUI* shop = ItemShopUI::Instance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string press = std::string("press ItemShopUI/") + c.button;
        GameObject* button = app->engine().Find(std::string("Canvas/ItemShopUI/") + c.button);
        ASSERT_NE(button, nullptr);
        // The label is compared with the same table value that is charged below, so the price
        // shown and the price paid cannot drift apart.
        EXPECT_EQ(button->Find("Price")->GetComponent<TextLabel>()->text, std::to_string(c.price));
        // Starting from two of each shows a wrong change in either count: PurchaseHammer3 must end
        // at 5 hammers and still 2 changers.
        SetItems(2, 2);

        // One coin under the price is the closest refusal, 199 for the first pack; the exact price
        // follows further down.
        SetCoins(c.price - 1);
        Run(press);
        EXPECT_EQ(Coins(), c.price - 1) << "nothing is charged";
        EXPECT_EQ(Hammers(), 2);
        EXPECT_EQ(Changers(), 2);
        EXPECT_EQ(ui->Peek(), "CoinShopUI");
        EXPECT_TRUE(Open(ui->itemShopUI)) << "the item shop stays underneath";
        Run("wait 0.5");  // the coin shop came by itself: its buttons come in first
        // The item shop has to be on top again, or the coin shop would cover the pack button for
        // the second press.
        Run("press CoinShopUI/Exit");
        ASSERT_EQ(ui->Peek(), "ItemShopUI");

        SetCoins(c.price);
        sounds.clear();
        Run(press);
        EXPECT_EQ(Coins(), 0) << "the exact price is enough";
        EXPECT_EQ(Hammers(), 2 + c.hammers);
        EXPECT_EQ(Changers(), 2 + c.changers);
        EXPECT_EQ(shop->coinTxt->text, "0");
        EXPECT_EQ(shop->hammerTxt->text, std::to_string(Hammers()));
        EXPECT_EQ(shop->numberTxt->text, std::to_string(Changers()));
        EXPECT_TRUE(Played("Button Click"));
        EXPECT_EQ(ui->Peek(), "ItemShopUI");
    }

    // Closing hands play back through the overlay, with the head-up counters up to date.
    sounds.clear();
    // The last pack leaves 2 hammers, 12 changers and no coins, and the counters behind the shop
    // must show these once it closes.
    Run("press ItemShopUI/Exit");
    EXPECT_TRUE(Played("Button Exit"));
    EXPECT_FALSE(Open(ui->itemShopUI));
    EXPECT_TRUE(Open(ui->continueUI));
    EXPECT_EQ(hud->hammerTxt->text, std::to_string(Hammers()));
    EXPECT_EQ(hud->changerTxt->text, std::to_string(Changers()));
    EXPECT_EQ(hud->coinTxt->text, "0");
    Run("press ContinueUI/TapContinue");
    EXPECT_EQ(gm->m_State, GameState::SHOOT);
}

TEST_F(Shops, APackSizeTheShopDoesNotSellIsIgnored) {
    OpenItemShop();
    // With this many coins a refusal cannot come from a lack of them, so only the pack size can be
    // the reason.
    SetCoins(100000);
    SetItems(1, 1);
    // The sizes lie around the sold 1, 3 and 10, with zero and negatives added: a negative count
    // let through could take items away. The methods are called directly because the pack buttons
    // stand for sold sizes only.
    for (int count : {0, 2, 4, 11, -1, -3}) {
        SCOPED_TRACE(count);
        ItemShopUI::Instance->PurchaseHammer(count);
        ItemShopUI::Instance->PurchaseNumber(count);
        EXPECT_EQ(Coins(), 100000);
        EXPECT_EQ(Hammers(), 1);
        EXPECT_EQ(Changers(), 1);
        EXPECT_EQ(ui->Peek(), "ItemShopUI");
    }
}

// The three advertisement offers: where each lives and what it pays.
struct Offer {
    const char* name;
    // Pointers to members let one constant table serve every test; the fixture is supplied at the
    // call.
    void (Shops::*open)();
    const char* button;
    const char* exit;
    // Functions rather than stored pointers, because the table is built before any scene exists
    // and each SetUp starts another game. They must be called after the shop is there.
    GameObject* (*object)();
    TextLabel* (*total)();  // the shop's total of what it pays
    int (Shops::*amount)();
    // Zeros are checked too, so an offer that also paid something else would fail.
    int hammers, changers, coins;
};
const Offer kOffers[] = {
    {"free hammer", &Shops::OpenItemShop, "ItemShopUI/PurchaseFreeHammer", "ItemShopUI/Exit",
     [] { return ItemShopUI::Instance->freeHammer; }, [] { return ItemShopUI::Instance->hammerTxt; },
     &Shops::Hammers, 1, 0, 0},
    {"free number changer", &Shops::OpenItemShop, "ItemShopUI/PurchaseFreeNumber", "ItemShopUI/Exit",
     [] { return ItemShopUI::Instance->freeNumber; }, [] { return ItemShopUI::Instance->numberTxt; },
     &Shops::Changers, 0, 1, 0},
    {"free coins", &Shops::OpenCoinShopFromHud, "CoinShopUI/Scroll/Content/PurchaseFreeCoin",
     "CoinShopUI/Exit", [] { return CoinShopUI::Instance->coinFree; },
     [] { return CoinShopUI::Instance->coinTxt; }, &Shops::Coins, 0, 0, CoinShopUI::kFreeCoins},
};

TEST_F(Shops, AFreeOfferPaysOncePerOpeningOfItsShop) {
    for (const Offer& o : kOffers) {
        SCOPED_TRACE(o.name);
        SetUp();
        (this->*o.open)();
        ASSERT_TRUE(o.object()->activeSelf());
        // Taken after opening, because OpenItemShop itself sets the hammers to zero; the free
        // hammer therefore goes from 0 to 1.
        const int hammers = Hammers(), changers = Changers(), coins = Coins();
        WatchAd(o.button, true);
        EXPECT_EQ(Hammers(), hammers + o.hammers);
        EXPECT_EQ(Changers(), changers + o.changers);
        EXPECT_EQ(Coins(), coins + o.coins);
        EXPECT_FALSE(o.object()->activeSelf()) << "taken for this opening";
        Run("wait 1.1");  // coins fly to the counter first
        EXPECT_EQ(o.total()->text, std::to_string((this->*o.amount)())) << "the shop shows the new total";

        // Closed and opened again, the offer is back.
        Run(std::string("press ") + o.exit + "\npress ContinueUI/TapContinue");
        // Play must have resumed through the overlay before the shop is opened a second time, or
        // the overlay would still lie over the button.
        ASSERT_EQ(gm->m_State, GameState::SHOOT);
        (this->*o.open)();
        EXPECT_TRUE(o.object()->activeSelf());
    }
}

TEST_F(Shops, AFreeOfferClosedBeforeTheEndPaysNothingAndStays) {
    for (const Offer& o : kOffers) {
        SCOPED_TRACE(o.name);
        SetUp();
        (this->*o.open)();
        const int hammers = Hammers(), changers = Changers(), coins = Coins();
        // The same steps as a paid view except for the ending, so only closing the advertisement
        // early can explain the missing reward.
        WatchAd(o.button, false);
        EXPECT_EQ(Hammers(), hammers);
        EXPECT_EQ(Changers(), changers);
        EXPECT_EQ(Coins(), coins);
        EXPECT_TRUE(o.object()->activeSelf());
    }
}

TEST_F(Shops, TheItemShopOpensWithBothFreeOffersAndTheTotals) {
    OpenItemShop();
    // Uses up one offer first, so that the second opening has something to restore.
    WatchAd("ItemShopUI/PurchaseFreeNumber", true);
    ASSERT_FALSE(ItemShopUI::Instance->freeNumber->activeSelf());
    Run("press ItemShopUI/Exit\npress ContinueUI/TapContinue");
    // Coins and items change while the shop is closed, so the right totals can only come from
    // reading them again on opening.
    SetCoins(777);
    SetItems(0, 4);
    Run("press GameUI/Hammer");  // no hammer left: the shop again
    ItemShopUI* shop = ItemShopUI::Instance;
    ASSERT_TRUE(Open(ui->itemShopUI));
    EXPECT_TRUE(shop->freeHammer->activeSelf());
    EXPECT_TRUE(shop->freeNumber->activeSelf());
    EXPECT_EQ(shop->coinTxt->text, "777");
    EXPECT_EQ(shop->hammerTxt->text, "0");
    EXPECT_EQ(shop->numberTxt->text, "4");
}

TEST_F(Shops, TheCoinShopReturnsToTheScreenItWasOpenedOver) {
    struct Case {
        const char* opener;
        // Both steps receive the fixture as an argument, so the table needs no captures and each
        // row works on the state its own SetUp made.
        std::function<void(Shops&)> open;   // from the game in play, up to the coin shop
        std::function<void(Shops&)> check;  // once the shop closed, the coins having become 4321
    };
    const Case cases[] = {
        {"title", [](Shops& t) { t.Run("press GameUI/Pause\npress PauseUI/Home\npress TitleUI/Coin"); },
         [](Shops& t) {
             EXPECT_EQ(t.ui->Peek(), "TitleUI");
             EXPECT_EQ(TitleUI::Instance->coinTxt->text, "4321");
             EXPECT_TRUE(TitleUI::Instance->TitleUIActivate()) << "the title is on top again";
         }},
        {"head-up display", [](Shops& t) { t.Run("press GameUI/Coin"); },
         [](Shops& t) {
             EXPECT_EQ(t.ui->Peek(), "ContinueUI") << "play resumes through the overlay";
             // Only this opener leads to the overlay, as the shop lay directly over play. Over
             // another screen, closing the shop must uncover that screen and leave the overlay
             // shut.
             EXPECT_TRUE(Open(t.ui->continueUI));
             EXPECT_EQ(t.hud->coinTxt->text, "4321");
             t.Run("press ContinueUI/TapContinue");
             EXPECT_EQ(t.gm->m_State, GameState::SHOOT);
         }},
        {"item shop",
         [](Shops& t) {
             t.OpenItemShop();
             // Taking the free hammer before the visit tells a return from a fresh opening, which
             // would bring the offer back and fail the check.
             t.WatchAd("ItemShopUI/PurchaseFreeHammer", true);
             t.Run("press ItemShopUI/Coin");
         },
         [](Shops& t) {
             ItemShopUI* shop = ItemShopUI::Instance;
             EXPECT_EQ(t.ui->Peek(), "ItemShopUI");
             EXPECT_EQ(shop->coinTxt->text, "4321");
             EXPECT_EQ(shop->hammerTxt->text, "1");
             EXPECT_FALSE(shop->freeHammer->activeSelf()) << "a used free offer stays used";
             EXPECT_TRUE(shop->freeNumber->activeSelf());
             EXPECT_FALSE(Open(t.ui->continueUI));
         }},
        {"revive offer",
         [](Shops& t) {
             t.gm->EndGame();
             t.Run("wait 1.1");  // the offer opens after half a second, and takes input half a second later
             ASSERT_EQ(t.ui->Peek(), "ReviveUI");
             t.Run("press ReviveUI/Coin");
         },
         [](Shops& t) {
             EXPECT_EQ(t.ui->Peek(), "ReviveUI");
             EXPECT_EQ(ReviveUI::Instance->coinTxt->text, "4321");
             EXPECT_FALSE(Open(t.ui->continueUI));
         }},
        {"boost offer",
         [](Shops& t) {
             UIExtension::ActivateUI(t.ui->boostUI);
             BoostUI::Instance->Init();
             // The coins are removed after the boost offer was set up, so the shortage is met at
             // the press and sends the player to the coin shop.
             t.SetCoins(0);
             t.Run("press BoostUI/Coin");  // too few coins for the boost
             t.Run("wait 0.5");            // the shop came by itself: its buttons come in first
         },
         [](Shops& t) {
             EXPECT_EQ(t.ui->Peek(), "BoostUI");
             EXPECT_EQ(t.hud->coinTxt->text, "4321");
             EXPECT_FALSE(Open(t.ui->continueUI));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        SetUp();
        // As a previous visit may have left it: scrolled down, free coins taken.
        CoinShopUI* shop = CoinShopUI::Instance;
        // Left scrolled and with the offer hidden on purpose: the checks after opening pass only
        // if the shop resets both itself.
        shop->scrollTrns->transform().SetAnchoredPosition({0, 300});
        shop->coinFree->SetActive(false);
        c.open(*this);
        ASSERT_EQ(ui->Peek(), "CoinShopUI");
        EXPECT_EQ(shop->coinTxt->text, std::to_string(Coins()));
        EXPECT_TRUE(shop->coinFree->activeSelf());
        EXPECT_EQ(shop->scrollTrns->transform().anchoredPosition().y, CoinShopUI::kListTop.y)
            << "the list opens at its top";

        // Changed while the coin shop covers its opener, whose label is now out of date; seeing
        // 4321 there proves that closing refreshed it.
        SetCoins(4321);
        sounds.clear();
        Run("press CoinShopUI/Exit");
        EXPECT_TRUE(Played("Button Exit"));
        EXPECT_FALSE(Open(ui->coinShopUI));
        c.check(*this);
    }
}

TEST_F(Shops, TheBackKeyClosesEachShopLikeItsCloseButton) {
    OpenItemShop();
    Run("press ItemShopUI/Coin");
    ASSERT_EQ(ui->Peek(), "CoinShopUI");
    // The item shop underneath still shows the old count, so the 6 expected below appears only if
    // the back key refreshes that shop as it closes the one above.
    SetItems(0, 6);
    Run("key back");
    EXPECT_FALSE(Open(ui->coinShopUI));
    EXPECT_EQ(ui->Peek(), "ItemShopUI");
    EXPECT_EQ(ItemShopUI::Instance->numberTxt->text, "6") << "refreshed as by the close button";

    // The second back key closes the item shop itself. It was opened from play, so the continue
    // overlay must follow and the head-up counter must show the 6 as well.
    sounds.clear();
    Run("key back");
    EXPECT_TRUE(Played("Button Exit"));
    EXPECT_FALSE(Open(ui->itemShopUI));
    EXPECT_EQ(ui->Peek(), "ContinueUI");
    EXPECT_EQ(hud->changerTxt->text, "6");
}

}  // namespace
}  // namespace numivo::testing
