// The numivo command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"

namespace numivo {

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string script;           // --script FILE (headless)
    std::string prefs;            // --prefs FILE: the preference store file
    std::string data;             // --data DIR: the folder of the store and the services' files
    bool mute = false;            // --mute: no sound device is opened
    std::optional<std::uint64_t> seed;        // --seed N
    std::optional<LocalDateTime> clock;       // --clock YYYY-MM-DDTHH:MM:SS
    int windowWidth = 540;        // --window WxH
    int windowHeight = 960;
    bool windowGiven = false;     // --window was given (headless: the captures' size)
    bool fullscreen = false;      // --fullscreen
    std::string frameStats;       // --frame-stats FILE: a line of frame statistics per second
    bool logStartup = false;      // --log-startup: a line at the first picture and at the title
    // --renderer: how the window is drawn. Auto: on the GPU when the machine has a real GPU
    // driver, else on the processor through the window system's shared memory.
    enum class Renderer { Auto, Software, Accelerated };
    Renderer renderer = Renderer::Auto;
};

struct ParsedOptions {
    AppOptions options;
    std::string error;  // empty when the command line is good
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace numivo
