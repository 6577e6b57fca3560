// The command line of the numivo program: the window, or the headless script runner.
#pragma once

#include <memory>
#include <string>

namespace numivo {

class PreferenceStore;
struct AppOptions;

int RunMain(int argc, char** argv);
int RunDesktop(const AppOptions& options);  // desktop_shell.cpp

// The player's store: the file given, or prefs.sqlite in the user's data folder. Where neither
// can be kept the game still starts, on a store in memory, and says so.
std::unique_ptr<PreferenceStore> OpenPlayerStore(const std::string& file, const std::string& dataFolder);

}  // namespace numivo
