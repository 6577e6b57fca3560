// Drawing: the renderer turns the scene's graphics (in drawing order, see EventSystem) into
// pixels, and can read a frame back for screenshots and headless checks. The SDL2 back end is in
// render_sdl.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/log.h"

namespace numivo {

class Engine;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Engine hook: draws the scene of the engine in drawing order and shows it.
    virtual void RenderFrame(Engine& engine) = 0;
    // Draws the current state now and reads back the view as 24-bit RGB rows, top row first.
    // False (with a message) when the frame cannot be read; a renderer that keeps no pixels (a
    // test double that only counts frames) cannot.
    virtual bool Capture(Engine& /*engine*/, std::vector<std::uint8_t>& /*rgb*/, int& /*width*/,
                         int& /*height*/) {
        LogError("this renderer cannot read frames back");
        return false;
    }
    // Draws the current state now and writes the view to a PNG file. False (with a message) when
    // the frame cannot be read or the file cannot be written.
    virtual bool CaptureToPng(Engine& /*engine*/, const std::string& /*path*/) {
        LogError("this renderer cannot read frames back");
        return false;
    }
};

}  // namespace numivo
