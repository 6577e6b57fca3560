#include "ui/notice_ui.h"

#include <memory>

#include "data/game_data_manager.h"
#include "feedback/item_moving.h"
#include "feedback/sound_manager.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/coin_counter.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

NoticeUI* NoticeUI::Instance = nullptr;

namespace {

void Play(const char* name) {
    if (SoundManager::Instance) SoundManager::Instance->SfxPlay(name);
}

void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

const CallTable& NoticeUI::Callables() const {
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(NoticeUI, ClosePoup)});
    return table;
}

void NoticeUI::ShowOverTitle(const std::string& message, int coin) {
    UIManager* ui = UIManager::Instance;
    if (!ui) return;
    UIExtension::DeactivateUI(ui->titleUI);
    UIExtension::ActivateUI(gameObject(), Opening::ByItself);
    Init(message, coin);
}

void NoticeUI::Init(const std::string& message, int coin) {
    if (TitleUI::Instance) TitleUI::Instance->TitleUIActivate(false);
    getCoin = coin;
    closing = false;
    if (messageText) messageText->text = message;  // plain text: nothing in it is interpreted
    const bool gift = getCoin > 0;
    Show(getCoinText ? getCoinText->gameObject() : nullptr, gift);
    Show(coinImage ? coinImage->gameObject() : nullptr, gift);
    Show(bgCoin, gift);
    GameDataManager* data = GameDataManager::Instance;
    if (gift) {
        if (getCoinText) getCoinText->text = "+" + std::to_string(getCoin);
        // The gift is paid as the notice opens, before the push is let go: a game that quits or
        // dies while the notice is up keeps it. The screen only shows it arriving.
        coinsBefore = data ? data->gameData.coin.GetInt() : 0;
        if (data) data->AddItem(0, 0, getCoin);
        if (coinText) coinText->text = std::to_string(coinsBefore);
    } else if (coinText && data) {
        coinText->text = data->gameData.coin.ToString();
    }
    if (okBtn) okBtn->SetInteractable(true);
    if (pushShown) pushShown();
}

void NoticeUI::Exit() {
    if (closing) return;
    closing = true;
    if (okBtn) okBtn->SetInteractable(false);
    if (getCoin <= 0) {
        Play("Button Exit");
        ClosePoup();
        return;
    }
    Show(coinImage ? coinImage->gameObject() : nullptr, false);
    // The handful flies with the gift's own coin, and the counter counts up as they land.
    if (coins && coinImage)
        coins->Pay(coinImage->gameObject()->transform().position(), coinsBefore, coinsBefore + getCoin);
    if (itemMoving && coinImage) {
        itemMoving->Moving(coinImage->gameObject()->transform().position());
    } else {
        OnMyPathCompleted();  // nothing to fly: the count-up follows at once
    }
}

void NoticeUI::OnMyPathCompleted() {
    if (itemMoving) itemMoving->OnMyPathCompleted();
    Play("Score Count");
    const int from = coinsBefore;
    if (coinText && !(coins && coins->paying())) {
        TextLabel* label = coinText;
        auto shown = std::make_shared<int>(from);
        Tweens::To<int>([shown] { return *shown; },
                        [shown, label](int v) {
                            *shown = v;
                            label->text = std::to_string(v);
                        },
                        from + getCoin, kCountUpSeconds, label->id());
    }
    Invoke("ClosePoup", kCloseDelay);
}

void NoticeUI::ClosePoup() {
    getCoin = 0;  // paid when the notice opened
    UIManager* ui = UIManager::Instance;
    if (ui) {
        UIExtension::DeactivateUI(ui->noticeUI);
        UIExtension::ActivateUI(ui->titleUI);
    }
    closing = false;
    // The title may open the next waiting notice.
    if (TitleUI::Instance) TitleUI::Instance->Init();
}

}  // namespace numivo
