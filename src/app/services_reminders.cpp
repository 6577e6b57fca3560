#include "app/screens.h"

namespace numivo {

void BuildReminders(ScreenContext&) {}

}  // namespace numivo
