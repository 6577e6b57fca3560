// The board's part of the headless runner: commands that set a board up and launch blocks, and
// the board's fields of `dump`.
#pragma once

namespace numivo {

class ScriptRunner;
class GameApp;
class DumpRegistry;

// place INDEX NUM [coin] · fire INDEX NUM [coin] · tap-cell INDEX
void AddBoardCommands(ScriptRunner& runner, GameApp& app);
// state, previousState, tutorial, score, reviveCount, combo, mapY, lastRow, cells, launcher
void RegisterBoardDump(DumpRegistry& dump);

}  // namespace numivo
