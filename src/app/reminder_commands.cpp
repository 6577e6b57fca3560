#include "app/reminder_commands.h"

namespace numivo {

void AddReminderCommands(ScriptRunner&, GameApp&) {}

}  // namespace numivo
