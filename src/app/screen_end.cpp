// The screens at the end of a game and the pause and record screens (see screens.h).
#include "app/screens.h"

#include "ui/result_ui.h"
#include "ui/revive_ui.h"
#include "ui/ui_manager.h"

namespace numivo {

void BuildEndScreens(ScreenContext& ctx) {
    ctx.ui->reviveUI = MakeNamedScreen(ctx, "ReviveUI");
    ctx.ui->reviveUI->AddComponent<ReviveUI>();
    ctx.ui->resultUI = MakeNamedScreen(ctx, "ResultUI");
    ctx.ui->resultUI->AddComponent<ResultUI>();
}

}  // namespace numivo
