#include "app/cli.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "app/script_runner.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/prefs.h"

namespace numivo {

std::unique_ptr<PreferenceStore> OpenPlayerStore(const std::string& file, const std::string& dataFolder) {
    std::string path = file.empty() ? dataFolder + "/prefs.sqlite" : file;
    if (auto store = SqlitePreferenceStore::Open(path)) return store;
    LogError("playing without saving: the player's data cannot be kept at " + path);
    return std::make_unique<MemoryPreferenceStore>();
}

std::string PrepareDataFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        return "--data: '" + folder + "' is not a folder";
    fs::create_directories(folder, ec);
    if (ec) return "--data: cannot make the folder '" + folder + "': " + ec.message();
    if (!fs::is_directory(folder, ec)) return "--data: '" + folder + "' is not a folder";
    return {};
}

GameAppConfig GameConfigFor(const AppOptions& o) {
    GameAppConfig config;
    config.seed = o.seed.value_or(0);
    config.clockStart = o.clock;
    if (o.mute)
        config.audio = AudioMode::Silent;
    else
        config.audio = o.headless ? AudioMode::Loopback : AudioMode::System;
    config.quiet = o.headless;
    return config;
}

std::unique_ptr<GameApp> MakeGameApp(const AppOptions& o) {
    const GameAppConfig config = GameConfigFor(o);
    if (o.headless) {
        // Without --data or --prefs the store is the user's own, as the window game's is.
        std::string folder =
            o.data.empty() && o.prefs.empty() ? DesktopOsServices().PersistentDataPath() : o.data;
        return std::make_unique<GameApp>(config, OpenPlayerStore(o.prefs, folder),
                                         [] { return std::make_unique<RecordingOsServices>(); });
    }
    // The services are made anew at every boot; each one is told the same folder.
    const std::string data = o.data;
    const std::string folder = DesktopOsServices(data).PersistentDataPath();
    return std::make_unique<GameApp>(config, OpenPlayerStore(o.prefs, folder),
                                     [data] { return std::make_unique<DesktopOsServices>(data); });
}

namespace {

int RunHeadless(const AppOptions& o) {
    SetLogQuiet(true);
    std::unique_ptr<GameApp> app = MakeGameApp(o);
    app->Boot();
    ScriptRunner runner(*app, std::cout);
    int status = runner.RunFile(o.script);
    app->Shutdown();
    return status;
}

}  // namespace

int RunMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "numivo: " << parsed.error << "\n\n" << UsageText();
        return 2;
    }
    const AppOptions& o = parsed.options;
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }
    if (o.version) {
        std::cout << "numivo " << NUMIVO_VERSION << '\n';
        return 0;
    }
    if (!o.data.empty()) {
        if (std::string error = PrepareDataFolder(o.data); !error.empty()) {
            std::cerr << "numivo: " << error << '\n';
            return 2;
        }
    }
    if (o.headless) return RunHeadless(o);
    return RunDesktop(o);
}

}  // namespace numivo
