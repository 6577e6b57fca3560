#include "ui/ui_manager.h"

#include <algorithm>

#include "core/game_manager.h"
#include "data/game_data_manager.h"
#include "platform/input.h"
#include "core/launcher_port.h"
#include "feedback/sound_manager.h"
#include "ui/coin_shop_ui.h"
#include "ui/daily_ui.h"
#include "ui/game_ui.h"
#include "ui/item_info_ui.h"
#include "ui/item_shop_ui.h"
#include "ui/notice_ui.h"
#include "ui/number_select_ui.h"
#include "ui/pause_ui.h"
#include "ui/record_ui.h"
#include "ui/result_ui.h"
#include "ui/revive_ui.h"
#include "ui/screen_entrance.h"
#include "ui/setting_ui.h"
#include "ui/support_ui.h"
#include "ui/title_ui.h"

namespace numivo {

UIManager* UIManager::Instance = nullptr;

const CallTable& UIManager::Callables() const {
    static const CallTable table(&Component::Callables(), {NUMIVO_BIND(UIManager, EndLoad)});
    return table;
}

void UIManager::Awake() {
    Instance = this;
}

void UIManager::Start() {
    if (backParticle) backParticle->SetActive(false);
    UIExtension::DeactivateUI(titleUI);
    UIExtension::ActivateUI(introUI);
}

void UIManager::EndLoad() {
    if (backParticle) backParticle->SetActive(true);
    UIExtension::DeactivateUI(introUI);
    GameDataManager* data = GameDataManager::Instance;
    if (data && data->tutorial) {
        UIExtension::ActivateUI(titleUI);
        if (TitleUI::Instance) TitleUI::Instance->Init();
    } else if (GameManager::Instance) {
        GameManager::Instance->GameStart();
    }
    if (SoundManager::Instance) SoundManager::Instance->BgmPlay();
}

void UIManager::MoveNativeAdPanel(GameObject* screen) {
    if (!nativeAdUI0 || !screen) return;
    nativeAdUI0->SetParent(screen, false);
    nativeAdUI0->transform().SetAnchoredPosition({0, 148});
}
void UIManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void UIManager::Update() {
    if (Input::GetBackKeyDown() && !uiList.empty()) BackButton(Peek());
}

void UIManager::BackButton(const std::string& target) {
    if (target == "GameUI") {
        GameManager* gm = GameManager::Instance;
        if (!gm || gm->tutorialPlay) return;
        if (launcher) launcher->uiTouch = true;
        if (GameUI::Instance) GameUI::Instance->Pause();
    } else if (target == "PauseUI") {
        if (PauseUI::Instance) PauseUI::Instance->Exit();
    } else if (target == "RecordUI") {
        if (RecordUI::Instance) RecordUI::Instance->Exit();
    } else if (target == "ReviveUI") {
        if (ReviveUI::Instance) ReviveUI::Instance->Exit();
    } else if (target == "ResultUI") {
        if (ResultUI::Instance) ResultUI::Instance->Exit();
    } else if (target == "ItemInfoUI") {
        if (ItemInfoUI::Instance) ItemInfoUI::Instance->Exit();
    } else if (target == "NumberSelectUI") {
        if (NumberSelectUI::Instance) NumberSelectUI::Instance->Exit();
    } else if (target == "ItemShopUI") {
        if (ItemShopUI::Instance) ItemShopUI::Instance->Exit();
    } else if (target == "CoinShopUI") {
        if (CoinShopUI::Instance) CoinShopUI::Instance->Exit();
    } else if (target == "DailyUI") {
        if (DailyUI::Instance) DailyUI::Instance->Exit();
    } else if (target == "DailyGetUI") {
        if (DailyUI::Instance) DailyUI::Instance->NextBtn();
    } else if (target == "OneMoreUI") {
        if (DailyUI::Instance) DailyUI::Instance->NoBtn();
    } else if (target == "NoticeUI") {
        if (NoticeUI::Instance) NoticeUI::Instance->Exit();
    } else if (target == "SettingUI") {
        if (SettingUI::Instance) SettingUI::Instance->Exit();
    } else if (target == "RateUI") {
        if (RateUI::Instance) RateUI::Instance->Exit();
    } else if (target == "ExitUI") {
        if (ExitUI::Instance) ExitUI::Instance->Stay();
    } else if (target == "SupportUI") {
        if (SupportUI::Instance) SupportUI::Instance->Close();
    } else if (target == "TitleUI") {
        // Back on the title asks whether to leave, with the native panel on the question.
        if (!exitUI) return;
        UIExtension::DeactivateUI(titleUI);
        UIExtension::ActivateUI(exitUI);
        MoveNativeAdPanel(exitUI);
    }
}

void UIManager::Push(const std::string& target) {
    if (std::find(uiList.begin(), uiList.end(), target) == uiList.end()) uiList.push_back(target);
}

void UIManager::Pop(const std::string& target) {
    auto it = std::find(uiList.begin(), uiList.end(), target);
    if (it != uiList.end()) uiList.erase(it);
}

std::string UIManager::Peek() const {
    return uiList.empty() ? std::string() : uiList.back();
}

void UIExtension::ActivateUI(GameObject* target, Opening opening) {
    if (!target) return;
    target->SetActive(true);
    target->SetAsLastSibling();
    if (UIManager::Instance) UIManager::Instance->Push(target->name());
    auto* entrance = target->GetComponent<ScreenEntrance>();
    if (opening == Opening::ByItself) {
        if (!entrance) entrance = target->AddComponent<ScreenEntrance>();
        entrance->Hold();
    } else if (entrance) {
        entrance->Release();
    }
}

void UIExtension::DeactivateUI(GameObject* target) {
    if (!target) return;
    target->SetActive(false);
    if (UIManager::Instance) UIManager::Instance->Pop(target->name());
}

}  // namespace numivo
