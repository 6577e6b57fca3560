// Haptic pulses. The device's vibrator is reached through the platform (a phone build has one;
// the desktop has none, so no pulse is given there). Pulse() is the game's one pattern: a 10 ms
// pulse when vibration is switched on and the short gate after the last pulse is open.
#pragma once

namespace numivo {

class Vibration {
public:
    // Finds the device's vibrator; until it has run, Vibrate does nothing.
    static void Init();
    static void Vibrate(long milliseconds);
    // If vibration is on and allowed: Vibrate(10), then close the gate for 0.01 s.
    static void Pulse();
    static bool initialised();
    // Forgets the vibrator (a new scene starts over).
    static void Reset();

private:
    static bool s_Ready;
};

}  // namespace numivo
