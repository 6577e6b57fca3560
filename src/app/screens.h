// The scene assembly of the screens around a game and of the outside services, one area per
// file: what each builder needs from the rest of the scene.
#pragma once

#include <string>

#include "app/scene.h"

namespace numivo {

class Engine;
class GameObject;
class UIManager;
class GameUI;
class GameManager;

struct ScreenContext {
    Engine& engine;
    SceneRefs& refs;
    GameObject* canvas;      // the root canvas: screens are its children
    GameObject* gameScreen;  // "GameUI", the game's screen with the board
    GameObject* managers;    // the object that carries the managers
    UIManager* ui;
    GameUI* gameUI;
    GameManager* gm;
};

// A full-screen, hidden screen object under the canvas, listed among the scene's screens.
GameObject* MakeNamedScreen(ScreenContext& ctx, const std::string& name);

// screen_hud.cpp: the head-up display's buttons, the tap-to-continue overlay, the item banner
// and the number picker.
void BuildHudScreens(ScreenContext& ctx);
// screen_end.cpp: pause, revive, result and record screens.
void BuildEndScreens(ScreenContext& ctx);
// screen_other.cpp: title, boost and reward screens and the intro.
void BuildOtherScreens(ScreenContext& ctx);
// screen_shop.cpp: the item shop and the coin shop.
void BuildShopScreens(ScreenContext& ctx);
// screen_around.cpp: the daily reward, notice, settings, rate and exit screens and the support
// panel (built before the title, whose buttons appear with the screens they open).
void BuildAroundScreens(ScreenContext& ctx);
// services_setup.cpp: advertising, sharing and their local back ends.
void BuildServices(ScreenContext& ctx);
// services_push.cpp: push messages, analytics and their local back ends.
void BuildPushServices(ScreenContext& ctx);
// services_reminders.cpp: the local reminders and their desktop back end.
void BuildReminders(ScreenContext& ctx);

}  // namespace numivo
