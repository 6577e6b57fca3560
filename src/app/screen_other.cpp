// The title, boost and reward screens (see screens.h).
#include "app/screens.h"

#include "ui/boost_ui.h"
#include "ui/reward_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

void BuildOtherScreens(ScreenContext& ctx) {
    ctx.ui->titleUI = MakeNamedScreen(ctx, "TitleUI");
    ctx.ui->boostUI = MakeNamedScreen(ctx, "BoostUI");
    ctx.ui->boostUI->AddComponent<BoostUI>();
    ctx.ui->rewardUI = MakeNamedScreen(ctx, "RewardUI");
    ctx.ui->rewardUI->AddComponent<RewardUI>();
}

}  // namespace numivo
