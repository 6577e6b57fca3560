// The outside services and their local back ends (see screens.h).
#include "app/screens.h"

namespace numivo {

void BuildServices(ScreenContext&) {}

}  // namespace numivo
