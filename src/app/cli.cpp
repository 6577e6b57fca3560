#include "app/cli.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"
#include "app/script_runner.h"
#include "app/view_fit.h"
#include "platform/file_lock.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/prefs.h"

namespace numivo {

namespace {

// Long enough for a path or an option as given, short enough for a terminal.
constexpr std::size_t kMaxArgumentMessageBytes = 1000;

// The data folder of a game as the command line gives it: the store's, unless --prefs moves the
// store, and for the window game the folder of its desktop services' files as well.
std::string DataFolderFor(const AppOptions& o) {
    // Without --data or --prefs the runner's store is the user's own, as the window game's is.
    if (o.headless)
        return o.data.empty() && o.prefs.empty() ? DesktopOsServices().PersistentDataPath() : o.data;
    return DesktopOsServices(o.data).PersistentDataPath();
}

std::string StorePathFor(const std::string& file, const std::string& dataFolder) {
    return file.empty() ? dataFolder + "/prefs.sqlite" : file;
}

// The lock of a store: a file beside it, named after it, found by the store's real path so that
// every way of naming the store (a relative path, a linked folder) meets the same lock.
std::string LockFileFor(const std::string& store) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = fs::absolute(store, ec);
    if (ec) path = store;
    fs::create_directories(path.parent_path(), ec);  // the store would make it a moment later
    fs::path real = fs::weakly_canonical(path, ec);
    if (!ec) path = real;
    return path.string() + ".lock";
}

}  // namespace

std::unique_ptr<PreferenceStore> OpenPlayerStore(const std::string& file, const std::string& dataFolder) {
    std::string path = StorePathFor(file, dataFolder);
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
    if (o.headless && o.windowGiven) {
        // The runner draws what a window of that size shows: the view letterboxed inside.
        const ViewRect view = FitPortraitView(o.windowWidth, o.windowHeight);
        config.screenWidth = view.w;
        config.screenHeight = view.h;
        config.outputWidth = o.windowWidth;
        config.outputHeight = o.windowHeight;
    }
    return config;
}

bool LockPlayerData(const AppOptions& o, std::vector<std::unique_ptr<FileLock>>& locks) {
    const std::string folder = DataFolderFor(o);
    const std::string store = StorePathFor(o.prefs, folder);
    // What each lock keeps, for the message.
    std::vector<std::pair<std::string, std::string>> wanted = {{LockFileFor(store), store}};
    // The window game keeps its services' files in its data folder whatever --prefs says: it holds
    // the lock of the folder's own store too, and so never runs beside a game played there.
    if (!o.headless) {
        const std::string folderLock = LockFileFor(StorePathFor({}, folder));
        if (folderLock != wanted.front().first) wanted.emplace_back(folderLock, folder);
    }
    for (const auto& [file, place] : wanted) {
        FileLock::Result r = FileLock::TryTake(file);
        if (r.outcome == FileLock::Outcome::Held) {
            locks.push_back(std::move(r.lock));
        } else if (r.outcome == FileLock::Outcome::HeldElsewhere) {
            std::cerr << "numivo: the game is already running on this player's data ("
                      << EscapeForMessage(place, kMaxArgumentMessageBytes)
                      << "): only one game at a time can play it\n";
            return false;
        } else if (!r.readOnlyPlace) {
            // Where no file can be made, a store cannot start its log either: it plays read-only
            // and says so itself, and there is nothing to keep apart. Anywhere else the game plays
            // on, and says why it holds no lock.
            LogWarning("cannot lock the player's data in " + place + " (" + file + ": " + r.error +
                       "); another game started on it would not be stopped");
        }
    }
    return true;
}

std::unique_ptr<GameApp> MakeGameApp(const AppOptions& o) {
    const GameAppConfig config = GameConfigFor(o);
    const std::string folder = DataFolderFor(o);
    if (o.headless)
        return std::make_unique<GameApp>(config, OpenPlayerStore(o.prefs, folder),
                                         [] { return std::make_unique<RecordingOsServices>(); });
    // The services are made anew at every boot; each one is told the same folder.
    const std::string data = o.data;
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
        // The message quotes the command line, which may hold anything: a terminal gets no command.
        std::cerr << "numivo: " << EscapeForMessage(parsed.error, kMaxArgumentMessageBytes) << "\n\n"
                  << UsageText();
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
            std::cerr << "numivo: " << EscapeForMessage(error, kMaxArgumentMessageBytes) << '\n';
            return 2;
        }
    }
    // Held until the program ends, however it ends.
    std::vector<std::unique_ptr<FileLock>> locks;
    if (!LockPlayerData(o, locks)) return kExitAlreadyRunning;
    if (o.headless) return RunHeadless(o);
    return RunDesktop(o);
}

}  // namespace numivo
