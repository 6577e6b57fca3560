// SDL's keyboard in the game's own keys (see input_sdl.h).
#include "platform/input_sdl.h"

#include <SDL.h>

namespace numivo {

Key KeyFromSdl(const SDL_Keysym& k) {
    if (k.sym == SDLK_AC_BACK || k.sym == SDLK_ESCAPE) return Key::Escape;
    // SDL's letter codes follow ASCII, so this needs A to Z to stay together and in order in Key:
    // SDLK_c is 2 past SDLK_a and gives Key::C. The digits below rely on Num0 to Num9 in the same
    // way.
    if (k.sym >= SDLK_a && k.sym <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k.sym - SDLK_a));
    if (k.sym >= SDLK_0 && k.sym <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (k.sym - SDLK_0));
    switch (k.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F12:
            return Key::F12;
        default:
            return Key::Unknown;
    }
}

void QueueSdlKey(InputState& in, const SDL_KeyboardEvent& event) {
    const Key k = KeyFromSdl(event.keysym);
    if (k == Key::Unknown) return;
    if (event.type == SDL_KEYDOWN) {
        if (!event.repeat) in.QueueKeyDown(k);
    } else if (event.type == SDL_KEYUP) {
        // The modifiers show what is still held after this release. With both shifts down, letting
        // go of the left one still shows the right one and queues nothing; letting go of the right
        // one then queues the KeyUp.
        if (k == Key::Shift && (event.keysym.mod & KMOD_SHIFT)) return;
        in.QueueKeyUp(k);
    }
}

}  // namespace numivo
