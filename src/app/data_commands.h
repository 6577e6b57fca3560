// The player data's part of the headless runner: commands that write the preference store
// directly (to set up a stored state, or a damaged one, for a test or a bug report) and restart
// the game on it, and the player data's fields of `dump`.
#pragma once

namespace numivo {

class ScriptRunner;
class GameApp;
class DumpRegistry;
class Engine;

// pref-set KEY TEXT · pref-set-int KEY N · pref-delete KEY · restart
void AddDataCommands(ScriptRunner& runner, GameApp& app);
// coins, hammer, changer, best, prefs
void RegisterDataDump(DumpRegistry& dump, Engine& engine);

}  // namespace numivo
