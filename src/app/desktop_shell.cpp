// The desktop window (being written).
#include "app/options.h"

namespace numivo {

int RunDesktop(const AppOptions&) { return 1; }

}  // namespace numivo
