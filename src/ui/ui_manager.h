// The screen registry: every screen is a scene object that is shown and hidden, never made at
// run time, with a Screen component (ui/screen.h). UIManager knows each screen and keeps the open
// ones, in the order they were opened; UIExtension opens and closes screens and keeps that stack
// current. The back key goes to the screen on top.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"

namespace numivo {

class LauncherPort;
class UIScreen;

class UIManager : public Component {
public:
    static UIManager* Instance;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    GameObject* titleUI = nullptr;
    GameObject* settingUI = nullptr;
    GameObject* coinShopUI = nullptr;
    GameObject* exitUI = nullptr;
    GameObject* boostUI = nullptr;
    GameObject* gameUI = nullptr;
    GameObject* continueUI = nullptr;
    GameObject* pauseUI = nullptr;
    GameObject* recordUI = nullptr;
    GameObject* itemShopUI = nullptr;
    GameObject* itemInfoUI = nullptr;
    GameObject* numberSelectUI = nullptr;
    GameObject* rewardUI = nullptr;
    GameObject* reviveUI = nullptr;
    GameObject* resultUI = nullptr;
    GameObject* rateUI = nullptr;
    GameObject* dailyUI = nullptr;
    GameObject* dailyGetUI = nullptr;
    GameObject* oneMoreUI = nullptr;
    GameObject* noticeUI = nullptr;
    GameObject* introUI = nullptr;
    GameObject* nativeAdUI0 = nullptr;   // the native-advertisement panel, carried by some screens
    GameObject* backParticle = nullptr;  // the background's drifting particles
    LauncherPort* launcher = nullptr;        // the back key on the game screen takes its touch

    // The open screens: the one on top is the last opened that is still open.
    void Push(UIScreen* screen);
    void Pop(UIScreen* screen);
    // The name of the screen on top ("" when none is open).
    std::string Peek() const;
    UIScreen* Top() const { return uiList.empty() ? nullptr : uiList.back(); }
    // Whether the screen on top is this screen object.
    bool IsOnTop(const GameObject* screen) const;
    // The back key's action of the open screen of that name (nothing for a screen not open).
    void BackButton(const std::string& target);
    // The names of the open screens, in the order they were opened.
    std::vector<std::string> openScreens() const;
    // Leaves the intro: the title for a player past the tutorial, else the tutorial game; then
    // the music starts. The advertising start-up schedules it once the outside services are up.
    void EndLoad();
    // Makes the native-advertisement panel a child of the screen, at its place on such screens.
    void MoveNativeAdPanel(GameObject* screen);
    NUMIVO_CALLABLES();

private:
    std::vector<UIScreen*> uiList;
};

// Who opened a screen: the player's own tap (it takes input at once), or the game by itself (its
// buttons come in over half a second and take no press meanwhile; see ScreenEntrance).
enum class Opening { ByPlayer, ByItself };

class UIExtension {
public:
    // Shows the screen above its siblings and adds it to the open list.
    static void ActivateUI(GameObject* target, Opening opening = Opening::ByPlayer);
    // Hides the screen and takes it off the open list.
    static void DeactivateUI(GameObject* target);
};

}  // namespace numivo
