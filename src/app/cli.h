// The command line of the numivo program: the window, or the headless script runner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"

namespace numivo {

class FileLock;
class PreferenceStore;
struct AppOptions;

// The exit status of a game started on player's data another game is playing.
constexpr int kExitAlreadyRunning = 3;

int RunMain(int argc, char** argv);
int RunDesktop(const AppOptions& options);  // desktop_shell.cpp

// The player's store: the file given, or prefs.sqlite in the game's data folder. Where neither
// can be kept the game still starts, on a store in memory, and says so.
std::unique_ptr<PreferenceStore> OpenPlayerStore(const std::string& file, const std::string& dataFolder);

// One running game per player's data: takes, for the run, the lock of the store the command line
// names (a file beside it, "<store>.lock") and, for the window game, the lock of its data folder's
// own store, since its services keep their files there whatever --prefs says. False, with one line
// on standard error, when another game holds one of them; a lock that cannot be had at all is said
// and the game plays on.
bool LockPlayerData(const AppOptions& options, std::vector<std::unique_ptr<FileLock>>& locks);

// Makes the folder of --data if it is missing; the message for the command line when it cannot be
// made or is not a folder, else empty.
std::string PrepareDataFolder(const std::string& folder);

// The game's settings from the command line: the window game plays to the sound device, the
// headless runner to one in memory, and --mute opens none (a silent engine).
GameAppConfig GameConfigFor(const AppOptions& options);

// The game as the command line asks for it, not yet booted: its store and, for the window game,
// the desktop's services, all in the game's data folder (--data, else the user's). The headless
// runner keeps its services' stand-ins in memory; only its store is on disk.
std::unique_ptr<GameApp> MakeGameApp(const AppOptions& options);

}  // namespace numivo
