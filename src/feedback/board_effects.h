// The board's short-lived effects, made from their pools when the game controller asks for one
// (its Create...Effect requests raise events that the scene assembly connects here): the merge
// streak towards an absorbed block, the two combo rings, the burst of a broken block, the combo
// caption, the score text, the coin flying to the counter, the glow and a broken block's flying
// piece. Each effect gives itself back to its pool when it is done. Depends on the pools, the game
// controller (block pictures and effect colours) and the effect components of this folder.
#pragma once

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
};

}  // namespace numivo
