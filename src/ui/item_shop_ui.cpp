/*
 * Sells items for coins or for a watched advertisement, and shows the resulting totals. A purchase
 * looks up the pack's price, compares it with the balance, and then either books items and coins
 * in one AddItem call or opens the coin shop on top. Free items are booked only in the reward
 * callbacks, which also withdraw the offer. The head-up display's counters are not updated during
 * shopping; Exit brings them up to date.
 */
#include "ui/item_shop_ui.h"

#include <array>

#include "data/game_data_manager.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "feedback/sound_manager.h"
#include "ui/coin_shop_ui.h"
#include "ui/game_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

ItemShopUI* ItemShopUI::Instance = nullptr;

namespace {

struct Pack {
    int count;
    int price;
};
// Bigger packs are cheaper per item; the number changer is worth more than the hammer.
constexpr std::array<Pack, 3> kHammerPacks{{{1, 200}, {3, 500}, {10, 1500}}};
// Per item these come to 300, about 233 and 170 coins.
constexpr std::array<Pack, 3> kNumberPacks{{{1, 300}, {3, 700}, {10, 1700}}};

// Only exact pack sizes match: 3 gives that pack's price, while 2 gives nothing and is not put
// together from single items.
std::optional<int> PriceOf(const std::array<Pack, 3>& packs, int count) {
    for (const Pack& p : packs)
        if (p.count == count) return p.price;
    return std::nullopt;
}

void PlaySfx(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}

void SetText(TextLabel* label, const ZqDataEncrypt& value) {
    if (label) label->text = value.ToString();
}

}  // namespace

std::optional<int> ItemShopUI::HammerPrice(int count) {
    return PriceOf(kHammerPacks, count);
}
std::optional<int> ItemShopUI::NumberPrice(int count) {
    return PriceOf(kNumberPacks, count);
}

// Showing the offers again is what makes them available once per opening, so a mere refresh of the
// totals must go through Init2 instead.
void ItemShopUI::Init() {
    Init2();
    if (freeHammer) freeHammer->SetActive(true);
    if (freeNumber) freeNumber->SetActive(true);
}

void ItemShopUI::Init2() {
    GameDataManager* data = GameDataManager::Instance;
    if (!data) return;
    SetText(coinTxt, data->gameData.coin);
    SetText(hammerTxt, data->gameData.hammer);
    SetText(numberTxt, data->gameData.changer);
}

void ItemShopUI::PurchaseHammer(int count) {
    PlaySfx("Button Click");
    const std::optional<int> price = HammerPrice(count);
    GameDataManager* data = GameDataManager::Instance;
    // An unknown pack size ends here, before the price is read and before anything is booked.
    if (!price || !data) return;
    // A balance equal to the price is enough: 200 coins buy a single hammer and leave 0.
    if (data->gameData.coin.GetInt() < *price) {
        PlaySfx("Button Click");
        OpenCoinShop(Opening::ByItself);
        return;
    }
    // Items and price go into the same call, so neither is booked without the other. Ten hammers
    // become AddItem(10, 0, -1500).
    data->AddItem(count, 0, -*price);
    SetText(coinTxt, data->gameData.coin);
    SetText(hammerTxt, data->gameData.hammer);
}

void ItemShopUI::PurchaseNumber(int count) {
    PlaySfx("Button Click");
    const std::optional<int> price = NumberPrice(count);
    GameDataManager* data = GameDataManager::Instance;
    if (!price || !data) return;
    if (data->gameData.coin.GetInt() < *price) {
        PlaySfx("Button Click");
        OpenCoinShop(Opening::ByItself);
        return;
    }
    // The changer count is the second argument; in the first place it would add hammers.
    data->AddItem(0, count, -*price);
    SetText(coinTxt, data->gameData.coin);
    SetText(numberTxt, data->gameData.changer);
}

// The reward may arrive after the shop was closed or the scene rebuilt: the shop is looked up then.
void ItemShopUI::PurchaseFreeHammer() {
    if (!showRewardedAd) {
        LogWarning("item shop: no advertisement service, the free hammer stays on offer");
        return;
    }
    // The offer is not withdrawn here but in FreeHammerEvent, so an advertisement that earns no
    // reward leaves it available.
    showRewardedAd([] {
        if (ItemShopUI::Instance) ItemShopUI::Instance->FreeHammerEvent();
    });
}

void ItemShopUI::PurchaseFreeNumber() {
    if (!showRewardedAd) {
        LogWarning("item shop: no advertisement service, the free number changer stays on offer");
        return;
    }
    showRewardedAd([] {
        if (ItemShopUI::Instance) ItemShopUI::Instance->FreeNumberEvent();
    });
}

void ItemShopUI::FreeHammerEvent() {
    GameDataManager* data = GameDataManager::Instance;
    if (!data) return;
    data->AddItem(1, 0, 0);
    SetText(hammerTxt, data->gameData.hammer);
    if (freeHammer) freeHammer->SetActive(false);
}

void ItemShopUI::FreeNumberEvent() {
    GameDataManager* data = GameDataManager::Instance;
    if (!data) return;
    data->AddItem(0, 1, 0);
    SetText(numberTxt, data->gameData.changer);
    if (freeNumber) freeNumber->SetActive(false);
}

// The shop stays open underneath, so closing the coin shop comes back here.
void ItemShopUI::Coin() {
    PlaySfx("Button Click");
    OpenCoinShop(Opening::ByPlayer);
}

// Plays no sound, as the callers have done so. Init follows the activation so that the coin shop
// is filled each time it opens from here.
void ItemShopUI::OpenCoinShop(Opening opening) {
    UIManager* ui = UIManager::Instance;
    if (!ui || !ui->coinShopUI) {
        LogWarning("item shop: no coin shop in the scene");
        return;
    }
    UIExtension::ActivateUI(ui->coinShopUI, opening);
    if (CoinShopUI::Instance) CoinShopUI::Instance->Init();
}

void ItemShopUI::Exit() {
    PlaySfx("Button Exit");
    if (UIManager* ui = UIManager::Instance) {
        UIExtension::DeactivateUI(ui->itemShopUI);
        // Play is not resumed here; the continue overlay waits for the player's tap.
        UIExtension::ActivateUI(ui->continueUI);
    }
    // Purchases rewrote only this shop's labels, so the display behind it still shows the old
    // balances until this call.
    if (GameUI::Instance) GameUI::Instance->CoinItemReset();
}

}  // namespace numivo
