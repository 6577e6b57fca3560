#include "ui/coin_shop_ui.h"

#include "data/game_data_manager.h"
#include "feedback/sound_manager.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "ui/coin_counter.h"
#include "ui/game_ui.h"
#include "ui/item_shop_ui.h"
#include "ui/revive_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

CoinShopUI* CoinShopUI::Instance = nullptr;

namespace {

void ShowCoins(TextLabel* label) {
    if (label && GameDataManager::Instance) label->text = GameDataManager::Instance->gameData.coin.ToString();
}

}  // namespace

void CoinShopUI::Init() {
    // The scroll view moves its content by the anchored position, so that is where the list rests.
    if (scrollTrns) scrollTrns->transform().SetAnchoredPosition(kListTop);
    ShowCoins(coinTxt);
    if (coinFree) coinFree->SetActive(true);
    if (coinFreeCollected) coinFreeCollected->SetActive(false);
}

// The reward may arrive after the shop was closed or the scene rebuilt: the shop is looked up then.
void CoinShopUI::PurchaseFreeCoin() {
    if (!showRewardedAd) {
        LogWarning("coin shop: no advertisement service, the free coins stay on offer");
        return;
    }
    showRewardedAd([] {
        if (CoinShopUI::Instance) CoinShopUI::Instance->FreeCoinEvent();
    });
}

void CoinShopUI::FreeCoinEvent() {
    GameDataManager* data = GameDataManager::Instance;
    if (!data) return;
    const int before = data->gameData.coin.GetInt();
    data->AddItem(0, 0, kFreeCoins);
    if (coins && coinFree && coinFree->activeInHierarchy())
        coins->Pay(coinFree->transform().position(), before, data->gameData.coin.GetInt());
    else
        ShowCoins(coinTxt);
    if (coinFree) coinFree->SetActive(false);
    if (coinFreeCollected) coinFreeCollected->SetActive(true);
}

// The shop opens over another screen; closing it refreshes that screen, and over a game hands
// play back through the tap-to-continue overlay.
void CoinShopUI::Exit() {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Exit");
    UIManager* ui = UIManager::Instance;
    if (!ui) return;
    UIExtension::DeactivateUI(ui->coinShopUI);
    if (ui->IsOnTop(ui->titleUI)) {
        if (TitleUI::Instance) TitleUI::Instance->Init();
    } else if (ui->IsOnTop(ui->gameUI)) {
        if (GameUI::Instance) GameUI::Instance->CoinItemReset();
        UIExtension::ActivateUI(ui->continueUI);
    } else if (ui->IsOnTop(ui->itemShopUI)) {
        if (ItemShopUI::Instance) ItemShopUI::Instance->Init2();
    } else if (ui->IsOnTop(ui->reviveUI)) {
        if (ReviveUI::Instance) ReviveUI::Instance->CoinReset();
    } else if (ui->IsOnTop(ui->boostUI)) {
        if (GameUI::Instance) GameUI::Instance->CoinItemReset();
    }
}

}  // namespace numivo
