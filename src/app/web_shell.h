// The browser's shell (web_shell.cpp, the web build only): the game in the page's canvas, its
// frames run by the browser's animation frames. Returns only when it cannot start.
#pragma once

namespace numivo {

int RunWeb();

}  // namespace numivo
