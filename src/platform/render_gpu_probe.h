// The renderer's own look at the machine before it settles on an accelerated renderer for a
// window: whether there can be a GPU at all, and whether the OpenGL driver it got draws on the
// processor after all. Depends on SDL2 (the renderer's driver and its OpenGL entry points).
#pragma once

struct SDL_Renderer;

namespace numivo::render_detail {

// On a desktop Linux without any GPU device node, an accelerated renderer could only be Mesa's
// processor-drawn OpenGL: not worth loading (it costs some 90 MiB and a thread per core) just to
// find that out and throw it away.
bool MayHaveGpu();

// Mesa's llvmpipe and its kin answer as OpenGL drivers but draw on the processor, slower and
// hungrier than SDL's own software renderer.
bool DrawsOnProcessor(SDL_Renderer* renderer);

}  // namespace numivo::render_detail
