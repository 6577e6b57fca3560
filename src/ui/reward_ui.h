// The milestone reward screen (so far: the contents the game controller asks it to show, in order,
// and the flags it clears when the player has taken a content).
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"

namespace numivo {

class RewardUI : public Component {
public:
    static RewardUI* Instance;
    void Awake() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // Shows the best-score content.
    void BestScore();
    // Shows the collection content for the block number reached.
    void CollectNumber(int collectNum);
    // What was shown since the screen last opened: "best", then "collection:N".
    std::vector<std::string> shown;
};

}  // namespace numivo
