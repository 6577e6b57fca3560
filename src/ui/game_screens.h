// The screens' answers to the moments of a game: the game controller raises its events (a game
// starting, the score, the end, a milestone, the tap to continue) and the scene assembly connects
// each one to the answer here, which opens, closes and fills the screens concerned, in the order
// the game's screen graph gives. Depends on the screen registry and the screens it opens.
#pragma once

#include "platform/object.h"

namespace numivo {

class UIManager;
class GameUI;
class BoostUI;
class ReviveUI;
class ResultUI;
class RewardUI;
class NumberSelectUI;
class Hexagon;

class GameScreens : public Component {
public:
    // ---- bound by the scene assembly (every one is needed)
    UIManager* ui = nullptr;
    GameUI* hud = nullptr;
    BoostUI* boost = nullptr;
    ReviveUI* revive = nullptr;
    ResultUI* result = nullptr;
    RewardUI* reward = nullptr;
    NumberSelectUI* numberSelect = nullptr;
    // False (with the missing one named, as a programming error) when a reference is not set.
    bool Bound() const;

    void GameScreenOpens();
    void BoostOffered();
    void HudRefreshes();
    void ScoreChanged(int previous, bool best);
    void CountersChanged();
    // A flying coin has reached the counter: it shows the player's coins now, with a bounce.
    void CoinLanded();
    // The game is lost under the player's thumb: the revive offer opens by itself.
    void ReviveOffered();
    void ResultShown();
    void TapToContinue();
    void ItemsUsedUp();
    void BestScoreReward();
    void CollectionReward(int num);
    void NumberChangeAsked(Hexagon* hexagon);
};

}  // namespace numivo
