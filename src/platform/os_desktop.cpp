// The desktop's OS services: addresses go to the system's browser or mail application, the data
// folder is the one given or else SDL's pref path, and the device strings come from the kernel
// and the firmware. Nothing here starts SDL's video or any other subsystem.
//
// On Linux and the BSDs an address goes to the desktop's opener, xdg-open, started here with the
// address as its one argument (never through a shell: an address is never read as a command).
// Its exit tells whether an application took the address: xdg-open ends with 0 when it handed
// the address on, and with 3 or 4 when nothing on the system handles such addresses (no mail
// program, say). The end is collected without waiting (waitpid with WNOHANG) whenever the game
// asks about an opening, so no frame ever waits on the opener. Asking xdg-mime for a handler
// first would not do: a handler can be registered and still fail, and the opener's own answer is
// the one that counts. Elsewhere SDL_OpenURL opens the address, and cannot tell more.
#include <SDL.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/log.h"
#include "platform/os.h"

// The browser's are in os_web.cpp.
#if !defined(__EMSCRIPTEN__)

#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
#define NUMIVO_XDG_OPEN 1
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace numivo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProductNameFile = "/sys/devices/virtual/dmi/id/product_name";

std::string StripTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

#ifdef NUMIVO_XDG_OPEN
std::optional<std::string> FindProgram(std::string_view program) {
    const char* path = std::getenv("PATH");
    return FindProgramOnPath(program, path ? path : "/usr/local/bin:/usr/bin:/bin");
}
#endif

// "Linux 6.1.0 x86_64".
std::string DescribeKernel() {
    utsname u{};
    if (uname(&u) != 0) return SDL_GetPlatform();
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string Trim(std::string s) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\0'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && blank(s[start])) ++start;
    return s.substr(start);
}

// A folder that exists (made if need be), or nullopt with the reason logged.
std::optional<std::string> MadeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        LogWarning("cannot create the folder " + folder.string() + (ec ? ": " + ec.message() : ""));
        return std::nullopt;
    }
    return StripTrailingSeparators(folder.string());
}

// The cache base of the desktop standards: XDG_CACHE_HOME when it is an absolute path (a relative
// one is to be ignored), else ~/.cache.
std::optional<fs::path> CacheBase() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".cache";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FindProgramOnPath(std::string_view program, std::string_view pathList) {
    if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
    while (!pathList.empty()) {
        const std::size_t colon = pathList.find(':');
        const std::string_view folder = pathList.substr(0, colon);
        pathList = colon == std::string_view::npos ? std::string_view() : pathList.substr(colon + 1);
        // An empty or relative entry would mean the working folder: never run a program from there.
        if (folder.empty() || folder.front() != '/') continue;
        std::string candidate = std::string(folder) + "/" + std::string(program);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::string ProgramFolder() {
    // SDL reads /proc/self/exe on Linux, and knows the other systems' ways.
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string folder = StripTrailingSeparators(base);
    SDL_free(base);
    return folder;
}

DesktopOsServices::DesktopOsServices(std::string dataFolder) {
    if (!dataFolder.empty()) {
        // A folder of the game's own: the user's data folder is not even made.
        dataPath_ = MadeFolder(dataFolder).value_or(StripTrailingSeparators(std::move(dataFolder)));
        return;
    }
    // SDL makes the folder (under XDG_DATA_HOME, or ~/.local/share) and needs no SDL_Init for it.
    if (char* pref = SDL_GetPrefPath("Numivo", "numivo")) {
        dataPath_ = StripTrailingSeparators(pref);
        SDL_free(pref);
    } else {
        dataPath_ = TemporaryCachePath();
        LogWarning(std::string("no data folder for the game (") + SDL_GetError() + "); saving into " +
                   dataPath_ + " instead");
    }
}

DesktopOsServices::~DesktopOsServices() {
    // An opener still running is left to the system: it may be the mail program itself, which the
    // player is writing in.
    CollectOpeners();
}

bool DesktopOsServices::OpenURL(std::string_view url) {
    return OpenURLFollowed(url) != 0;
}

std::uint32_t DesktopOsServices::OpenURLFollowed(std::string_view url) {
    if (std::string why = WhyAddressRefused(url); !why.empty()) {
        LogWarning("refused to open the address \"" + PrintableAddress(url) + "\": " + why);
        return 0;
    }
    CollectOpeners();
    Opening opening;
    opening.id = nextOpening_++;
    if (nextOpening_ == 0) nextOpening_ = 1;  // 0 stays "nothing handed over"
    opening.address = PrintableAddress(url);
#ifdef NUMIVO_XDG_OPEN
    const std::optional<std::string> opener = FindProgram("xdg-open");
    if (!opener) {
        LogWarning("could not open the address \"" + opening.address +
                   "\": the desktop's opener, xdg-open, is not installed");
        return 0;
    }
    std::string address(url);
    char program[] = "xdg-open";
    char* argv[] = {program, address.data(), nullptr};
    // The opener reads nothing and its chatter stays out of the game's output; its error messages
    // go to the game's log. It starts with no blocked signals and SIGPIPE at its default.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t process = 0;
    const int error = posix_spawn(&process, opener->c_str(), &files, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        LogWarning("could not open the address \"" + opening.address + "\": cannot start xdg-open (" +
                   std::strerror(error) + ")");
        return 0;
    }
    opening.process = static_cast<int>(process);
#else
    if (SDL_OpenURL(std::string(url).c_str()) != 0) {
        LogWarning("could not open the address \"" + opening.address + "\": " + SDL_GetError());
        return 0;
    }
    opening.state = UrlOpening::Opened;
#endif
    openings_.push_back(std::move(opening));
    return openings_.back().id;
}

UrlOpening DesktopOsServices::UrlOpeningOf(std::uint32_t followed) {
    if (followed == 0) return UrlOpening::NotHandled;
    CollectOpeners();
    for (const Opening& o : openings_)
        if (o.id == followed) return o.state;
    return UrlOpening::Opened;  // long past: whatever became of it, it was handed over
}

void DesktopOsServices::CollectOpeners() {
#ifdef NUMIVO_XDG_OPEN
    for (Opening& o : openings_) {
        if (o.process == 0) continue;
        int status = 0;
        const pid_t ended = waitpid(static_cast<pid_t>(o.process), &status, WNOHANG);
        if (ended == 0) continue;  // still looking for an application, or running it
        o.process = 0;
        if (ended < 0) {
            // Collected elsewhere: the address was handed over, what became of it is unknown.
            o.state = UrlOpening::Opened;
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            o.state = UrlOpening::Opened;
        } else {
            o.state = UrlOpening::NotHandled;
            LogWarning("nothing opened the address \"" + o.address + "\": xdg-open " +
                       (WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                          : "was stopped by signal " + std::to_string(WTERMSIG(status))));
        }
    }
#endif
    // The openings whose end is known are kept for a while for the screens that follow them.
    constexpr std::size_t kKept = 16;
    while (openings_.size() > kKept && openings_.front().process == 0) openings_.erase(openings_.begin());
}

bool DesktopOsServices::SetClipboardText(std::string_view text) {
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
        LogWarning(std::string("could not copy to the clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string DesktopOsServices::DeviceModel() const {
    std::ifstream in(kProductNameFile);
    std::string name;
    if (in && std::getline(in, name)) {
        name = Trim(std::move(name));
        if (!name.empty()) return name;
    }
    return "Desktop";
}

std::string DesktopOsServices::OperatingSystem() const {
    return DescribeKernel();
}

std::string DesktopOsServices::TemporaryCachePath() const {
    if (std::optional<fs::path> base = CacheBase())
        if (std::optional<std::string> folder = MadeFolder(*base / "numivo")) return *folder;
    return "/tmp";
}

std::string DesktopOsServices::PersistentDataPath() const {
    return dataPath_;
}

}  // namespace numivo

#endif  // !__EMSCRIPTEN__
