#include "ui/game_ui.h"

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "platform/ui.h"

namespace numivo {

GameUI* GameUI::Instance = nullptr;

void GameUI::Awake() { Instance = this; }
void GameUI::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// The counters show the player's numbers from the first frame on.
void GameUI::Start() { Init(); }

void GameUI::Init() {
    GameManager* gm = GameManager::Instance;
    GameDataManager* data = GameDataManager::Instance;
    if (scoreTxt && gm) scoreTxt->text = gm->score.ToString();
    if (bestScoreTxt && data) bestScoreTxt->text = data->gameData.bestScore.ToString();
    CoinItemReset();
}

void GameUI::ScoreUpdate(int /*previousScore*/, bool best) {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (scoreTxt) scoreTxt->text = gm->score.ToString();
    if (best && bestScoreTxt) bestScoreTxt->text = gm->score.ToString();
}

void GameUI::CoinItemReset() {
    GameDataManager* data = GameDataManager::Instance;
    if (!data) return;
    if (coinTxt) coinTxt->text = data->gameData.coin.ToString();
    if (hammerTxt) hammerTxt->text = data->gameData.hammer.ToString();
    if (changerTxt) changerTxt->text = data->gameData.changer.ToString();
}

}  // namespace numivo
