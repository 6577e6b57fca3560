// The controller of a game, from its start to game over: the state machine, score, revives and
// combo, the sinking and rising of the board, the end of a game, the best-score and collection
// milestones, making blocks (a shot, a restored block), the effect requests, the settling pass and
// line breaks, the spacing of interstitial advertisements, and each block number's picture, the
// ink of its number and the colour of its effects.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/block_ink.h"
#include "core/game_events.h"
#include "core/game_types.h"
#include "data/zq_data_encrypt.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace numivo {

class Map;
class MapPoint;
class Hexagon;
class LauncherPort;
class Image;
class ParticleSystem;
struct HexagonData;

class GameManager : public Component {
public:
    NUMIVO_CALLABLES();
    static GameManager* Instance;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // What the game tells the layers above (sounds, effects, the screens' moments), connected by
    // the scene assembly.
    GameEvents events;

    // ---- scene references
    LauncherPort* m_Shooter = nullptr;
    Map* m_Map = nullptr;
    GameObject* mapParent = nullptr;
    GameObject* gameUITran = nullptr;
    GameObject* coinTran = nullptr;
    GameObject* waringLine = nullptr;
    GameObject* waringObj = nullptr;
    ParticleSystem* line1 = nullptr;
    GameObject* normalPoint = nullptr;
    GameObject* radiusPoint = nullptr;
    GameObject* g_score = nullptr;
    GameObject* g_bestScore = nullptr;
    GameObject* g_nextBlock = nullptr;
    GameObject* g_coin = nullptr;
    // The blocks' pool template (the effects' are feedback's, see BoardEffects).
    Hexagon* hexagonTemplate = nullptr;
    std::string mapSprite;
    std::array<std::string, 19> blockSprites;
    // How each block colour's number is written (see block_ink.h).
    std::array<BlockInk, 19> blockInk;
    std::array<Color, 19> effectColor;
    // The tutorial's overlay and the drag hint.
    GameObject* tutorial = nullptr;
    GameObject* touchImage = nullptr;
    GameObject* touchTran = nullptr;
    GameObject* skipBtn = nullptr;
    GameObject* g_tutorialInfo = nullptr;
    GameObject* tutorialInfo2 = nullptr;
    GameObject* goodjob = nullptr;
    std::array<GameObject*, 5> targetRectTrans{};
    std::array<Image*, 5> targetImages{};
    // The final panel's button; it shows and hides with the info panels.
    GameObject* tutorialBtn = nullptr;

    // ---- state of the current game
    GameState m_State = GameState::NONE;
    GameState previousState = GameState::NONE;
    bool stateFlag = false;
    bool endGame = false;
    ZqDataEncrypt score;
    int reviveCount = 0;
    int bestScoreInit = 0;
    bool bestScoreShow = false;
    bool bestScoreFlag = false;
    bool collectionFlag = false;
    int collectNum = 8;
    RoutineHandle co_Colletion;
    bool nextBlock = false;
    int combo = 0;
    GameObject* comboTran = nullptr;
    bool b_ShowAd = true;
    bool itemUsing = false;
    bool warning = false;
    bool tutorialPlay = false;
    int tutorialState = 0;
    Hexagon* tutoHexa = nullptr;

    // ---- board motion and measures (scene values)
    float downSpeed = 0;
    float firstUp = 0;
    float mergeUp = 0;
    float radiusControl = 1;
    float normal = 0;
    float radius = 0;
    Vec2 hexagonSize{134, 116};
    // The anchored y at or below which the board has passed its limit.
    static constexpr float kEndLimit = -724;

    // ---- game flow
    void GameStart();
    void ClearGame();
    void RetryGame();
    void EndGame();
    void GoRevive();
    void GoResult();
    void ReviveGame();
    void AddScore(int i);
    void NumRangeChange(int num);
    void ShowColletion();
    void MapUp(float upScale);
    void ShakeMap();
    Hexagon* CreateHexagon(MapPoint* mapPoint, int num, Vec2 force, const std::vector<Vec3>& movePos, bool hasCoin);
    Hexagon* CreateHexagon(const HexagonData& hexagonData);
    MapPoint* GetTargetMapPoint(int x, int y, MergeCheck mergeCheck) const;
    MapPoint* GetMapPoint(int index) const;
    MapPoint* GetMapPoint(int x, int y) const;
    void SaveProgress();
    // The tutorial: its board and first shot, a resting block, its two buttons.
    void TutorialOneSet();
    Hexagon* CreateTutorialHexagon(int num, int index);
    void SkipBtn();
    void TutorialBtn();
    // The tutorial's landing check; false when the shot missed the marked cells (the block is
    // taken away and the player shoots again).
    bool TutorialLanding(Hexagon* hexagon);
    void ShowAdDelay();
    void ShowAdTrue();

    // ---- settling and line breaks
    void CheckMove();
    void CheckTop(int x, int y);
    void CheckTop2(int x, int y);
    void SetRightTop(int x, int y);
    void SetLeftTop(int x, int y);
    void FindBreakLine();
    void BreakLine(int y);
    void BreakLine(int x, int y);
    void DelayCheckMove();
    void DelayHammerItem();

    // ---- effect requests: each raises its event (feedback/ makes the effect)
    void CreateMergeEffect(GameObject* hexaTran, MergeCheck mergeCheck, int num);
    void CreateComboEffect(GameObject* hexaTran);
    void CreateComboEffect2(GameObject* hexaTran);
    void CreateBoomEffect(GameObject* hexaTran, int num);
    void CreateComboTxtEffect(GameObject* hexaTran, int combo);
    void CreateScoreEffet(GameObject* hexaTran, int score);
    void CreateCoinEffect(Vec3 startPos);
    void CreateGlowEffect(GameObject* hexaTran);
    void CreateBreakHexagon(GameObject* hexaTran, int num, int showNum);

    // Colour of a block's effects, by min(num, 18).
    Color EffectColorFor(int num) const;
    const std::string& BlockSpriteFor(int num) const;
    // The ink of the number on a block of that num, by min(num, 18) like its picture.
    const BlockInk& BlockInkFor(int num) const;
    // Every block now on the board, in cell order.
    std::vector<Hexagon*> BoardHexagons() const;
    // No block on the board flies, rises or merges.
    bool AllBlocksAtRest() const;

private:
    // Rebuilds the saved game, if there is one to resume; false when a new game is due.
    bool ResumeSavedGame();
    void ClearSavedGame();
    // The tutorial's first settling: its panels and praise.
    void TutorialFirstSettle();
    void ShowTutorialPanels(bool on);
    Routine BestScoreRoutine();
    Routine CollectionRoutine();
    void ReadMarkers();
    void ApplyBestScoreRule();
    // Breaks the cell's block, if any, with its burst and flying piece; no score.
    void BreakCell(MapPoint* p);
};

}  // namespace numivo
