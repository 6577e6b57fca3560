#include "app/screens.h"

namespace numivo {

void BuildAroundScreens(ScreenContext&) {}

}  // namespace numivo
