/*
 * Turns the two state enums into their enumerators' names; neither switch has a default, so a
 * compiler with enum warnings on can point out an added state that lacks a case.
 */
#include "core/game_types.h"

namespace numivo {

const char* ToString(GameState s) {
    switch (s) {
        case GameState::NONE: return "NONE";
        case GameState::FIRSTSHOOT: return "FIRSTSHOOT";
        case GameState::SHOOT: return "SHOOT";
        case GameState::CHECK: return "CHECK";
        case GameState::EFFECT: return "EFFECT";
        case GameState::ITEM: return "ITEM";
        case GameState::PAUSE: return "PAUSE";
        case GameState::REVIVE: return "REVIVE";
        case GameState::GAMEOVER: return "GAMEOVER";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "NONE";
}

const char* ToString(HexagonState s) {
    switch (s) {
        case HexagonState::NONE: return "NONE";
        case HexagonState::MOVE: return "MOVE";
        case HexagonState::MERGE: return "MERGE";
    }
    return "NONE";
}

}  // namespace numivo
