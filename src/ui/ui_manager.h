// The screen registry: every screen is a scene object that is shown and hidden, never made at
// run time. UIManager knows each screen and the list of open screens in the order they were
// opened; UIExtension opens and closes screens and keeps that list current.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"

namespace numivo {

class LauncherPort;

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

    void Push(const std::string& target);
    void Pop(const std::string& target);
    std::string Peek() const;
    // The back key's action for the screen on top (a name without an entry does nothing).
    void BackButton(const std::string& target);
    const std::vector<std::string>& openScreens() const { return uiList; }
    // Leaves the intro: the title for a player past the tutorial, else the tutorial game; then
    // the music starts. The advertising start-up schedules it once the outside services are up.
    void EndLoad();
    // Makes the native-advertisement panel a child of the screen, at its place on such screens.
    void MoveNativeAdPanel(GameObject* screen);
    NUMIVO_CALLABLES();

private:
    std::vector<std::string> uiList;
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
