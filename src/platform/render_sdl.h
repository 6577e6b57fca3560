// The SDL2 renderer: draws the scene's draw list with SDL_RenderGeometry, sprites rasterised from
// their SVG (SDL2_image) and cached per size bucket, text through SDL2_ttf with fonts found by
// fontconfig (Comfortaa, DejaVu Sans for the symbols Comfortaa lacks), and reads frames back.
//
// Two ways to make one: on a window (accelerated when a real GPU is there, else SDL's software
// renderer presenting through the window system's shared memory) or headless on its own surface
// (no window and no video driver; what the tests and the headless runner use).
//
// The engine's screen size is the game's view in pixels. The view is a rectangle of the output
// (SetViewport: the window's letterbox), by default the largest of the screen's shape centred in
// it; the output around it is black, or shows a surround picture (SetSurroundSprite). It also
// measures text as it would draw it (MeasureText), for layout checks.
//
// Bad input is skipped, never a crash: a picture that cannot be rasterised is reported once and
// not drawn, drawings whose coordinates are not numbers are dropped (one message per renderer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/render.h"

struct SDL_Window;
struct SDL_Surface;

namespace numivo {

class SdlRenderer final : public Renderer {
public:
    struct Options {
        // On a window: use an accelerated renderer when the GPU is a real one.
        bool allowAccelerated = true;
        // On a window: take an OpenGL driver that draws on the processor (Mesa's llvmpipe) as an
        // accelerated one too; for checking the GPU path on machines without a GPU.
        bool allowProcessorGl = false;
        // Memory the cached sprite and text pictures may take before the least recently drawn
        // ones are dropped.
        std::size_t spriteBudgetBytes = 64u << 20;
        std::size_t textBudgetBytes = 16u << 20;
        // On the processor, keep the output after the leading drawings that stayed the same and
        // start the next frame from it, drawing only what follows; a frame like the last draws
        // nothing (the same pixels as drawing everything: see render_retained.h).
        bool retainUnchanged = true;
        // On the processor, keep the pictures as stretched to the sizes they are drawn at
        // (SDL would stretch them again for every copy), within this budget.
        bool keepStretches = true;
        std::size_t stretchBudgetBytes = 8u << 20;
        // A capture holds the whole output, the surround of the view included, rather than the
        // view alone.
        bool captureWholeOutput = false;
    };

    // On the window's output; nullptr (with a message) when no renderer can be made for it.
    static std::unique_ptr<SdlRenderer> CreateForWindow(SDL_Window* window, Options options);
    static std::unique_ptr<SdlRenderer> CreateForWindow(SDL_Window* window) {
        return CreateForWindow(window, Options{});
    }
    // On an output surface of its own. With a size of zero the output follows the engine's screen
    // size (the view is then the whole output); nullptr (with a message) when it cannot be made.
    static std::unique_ptr<SdlRenderer> CreateHeadless(int outputWidth, int outputHeight, Options options);
    static std::unique_ptr<SdlRenderer> CreateHeadless(int outputWidth = 0, int outputHeight = 0) {
        return CreateHeadless(outputWidth, outputHeight, Options{});
    }
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void RenderFrame(Engine& engine) override;
    bool Capture(Engine& engine, std::vector<std::uint8_t>& rgb, int& width, int& height) override;
    bool CaptureToPng(Engine& engine, const std::string& path) override;

    // Where the game's view lies in the output, in output pixels (origin top-left). A size of
    // zero or less means the default: the screen's shape, as large as fits, centred. A view
    // reaching past the output is cut to it.
    void SetViewport(int x, int y, int width, int height);

    // The picture (a sprite's name) shown around the view where the output is larger: at the
    // view's size, repeated outwards and mirrored at each edge, so the view's own backdrop seems
    // to carry on. Empty (the default): black.
    void SetSurroundSprite(const std::string& name);

    // The size in pixels of the text drawn on one line at that font size and style, as the
    // renderer draws it; false (and zero) when there is no text or no font for it.
    bool MeasureText(const std::string& text, FontStyle style, int pixels, int& width, int& height);

    // The output may have lost what it showed (the window was uncovered or resized): the next
    // frame is drawn whole.
    void RedrawWhole();

    // The SDL back end in use ("software", "opengl", ...) and whether it runs on a GPU.
    const std::string& backendName() const;
    bool accelerated() const;
    // How the output lines up with a window whose real size SDL has not caught up with: OpenGL's
    // output at the window's bottom-left corner (its rows count upwards), the software renderer's
    // surface (and the others) at the top-left one.
    bool outputMeetsWindowAtBottom() const;
    // The output of a headless renderer (nullptr on a window), for checks of the letterbox.
    const SDL_Surface* outputSurface() const;

    struct Stats {
        std::uint64_t frames = 0;
        std::uint64_t spriteRasterisations = 0;  // SVG pictures rasterised since the start
        std::size_t spriteCacheEntries = 0;
        std::size_t spriteCacheBytes = 0;
        std::uint64_t textRenders = 0;  // strings rendered by the font library since the start
        std::size_t textCacheEntries = 0;
        std::size_t textCacheBytes = 0;
        std::size_t stretchCacheEntries = 0;  // pictures kept stretched (the software path)
        std::size_t stretchCacheBytes = 0;
        std::uint32_t batchesLastFrame = 0;  // meshes, copies and fills sent to SDL in the last frame
    };
    Stats stats() const;

private:
    struct Impl;
    explicit SdlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace numivo
