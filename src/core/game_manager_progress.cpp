// The game controller's part in saving a game: copying the game in progress into the saved record
// when the application is paused or the game is left, rebuilding it at the next start, and
// forgetting it when a game is given up or starts over.
//
// Depends on GameProgressManager for the record, the board, the blocks, the launcher's numbers
// and the tap-to-continue overlay of the screen registry.
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/game_progress_data.h"
#include "core/game_progress_manager.h"
#include "core/hexagon.h"
#include "core/launcher_port.h"
#include "core/map.h"
#include "core/map_point.h"
#include "platform/log.h"

namespace numivo {

void GameManager::SaveProgress() {
    // No game, or the tutorial's scripted board: nothing worth coming back to.
    if (m_State == GameState::NONE || tutorialPlay) return;
    GameProgressManager* progress = GameProgressManager::Instance;
    if (!progress) return;
    GameProgressData& data = progress->GetProgress();
    data.state = m_State;
    data.previousState = previousState;
    data.score = score;
    data.reviveCount = reviveCount;
    data.bestScoreInit = bestScoreInit;
    data.bestScoreShow = bestScoreShow;
    data.nextBlock = nextBlock;
    data.collectNum = collectNum;
    data.list_Hexagon.clear();
    if (m_Map) {
        data.list_Hexagon.reserve(m_Map->mapPoints.size());  // once: a full board fits from then on
        // A block in flight is already linked to the cell it will land in, so it is kept there,
        // still moving; the resume lands it at once.
        for (MapPoint* cell : m_Map->mapPoints) {
            if (!cell || !cell->m_Hexagon) continue;
            const Hexagon* h = cell->m_Hexagon;
            data.list_Hexagon.push_back({cell->index, h->num, h->first, h->hasCoin, h->m_State});
        }
    }
    data.mapPos = mapParent ? mapParent->transform().anchoredPosition() : Vec2{0, 0};
    data.lastRow = m_Map ? m_Map->lastRow : 6;
    if (m_Shooter) {
        data.currentNum = m_Shooter->currentNum;
        data.nextNum = m_Shooter->nextNum;
        data.numRange = m_Shooter->numRange;
    }
    progress->SaveProgress(data);
}

bool GameManager::ResumeSavedGame() {
    GameProgressManager* progress = GameProgressManager::Instance;
    if (!progress) return false;
    // A copy: the chains started below may score and change the game, not the record being read.
    const GameProgressData saved = progress->GetProgress();
    if (!saved.Resumable()) return false;
    // The stored record was checked when it was loaded; one put in place since is checked here.
    if (std::string problem = saved.Problem(); !problem.empty()) {
        LogWarning("the saved game is not resumed (" + problem + "); a new game starts");
        return false;
    }

    warning = false;
    if (m_Map) m_Map->Clear();
    m_State = GameState::PAUSE;
    events.tapToContinue.Emit();
    // Tapping to continue goes back to play: to the interruption's own return state when the
    // game was saved behind one, to the first shot when none had been fired, otherwise to aiming
    // (a shot or an effect in progress is finished by the rebuild below).
    if (saved.state == GameState::ITEM || saved.state == GameState::PAUSE)
        previousState = saved.previousState;
    else if (saved.state == GameState::FIRSTSHOOT)
        previousState = GameState::FIRSTSHOOT;
    else
        previousState = GameState::SHOOT;

    score = saved.score;
    reviveCount = saved.reviveCount;
    bestScoreInit = saved.bestScoreInit;
    bestScoreShow = saved.bestScoreShow;
    nextBlock = saved.nextBlock;
    collectNum = saved.collectNum;
    if (mapParent) mapParent->transform().SetAnchoredPosition(saved.mapPos);
    if (m_Map) m_Map->lastRow = saved.lastRow;

    for (const HexagonData& h : saved.list_Hexagon) CreateHexagon(h);
    // Blocks saved landing or merging take up their chains where they left off; a board at rest
    // gets the settling pass the last shot would have ended with. The moving ones are gathered
    // first: a chain only ever absorbs blocks at rest, so none of them goes away meanwhile.
    std::vector<Hexagon*> moving;
    for (Hexagon* h : BoardHexagons())
        if (h->m_State != HexagonState::NONE) moving.push_back(h);
    for (Hexagon* h : moving)
        if (h->m_mapPoint && h->m_mapPoint->m_Hexagon == h) h->Merge();
    if (moving.empty()) CheckMove();

    if (m_Shooter) {
        m_Shooter->currentNum = saved.currentNum;
        m_Shooter->nextNum = saved.nextNum;
        m_Shooter->numRange = saved.numRange;
    }
    return true;
}

void GameManager::ClearSavedGame() {
    if (GameProgressManager::Instance) GameProgressManager::Instance->ClearProgress();
}

}  // namespace numivo
