#include "ui/reward_ui.h"

namespace numivo {

RewardUI* RewardUI::Instance = nullptr;

void RewardUI::BestScore() { shown.push_back("best"); }

void RewardUI::CollectNumber(int collectNum) { shown.push_back("collection:" + std::to_string(collectNum)); }

}  // namespace numivo
