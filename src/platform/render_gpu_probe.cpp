// GPU or processor (see render_gpu_probe.h).
#include "platform/render_gpu_probe.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/render_utf8.h"

namespace numivo::render_detail {

// Looks for a GPU in two ways: by the device folder on desktop Linux, and by the name the running
// OpenGL driver reports. In the second check whatever cannot be learnt gives false, so only a
// listed name counts as drawing on the processor.
bool MayHaveGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    return std::filesystem::exists("/dev/dri", ec);
#else
    return true;
#endif
}

bool DrawsOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    // Six letters, so that "opengles2" passes as well as "opengl".
    if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
    using GetString = const unsigned char* (*)(unsigned int);
    void* address = SDL_GL_GetProcAddress("glGetString");
    if (!address) return false;
    GetString getString;
    // Copies the pointer's bytes, since C++ does not promise a cast from object to function
    // pointer.
    std::memcpy(&getString, &address, sizeof getString);
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (!name) return false;
    std::string gpu = Lowercase(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "swiftshader"})
        if (gpu.find(soft) != std::string::npos) return true;
    return false;
}

}  // namespace numivo::render_detail
