// Clipping for the software renderer (see render_soft_clip.h).
#include "platform/render_soft_clip.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace numivo::render_detail {

namespace {

// The software triangle filler multiplies eight times a triangle's area (its fixed point has one
// fractional bit) by texel coordinates and colour channels in 32-bit integers: triangles are
// cut until that product stays below this, with a factor of two to spare.
constexpr double kSoftwareTriangleBudget = double(1 << 30);

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool Near(float p, float q) {
    return std::fabs(p - q) < 1e-3f;
}

Uint8 ToChannel(float v) {
    return static_cast<Uint8>(std::clamp(std::lround(v), 0l, 255l));
}

void EmitSoftTriangle(const SoftVertex& a, const SoftVertex& b, const SoftVertex& c,
                      std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
    for (const SoftVertex* p : {&a, &b, &c}) {
        // Whole pixels (the filler drops the fraction), texture coordinates inside the
        // picture (the filler reads texels unchecked).
        SDL_Vertex out{{std::round(p->x), std::round(p->y)},
                       {ToChannel(p->r), ToChannel(p->g), ToChannel(p->b), ToChannel(p->a)},
                       {std::clamp(p->u, 0.0f, 1.0f), std::clamp(p->v, 0.0f, 1.0f)}};
        indices.push_back(static_cast<int>(vertices.size()));
        vertices.push_back(out);
    }
}

}  // namespace

SoftVertex ToSoft(const SDL_Vertex& v) {
    return {v.position.x,     v.position.y,     v.tex_coord.x,    v.tex_coord.y,
            float(v.color.r), float(v.color.g), float(v.color.b), float(v.color.a)};
}

SoftVertex Mix(const SoftVertex& a, const SoftVertex& b, float t) {
    auto l = [t](float p, float q) { return p + (q - p) * t; };
    return {l(a.x, b.x), l(a.y, b.y), l(a.u, b.u), l(a.v, b.v),
            l(a.r, b.r), l(a.g, b.g), l(a.b, b.b), l(a.a, b.a)};
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool IsUprightRect(const SDL_Vertex* const q[4], bool textured) {
    for (int i = 1; i < 4; ++i)
        if (!SameColor(q[i]->color, q[0]->color)) return false;
    // Edges alternate horizontal and vertical, starting with either.
    for (int start = 0; start < 2; ++start) {
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            const SDL_Vertex& p = *q[i];
            const SDL_Vertex& n = *q[(i + 1) % 4];
            bool vertical = (i + start) % 2 == 0;
            if (vertical)
                ok = Near(p.position.x, n.position.x) && (!textured || Near(p.tex_coord.x, n.tex_coord.x));
            else
                ok = Near(p.position.y, n.position.y) && (!textured || Near(p.tex_coord.y, n.tex_coord.y));
        }
        if (ok) return true;
    }
    return false;
}

bool CutUprightRect(const SDL_Vertex* const q[4], int tw, int th, const SDL_Rect& clipRect, SoftRect& out) {
    // The corners with the smallest and largest x and y, and the picture along each edge.
    float xmin = q[0]->position.x, xmax = xmin, ymin = q[0]->position.y, ymax = ymin;
    for (int i = 1; i < 4; ++i) {
        xmin = std::min(xmin, q[i]->position.x);
        xmax = std::max(xmax, q[i]->position.x);
        ymin = std::min(ymin, q[i]->position.y);
        ymax = std::max(ymax, q[i]->position.y);
    }
    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
    for (int i = 0; i < 4; ++i) {
        (Near(q[i]->position.x, xmin) ? uLeft : uRight) = q[i]->tex_coord.x;
        (Near(q[i]->position.y, ymin) ? vTop : vBottom) = q[i]->tex_coord.y;
    }
    // Whole pixels, so rectangles that meet (the nine parts of a sliced picture) neither gap
    // nor overlap.
    float x0 = std::round(xmin), x1 = std::round(xmax), y0 = std::round(ymin), y1 = std::round(ymax);
    if (x1 <= x0 || y1 <= y0) return false;
    float cx0 = std::max(x0, static_cast<float>(clipRect.x));
    float cx1 = std::min(x1, static_cast<float>(clipRect.x + clipRect.w));
    float cy0 = std::max(y0, static_cast<float>(clipRect.y));
    float cy1 = std::min(y1, static_cast<float>(clipRect.y + clipRect.h));
    if (cx1 <= cx0 || cy1 <= cy0) return false;
    out.dst = {static_cast<int>(cx0), static_cast<int>(cy0), static_cast<int>(cx1 - cx0),
               static_cast<int>(cy1 - cy0)};
    // The part of the picture that shows after the clip, cut by the same proportions (the
    // software blitter would otherwise scale through a picture as large as the whole rectangle).
    auto along = [](float lo, float hi, float p0, float p1, float at) {
        return lo + (hi - lo) * (at - p0) / (p1 - p0);
    };
    float u0 = along(uLeft, uRight, x0, x1, cx0), u1 = along(uLeft, uRight, x0, x1, cx1);
    float v0 = along(vTop, vBottom, y0, y1, cy0), v1 = along(vTop, vBottom, y0, y1, cy1);
    int flip = SDL_FLIP_NONE;
    if (u0 > u1) {
        std::swap(u0, u1);
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (v0 > v1) {
        std::swap(v0, v1);
        flip |= SDL_FLIP_VERTICAL;
    }
    auto texel = [](float t, int size) {
        return std::clamp(static_cast<int>(std::lround(std::clamp(t, 0.0f, 1.0f) * static_cast<float>(size))),
                          0, size);
    };
    // At least one texel, inside the picture.
    auto span = [&](float t0, float t1, int size, int& start, int& length) {
        int s0 = texel(t0, size), s1 = texel(t1, size);
        if (s1 <= s0) {
            s1 = std::min(size, s0 + 1);
            s0 = std::max(0, s1 - 1);
        }
        start = s0;
        length = s1 - s0;
    };
    span(u0, u1, tw, out.src.x, out.src.w);
    span(v0, v1, th, out.src.y, out.src.h);
    out.flip = flip;
    return true;
}

int ClipToRect(const SoftVertex (&triangle)[3], SoftVertex (&out)[9], const SDL_Rect& box) {
    SoftVertex buffer[2][9];
    std::copy(std::begin(triangle), std::end(triangle), buffer[0]);
    int n = 3, cur = 0;
    const float edges[4] = {static_cast<float>(box.x), static_cast<float>(box.x + box.w),
                            static_cast<float>(box.y), static_cast<float>(box.y + box.h)};
    for (int e = 0; e < 4 && n > 0; ++e) {
        auto value = [e](const SoftVertex& p) { return e < 2 ? p.x : p.y; };
        auto inside = [&](const SoftVertex& p) {
            return e % 2 == 0 ? value(p) >= edges[e] : value(p) <= edges[e];
        };
        const SoftVertex* in = buffer[cur];
        SoftVertex* next = buffer[1 - cur];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const SoftVertex& p = in[i];
            const SoftVertex& q = in[(i + 1) % n];
            bool pin = inside(p), qin = inside(q);
            if (pin) next[m++] = p;
            if (pin != qin) {
                // From the same end whichever way the edge is walked, so both triangles on
                // an edge get the very same point.
                bool forward = p.x < q.x || (p.x == q.x && p.y < q.y);
                const SoftVertex& s = forward ? p : q;
                const SoftVertex& t = forward ? q : p;
                next[m++] = Mix(s, t, (edges[e] - value(s)) / (value(t) - value(s)));
            }
        }
        n = m;
        cur = 1 - cur;
    }
    std::copy(buffer[cur], buffer[cur] + n, out);
    return n;
}

void AddSoftTriangle(const SoftVertex& a, const SoftVertex& b, const SoftVertex& c, const SDL_Rect& clipRect,
                     int texSide, std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
    bool uniform = a.r == b.r && a.r == c.r && a.g == b.g && a.g == c.g && a.b == b.b && a.b == c.b &&
                   a.a == b.a && a.a == c.a;
    double factor = std::max(texSide, uniform ? 0 : 256);
    float x0 = std::max(std::min({a.x, b.x, c.x}), static_cast<float>(clipRect.x));
    float x1 = std::min(std::max({a.x, b.x, c.x}), static_cast<float>(clipRect.x + clipRect.w));
    float y0 = std::max(std::min({a.y, b.y, c.y}), static_cast<float>(clipRect.y));
    float y1 = std::min(std::max({a.y, b.y, c.y}), static_cast<float>(clipRect.y + clipRect.h));
    if (!(x1 > x0 && y1 > y0)) return;
    int cell = 1 << 20;
    if (factor > 0)
        cell = std::clamp(static_cast<int>(std::sqrt(kSoftwareTriangleBudget / (8.0 * factor))), 16, 1 << 20);
    int cx0 = static_cast<int>(std::floor(x0 / static_cast<float>(cell)));
    int cx1 = static_cast<int>(std::floor(x1 / static_cast<float>(cell)));
    int cy0 = static_cast<int>(std::floor(y0 / static_cast<float>(cell)));
    int cy1 = static_cast<int>(std::floor(y1 / static_cast<float>(cell)));
    const SoftVertex corners[3] = {a, b, c};
    for (int cy = cy0; cy <= cy1; ++cy) {
        for (int cx = cx0; cx <= cx1; ++cx) {
            SDL_Rect box = Intersect({cx * cell, cy * cell, cell, cell}, clipRect);
            if (box.w <= 0 || box.h <= 0) continue;
            SoftVertex piece[9];
            int n = ClipToRect(corners, piece, box);
            for (int i = 1; i + 1 < n; ++i)
                EmitSoftTriangle(piece[0], piece[i], piece[i + 1], vertices, indices);
        }
    }
}

}  // namespace numivo::render_detail
