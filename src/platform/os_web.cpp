// The browser's OS services (see os.h): an address opens in a new tab through the page's
// window.open, text goes to the page's clipboard, the device strings are the browser's own. The
// game's files are where the page put them (/numivo), the player's data in /data. Nothing here
// starts a program: a browser runs none.
#include "platform/os.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten/emscripten.h>

// The page's scripts below (EM_ASM) name their arguments $0, $1; they are JavaScript, not C++,
// so clang-format is kept off them (it would write "!==" as "!= =").
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include "platform/log.h"

namespace numivo {

namespace {

// A short text of the browser's (navigator.userAgent, navigator.platform), or "" when it has none.
std::string NavigatorText(int which) {
    char text[512] = {};
    // clang-format off
    EM_ASM(
        {
            var n = typeof navigator != "undefined" ? navigator : {};
            var value = ($0 == 0 ? n.userAgent : n.platform) || "";
            stringToUTF8(String(value), $1, $2);
        },
        which, text, static_cast<int>(sizeof text));
    // clang-format on
    return text;
}

}  // namespace

std::optional<std::string> FindProgramOnPath(std::string_view /*program*/, std::string_view /*pathList*/) {
    return std::nullopt;
}

std::string ProgramFolder() {
    return "/numivo";
}

bool WebOsServices::OpenURL(std::string_view url) {
    if (std::string why = WhyAddressRefused(url); !why.empty()) {
        LogWarning("refused to open the address \"" + PrintableAddress(url) + "\": " + why);
        return false;
    }
    const std::string address(url);
    // A tab of its own, with no way back to the game's page. The browser's answer says nothing
    // useful (null for a blocked pop-up and, with "noopener", for an opened tab alike), so an
    // address given to it counts as handed over.
    // clang-format off
    EM_ASM(
        {
            try {
                window.open(UTF8ToString($0), "_blank", "noopener");
            } catch (e) {
                console.warn("numivo: cannot open an address:", e);
            }
        },
        address.c_str());
    // clang-format on
    return true;
}

std::string WebOsServices::DeviceModel() const {
    std::string model = NavigatorText(0);
    return model.empty() ? "Browser" : model;
}

std::string WebOsServices::OperatingSystem() const {
    std::string platform = NavigatorText(1);
    return platform.empty() ? "Web" : "Web (" + platform + ")";
}

bool WebOsServices::SetClipboardText(std::string_view text) {
    const std::string copy(text);
    // The page's clipboard takes text only from a page that has the player's attention; the
    // answer comes later, so a refusal is reported by the browser, not here.
    // clang-format off
    return EM_ASM_INT(
               {
                   if (typeof navigator == "undefined" || !navigator.clipboard ||
                                             !navigator.clipboard.writeText)
                       return 0;
                   navigator.clipboard.writeText(UTF8ToString($0)).catch(function(){});
                   return 1;
               },
               copy.c_str()) != 0;
    // clang-format on
}

}  // namespace numivo

#endif  // __EMSCRIPTEN__
