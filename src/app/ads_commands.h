// The advertising part of the headless runner: whether the local test network fills its units,
// and watching or closing the test advertisement on screen.
#pragma once

namespace numivo {

class ScriptRunner;
class GameApp;

// ads fill on|off · ad finish · ad close
void AddAdsCommands(ScriptRunner& runner, GameApp& app);

}  // namespace numivo
