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

void SdlRenderer::Impl::DrawRetained(Color bg) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const Sprite* surround = surroundSprite.empty() ? nullptr : SpriteLibrary::Instance().Get(surroundSprite);
    const std::uint64_t setting = RetainedFrames::Mix(
        {static_cast<std::uint64_t>(ow), static_cast<std::uint64_t>(oh),
         static_cast<std::uint64_t>(view.rect.x), static_cast<std::uint64_t>(view.rect.y),
         static_cast<std::uint64_t>(view.rect.w), static_cast<std::uint64_t>(view.rect.h),
         (std::uint64_t{ToByte(bg.r)} << 16) | (std::uint64_t{ToByte(bg.g)} << 8) | ToByte(bg.b),
         reinterpret_cast<std::uintptr_t>(surround), surround ? surround->revision : 0u});
    boxes.clear();
    for (const DrawCommand& cmd : list.commands) boxes.push_back(CommandBox(cmd));
    const RetainedFrames::Plan& plan =
        retained.Next(setting, list, boxes, static_cast<long long>(ow) * static_cast<long long>(oh));
    if (plan.identical) return;
    if (plan.snapshotEnd > 0 &&
        !(EnsureTarget(snapshot, ow, oh) && (plan.repaint.empty() || EnsureTarget(scratch, ow, oh)))) {
        retained.Forget();
        DrawBackdrop(bg);
        DrawCommands(0);
        return;
    }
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
        return;
    }
    if (plan.snapshotEnd > 0) {
        SDL_RenderSetClipRect(renderer, nullptr);
        clipKnown = false;
        if (SDL_RenderCopy(renderer, snapshot, nullptr, nullptr) != 0) ReportDrawFailure("the kept frame");
    } else {
        DrawBackdrop(bg);
    }
    DrawCommands(plan.snapshotEnd);
}

void SdlRenderer::Impl::SetTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetClipRect(renderer, nullptr);
    clipKnown = false;
}

void SdlRenderer::Impl::CopyBoxes(SDL_Texture* from, const std::vector<RetainedFrames::Box>& list) {
    for (const RetainedFrames::Box& b : list) {
        SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
        if (SDL_RenderCopy(renderer, from, &r, &r) != 0) ReportDrawFailure("the kept frame");
    }
}

RetainedFrames::Box SdlRenderer::Impl::CommandBox(const DrawCommand& cmd) {
    const SDL_Rect clipRect = OutputClip(cmd);
    if (clipRect.w <= 0 || clipRect.h <= 0) return {};
    float x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    auto take = [&](SDL_FPoint p) {
        if (x1 < x0) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    if (cmd.kind == DrawCommand::Kind::Text) {
        PlacedText t;
        if (!PlaceText(cmd, t)) return {};
        const float o = t.entry->outline ? static_cast<float>(t.outline) : 0.0f;
        const float w = std::max(t.w, static_cast<float>(t.entry->outlineW) - o);
        const float h = std::max(t.h, static_cast<float>(t.entry->outlineH) - o);
        for (float u : {t.x - o, t.x + w + o})
            for (float v : {t.y - o, t.y + h + o})
                take({t.origin.x + t.right.x * u + t.down.x * v, t.origin.y + t.right.y * u + t.down.y * v});
    } else {
        const std::size_t end =
            std::min<std::size_t>(list.vertices.size(), std::size_t{cmd.firstVertex} + cmd.vertexCount);
        for (std::size_t i = cmd.firstVertex; i < end; ++i) take(view.Map(list.vertices[i].position));
    }
    if (x1 < x0 || !SaneCoordinate(x0) || !SaneCoordinate(x1) || !SaneCoordinate(y0) || !SaneCoordinate(y1))
        return {};
    return {std::max(clipRect.x, static_cast<int>(std::floor(x0)) - 2),
            std::max(clipRect.y, static_cast<int>(std::floor(y0)) - 2),
            std::min(clipRect.x + clipRect.w, static_cast<int>(std::ceil(x1)) + 2),
            std::min(clipRect.y + clipRect.h, static_cast<int>(std::ceil(y1)) + 2)};
}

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
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return true;
}

}  // namespace numivo
