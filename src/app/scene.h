// Builds the one scene of the game: the camera, the canvases, and (as they arrive) every screen
// and component, with their references set the way a scene editor would set them.
#pragma once

#include <vector>

namespace numivo {

class Engine;
class Camera;
class Canvas;
class GameObject;

// What the rest of the application needs to reach in the built scene.
struct SceneRefs {
    Camera* camera = nullptr;
    GameObject* canvasObject = nullptr;  // the root canvas that holds the screens
    Canvas* canvas = nullptr;
    GameObject* background = nullptr;
    // The top-level screen objects (children of the canvas), in the order they were built.
    std::vector<GameObject*> screens;
};

// Builds the scene into an empty engine (inside a build scope, so every component's references
// are set before any Awake runs).
void BuildScene(Engine& engine, SceneRefs& refs);

// The picture around the game's view where a window is not 9:16: the backdrop itself, carried on
// into the bars.
inline constexpr const char* kSurroundSprite = "background";

// The folder of the game's pictures: next to the program when installed, else the source tree.
const char* AssetFolder();

}  // namespace numivo
