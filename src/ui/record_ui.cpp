/*
 * Fills the statistics screen from the player's data and closes it again. The labels are written
 * once per Init call, so whoever opens the screen must call Init to get current numbers.
 */
#include "ui/record_ui.h"

#include "data/game_data_manager.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "feedback/sound_manager.h"
#include "ui/result_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

RecordUI* RecordUI::Instance = nullptr;

namespace {

void SetText(TextLabel* label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

void RecordUI::Init() {
    GameDataManager* data = GameDataManager::Instance;
    // Without data the labels keep whatever text they had.
    if (!data) {
        LogError("the record screen opened without the player's data");
        return;
    }
    SetText(coinTxt, data->gameData.coin.ToString());
    SetText(bestScoreTxt, data->gameData.bestScore.ToString());
    SetText(playTxt, std::to_string(data->recordData.play));
    // Stops at the shorter of the two lists: with 8 stored counts, the last two of the ten labels
    // stay untouched.
    for (std::size_t i = 0; i < collectionTxt.size() && i < data->recordData.collection.size(); ++i)
        SetText(collectionTxt[i], std::to_string(data->recordData.collection[i]));
}

void RecordUI::ShareBtn() {
    if (EndScreenHooks::shareText)
        EndScreenHooks::shareText();
    else
        LogWarning("no share service: nothing shared");
}

void RecordUI::Exit() {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay("Button Exit");
    UIManager* ui = UIManager::Instance;
    if (!ui) return;
    // Closed before the checks below, which ask what is on top once this screen is gone.
    UIExtension::DeactivateUI(ui->recordUI);
    // Back to whatever is underneath: the game waits for a tap, the title may have news; over the
    // result screen nothing more happens.
    if (ui->IsOnTop(ui->gameUI))
        UIExtension::ActivateUI(ui->continueUI);
    else if (ui->IsOnTop(ui->titleUI) && TitleUI::Instance)
        TitleUI::Instance->TitleUIActivate(true);
}

}  // namespace numivo
