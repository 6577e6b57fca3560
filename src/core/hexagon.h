// One numbered block. It flies along the path the launcher found, lands in its cell and runs its
// merge chain: equal neighbours at rest are absorbed, each one doubling the number, with score,
// coins, combo and effects; the chain repeats on the grown block until nothing matches, and then
// the board's settling pass runs. A block shows 2^(num + 1). Blocks come from a pool and go back
// to it through their cell.
#pragma once

#include <vector>

#include "core/game_types.h"
#include "platform/math.h"
#include "core/recycler.h"

namespace numivo {

class Image;
class TextLabel;
class Rigidbody2D;
class CircleCollider2D;
class EventTrigger;
class MapPoint;
class GameManager;

class Hexagon : public Recycler {
public:
    // The game controller that made it (set each time it is taken from its pool): its board, its
    // events and its scene values.
    GameManager* game = nullptr;
    HexagonState m_State = HexagonState::NONE;
    Image* m_Img = nullptr;
    TextLabel* m_TxtTmp = nullptr;
    GameObject* m_rectTran = nullptr;  // its size is pulsed on merges
    Rigidbody2D* m_rb = nullptr;
    CircleCollider2D* m_col = nullptr;
    EventTrigger* eventTrigger = nullptr;
    bool hasCoin = false;
    Image* coinImg = nullptr;
    MapPoint* m_mapPoint = nullptr;
    int num = 0;
    int showNum = 2;
    int changeNum = 0;
    bool first = false;
    int x = 0, y = 0;
    bool topLeft = false, top = false, topRight = false, bottomLeft = false, bottom = false, bottomRight = false;
    int listCount = 0;
    std::vector<Vec3> movePos;  // the flight path, world positions

    void SetImage(int num);
    void DeactivateRb();
    void Move();
    void Merge();
    void FindTop();
    void AddHammerListner();
    void AddNumberListner();
    // Neighbours at rest with the same number; sets the six flags.
    int CheckM2();
    void Change();

private:
    void Arrive();
    void HammerTap();
    void NumberTap();
};

}  // namespace numivo
