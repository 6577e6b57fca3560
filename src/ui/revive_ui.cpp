#include "ui/revive_ui.h"

namespace numivo {

ReviveUI* ReviveUI::Instance = nullptr;

void ReviveUI::Init() { ++openings; }

}  // namespace numivo
