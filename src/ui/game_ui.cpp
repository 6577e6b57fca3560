/*
 * Copies the score and the player's balances into the labels, and turns button presses into
 * changes of the state that GameManager shares with the rest of the game. Interruptions follow one
 * pattern: check that m_State allows them, keep it in previousState, set PAUSE or ITEM, then open
 * a screen. TapContinue, or the end of the preview reveal, copies previousState back. The balances
 * live in GameDataManager and the labels are plain copies, so code that changes a balance must
 * also rewrite its label.
 */
#include "ui/game_ui.h"

#include <string>

#include "core/game_manager.h"
#include "core/hexagon.h"
#include "core/launcher_port.h"
#include "core/sequence_manager.h"
#include "data/game_data_manager.h"
#include "feedback/sound_manager.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/coin_shop_ui.h"
#include "ui/item_info_ui.h"
#include "ui/item_shop_ui.h"
#include "ui/pause_ui.h"
#include "ui/record_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

namespace {

void Click() {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Click");
}

void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// A null manager gives false, so callers may use gm once this passes. PAUSE and ITEM fail as well,
// which keeps a second interruption from overwriting previousState with a state that is itself on
// hold.
bool MayShoot(const GameManager* gm) {
    return gm && (gm->m_State == GameState::FIRSTSHOOT || gm->m_State == GameState::SHOOT);
}

// Opens a screen over the game; a screen that is not part of the scene is reported once per try.
bool Open(GameObject* screen, const char* name, Opening opening = Opening::ByPlayer) {
    if (!screen) {
        LogWarning(std::string("GameUI: the ") + name + " screen is not in the scene");
        return false;
    }
    UIExtension::ActivateUI(screen, opening);
    return true;
}

// A screen with another one over it is left open, so stacked screens have to be closed from the
// top down.
void CloseIfLast(GameObject* screen) {
    UIManager* ui = UIManager::Instance;
    if (ui && ui->IsOnTop(screen)) UIExtension::DeactivateUI(screen);
}

// Every block on the board takes taps again and hands them to the armed item.
void ArmBlocks(GameManager* gm, bool hammer) {
    for (Hexagon* h : gm->BoardHexagons()) {
        if (h->m_Img) h->m_Img->raycastTarget = true;
        if (hammer)
            h->AddHammerListner();
        else
            h->AddNumberListner();
    }
}

}  // namespace

GameUI* GameUI::Instance = nullptr;

void GameUI::Awake() {
    Instance = this;
}
// A newer GameUI may already have put itself in Instance; the comparison keeps the older one from
// clearing it.
void GameUI::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// The counters show the player's numbers from the first frame on.
void GameUI::Start() {
    Init();
}

void GameUI::Init() {
    GameManager* gm = GameManager::Instance;
    GameDataManager* data = GameDataManager::Instance;
    // Without a GameManager the preview counts as locked. The preview and the three locked-state
    // objects are never switched on together here.
    const bool unlocked = gm && gm->nextBlock;
    Show(nextBlock, unlocked);
    Show(nextBlockAd, !unlocked);
    Show(nextBlockCoin, !unlocked);
    Show(nextBlockHide, !unlocked);
    if (scoreTxt && gm) scoreTxt->text = gm->score.ToString();
    if (bestScoreTxt && data) {
        // A resumed game may already be past the stored best.
        const int best = data->gameData.bestScore.GetInt();
        // With a stored best of 500 and a resumed score of 620 the label shows 620; the stored
        // value itself is not changed here.
        const bool ahead = gm && gm->score.GetInt() > best;
        bestScoreTxt->text = ahead ? gm->score.ToString() : data->gameData.bestScore.ToString();
    }
    CoinItemReset();
}

// gm->score must already hold the new total, because the count-up ends there: previousScore 120
// and a score of 200 make the label run from 120 to 200. When best is false, the best score is
// written at once, without counting.
void GameUI::ScoreUpdate(int previousScore, bool best) {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    const int end = gm->score.GetInt();
    auto countUp = [&](TextLabel* label) {
        if (!label) return;
        int value = previousScore;
        const ObjectId labelId = label->id();
        // The tween outlives this call, so its lambdas hold copies of the start value and the
        // label pointer, not references to locals.
        Tweens::To<int>([value] { return value; }, [label](int v) { label->text = std::to_string(v); }, end,
                        kCountUpSeconds, labelId);
    };
    countUp(scoreTxt);
    if (best) {
        countUp(bestScoreTxt);
    } else if (bestScoreTxt && GameDataManager::Instance) {
        bestScoreTxt->text = GameDataManager::Instance->gameData.bestScore.ToString();
    }
}

void GameUI::CoinItemReset() {
    GameDataManager* data = GameDataManager::Instance;
    if (!data) return;
    if (coinTxt) coinTxt->text = data->gameData.coin.ToString();
    if (hammerTxt) hammerTxt->text = data->gameData.hammer.ToString();
    if (changerTxt) changerTxt->text = data->gameData.changer.ToString();
}

// ---- the next-number preview ---------------------------------------------------------------------

void GameUI::NextBlockCoin() {
    GameManager* gm = GameManager::Instance;
    GameDataManager* data = GameDataManager::Instance;
    if (!MayShoot(gm) || !data) return;
    Click();
    if (data->gameData.coin.GetInt() < kNextBlockPrice) {
        Click();
        // m_State has not been touched yet, and it must not be: OpenCoinShop tests MayShoot again
        // and puts play on hold itself.
        OpenCoinShop(Opening::ByItself);
        return;
    }
    // The arguments are hammers, number changers and coins, in that order, and a negative amount
    // spends. Exactly 100 coins pass the test above and leave 0.
    data->AddItem(0, 0, -kNextBlockPrice);
    gm->nextBlock = true;
    NextBlockAnim();
    if (coinTxt) coinTxt->text = data->gameData.coin.ToString();
}

void GameUI::NextBlockAd() {
    if (!MayShoot(GameManager::Instance)) return;
    // With no advertisement ready the advertising service does nothing.
    if (!showRewardedAd) {
        LogWarning("GameUI: no advertising service for the next-number preview");
        return;
    }
    // The reward can arrive much later, so the callback captures nothing and looks the display up
    // at that moment; if it is gone, nothing happens.
    showRewardedAd([] {
        if (GameUI::Instance) GameUI::Instance->FreeNextBlockEvent();
    });
}

void GameUI::FreeNextBlockEvent() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // Set before the reveal starts, so the unlock does not depend on the animation reaching its
    // end.
    gm->nextBlock = true;
    NextBlockAnim();
}

// Play stays in PAUSE for the whole reveal and gets its state back in finish, which every path
// after the first check reaches, at once or when the sequence completes.
void GameUI::NextBlockAnim() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    gm->previousState = gm->m_State;
    gm->m_State = GameState::PAUSE;
    Show(nextBlockAd, false);
    Show(nextBlockCoin, false);
    Show(nextBlockHide, false);

    // Both instances are looked up again because the sequence calls this about 1.5 seconds later,
    // when the scene may have changed.
    auto finish = [] {
        GameManager* g = GameManager::Instance;
        GameUI* hud = GameUI::Instance;
        if (!g || !hud) return;
        Show(hud->nextBlockAnimObject, false);
        g->m_State = g->previousState;
        // Tested after the state is restored, so touchImage comes back only if the first shot is
        // still to be made.
        if (g->m_State == GameState::FIRSTSHOOT) Show(g->touchImage, true);
        Show(hud->nextBlock, true);
        if (g->m_Shooter) g->m_Shooter->uiTouch = false;
    };
    GameObject* fly = nextBlockAnimObject;
    if (!fly || !nextBlock) {
        LogWarning("GameUI: the preview or its reveal copy is missing; revealing without animation");
        finish();
        return;
    }
    // The copy wears the picture of the number the preview holds.
    if (auto* to = fly->GetComponent<Image>())
        if (const Image* from = nextBlock->GetComponentInChildren<Image>(true)) to->sprite = from->sprite;
    // The copy starts at its anchored origin with no size, so it grows out of nothing there before
    // it flies.
    fly->SetActive(true);
    fly->transform().SetAnchoredPosition({0, 0});
    fly->transform().SetSizeDelta({0, 0});
    SequenceManager* registry = SequenceManager::s_SequenceManager;
    Sequence seq = registry ? registry->CreateSequence() : Tweens::CreateSequence();
    const Vec3 home = nextBlock->transform().position();
    // The insert times overlap on purpose. From 0 to 0.5 s the copy grows to 1.3 times
    // nextBlockSize, 169 by 145.6; it rests until 0.8 s; then the move and the shrink to 40 by 35
    // run together and end at 1.5 s.
    seq.Insert(0, Tweens::DoSizeDelta(fly, nextBlockSize * 1.3f, 0.5f));
    seq.Insert(0.8f, Tweens::DoMove(fly, home, 0.7f));
    seq.Insert(0.8f, Tweens::DoSizeDelta(fly, {40, 35}, 0.7f));
    // The callback keeps its own handle to the sequence so that it can take it off the registry
    // before play resumes.
    seq.OnComplete([seq, finish] {
        if (SequenceManager::s_SequenceManager) SequenceManager::s_SequenceManager->DeleteSequence(seq);
        finish();
    });
}

// Leaves the preview visible and its locked-state objects hidden, without animation. Neither
// gm->nextBlock nor m_State changes.
void GameUI::RemoveNextBlock() {
    Show(nextBlockAd, false);
    Show(nextBlockCoin, false);
    Show(nextBlockHide, false);
    Show(nextBlock, true);
}

// ---- buttons that interrupt play -----------------------------------------------------------------

namespace {
// Holds play for a screen over the game: only while the player may shoot, with the click, keeping
// the state to return to. False when play cannot be held now.
bool HoldPlay() {
    GameManager* gm = GameManager::Instance;
    if (!MayShoot(gm)) return false;
    Click();
    gm->previousState = gm->m_State;
    gm->m_State = GameState::PAUSE;
    return true;
}
}  // namespace

void GameUI::Pause() {
    if (!HoldPlay()) return;
    // Init runs only if the screen really opened and its component has registered itself.
    if (UIManager::Instance && Open(UIManager::Instance->pauseUI, "pause") && PauseUI::Instance)
        PauseUI::Instance->Init();
}

void GameUI::Record() {
    if (!HoldPlay()) return;
    if (UIManager::Instance && Open(UIManager::Instance->recordUI, "record") && RecordUI::Instance)
        RecordUI::Instance->Init();
}

void GameUI::Coin() {
    Click();
    OpenCoinShop(Opening::ByPlayer);
}

// Holds play as HoldPlay does but without the click, which the callers have already played.
void GameUI::OpenCoinShop(Opening opening) {
    GameManager* gm = GameManager::Instance;
    if (!MayShoot(gm)) return;
    gm->previousState = gm->m_State;
    gm->m_State = GameState::PAUSE;
    if (UIManager::Instance && Open(UIManager::Instance->coinShopUI, "coin shop", opening) &&
        CoinShopUI::Instance)
        CoinShopUI::Instance->Init();
}

// ---- item buttons --------------------------------------------------------------------------------

void GameUI::Hammer() {
    GameManager* gm = GameManager::Instance;
    GameDataManager* data = GameDataManager::Instance;
    UIManager* ui = UIManager::Instance;
    // itemUsing is set while an item's effect runs; switching items then would disturb the state
    // that effect relies on.
    if (!gm || !data || !ui || gm->itemUsing) return;
    const GameState s = gm->m_State;
    if (s != GameState::FIRSTSHOOT && s != GameState::SHOOT && s != GameState::ITEM) return;
    Click();
    // Coming from ITEM, previousState already holds the state to return to. Pressing Number and
    // then Hammer during SHOOT therefore still keeps SHOOT; overwriting it would make the resuming
    // tap return to ITEM.
    if (s != GameState::ITEM) gm->previousState = s;
    if (data->gameData.hammer.GetInt() <= 0) {
        // The picker lies over the banner, so it goes first; the banner passes the on-top test
        // only after that.
        CloseIfLast(ui->numberSelectUI);
        CloseIfLast(ui->itemInfoUI);
        gm->m_State = GameState::PAUSE;
        // None left: the shop opens by itself.
        if (Open(ui->itemShopUI, "item shop", Opening::ByItself) && ItemShopUI::Instance)
            ItemShopUI::Instance->Init();
        return;
    }
    // The picker belongs to the number changer and has no use once the hammer is armed.
    CloseIfLast(ui->numberSelectUI);
    gm->m_State = GameState::ITEM;
    Open(ui->itemInfoUI, "item banner");
    if (ItemInfoUI::Instance) ItemInfoUI::Instance->HammerSet();
    ArmBlocks(gm, true);
}

void GameUI::Number() {
    GameManager* gm = GameManager::Instance;
    GameDataManager* data = GameDataManager::Instance;
    UIManager* ui = UIManager::Instance;
    if (!gm || !data || !ui || gm->itemUsing) return;
    const GameState s = gm->m_State;
    if (s != GameState::FIRSTSHOOT && s != GameState::SHOOT && s != GameState::ITEM) return;
    Click();
    // Same rule as in Hammer: switching between items keeps the state from before the first one.
    if (s != GameState::ITEM) gm->previousState = s;
    // Both are read before anything closes, so they describe the stack as the press found it.
    const bool bannerOnTop = ui->IsOnTop(ui->itemInfoUI), pickerOnTop = ui->IsOnTop(ui->numberSelectUI);
    if (data->gameData.changer.GetInt() <= 0) {
        if (bannerOnTop) UIExtension::DeactivateUI(ui->itemInfoUI);
        gm->m_State = GameState::PAUSE;
        // None left: the shop opens by itself.
        if (Open(ui->itemShopUI, "item shop", Opening::ByItself) && ItemShopUI::Instance)
            ItemShopUI::Instance->Init();
        return;
    }
    // An open picker still refers to the block tapped earlier; closing it makes the player choose
    // a block afresh.
    if (pickerOnTop) UIExtension::DeactivateUI(ui->numberSelectUI);
    gm->m_State = GameState::ITEM;
    Open(ui->itemInfoUI, "item banner");
    if (ItemInfoUI::Instance) ItemInfoUI::Instance->NumberSet();
    ArmBlocks(gm, false);
}

void GameUI::BackKey() {
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->tutorialPlay) return;
    if (gm->m_Shooter) gm->m_Shooter->uiTouch = true;
    Pause();
}

void GameUI::TapContinue() {
    GameManager* gm = GameManager::Instance;
    // While blocks are still moving the tap is refused and the overlay stays up, so the player can
    // simply tap again.
    if (!gm || !gm->AllBlocksAtRest()) return;
    gm->m_State = gm->previousState;
    // The tap that resumes play ends on the launcher's side of the screen: it must not also
    // count as a shot.
    if (gm->m_Shooter) gm->m_Shooter->uiTouch = true;
    if (UIManager::Instance && UIManager::Instance->continueUI)
        UIExtension::DeactivateUI(UIManager::Instance->continueUI);
}

}  // namespace numivo
