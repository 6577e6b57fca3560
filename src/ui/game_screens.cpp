/*
 * Translates each game event into calls on the screen registry and the screens. Where a screen
 * needs filling, it is activated first and then given its content. The answers use the bound
 * pointers without checking them, so Bound must have returned true before any of them runs; only
 * the counter's label and coins are tested where they are used.
 */
#include "ui/game_screens.h"

#include "ui/coin_counter.h"

#include "data/game_data_manager.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "ui/boost_ui.h"
#include "ui/game_ui.h"
#include "ui/number_select_ui.h"
#include "ui/result_ui.h"
#include "ui/revive_ui.h"
#include "ui/reward_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

bool GameScreens::Bound() const {
    const std::pair<const void*, const char*> refs[] = {{ui, "ui"},
                                                        {hud, "hud"},
                                                        {boost, "boost"},
                                                        {revive, "revive"},
                                                        {result, "result"},
                                                        {reward, "reward"},
                                                        {numberSelect, "numberSelect"}};
    // Stops at the first empty reference in the order listed, so when several are missing only one
    // is named per call.
    for (const auto& [ref, name] : refs)
        if (!ref) {
            ReportProgrammingError(std::string("GameScreens: '") + name + "' is not bound");
            return false;
        }
    return true;
}

void GameScreens::GameScreenOpens() {
    UIExtension::DeactivateUI(ui->titleUI);
    UIExtension::ActivateUI(ui->gameUI);
}

void GameScreens::BoostOffered() {
    UIExtension::ActivateUI(ui->boostUI);
    boost->Init();
}

void GameScreens::HudRefreshes() {
    hud->Init();
}
void GameScreens::ScoreChanged(int previous, bool best) {
    hud->ScoreUpdate(previous, best);
}
void GameScreens::CountersChanged() {
    hud->CoinItemReset();
}

void GameScreens::CoinLanded() {
    // Writes the stored total straight into the label instead of adding to the text, so the
    // display matches the player's data however many coins have landed.
    if (hud->coinTxt && GameDataManager::Instance)
        hud->coinTxt->text = GameDataManager::Instance->gameData.coin.ToString();
    if (hud->coins) hud->coins->Pulse();
}

void GameScreens::ReviveOffered() {
    UIExtension::ActivateUI(ui->reviveUI, Opening::ByItself);
    revive->Init();
}

// The head-up display closes before the result opens, so the two are not open together.
void GameScreens::ResultShown() {
    UIExtension::DeactivateUI(ui->gameUI);
    UIExtension::ActivateUI(ui->resultUI, Opening::ByItself);
    result->Init();
}

void GameScreens::TapToContinue() {
    UIExtension::ActivateUI(ui->continueUI);
}

// The item pop-up gives way to the tap-to-continue overlay, so play does not resume directly from
// it.
void GameScreens::ItemsUsedUp() {
    UIExtension::DeactivateUI(ui->itemInfoUI);
    UIExtension::ActivateUI(ui->continueUI);
}

void GameScreens::BestScoreReward() {
    UIExtension::ActivateUI(ui->rewardUI, Opening::ByItself);
    reward->BestScore();
}

void GameScreens::CollectionReward(int num) {
    // Shown on the open screen too, it is new content under the finger that just claimed the
    // first reward: it comes in as a screen that opened by itself.
    UIExtension::ActivateUI(ui->rewardUI, Opening::ByItself);
    reward->CollectNumber(num);
}

// The hexagon is handed over after the pop-up is active, so the choice made there applies to the
// one asked about.
void GameScreens::NumberChangeAsked(Hexagon* hexagon) {
    UIExtension::ActivateUI(ui->numberSelectUI);
    numberSelect->SelectHexagon(hexagon);
}

}  // namespace numivo
