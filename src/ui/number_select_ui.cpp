#include "ui/number_select_ui.h"

namespace numivo {

NumberSelectUI* NumberSelectUI::Instance = nullptr;

void NumberSelectUI::SelectHexagon(Hexagon* hexagon) { target = hexagon; }

}  // namespace numivo
