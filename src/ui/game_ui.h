// The head-up display of a game (so far: the counters the board and the effects write to).
#pragma once

#include "platform/object.h"

namespace numivo {

class TextLabel;

class GameUI : public Component {
public:
    static GameUI* Instance;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    TextLabel* scoreTxt = nullptr;
    TextLabel* bestScoreTxt = nullptr;
    TextLabel* coinTxt = nullptr;
    TextLabel* hammerTxt = nullptr;
    TextLabel* changerTxt = nullptr;

    void Init();
    void ScoreUpdate(int previousScore, bool best);
    void CoinItemReset();
};

}  // namespace numivo
