/*
 * Shows a milestone reward and pays it out. BestScore or CollectNumber sets up the content and the
 * two amounts; a button then adds its coins to the player's data, and CoinFlight animates a coin,
 * locks both buttons and schedules Delay. Delay uses the game manager's two flags to decide
 * whether the screen closes or stays up for a second reward.
 */
#include "ui/reward_ui.h"

#include <algorithm>

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "core/sequence_manager.h"
#include "feedback/sound_manager.h"
#include "ui/game_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

RewardUI* RewardUI::Instance = nullptr;

namespace {

void PlaySfx(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}

// A sequence kept in the registry until it completes.
Sequence Registered() {
    // With no registry in the scene a plain sequence is used, so the animation still runs.
    return SequenceManager::s_SequenceManager ? SequenceManager::s_SequenceManager->CreateSequence()
                                              : Tweens::CreateSequence();
}
void Unregister(const Sequence& s) {
    if (SequenceManager::s_SequenceManager) SequenceManager::s_SequenceManager->DeleteSequence(s);
}

// Drops from `from` times its size to a little under, then settles.
void Pop(GameObject* target, Vec2 size, float from) {
    if (!target) return;
    // With the crown's 288 by 198 and a factor of 2, it starts at 576 by 396, shrinks to 259.2 by
    // 178.2 in 0.3 seconds and settles at full size in another 0.05.
    target->transform().SetSizeDelta(size * from);
    Sequence s = Registered();
    s.Append(Tweens::DoSizeDelta(target, size * 0.9f, 0.3f)).Append(Tweens::DoSizeDelta(target, size, 0.05f));
    s.OnComplete([s] { Unregister(s); });
}

}  // namespace

const CallTable& RewardUI::Callables() const {
    // CoinFlight invokes Delay by name, so it has to be listed here; the component's own callables
    // stay reachable through the parent table.
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(RewardUI, Delay)});
    return table;
}

void RewardUI::SetButtons(int free, int ad) {
    // These stored amounts are what gets paid later, so label and payment always agree. The
    // buttons are enabled again because the last payout locked them.
    freeCoin = free;
    adCoin = ad;
    if (coinText[0]) coinText[0]->text = std::to_string(free);
    if (coinText[1]) coinText[1]->text = std::to_string(ad);
    for (Button* b : coinButton)
        if (b) b->SetInteractable(true);
}

void RewardUI::BestScore() {
    PlaySfx("New Record");
    if (ps2) ps2->transform().SetAnchoredPosition({0, 210});
    if (collectNumber) collectNumber->SetActive(false);
    if (moveCoin) moveCoin->SetActive(false);
    if (bestScore) bestScore->SetActive(true);
    if (bestScoreTxt && GameManager::Instance) bestScoreTxt->text = GameManager::Instance->score.ToString();
    Pop(crownRectTran, crownSize, 2);
    SetButtons(20, 150);
}

void RewardUI::CollectNumber(int num) {
    PlaySfx("New Record");
    if (ps2) ps2->transform().SetAnchoredPosition({0, 100});
    if (bestScore) bestScore->SetActive(false);
    if (moveCoin) moveCoin->SetActive(false);
    if (collectNumber) collectNumber->SetActive(true);
    Pop(hexagonRectTran, hexagonSize, 1.8f);
    // Block numbers count from zero, so 9 gives 1 << 10 = 1024 and 29 gives 1073741824. From 30 on
    // the result would not fit an int, so the largest int is shown instead.
    showNum = num >= 30 ? 0x7fffffff : 1 << (num + 1);
    if (hexagonImg && GameManager::Instance) hexagonImg->SetSprite(GameManager::Instance->BlockSpriteFor(num));
    if (hexagonTxtTmp) hexagonTxtTmp->text = std::to_string(showNum);
    if (GameManager::Instance) ApplyInk(hexagonTxtTmp, GameManager::Instance->BlockInkFor(num));
    SetButtons(10, 100);
}

void RewardUI::FreeBtn() {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->b_ShowAd) {
        if (showInterstitial) showInterstitial();
        gm->ShowAdDelay();
    }
    PlaySfx("Button Click");
    // The coins are added before the animation, which is only for show.
    if (GameDataManager::Instance) GameDataManager::Instance->AddItem(0, 0, freeCoin);
    CoinFlight(0);
}

void RewardUI::AdBtn() {
    // Without an advertisement ready nothing happens: the free amount stays on offer.
    if (showRewardedAd) showRewardedAd([this] { AdEvent(); });
}

void RewardUI::AdEvent() {
    if (GameDataManager::Instance) GameDataManager::Instance->AddItem(0, 0, adCoin);
    CoinFlight(1);
}

void RewardUI::CoinFlight(int button) {
    if (moveCoin) {
        // Button 0 is the free one and 1 the advertisement; the coin starts from the matching
        // place.
        GameObject* from = coinTran[static_cast<std::size_t>(button)];
        if (from) moveCoin->transform().SetPosition(from->transform().position());
        moveCoin->transform().SetSizeDelta(coinSize);
        moveCoin->SetActive(true);
        Sequence s = Registered();
        // The coin swells to 120.6 by 108 in 0.3 seconds, then jumps for 0.7 while shrinking, one
        // second in all. Without an arrival point it jumps on the spot.
        s.Append(Tweens::DoSizeDelta(moveCoin, coinSize * 1.5f, 0.3f));
        Vec3 to = coinArrivePoint ? coinArrivePoint->transform().position() : moveCoin->transform().position();
        s.Append(Tweens::DoJump(moveCoin, to, 0.5f, 1, 0.7f));
        s.Join(Tweens::DoSizeDelta(moveCoin, coinSize2, 0.7f));
        // The game's counter is refreshed only now, so the total changes as the coin lands.
        s.OnComplete([s] {
            PlaySfx("Get Gold");
            if (GameUI::Instance) GameUI::Instance->CoinItemReset();
            Unregister(s);
        });
    }
    // Locks both buttons so that one reward can't be collected twice; SetButtons unlocks them.
    for (Button* b : coinButton)
        if (b) b->SetInteractable(false);
    // One second matches the length of the flight.
    Invoke("Delay", 1);
}

void RewardUI::Delay() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // Each call settles one reward, best score first. If both flags are set, the first call clears
    // the best score and leaves the screen open; the call after the collection payout clears the
    // other flag and closes it.
    if (gm->bestScoreFlag) {
        gm->bestScoreFlag = false;
        // A collection reward is waiting: the controller now shows it on this screen.
        if (gm->collectionFlag) return;
    } else if (gm->collectionFlag) {
        gm->collectionFlag = false;
    } else {
        // With neither flag set there is no reward to finish, so the screens are left alone.
        return;
    }
    if (UIManager::Instance) {
        UIExtension::DeactivateUI(UIManager::Instance->rewardUI);
        UIExtension::ActivateUI(UIManager::Instance->continueUI);
    }
}

}  // namespace numivo
