// The parts of the game controller that belong to saving a game and to the tutorial. Saving,
// resuming and the tutorial's scripted shot arrive with the launcher; until then a game always
// starts new, nothing is kept when the game is left, and the tutorial's board stays empty.
#include "core/game_manager.h"

namespace numivo {

bool GameManager::ResumeSavedGame() { return false; }
void GameManager::ClearSavedGame() {}
void GameManager::SaveProgress() {}

}  // namespace numivo
