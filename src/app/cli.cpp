#include "app/cli.h"

namespace numivo {

int RunMain(int, char**) { return 0; }

}  // namespace numivo
