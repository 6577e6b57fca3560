#include "app/screens.h"

namespace numivo {

void BuildPushServices(ScreenContext&) {}

}  // namespace numivo
