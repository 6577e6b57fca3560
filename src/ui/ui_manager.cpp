/*
 * Keeps the list of open screens and routes the back, Start and confirm keys to the last one.
 * Opening runs the enter transition, raises the object, lists its UIScreen and then calls Opened;
 * closing runs the exit transition, unlists it and then calls Closed. Opened chooses between
 * taking input at once and a ScreenEntrance hold. Start shows the intro, and EndLoad later
 * replaces it with the title or a game.
 */
#include "ui/ui_manager.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/launcher_port.h"
#include "data/game_data_manager.h"
#include "feedback/sound_manager.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/transition.h"
#include "ui/screen_entrance.h"
#include "ui/title_ui.h"
#include "ui/ui_screen.h"

namespace numivo {

UIManager* UIManager::Instance = nullptr;

// The table is built on the first call and then shared; it chains to Component's table, so the
// base class's callables stay reachable.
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
    // The game's first picture is the intro, whole.
    transition::Complete(titleUI);
    transition::Complete(introUI);
}

void UIManager::EndLoad() {
    if (backParticle) backParticle->SetActive(true);
    UIExtension::DeactivateUI(introUI);
    GameDataManager* data = GameDataManager::Instance;
    // Without a GameDataManager this counts as a player who has not passed the tutorial, so a game
    // starts instead of the title.
    if (data && data->tutorial) {
        UIExtension::ActivateUI(titleUI);
        if (TitleUI::Instance) TitleUI::Instance->Init();
    } else if (GameManager::Instance) {
        GameManager::Instance->GameStart();
    }
    if (SoundManager::Instance) SoundManager::Instance->BgmPlay();
}

// There is a single panel, so each call takes it away from the screen that carried it before.
void UIManager::MoveNativeAdPanel(GameObject* screen) {
    if (!nativeAdUI0 || !screen) return;
    nativeAdUI0->SetParent(screen, false);
    nativeAdUI0->transform().SetAnchoredPosition({0, 148});
}
void UIManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void UIManager::Update() {
    if (uiList.empty()) return;
    if (Input::GetBackKeyDown()) BackButton(Peek());
    // Checked again because the back key may have closed the last screen, and Top() would then be
    // null.
    if (uiList.empty()) return;
    if (Input::GetKeyDown(Key::PadStart)) Top()->PauseKey();
    // The press a screen took is not also a shot on the game it uncovers.
    if (Input::GetConfirmKeyDown() && Top()->ConfirmKey() && launcher)
        launcher->uiKeyFrame = Time::frameCount();
}

// Searches from the top, so of two open screens with the same name the upper one answers. It
// returns right after BackKey, which may change uiList and invalidate the iterator.
void UIManager::BackButton(const std::string& target) {
    for (auto it = uiList.rbegin(); it != uiList.rend(); ++it)
        if ((*it)->screenName() == target) {
            (*it)->BackKey();
            return;
        }
}

// A null or already listed screen is ignored, so a screen is listed at most once and a single Pop
// removes it.
void UIManager::Push(UIScreen* screen) {
    if (screen && std::find(uiList.begin(), uiList.end(), screen) == uiList.end()) uiList.push_back(screen);
}

void UIManager::Pop(UIScreen* screen) {
    auto it = std::find(uiList.begin(), uiList.end(), screen);
    if (it != uiList.end()) uiList.erase(it);
}

std::string UIManager::Peek() const {
    return uiList.empty() ? std::string() : uiList.back()->screenName();
}

bool UIManager::IsOnTop(const GameObject* screen) const {
    return screen && !uiList.empty() && uiList.back()->gameObject() == screen;
}

std::vector<std::string> UIManager::openScreens() const {
    std::vector<std::string> names;
    names.reserve(uiList.size());
    for (const UIScreen* s : uiList) names.push_back(s->screenName());
    return names;
}

namespace {

// The screen component of a screen object; an object without one is a wiring mistake.
UIScreen* ScreenOf(GameObject* target) {
    auto* screen = target->GetComponent<UIScreen>();
    if (!screen)
        ReportProgrammingError("'" + target->name() + "' is opened as a screen but has no Screen component");
    return screen;
}

}  // namespace

void UIExtension::ActivateUI(GameObject* target, Opening opening) {
    if (!target) return;
    transition::Enter(target);
    target->SetAsLastSibling();
    // For an object without a UIScreen this is null: the object is still shown, but it is not
    // listed and gets no keys.
    UIScreen* screen = ScreenOf(target);
    if (UIManager::Instance) UIManager::Instance->Push(screen);
    if (screen) screen->Opened(opening);
}

void UIScreen::Opened(Opening opening) {
    auto* entrance = gameObject()->GetComponent<ScreenEntrance>();
    if (opening == Opening::ByItself) {
        // The entrance is added the first time a screen opens by itself and reused afterwards.
        // When the player opens the screen, an entrance already there only has a leftover hold
        // ended.
        if (!entrance) entrance = gameObject()->AddComponent<ScreenEntrance>();
        entrance->Hold();
    } else if (entrance) {
        entrance->Release();
    }
}

void UIExtension::DeactivateUI(GameObject* target) {
    if (!target) return;
    transition::Exit(target);
    UIScreen* screen = target->GetComponent<UIScreen>();
    if (UIManager::Instance) UIManager::Instance->Pop(screen);
    // Called after Pop, so an override of Closed already sees the list without this screen.
    if (screen) screen->Closed();
}

}  // namespace numivo
