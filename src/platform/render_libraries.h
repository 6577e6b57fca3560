// The renderer's own hold on its libraries: SDL, SDL2_ttf and SDL2_image are started by the first
// renderer made and stopped by the last one to go. Depends on SDL2, SDL2_ttf and SDL2_image.
#pragma once

namespace numivo::render_detail {

void AcquireLibraries();
void ReleaseLibraries();
// Whether the font library started: without it no font is opened and text is not drawn.
bool FontLibraryReady();

}  // namespace numivo::render_detail
