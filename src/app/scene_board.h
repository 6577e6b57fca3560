// The game screen and the board: see scene_board.cpp.
#pragma once

#include "app/scene.h"

namespace numivo {

class Engine;

void BuildGameScene(Engine& engine, SceneRefs& refs);

}  // namespace numivo
