#include "ui/revive_ui.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "feedback/sound_manager.h"
#include "ui/coin_shop_ui.h"
#include "ui/result_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

ReviveUI* ReviveUI::Instance = nullptr;

namespace {

// Each revive of a game costs more than the last, so a long game cannot be carried on cheaply.
constexpr std::array<int, 4> kPrices{100, 200, 500, 1000};
// Advertisements pay only for the first two revives of a game.
constexpr int kAdRevives = 2;

void Play(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}

void SetText(TextLabel* label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

int ReviveUI::PriceFor(int used) {
    if (used < 0) {
        LogWarning("revive price asked for a negative revive count (" + std::to_string(used) + ")");
        used = 0;
    }
    return kPrices[static_cast<std::size_t>(std::min<int>(used, kPrices.size() - 1))];
}

bool ReviveUI::AdOfferedFor(int used) {
    return used < kAdRevives;
}

void ReviveUI::Init() {
    GameDataManager* data = GameDataManager::Instance;
    GameManager* gm = GameManager::Instance;
    if (data) {
        SetText(coinTxt, data->gameData.coin.ToString());
        SetText(bestScoreTxt, data->gameData.bestScore.ToString());
    }
    if (gm) SetText(currentScoreTxt, gm->score.ToString());
    const int used = gm ? gm->reviveCount : 0;
    reviveCoin = PriceFor(used);
    if (adbtn) adbtn->SetActive(AdOfferedFor(used));
    SetText(reviveCoinTxt, std::to_string(reviveCoin));
}

void ReviveUI::CoinRevive() {
    GameDataManager* data = GameDataManager::Instance;
    if (!data) {
        LogError("revive for coins without the player's data");
        return;
    }
    if (data->gameData.coin.GetInt() < reviveCoin) {
        Play("Button Click");
        OpenCoinShop(Opening::ByItself);
        return;
    }
    data->AddItem(0, 0, -reviveCoin);
    ReviveEvent();
}

void ReviveUI::Coin() {
    Play("Button Click");
    OpenCoinShop(Opening::ByPlayer);
}

void ReviveUI::OpenCoinShop(Opening opening) {
    UIManager* ui = UIManager::Instance;
    if (!ui || !ui->coinShopUI) {
        LogWarning("no coin shop in the scene: the revive offer stays as it is");
        return;
    }
    UIExtension::ActivateUI(ui->coinShopUI, opening);
    if (CoinShopUI::Instance) CoinShopUI::Instance->Init();
}

void ReviveUI::AdRevive() {
    if (!EndScreenHooks::showRewardedAd) {
        LogWarning("no advertisement service: the revive offer stays open");
        return;
    }
    // The reward comes after the advertisement ends, a frame later at least: look the screen up
    // then (the scene may have been rebuilt), and revive only a game still waiting on its offer. A
    // player who left it meanwhile (the back key as the advertisement ended) has the result.
    EndScreenHooks::showRewardedAd([] {
        GameManager* gm = GameManager::Instance;
        if (!gm || gm->m_State != GameState::REVIVE) {
            LogInfo("the advertisement's revive came after the offer was left: the game stays over");
            return;
        }
        if (ReviveUI::Instance) ReviveUI::Instance->ReviveEvent();
    });
}

void ReviveUI::ReviveEvent() {
    if (SoundManager::Instance) SoundManager::Instance->BgmPlay();
    Play("Revive");
    if (UIManager::Instance) UIExtension::DeactivateUI(UIManager::Instance->reviveUI);
    if (GameManager::Instance) GameManager::Instance->ReviveGame();
}

void ReviveUI::Exit() {
    Play("Button Exit");
    if (GameManager::Instance) GameManager::Instance->m_State = GameState::GAMEOVER;
    if (UIManager* ui = UIManager::Instance) {
        UIExtension::DeactivateUI(ui->gameUI);
        UIExtension::DeactivateUI(ui->reviveUI);
        UIExtension::ActivateUI(ui->resultUI);
    }
    if (ResultUI::Instance) ResultUI::Instance->Init();
}

void ReviveUI::CoinReset() {
    if (GameDataManager::Instance) SetText(coinTxt, GameDataManager::Instance->gameData.coin.ToString());
}

}  // namespace numivo
