/*
 * Runs a game as a state machine moved along by frame updates, shots and delayed calls. A shot
 * puts the game in CHECK; as blocks land, CheckMove waits until the whole board rests, lifts what
 * has lost its support, then normally returns to SHOOT and saves. During SHOOT, Update sinks the
 * board, and passing the limit leads through EndGame to a revive offer or the result. Milestone
 * rewards wait in routines for SHOOT before they take the screen. Sounds, effects and screens are
 * requested through events, and the board's own rules are left to Map.
 */
#include "core/game_manager.h"

#include <algorithm>
#include <cmath>

#include "core/game_progress_data.h"
#include "core/hexagon.h"
#include "core/launcher_port.h"
#include "core/map.h"
#include "core/map_point.h"
#include "core/pool_manager.h"
#include "data/game_data_manager.h"
#include "platform/engine.h"
#include "platform/os.h"
#include "platform/particles.h"
#include "platform/physics2d.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace numivo {

GameManager* GameManager::Instance = nullptr;

namespace {

GameDataManager* Data() { return GameDataManager::Instance; }

// Takes an object from the pool; null when the pool, template or parent is missing, so callers
// check the result.
template <class T>
T* Take(T* objToPool, GameObject* parent) {
    if (!PoolManager::Instance || !objToPool || !parent) return nullptr;
    return PoolManager::Instance->GetObject<T>(objToPool, parent);
}

}  // namespace

// Invoke and CancelInvoke name these methods by string, so a method started that way needs its
// entry here, spelled the same.
const CallTable& GameManager::Callables() const {
    static const CallTable table(&Component::Callables(),
                                 {NUMIVO_BIND(GameManager, GoRevive), NUMIVO_BIND(GameManager, GoResult),
                                  NUMIVO_BIND(GameManager, CheckMove), NUMIVO_BIND(GameManager, DelayHammerItem),
                                  NUMIVO_BIND(GameManager, ShowAdTrue)});
    return table;
}

// ---- life cycle ----------------------------------------------------------------------------------

void GameManager::Awake() {
    itemUsing = false;
    Instance = this;
    ReadMarkers();
    if (m_Map) m_Map->SetMap();
    if (m_Shooter) m_Shooter->PrepareDot();
}

void GameManager::OnDestroy() {
    // A newer controller may already have taken Instance in its Awake; destroying the older one
    // must not clear it.
    if (Instance == this) Instance = nullptr;
}

void GameManager::ReadMarkers() {
    if (normalPoint) normal = normalPoint->transform().position().x;
    if (radiusPoint) radius = radiusPoint->transform().position().x;
}

void GameManager::Update() {
    ReadMarkers();
    // The board sinks during SHOOT alone, so a flying shot, a reward or a pause costs the player
    // no height. Scaling by the frame time keeps the speed independent of the frame rate.
    if (!tutorialPlay && m_State == GameState::SHOOT && mapParent) {
        Vec2 p = mapParent->transform().anchoredPosition();
        p.y -= downSpeed * Time::deltaTime();
        mapParent->transform().SetAnchoredPosition(p);
        if (p.y <= kEndLimit) EndGame();
    }
    // One cell stands for the lowest edge of the board: column 1 of the map's last row. The
    // warning flag makes the alarm act on a crossing of the line, so the particles and the music
    // pitch change once and not in every frame.
    MapPoint* watched = m_Map ? m_Map->GetMapPoint(1, m_Map->lastRow) : nullptr;
    if (!watched || !waringLine) return;
    bool lower = watched->transform().position().y < waringLine->transform().position().y;
    if (lower && !warning) {
        if (line1) line1->Play();
        if (waringObj) waringObj->SetActive(true);
        warning = true;
        events.musicPitch.Emit(1.5f);
    } else if (!lower && warning) {
        if (line1) line1->Stop();
        if (waringObj) waringObj->SetActive(false);
        warning = false;
        events.musicPitch.Emit(1);
    }
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused && m_State != GameState::NONE) SaveProgress();
}

// ---- game flow -----------------------------------------------------------------------------------

void GameManager::GameStart() {
    endGame = false;
    events.gameScreenOpens.Emit();
    if (line1) line1->Stop(true);
    // The tutorial sets up its own board and returns early, skipping the saved game, the boost
    // offer and the launcher's Init below.
    if (Data() && !Data()->tutorial) {
        for (GameObject* g : {g_score, g_bestScore, g_nextBlock, g_coin})
            if (g) g->SetActive(false);
        tutorialPlay = true;
        TutorialOneSet();
        return;
    }
    if (g_bestScore) g_bestScore->SetActive(true);
    // A game in progress is resumed from its saved form; without one a new game starts with the
    // boost offer, whose play button moves it on.
    if (!ResumeSavedGame()) {
        if (touchImage && touchImage->activeSelf()) touchImage->SetActive(false);
        // The best score as the game begins; 0 means there was none to beat, which AddScore and
        // ApplyBestScoreRule treat as a special case.
        bestScoreInit = Data() ? Data()->gameData.bestScore.GetInt() : 0;
        events.boostOffered.Emit();
    }
    if (m_Map) m_Map->DrawMap();
    events.hudRefreshes.Emit();
    if (m_Shooter) m_Shooter->Init();
}

void GameManager::ApplyBestScoreRule() {
    GameDataManager* data = Data();
    if (!data) return;
    // Two cases write the best score: this game has passed an earlier best (starting at 500, a
    // score of 600 raised bestScoreShow), or there was no best and some points were made (starting
    // at 0, a score of 40 is stored).
    if (bestScoreShow || (bestScoreInit == 0 && score.GetInt() > 0)) {
        data->gameData.bestScore.SetInt(score.GetInt());
        data->SaveGameData();
    }
}

void GameManager::EndGame() {
    // Both Update and DeadLine can report the same loss. The first call wins, and the flag stays
    // up until a revive or a new start lowers it.
    if (endGame) return;
    endGame = true;
    events.musicPitch.Emit(1);
    events.musicStop.Emit();
    events.soundEffect.Emit("Game Over", 0);
    ApplyBestScoreRule();
    FindBreakLine();
    if (m_Shooter) m_Shooter->uiTouch = true;
    // ReviveGame raises the count, so the offer comes at counts 0 to 3 and the fifth loss goes
    // straight to the result.
    if (reviveCount < 4) {
        m_State = GameState::REVIVE;
        Invoke("GoRevive", 0.5f);
    } else {
        m_State = GameState::GAMEOVER;
        Invoke("GoResult", 0.5f);
    }
    // The game kept at its last turn is over now: a start after a crash must not go on with it.
    SaveProgress();
}

void GameManager::GoRevive() {
    events.reviveOffered.Emit();
}

void GameManager::GoResult() {
    events.resultShown.Emit();
}

// Puts a lost game back in play: the board returns to its top position, rows 0 to 3 are broken
// without score, and half a second later CheckMove settles what is left. CheckMove keeps PAUSE as
// it is, so settling does not restart the sinking behind the overlay.
void GameManager::ReviveGame() {
    endGame = false;
    m_State = GameState::PAUSE;
    previousState = GameState::SHOOT;
    events.countersChanged.Emit();
    events.tapToContinue.Emit();
    ++reviveCount;
    if (mapParent) mapParent->transform().SetAnchoredPosition({0, 0});
    for (int y = 0; y <= 3; ++y) BreakLine(y);
    Invoke("CheckMove", 0.5f);
}

void GameManager::RetryGame() {
    endGame = false;
    // The best score is stored before ClearGame, which sets the score to 0.
    ApplyBestScoreRule();
    ClearGame();
    GameStart();
}

void GameManager::ClearGame() {
    // What the cleared game still had coming ends with it: the end of a turn (a revive's, the
    // hammer's), the screens of its end, and its rewards waiting for the board to rest. The
    // interstitial's pacing is the player's, not the game's, and goes on.
    for (const char* pending : {"CheckMove", "DelayHammerItem", "GoRevive", "GoResult"})
        CancelInvoke(pending);
    // A stopped routine cannot finish its hand-over, so its handle and flags are reset here. A
    // bestScoreFlag left up would make the next game's CollectionRoutine wait on a reward that is
    // gone.
    StopAllRoutines();
    co_Colletion = {};
    bestScoreFlag = collectionFlag = false;
    itemUsing = false;
    ClearSavedGame();
    if (m_Map) m_Map->Clear();
    if (m_Shooter) m_Shooter->Clear();
    m_State = previousState = GameState::NONE;
    score.SetInt(0);
    reviveCount = 0;
    bestScoreShow = false;
    nextBlock = false;
    collectNum = 8;
    if (mapParent) mapParent->transform().SetAnchoredPosition({0, 0});
}

void GameManager::AddScore(int i) {
    if (tutorialPlay) return;
    int previous = score.GetInt();
    score.AddInt(i);
    bool best = false;
    if (Data() && score.GetInt() > Data()->gameData.bestScore.GetInt()) {
        best = true;
        // The reward comes once a game, and not when there was no earlier best, since then the
        // very first points would set it off.
        if (bestScoreInit != 0 && !bestScoreShow) {
            bestScoreShow = true;
            StartRoutine(BestScoreRoutine());
        }
    }
    events.scoreChanged.Emit(previous, best);
}

// Raises its flag at once, so that CollectionRoutine knows to queue behind it, then waits for
// SHOOT so the reward does not cut into a turn. Moving to EFFECT stops the board sinking while the
// reward shows.
Routine GameManager::BestScoreRoutine() {
    bestScoreFlag = true;
    co_await WaitUntil([this] { return m_State == GameState::SHOOT; });
    if (m_Shooter) m_Shooter->uiTouch = true;
    previousState = m_State;
    m_State = GameState::EFFECT;
    events.bestScoreReward.Emit();
}

void GameManager::ShowColletion() {
    // A second milestone before the first is shown replaces the waiting routine. The number is
    // read from collectNum when the event is raised, so one reward shows the latest value.
    if (co_Colletion) StopRoutine(co_Colletion);
    co_Colletion = StartRoutine(CollectionRoutine());
}

Routine GameManager::CollectionRoutine() {
    collectionFlag = true;
    // Waking on either condition matters: the best-score reward moves the game out of SHOOT, and
    // waiting for SHOOT alone could miss the chance to follow it on the same screen. On that path
    // the state is left alone, as BestScoreRoutine has already set it.
    co_await WaitUntil([this] { return bestScoreFlag || m_State == GameState::SHOOT; });
    if (bestScoreFlag) {
        // The best-score content shows first; the collection follows on the same screen.
        co_await WaitUntil([this] { return !bestScoreFlag; });
        events.collectionReward.Emit(collectNum);
        co_return;
    }
    if (m_Shooter) m_Shooter->uiTouch = true;
    previousState = m_State;
    m_State = GameState::EFFECT;
    events.collectionReward.Emit(collectNum);
}

// Widens the launcher's range and does not narrow it: 512 lifts it to at least 6, 1024 to at least
// 7. A jump straight to 2048 from range 5 passes through both steps and ends at 7.
void GameManager::NumRangeChange(int num) {
    if (!m_Shooter || num < 512) return;
    if (m_Shooter->numRange <= 5) m_Shooter->numRange = 6;
    if (num >= 1024 && m_Shooter->numRange <= 6) m_Shooter->numRange = 7;
}

void GameManager::MapUp(float upScale) {
    if (!mapParent) return;
    Vec2 p = mapParent->transform().anchoredPosition();
    // The board does not rise above its starting place: from -50 a rise of 30 gives -20, and
    // another 30 stops at 0.
    if (p.y + upScale < 0)
        mapParent->transform().SetAnchoredPosition({p.x, p.y + upScale});
    else
        mapParent->transform().SetAnchoredPosition({0, 0});
}

void GameManager::ShakeMap() {
    // A request during a running shake is dropped, so quick successive requests do not pile up
    // offsets.
    if (!gameUITran || Tweens::IsTweening(gameUITran->id())) return;
    Tweens::DoShakeAnchorPos(gameUITran, 0.2f, 10, 10, 0, true, true);
}

void GameManager::ShowAdDelay() {
    b_ShowAd = false;
    Invoke("ShowAdTrue", 180);
}

void GameManager::ShowAdTrue() { b_ShowAd = true; }

// ---- blocks --------------------------------------------------------------------------------------

Hexagon* GameManager::CreateHexagon(MapPoint* mapPoint, int num, Vec2 /*force*/, const std::vector<Vec3>& movePos,
                                    bool hasCoin) {
    // Leaving SHOOT stops the sinking while the block flies; CheckMove brings SHOOT back once the
    // board rests.
    m_State = GameState::CHECK;
    Hexagon* h = Take(hexagonTemplate, mapParent);
    if (h) h->game = this;
    if (!h || !mapPoint) return h;
    h->transform().SetLocalScale(1);
    if (m_Shooter) h->transform().SetPosition(m_Shooter->transform().position());
    h->first = false;
    if (h->m_col) h->m_col->isTrigger = false;
    h->m_mapPoint = mapPoint;
    h->SetImage(num);
    h->m_State = HexagonState::MOVE;
    h->listCount = 0;
    h->movePos = movePos;
    h->Move();
    h->hasCoin = hasCoin;
    if (h->coinImg) h->coinImg->gameObject()->SetActive(hasCoin);
    // Cell and block are linked at the shot, before the landing, so the cell already holds its
    // block during the flight.
    mapPoint->m_Hexagon = h;
    if (tutorialPlay) tutoHexa = h;
    return h;
}

Hexagon* GameManager::CreateHexagon(const HexagonData& data) {
    // The cell is looked up before the pool is asked, so an index without a cell takes no block
    // out of the pool.
    MapPoint* cell = m_Map ? m_Map->GetMapPoint(data.index) : nullptr;
    if (!cell) return nullptr;
    Hexagon* h = Take(hexagonTemplate, mapParent);
    if (!h) return nullptr;
    h->game = this;
    h->transform().SetLocalScale(1);
    h->transform().SetPosition(cell->transform().position());
    cell->SetUse(true);
    cell->m_Hexagon = h;
    h->m_mapPoint = cell;
    h->first = data.first;
    h->SetImage(data.num);
    h->m_State = data.state;
    h->hasCoin = data.hasCoin;
    h->DeactivateRb();
    // A restored block is set down at rest with a trigger collider, where a shot block starts with
    // a solid one.
    if (h->m_col) h->m_col->isTrigger = true;
    h->x = cell->x;
    h->y = cell->y;
    // A block saved with first still false owes the board its rise of firstUp. Setting the flag
    // here keeps that to one rise.
    if (!h->first) {
        MapUp(firstUp);
        h->first = true;
    }
    if (h->coinImg) h->coinImg->gameObject()->SetActive(h->hasCoin);
    if (h->m_TxtTmp) h->m_TxtTmp->gameObject()->SetActive(true);
    if (h->m_rectTran) h->m_rectTran->transform().SetSizeDelta(hexagonSize);
    return h;
}

MapPoint* GameManager::GetTargetMapPoint(int x, int y, MergeCheck d) const {
    return m_Map ? m_Map->Neighbour(x, y, d) : nullptr;
}

MapPoint* GameManager::GetMapPoint(int index) const { return m_Map ? m_Map->GetMapPoint(index) : nullptr; }
MapPoint* GameManager::GetMapPoint(int x, int y) const { return m_Map ? m_Map->GetMapPoint(x, y) : nullptr; }

std::vector<Hexagon*> GameManager::BoardHexagons() const {
    return m_Map ? m_Map->Blocks() : std::vector<Hexagon*>{};
}

bool GameManager::AllBlocksAtRest() const {
    return !m_Map || m_Map->AllAtRest();
}

// The table has 19 entries, so numbers are held to 0 to 18: 25 uses entry 18 and -1 uses entry 0.
Color GameManager::EffectColorFor(int num) const { return effectColor[static_cast<std::size_t>(std::clamp(num, 0, 18))]; }

const std::string& GameManager::BlockSpriteFor(int num) const {
    return blockSprites[static_cast<std::size_t>(std::clamp(num, 0, 18))];
}

const BlockInk& GameManager::BlockInkFor(int num) const {
    return blockInk[static_cast<std::size_t>(std::clamp(num, 0, 18))];
}

// ---- settling ------------------------------------------------------------------------------------

// The support marks are the board's rule; the game controller runs them.
void GameManager::CheckTop(int x, int y) {
    if (m_Map) m_Map->CheckTop(x, y);
}
void GameManager::CheckTop2(int x, int y) {
    if (m_Map) m_Map->CheckTop2(x, y);
}
void GameManager::SetRightTop(int x, int y) {
    if (m_Map) m_Map->SetRightTop(x, y);
}
void GameManager::SetLeftTop(int x, int y) {
    if (m_Map) m_Map->SetLeftTop(x, y);
}

// The settling pass, run again as blocks land. It gives up while anything moves, so the last block
// to come to rest is the one whose call gets through; the turn ends when a pass finds nothing left
// to lift.
void GameManager::CheckMove() {
    if (tutorialPlay) {
        if (tutorialState == 0) TutorialFirstSettle();
        return;
    }
    if (!m_Map || !m_Map->AllAtRest()) return;
    stateFlag = false;
    // Blocks that no longer hang from the ceiling rise; a rising block sets stateFlag, and its
    // landing runs this pass again.
    m_Map->MarkHanging();
    for (Hexagon* loose : m_Map->LooseBlocks()) loose->FindTop();
    if (stateFlag) return;
    // A single merge is no combo. The names start at two, hence the offset: a combo of 2 picks
    // entry 0, 5 picks entry 3, and 9 is held to 5 and also picks entry 3.
    if (combo > 1) {
        CreateComboTxtEffect(comboTran, combo);
        static const char* const names[] = {"2Comb", "3Comb", "4Comb", "5Comb"};
        events.soundEffect.Emit(names[std::min(combo, 5) - 2], 0);
    }
    // Reset after the last pass and not at each landing, so merges spread over several rises count
    // as one combo.
    combo = 0;
    if (m_Map) m_Map->SetMapCloseAndOpen(true);
    if (m_State != GameState::ITEM && m_State != GameState::PAUSE) m_State = GameState::SHOOT;
    // The turn is over and every block at rest: keep the game as it is now, so that a crash or a
    // power cut costs at most the next shot.
    SaveProgress();
}

void GameManager::BreakCell(MapPoint* p) {
    if (!p || !p->m_Hexagon) return;
    Hexagon* h = p->m_Hexagon;
    // The effects take the block's place and numbers, so they are asked for before the block is
    // recycled. An empty cell has already returned, which lets the line breaks pass over gaps.
    CreateBoomEffect(h->gameObject(), h->num);
    CreateBreakHexagon(h->gameObject(), h->num, h->showNum);
    p->RecycleHexagon();
}

void GameManager::BreakLine(int y) {
    for (int x = 0; x < Map::kWidth; ++x) BreakCell(GetMapPoint(x, y));
}

void GameManager::BreakLine(int x, int y) {
    if (!m_Map) return;
    for (MapPoint* p : m_Map->BreakLineCells(x, y)) BreakCell(p);
}

// Map picks the starting cell and the cells to break from it; without a starting cell nothing is
// broken.
void GameManager::FindBreakLine() {
    if (MapPoint* start = m_Map ? m_Map->BreakLineStart() : nullptr) BreakLine(start->x, start->y);
}

void GameManager::DelayCheckMove() { Invoke("DelayHammerItem", 0.5f); }

void GameManager::DelayHammerItem() {
    // Settling comes first, then the item lock is lifted. With hammers left, the blocks still on
    // the board take taps again for the next strike; with none, the banner gives way and they are
    // not armed.
    CheckMove();
    itemUsing = false;
    GameDataManager* data = Data();
    if (data && data->gameData.hammer.GetInt() <= 0) {
        events.itemsUsedUp.Emit();
        return;
    }
    for (Hexagon* h : BoardHexagons()) {
        if (h->m_Img) h->m_Img->raycastTarget = true;
        h->AddHammerListner();
    }
}

// ---- effect requests -----------------------------------------------------------------------------

void GameManager::CreateMergeEffect(GameObject* hexaTran, MergeCheck mergeCheck, int num) {
    events.mergeEffect.Emit(hexaTran, mergeCheck, num);
}
void GameManager::CreateComboEffect(GameObject* hexaTran) {
    events.comboEffect.Emit(hexaTran);
}
void GameManager::CreateComboEffect2(GameObject* hexaTran) {
    events.comboEffect2.Emit(hexaTran);
}
void GameManager::CreateBoomEffect(GameObject* hexaTran, int num) {
    events.boomEffect.Emit(hexaTran, num);
}
void GameManager::CreateComboTxtEffect(GameObject* hexaTran, int comboCount) {
    events.comboTxtEffect.Emit(hexaTran, comboCount);
}
void GameManager::CreateScoreEffet(GameObject* hexaTran, int points) {
    events.scoreEffect.Emit(hexaTran, points);
}
// Takes a point and not a block, so the coin's start stays valid when the block is recycled or
// moved.
void GameManager::CreateCoinEffect(Vec3 startPos) {
    events.coinEffect.Emit(startPos);
}
void GameManager::CreateGlowEffect(GameObject* hexaTran) {
    events.glowEffect.Emit(hexaTran);
}
void GameManager::CreateBreakHexagon(GameObject* hexaTran, int num, int showNum) {
    events.breakHexagon.Emit(hexaTran, num, showNum);
}

}  // namespace numivo
