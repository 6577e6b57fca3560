/*
 * Captures the item shop, then the coin shop reached from it, as images.
 */
#include <gtest/gtest.h>
#include "../core/board_fixture.h"
#include "data/game_data_manager.h"
#include "ui/ui_manager.h"
namespace numivo::testing {
class TmpShopCap : public BoardFixture {};
TEST_F(TmpShopCap, Capture) {
    gm->m_State = GameState::SHOOT;
    // Passes the held count negated, so 3 hammers go in as -3.
    GameDataManager::Instance->AddItem(-GameDataManager::Instance->gameData.hammer.GetInt(), 0, 1234);
    Run("press GameUI/Hammer\nframes 5\ncapture /tmp/shopcap/item.png");
    Run("press ItemShopUI/Coin\nframes 5\ncapture /tmp/shopcap/coin.png");
}
}
