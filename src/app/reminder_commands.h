#pragma once

namespace numivo {

class ScriptRunner;
class GameApp;

void AddReminderCommands(ScriptRunner& runner, GameApp& app);

}  // namespace numivo
