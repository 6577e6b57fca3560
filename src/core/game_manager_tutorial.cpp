// The game controller's tutorial (being written).
#include "core/game_manager.h"

namespace numivo {

void GameManager::TutorialOneSet() { tutorialState = 0; }
void GameManager::TutorialFirstSettle() {}
Hexagon* GameManager::CreateTutorialHexagon(int, int) { return nullptr; }
void GameManager::SkipBtn() {}
void GameManager::TutorialBtn() {}
bool GameManager::TutorialLanding(Hexagon*) { return true; }

}  // namespace numivo
