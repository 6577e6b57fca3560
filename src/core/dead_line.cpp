/*
 * Ends the game for a Hexagon in state NONE touching the zone during SHOOT; EndGame leaves SHOOT,
 * so a lasting contact ends it once.
 */
#include "core/dead_line.h"

#include "core/game_manager.h"
#include "core/hexagon.h"
#include "platform/physics2d.h"

namespace numivo {

void DeadLine::OnTriggerStay2D(Collider2D* other) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !other || other->gameObject()->tag() != "Hexagon") return;
    Hexagon* h = other->gameObject()->GetComponent<Hexagon>();
    if (h && h->m_State == HexagonState::NONE && gm->m_State == GameState::SHOOT) gm->EndGame();
}

}  // namespace numivo
