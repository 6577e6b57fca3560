// Font files through fontconfig (see render_font_lookup.h); the web build's are in
// render_font_lookup_web.cpp.
#include "platform/render_font_lookup.h"

#if !defined(__EMSCRIPTEN__)

#include <fontconfig/fontconfig.h>

#include "platform/log.h"
#include "platform/render_utf8.h"

namespace numivo::render_detail {

namespace {

// Asks fontconfig for one file per face and keeps the answers in a function-local static, so
// threads that call at the same time wait for a single look-up. Each face is matched by pattern
// and accepted by family name; a fallback face may then take a generic sans-serif. Main faces
// still without a file borrow from the fallbacks, so that step has to follow the whole look-up
// loop.
struct FontMatch {
    std::string file;
    bool bold = false;
};

FontMatch MatchFontFile(FcConfig* config, const char* pattern, const char* family) {
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!query) return {};
    FcConfigSubstitute(config, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, query, &result);
    FcPatternDestroy(query);
    if (!match) return {};
    FontMatch found;
    // fontconfig always answers with its nearest font: insist on the family asked for.
    bool familyFound = family == nullptr;
    FcChar8* name = nullptr;
    for (int i = 0; !familyFound && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyFound = Lowercase(reinterpret_cast<const char*>(name)) == Lowercase(family);
    // The string belongs to the matched pattern, so it is copied into the result before that
    // pattern is destroyed.
    FcChar8* path = nullptr;
    if (familyFound && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        found.file = reinterpret_cast<const char*>(path);
    // Stays regular when the font states no weight, so such a font counts as not bold.
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    found.bold = weight >= FC_WEIGHT_DEMIBOLD;
    FcPatternDestroy(match);
    return found;
}

}  // namespace

const FontFiles& FindFontFiles() {
    static const FontFiles files = [] {
        FontFiles f;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) {
            LogError("fontconfig cannot load its configuration: text is not drawn");
            return f;
        }
        struct Wanted {
            int face;
            const char* pattern;
            const char* family;
            const char* anyPattern;  // when the family is not installed
        };
        static const Wanted kWanted[] = {
            {kMainBold, "Comfortaa:bold", "Comfortaa", nullptr},
            {kMainRegular, "Comfortaa", "Comfortaa", nullptr},
            {kFallbackBold, "DejaVu Sans:bold", "DejaVu Sans", "sans-serif:bold"},
            {kFallbackRegular, "DejaVu Sans", "DejaVu Sans", "sans-serif"}};
        for (const Wanted& w : kWanted) {
            FontMatch m = MatchFontFile(config, w.pattern, w.family);
            if (m.file.empty() && w.anyPattern) m = MatchFontFile(config, w.anyPattern, nullptr);
            f.path[w.face] = m.file;
            // Asking for Comfortaa:bold where only the regular is installed still passes the
            // family test, but with a regular weight: the file is kept and the bold is
            // synthesised.
            f.synthesiseBold[w.face] =
                !m.file.empty() && !m.bold && (w.face == kMainBold || w.face == kFallbackBold);
        }
        FcConfigDestroy(config);
        if (f.path[kMainBold].empty() || f.path[kMainRegular].empty()) {
            LogWarning("the game's font (Comfortaa) is not installed: drawing text with DejaVu Sans");
            for (int face : {kMainBold, kMainRegular}) {
                if (!f.path[face].empty()) continue;
                // Relies on the order of Face: kMainBold 0 + 2 is kFallbackBold, kMainRegular 1 +
                // 2 is kFallbackRegular. The bold flag moves along, as it describes the borrowed
                // file.
                f.path[face] = f.path[face + 2];
                f.synthesiseBold[face] = f.synthesiseBold[face + 2];
            }
        }
        return f;
    }();
    return files;
}

}  // namespace numivo::render_detail

#endif  // !__EMSCRIPTEN__
