// The desktop's OS services: addresses go to the system's browser or mail application through
// SDL, the data folder is the one given or else SDL's pref path, and the device strings come from
// the kernel and the firmware. Nothing here starts SDL's video or any other subsystem.
#include <SDL.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/log.h"
#include "platform/os.h"

namespace numivo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProductNameFile = "/sys/devices/virtual/dmi/id/product_name";

std::string StripTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Only addresses a browser or mail application opens are handed over: a "file:" or "javascript:"
// address, or a bare command, from a server message must never run anything on the player's
// machine. Returns why an address is refused, or an empty string.
std::string WhyRefused(std::string_view url) {
    static const std::string_view kSchemes[] = {"http://", "https://", "mailto:"};
    std::string_view scheme;
    for (std::string_view s : kSchemes)
        if (StartsWithNoCase(url, s)) scheme = s;
    if (scheme.empty()) return "only http, https and mailto addresses are opened";
    if (url.size() == scheme.size()) return "it has nothing after the scheme";
    // White space and control characters never belong in an address; a NUL would also cut it short.
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "it contains spaces or control characters";
    }
    return {};
}

// An address in a message: one line, of bounded length, whatever the address holds.
std::string Printable(std::string_view text) {
    constexpr std::size_t kMax = 200;
    std::string out;
    for (char c : text.substr(0, kMax)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (text.size() > kMax) out += "...";
    return out;
}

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

bool DesktopOsServices::OpenURL(std::string_view url) {
    if (std::string why = WhyRefused(url); !why.empty()) {
        LogWarning("refused to open the address \"" + Printable(url) + "\": " + why);
        return false;
    }
    // SDL reports success once the opener is started, even where nothing handles the address.
    if (SDL_OpenURL(std::string(url).c_str()) != 0) {
        LogWarning("could not open the address \"" + Printable(url) + "\": " + SDL_GetError());
        return false;
    }
    return true;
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
