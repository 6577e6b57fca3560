// The web build's font look-up (see render_font_lookup.h): the browser has no fontconfig, and the
// page preloads the very font files the desktop finds, under fixed names in /numivo/fonts. Each has
// a bold face of its own, so nothing is made bold by the font library.
#include "platform/render_font_lookup.h"

#if defined(__EMSCRIPTEN__)

#include <sys/stat.h>

#include "platform/log.h"

namespace numivo::render_detail {

namespace {

constexpr const char* kWebFontFolder = "/numivo/fonts/";

bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

const FontFiles& FindFontFiles() {
    static const FontFiles files = [] {
        FontFiles f;
        struct Wanted {
            int face;
            const char* file;
        };
        static const Wanted kWanted[] = {{kMainBold, "Comfortaa-Bold.ttf"},
                                         {kMainRegular, "Comfortaa-Regular.ttf"},
                                         {kFallbackBold, "DejaVuSans-Bold.ttf"},
                                         {kFallbackRegular, "DejaVuSans.ttf"}};
        for (const Wanted& w : kWanted) {
            std::string path = std::string(kWebFontFolder) + w.file;
            if (IsFile(path))
                f.path[w.face] = std::move(path);
            else
                LogError("the page brought no font file " + path);
        }
        if (f.path[kMainBold].empty() || f.path[kMainRegular].empty()) {
            LogWarning("the game's font (Comfortaa) is not on the page: drawing text with DejaVu Sans");
            for (int face : {kMainBold, kMainRegular})
                if (f.path[face].empty()) f.path[face] = f.path[face + 2];
        }
        return f;
    }();
    return files;
}

}  // namespace numivo::render_detail

#endif  // __EMSCRIPTEN__
