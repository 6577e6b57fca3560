// The tutorial: a new player's first game is one scripted board (8 2 16 32 64 along the top row)
// on which they must land a 2 in one of three marked cells, next to the 2 it then merges with.
// A shot anywhere else shrinks away and the player tries again with the same number; after the
// merge (or the skip button) the info panels explain the rules, and their button stores that the
// tutorial is done and starts a normal game. Depends on the board, the blocks, the launcher, the
// pools and the player data.
#include <algorithm>

#include "core/game_manager.h"

#include "core/game_progress_data.h"
#include "core/hexagon.h"
#include "core/map.h"
#include "core/map_point.h"
#include "data/game_data_manager.h"
#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "core/pool_manager.h"
#include "core/launcher_port.h"

namespace numivo {

namespace {

// The scripted top row: exponents for cells 30..34 (shown 8, 2, 16, 32, 64).
constexpr int kTopRow[5] = {2, 0, 3, 4, 5};
constexpr int kTopRowFirstCell = 30;
// The marked cells: row 5, columns 0 to 2, where a 2 touches the 2 above it.
constexpr int kFirstTarget = 25;
constexpr int kLastTarget = 27;
constexpr int kTargetRow = 5;
constexpr int kMarkedTargets = 3;
// The target markers pulse between their own colour and half-clear white.
constexpr float kPulseSeconds = 1;
constexpr Color kPulseTo{1, 1, 1, 0.5f};
constexpr float kShrinkSeconds = 0.5f;

void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

void GameManager::TutorialOneSet() {
    Show(tutorial, true);
    Show(touchImage, true);
    // The overlay starts from its first look, whatever an earlier tutorial left behind.
    Show(skipBtn, true);
    ShowTutorialPanels(false);
    Show(goodjob, false);
    m_State = GameState::FIRSTSHOOT;
    tutorialState = 0;
    tutoHexa = nullptr;
    if (m_Shooter) m_Shooter->SetHexagon();

    for (int i = 0; i < 5; ++i) CreateTutorialHexagon(kTopRow[i], kTopRowFirstCell + i);
    if (m_Map) {
        m_Map->lastRow = kTargetRow;
        m_Map->DrawMap();
    }

    for (int i = 0; i < kMarkedTargets; ++i)
        if (GameObject* marker = targetRectTrans[static_cast<std::size_t>(i)])
            marker->transform().SetAnchoredPosition(Map::CellCentre(i, kTargetRow));
    for (int i = 0; i < static_cast<int>(targetImages.size()); ++i) {
        Image* img = targetImages[static_cast<std::size_t>(i)];
        if (!img) continue;
        Tweens::Kill(img->id());
        img->gameObject()->SetActive(i < kMarkedTargets);
        Tweens::DoColor(img, kPulseTo, kPulseSeconds).SetLoops(-1, LoopType::Yoyo);
    }
}

Hexagon* GameManager::CreateTutorialHexagon(int num, int index) {
    MapPoint* cell = GetMapPoint(index);
    if (!cell || index > Map::kLastBlockCell) return nullptr;
    if (cell->m_Hexagon) cell->RecycleHexagon();
    // A resting block that has had its landing rise: exactly a restored one without a coin.
    HexagonData data;
    data.index = index;
    data.num = num;
    data.first = true;
    data.hasCoin = false;
    data.state = HexagonState::NONE;
    return CreateHexagon(data);
}

void GameManager::ShowTutorialPanels(bool on) {
    Show(g_tutorialInfo, on);
    Show(tutorialInfo2, on);
    Show(tutorialBtn, on);
}

void GameManager::SkipBtn() {
    if (tutorialState != 0) return;
    Show(skipBtn, false);
    Show(touchImage, false);
    ShowTutorialPanels(true);
    if (m_Shooter) m_Shooter->uiTouch = true;
}

void GameManager::TutorialFirstSettle() {
    // The praise first: the panels time their entrance after it.
    Show(goodjob, true);
    ShowTutorialPanels(true);
    if (m_Shooter) m_Shooter->uiTouch = true;
}

void GameManager::TutorialBtn() {
    if (tutorialState != 0) return;
    // The markers sit on the board rather than in the overlay, so they leave with the tutorial here.
    for (Image* img : targetImages) {
        if (!img) continue;
        Tweens::Kill(img->id());
        img->gameObject()->SetActive(false);
    }
    if (GameDataManager* data = GameDataManager::Instance) data->SaveTutorial();
    combo = 0;
    Show(tutorial, false);
    Show(g_tutorialInfo, false);
    tutorialPlay = false;
    for (GameObject* g : {g_score, g_nextBlock, g_coin}) Show(g, true);
    RetryGame();
}

bool GameManager::TutorialLanding(Hexagon* hexagon) {
    if (!hexagon) return true;
    MapPoint* cell = hexagon->m_mapPoint;
    if (cell && cell->index >= kFirstTarget && cell->index <= kLastTarget) {
        Show(skipBtn, false);
        for (int i = 0; i < kMarkedTargets; ++i)
            if (Image* img = targetImages[static_cast<std::size_t>(i)]) img->gameObject()->SetActive(false);
        return true;
    }

    // A miss: the cell lets the block go, and the player shoots again.
    if (cell) {
        cell->SetUse(false);
        if (cell->m_Hexagon == hexagon) cell->m_Hexagon = nullptr;
    }
    hexagon->m_mapPoint = nullptr;
    hexagon->m_State = HexagonState::NONE;
    m_State = GameState::FIRSTSHOOT;
    Show(touchImage, true);
    if (tutoHexa == hexagon) tutoHexa = nullptr;

    // The block shrinks away and is destroyed rather than given back, so its pool must forget it
    // first: a pool that kept it would later hand out (or take back) an object that is gone.
    if (PoolManager::Instance) {
        for (auto& [templ, list] : PoolManager::Instance->objectPools) {
            (void)templ;
            list.erase(std::remove(list.begin(), list.end(), static_cast<Recycler*>(hexagon)), list.end());
        }
    }
    if (hexagon->m_TxtTmp) hexagon->m_TxtTmp->gameObject()->SetActive(false);
    GameObject* sized = hexagon->m_rectTran ? hexagon->m_rectTran : hexagon->gameObject();
    ObjectId blockId = hexagon->gameObject()->id();
    Engine* e = &engine();
    Tweens::DoSizeDelta(sized, {0, 0}, kShrinkSeconds).SetTarget(blockId).OnComplete([e, blockId] {
        if (GameObject* go = e->ResolveObject(blockId)) e->Destroy(go);
    });
    return false;
}

}  // namespace numivo
