// The push part of the headless runner: a push handed to the local push service as if it had
// come from the server, and the pending push in the dump.
#pragma once

namespace numivo {

class ScriptRunner;
class GameApp;
class DumpRegistry;

// push TYPE VERSION COIN [MESSAGE]: VERSION and COIN go into the push's data as written (texts,
// as a server sends them), the message is the rest of the line.
void AddPushCommands(ScriptRunner& runner, GameApp& app);

// The dump field "push": the pending push (type, version, message, coin) and the installation's
// push id; null while no push component runs.
void RegisterPushDump(DumpRegistry& dump);

}  // namespace numivo
