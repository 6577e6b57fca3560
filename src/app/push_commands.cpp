#include "app/push_commands.h"

namespace numivo {

void AddPushCommands(ScriptRunner&, GameApp&) {}

}  // namespace numivo
