// The renderer's own hold on its libraries: SDL, SDL2_ttf and SDL2_image are started by the first
// renderer made and stopped by the last one to go. The game's font files can be looked for
// beforehand, beside the window's opening. Depends on SDL2, SDL2_ttf, SDL2_image and fontconfig
// (through render_font_lookup.h).
#pragma once

namespace numivo {

// Starts looking for the font files on a thread of their own (fontconfig takes some milliseconds
// to read its configuration), so that the first picture with text need not wait for it; later
// calls do nothing. The first text drawn before it is through waits for it.
void StartLookingForFonts();

}  // namespace numivo

namespace numivo::render_detail {

void AcquireLibraries();
void ReleaseLibraries();
// Whether the font library started: without it no font is opened and text is not drawn.
bool FontLibraryReady();

}  // namespace numivo::render_detail
