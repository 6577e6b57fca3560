#pragma once

namespace numivo {

class ScriptRunner;
class GameApp;

void AddPushCommands(ScriptRunner& runner, GameApp& app);

}  // namespace numivo
