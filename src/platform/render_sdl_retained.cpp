// Frames on the processor that keep what did not change (see render_retained.h): the snapshot
// and scratch targets, the boxes commands can touch, and drawing a frame from what was kept.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/render_sdl_impl.h"
#include "platform/sprite.h"

namespace numivo {

using namespace render_detail;

// Draws a frame from a snapshot texture of its leading commands and redraws only what differs.
// TraceCommands runs every command through DrawOne with the tracer set; from the resulting
// fingerprints and boxes the plan picks between drawing nothing, repainting some boxes through the
// scratch texture, and copying the snapshot before drawing the rest. The outcome is left in
// presentWhole and presentBoxes, which Present reads to decide how much goes to the window.
void SdlRenderer::Impl::DrawRetained(Color bg) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const Sprite* surround = surroundSprite.empty() ? nullptr : SpriteLibrary::Instance().Get(surroundSprite);
    // Colours count as bytes, so a background of (1, 0.5, 0) packs to 0xFF8000 and a change too
    // small to alter a byte is no change. The revision joins the pointer because the same Sprite
    // object can carry a new picture.
    const std::uint64_t setting = RetainedFrames::Mix(
        {static_cast<std::uint64_t>(ow), static_cast<std::uint64_t>(oh),
         static_cast<std::uint64_t>(view.rect.x), static_cast<std::uint64_t>(view.rect.y),
         static_cast<std::uint64_t>(view.rect.w), static_cast<std::uint64_t>(view.rect.h),
         (std::uint64_t{ToByte(bg.r)} << 16) | (std::uint64_t{ToByte(bg.g)} << 8) | ToByte(bg.b),
         reinterpret_cast<std::uintptr_t>(surround), surround ? surround->revision : 0u});
    TraceCommands();
    const RetainedFrames::Plan& plan =
        retained.Next(setting, fingerprints, boxes, static_cast<long long>(ow) * static_cast<long long>(oh));
    if (plan.identical) {
        presentWhole = false;  // the window shows it already
        return;
    }
    // Scratch is needed only when there are boxes to repaint. Without its textures the plan cannot
    // be carried out, so the retained state is dropped and the frame drawn whole.
    if (plan.snapshotEnd > 0 &&
        !(EnsureTarget(snapshot, ow, oh) && (plan.repaint.empty() || EnsureTarget(scratch, ow, oh)))) {
        retained.Forget();
        DrawBackdrop(bg);
        DrawCommands(0);
        return;
    }
    // The range is half open: with extendFrom 10 and snapshotEnd 14, commands 10 to 13 are added
    // over what the snapshot holds. Only a rebuild lays the backdrop first.
    if (plan.rebuild || plan.extendFrom < plan.snapshotEnd) {
        SetTarget(snapshot);
        if (plan.rebuild) DrawBackdrop(bg);
        DrawCommands(plan.rebuild ? 0 : plan.extendFrom, plan.snapshotEnd);
        SetTarget(nullptr);
    }
    if (!plan.repaint.empty()) {
        // Each box from the snapshot, every command touching one drawn over them all, then
        // the boxes onto the output, which holds the last frame everywhere else.
        SetTarget(scratch);
        CopyBoxes(snapshot, plan.repaint);
        DrawCommands(plan.snapshotEnd, SIZE_MAX, &plan.repaint);
        SetTarget(nullptr);
        CopyBoxes(scratch, plan.repaint);
        presentWhole = false;
        for (const RetainedFrames::Box& b : plan.repaint)
            presentBoxes.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
        return;
    }
    // The copy must cover the whole output, so a clip left by an earlier command has to go first.
    if (plan.snapshotEnd > 0) {
        SDL_RenderSetClipRect(renderer, nullptr);
        clipKnown = false;
        if (SDL_RenderCopy(renderer, snapshot, nullptr, nullptr) != 0) ReportDrawFailure("the kept frame");
    } else {
        DrawBackdrop(bg);
    }
    DrawCommands(plan.snapshotEnd);
}

void SdlRenderer::Impl::Present() {
    // On a window drawn by the software renderer the output is the window's own surface: only
    // what changed goes to the window system, nothing when nothing did.
    if (!window || !software || presentWhole || unpresented) {
        SDL_RenderPresent(renderer);
        unpresented = false;
        return;
    }
    // SDL queues drawing; the queue must reach the window's surface before its rectangles are
    // sent.
    SDL_RenderFlush(renderer);
    if (!presentBoxes.empty() &&
        SDL_UpdateWindowSurfaceRects(window, presentBoxes.data(), static_cast<int>(presentBoxes.size())) != 0)
        SDL_RenderPresent(renderer);
}

void SdlRenderer::Impl::SetTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(renderer, target);
    // Reset after the switch, since SDL brings back the output's earlier clip when the target
    // returns to null.
    SDL_RenderSetClipRect(renderer, nullptr);
    clipKnown = false;
}

void SdlRenderer::Impl::CopyBoxes(SDL_Texture* from, const std::vector<RetainedFrames::Box>& list) {
    for (const RetainedFrames::Box& b : list) {
        SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
        // Equal source and destination rectangles copy pixels one to one, without scaling.
        if (SDL_RenderCopy(renderer, from, &r, &r) != 0) ReportDrawFailure("the kept frame");
    }
}

// Pushes one fingerprint and one box per command, even for a command that draws nothing, so both
// vectors keep the indices of list.commands.
void SdlRenderer::Impl::TraceCommands() {
    fingerprints.clear();
    boxes.clear();
    const float rasterUnit = 0.5f * (view.sx + view.sy);
    Run run;
    for (const DrawCommand& cmd : list.commands) {
        RetainedFrames::Trace trace;
        tracer = &trace;
        DrawOne(cmd, rasterUnit, run);
        tracer = nullptr;
        const SDL_Rect c = OutputClip(cmd);
        const RetainedFrames::Box box =
            trace.covered ? trace.box.Meet({c.x, c.y, c.x + c.w, c.y + c.h}) : RetainedFrames::Box{};
        fingerprints.push_back(trace.hash);
        boxes.push_back(box.Empty() ? RetainedFrames::Box{} : box);
    }
}

// Needs tracer set, as it is during TraceCommands.
void SdlRenderer::Impl::Trace(const SDL_Rect& r) {
    tracer->Ints(r.x, r.y, r.w, r.h);
}

// On failure the caller's pointer is left null, so a later call tries again, while the warning is
// logged once.
bool SdlRenderer::Impl::EnsureTarget(SDL_Texture*& texture, int w, int h) {
    int tw = 0, th = 0;
    if (texture && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0 && tw == w && th == h)
        return true;
    if (texture) SDL_DestroyTexture(texture);
    const Uint32 format = surface ? surface->format->format : SDL_GetWindowPixelFormat(window);
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!texture) {
        if (!reportedNoSnapshot) LogWarning(std::string("drawing every frame whole: ") + SDL_GetError());
        reportedNoSnapshot = true;
        return false;
    }
    // Copies must replace the pixels below, not blend with them.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return true;
}

}  // namespace numivo
