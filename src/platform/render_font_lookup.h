// The renderer's own font look-up: the files fontconfig finds for the game's font (Comfortaa) and
// the fallback that draws the symbols it lacks (DejaVu Sans), found once per program. Depends on
// fontconfig.
#pragma once

#include <string>

namespace numivo::render_detail {

// The game's font first; the fallback draws the symbols it lacks.
enum Face : int { kMainBold, kMainRegular, kFallbackBold, kFallbackRegular, kFaceCount };

struct FontFiles {
    std::string path[kFaceCount];
    bool synthesiseBold[kFaceCount] = {};  // the family has no bold face of its own
};

// The files of every face, looked up at the first call. Without DejaVu Sans the fallback is any
// sans-serif font; without Comfortaa the game's faces are the fallback's (one warning says so).
// A face that has no file at all has an empty path.
const FontFiles& FindFontFiles();

}  // namespace numivo::render_detail
