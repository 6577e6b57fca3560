// The board's short-lived effects, made from their pools when the game controller asks for one
// (its Create...Effect requests raise events that the scene assembly connects here): the merge
// streak towards an absorbed block, the two combo rings, the burst of a broken block, the combo
// caption, the score text, the coin flying to the counter, the glow and a broken block's flying
// piece. Each effect gives itself back to its pool when it is done. The floating texts (the combo
// caption and the score) keep their whole box, from start to end of their path, at least
// kTextMargin inside the screen's edges and below the top bar. Depends on the pools, the game
// controller (block pictures and effect colours), the main camera and the effect components of
// this folder.
#pragma once

#include <vector>

#include "core/game_types.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/signal.h"

namespace numivo {

class MergeEffect;
class ComboEffect;
class ComboTxtEffect;
class ScoreEffect;
class CoinEffect;
class GlowEffect;
class BreakHexagon;
class GameManager;

class BoardEffects : public Component {
public:
    static BoardEffects* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // ---- scene references: where effects live, and the look of a block's number
    GameManager* game = nullptr;
    GameObject* mapParent = nullptr;   // the board's container: effects that move with the board
    GameObject* gameUITran = nullptr;  // the game screen: effects above the board
    GameObject* coinTran = nullptr;    // the coin counter, where coins fly to
    // The top bar's counters and buttons: floating texts stay below the lowest of those shown.
    std::vector<GameObject*> topBar;
    // Pool templates.
    MergeEffect* mergeEffectTemplate = nullptr;
    ComboEffect* comboEffectTemplate = nullptr;
    ComboEffect* comboEffect2Template = nullptr;
    ScoreEffect* scoreEffectTemplate = nullptr;
    ComboTxtEffect* comboTxtEffectTemplate = nullptr;
    CoinEffect* coinEffectTemplate = nullptr;
    BreakHexagon* breakHexagonTemplate = nullptr;
    GlowEffect* glowEffectTemplate = nullptr;

    // A coin has reached the counter (the head-up display shows the coins then).
    Signal<> coinLanded;

    void CreateMergeEffect(GameObject* hexaTran, MergeCheck mergeCheck, int num);
    void CreateComboEffect(GameObject* hexaTran);
    void CreateComboEffect2(GameObject* hexaTran);
    void CreateBoomEffect(GameObject* hexaTran, int num);
    void CreateComboTxtEffect(GameObject* hexaTran, int combo);
    void CreateScoreEffet(GameObject* hexaTran, int score);
    void CreateCoinEffect(Vec3 startPos);
    void CreateGlowEffect(GameObject* hexaTran);
    void CreateBreakHexagon(GameObject* hexaTran, int num, int showNum);

    // Where the floating texts' boxes stay, in the world: the screen seen by the main camera less
    // kTextMargin on every side, its top lowered to kTopBarGap under the top bar.
    Rect FloatingTextBounds() const;
    // Layout units of the 1080 x 1920 screen.
    static constexpr float kTextMargin = 60;
    static constexpr float kTopBarGap = 12;

    // The score's path over its life (world units over the merged block's centre) and growth.
    static constexpr float kScoreRiseFrom = 0.3f;
    static constexpr float kScoreRiseTo = 0.75f;
    static constexpr float kScoreGrowth = 1.3f;
};

}  // namespace numivo
