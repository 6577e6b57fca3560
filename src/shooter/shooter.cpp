/*
 * Resets the shooter: Init drops the touch flag, Clear the held numbers and coin.
 */
#include "shooter/shooter.h"

namespace numivo {

Shooter* Shooter::Instance = nullptr;

void Shooter::Init() { uiTouch = false; }

void Shooter::Clear() {
    numRange = 5;
    currentNum = nextNum = 0;
    currentCoin = false;
}

void Shooter::PrepareDot() {}

}  // namespace numivo
