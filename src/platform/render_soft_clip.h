// The renderer's own clipping for SDL's software renderer, whose triangle filler works in 32-bit
// fixed point and reads texels unchecked: upright rectangles cut to the clip rectangle (with the
// texels of their picture that still show), and triangles cut to the clip and into cells small
// enough for the filler's arithmetic. Only geometry: nothing here draws. Depends on SDL2's vertex
// and rectangle types.
#pragma once

#include <SDL.h>

#include <vector>

namespace numivo::render_detail {

// A vertex of the software path, with its colour in floats so cut and split triangles blend
// their corners' colours.
struct SoftVertex {
    float x, y, u, v;
    float r, g, b, a;
};

SoftVertex ToSoft(const SDL_Vertex& v);
SoftVertex Mix(const SoftVertex& a, const SoftVertex& b, float t);

// The overlap of two rectangles (of no size when they do not meet).
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b);

// Whether the four corners (in order around) are an axis-aligned rectangle of one colour
// whose texture coordinates vary with x and y alone, the way a rectangle copy draws.
bool IsUprightRect(const SDL_Vertex* const q[4], bool textured);

// An upright rectangle as one rectangle copy (or fill): the whole output pixels it covers inside
// the clip, the texels of its picture that show there, and the picture's flips (SDL_RendererFlip).
struct SoftRect {
    SDL_Rect dst;
    SDL_Rect src;
    int flip;
};
// The rectangle of the corners q (IsUprightRect) inside the clip, over a picture of tw x th
// texels; false when nothing of it shows.
bool CutUprightRect(const SDL_Vertex* const q[4], int tw, int th, const SDL_Rect& clipRect, SoftRect& out);

// The part of the triangle inside the rectangle, as a convex polygon of up to 7 corners.
int ClipToRect(const SoftVertex (&triangle)[3], SoftVertex (&out)[9], const SDL_Rect& box);

// Cuts the triangle into the cells of a grid fixed on the output, each cell small enough for
// the triangle filler's products (texSide: the picture's longer side, 0 without one), and
// fans each piece, appending its triangles to vertices and indices. Pieces of neighbouring
// triangles meet at the same points on the cell lines and on shared edges, so no seam opens
// between them.
void AddSoftTriangle(const SoftVertex& a, const SoftVertex& b, const SoftVertex& c, const SDL_Rect& clipRect,
                     int texSide, std::vector<SDL_Vertex>& vertices, std::vector<int>& indices);

}  // namespace numivo::render_detail
