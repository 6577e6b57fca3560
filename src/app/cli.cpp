#include "app/cli.h"

#include <iostream>
#include <string>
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

namespace {

int RunHeadless(const AppOptions& o) {
    SetLogQuiet(true);
    GameAppConfig config;
    config.seed = o.seed.value_or(0);
    config.clockStart = o.clock;
    config.audio = AudioMode::Loopback;
    config.quiet = true;
    std::string dataFolder = o.prefs.empty() ? DesktopOsServices().PersistentDataPath() : std::string();
    GameApp app(config, OpenPlayerStore(o.prefs, dataFolder), [] { return std::make_unique<RecordingOsServices>(); });
    app.Boot();
    ScriptRunner runner(app, std::cout);
    int status = runner.RunFile(o.script);
    app.Shutdown();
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
    if (o.headless) return RunHeadless(o);
    return RunDesktop(o);
}

}  // namespace numivo
