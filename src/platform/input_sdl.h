// SDL's keyboard in the game's own keys, for the two shells that read SDL's events (the desktop's
// window and the browser's canvas). Depends on SDL.
#pragma once

#include "platform/input.h"

struct SDL_Keysym;
struct SDL_KeyboardEvent;

namespace numivo {

// The game's key for an SDL key, Key::Unknown for one the game has no use for.
Key KeyFromSdl(const SDL_Keysym& key);

// A key pressed (SDL_KEYDOWN) or let go (SDL_KEYUP) queued on the game's input: a held key's
// repeats are not presses, and both shift keys are one to the game, let go when the last is.
void QueueSdlKey(InputState& in, const SDL_KeyboardEvent& event);

}  // namespace numivo
