/*
 * Offers the next-number preview before a game and then starts that game. Coin and Ad lead to the
 * same end: nextBlock is set and RemoveCoinAd swaps the offer for a check mark. Play reads
 * nextBlock to choose between the touch image and the preview animation. Init restores the objects
 * that RemoveCoinAd and Play hide, so it has to run before the offer is shown again.
 */
#include "ui/boost_ui.h"

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "platform/tween.h"
#include "core/sequence_manager.h"
#include "feedback/sound_manager.h"
#include "ui/coin_shop_ui.h"
#include "ui/game_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

BoostUI* BoostUI::Instance = nullptr;

namespace {
void PlaySfx(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}
}  // namespace

void BoostUI::Init() {
    for (GameObject* g : {panel, coin, ad})
        if (g) g->SetActive(true);
    if (check) check->SetActive(false);
}

void BoostUI::Coin() {
    PlaySfx("Button Click");
    GameDataManager* data = GameDataManager::Instance;
    if (!data || data->gameData.coin.GetInt() < kPrice) {
        CoinShop();
        return;
    }
    // Reached only with at least kPrice coins; exactly 100 is enough.
    data->AddItem(0, 0, -kPrice);
    if (GameManager::Instance) GameManager::Instance->nextBlock = true;
    if (GameUI::Instance) GameUI::Instance->CoinItemReset();
    RemoveCoinAd();
}

void BoostUI::Ad() {
    // The preview is granted in the callback, so an advertisement that earns no reward changes
    // nothing.
    if (showRewardedAd) showRewardedAd([this] { AdEvent(); });
}

void BoostUI::AdEvent() {
    if (GameManager::Instance) GameManager::Instance->nextBlock = true;
    RemoveCoinAd();
}

void BoostUI::CoinShop() {
    // The coin shop opens over this screen, for lack of coins: by itself.
    if (!UIManager::Instance || !UIManager::Instance->coinShopUI) return;
    UIExtension::ActivateUI(UIManager::Instance->coinShopUI, Opening::ByItself);
    if (CoinShopUI::Instance) CoinShopUI::Instance->Init();
}

void BoostUI::RemoveCoinAd() {
    if (coin) coin->SetActive(false);
    if (ad) ad->SetActive(false);
    if (!check) return;
    check->SetActive(true);
    GameObject* sized = checkRectTran ? checkRectTran : check;
    // With checkSize at 100 the mark starts at 170, shrinks to 80 and settles at 100.
    sized->transform().SetSizeDelta(checkSize * 1.7f);
    SequenceManager* registry = SequenceManager::s_SequenceManager;
    Sequence s = registry ? registry->CreateSequence() : Tweens::CreateSequence();
    s.Append(Tweens::DoSizeDelta(sized, checkSize * 0.8f, 0.3f))
        .Append(Tweens::DoSizeDelta(sized, checkSize, 0.05f));
    s.OnComplete([s] {
        // The registry is looked up again because it may be gone when the animation ends.
        if (SequenceManager::s_SequenceManager) SequenceManager::s_SequenceManager->DeleteSequence(s);
    });
}

void BoostUI::Play() {
    GameManager* gm = GameManager::Instance;
    if (panel) panel->SetActive(false);
    if (gm) gm->m_State = GameState::FIRSTSHOOT;
    PlaySfx("Button Play");
    if (UIManager::Instance) UIExtension::DeactivateUI(UIManager::Instance->boostUI);
    if (GameDataManager* data = GameDataManager::Instance) {
        data->recordData.play += 1;
        data->SaveRecordData();
    }
    // Without a game manager the screen still closes and the play is still counted.
    if (!gm) return;
    if (!gm->nextBlock) {
        if (gm->touchImage) gm->touchImage->SetActive(true);
    } else if (GameUI::Instance) {
        GameUI::Instance->NextBlockAnim();
    }
}

}  // namespace numivo
