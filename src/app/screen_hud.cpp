// The head-up display's buttons and the screens over a game (see screens.h).
#include "app/screens.h"

#include "ui/number_select_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

void BuildHudScreens(ScreenContext& ctx) {
    ctx.ui->continueUI = MakeNamedScreen(ctx, "ContinueUI");
    ctx.ui->itemInfoUI = MakeNamedScreen(ctx, "ItemInfoUI");
    ctx.ui->numberSelectUI = MakeNamedScreen(ctx, "NumberSelectUI");
    ctx.ui->numberSelectUI->AddComponent<NumberSelectUI>();
}

}  // namespace numivo
