// Frame time. Scaled time stands still at time scale 0 (the game freezes behind a full-screen
// advertisement); unscaled time always runs. In the headless runner a frame is exactly 1/60 s, and
// both clocks are the sum of frame times, so runs are repeatable.
#pragma once

namespace numivo {

inline constexpr int kTargetFrameRate = 60;
inline constexpr float kFixedFrameSeconds = 1.0f / kTargetFrameRate;

struct TimeState {
    double time = 0;                  // scaled seconds since start
    double unscaledTime = 0;          // unscaled seconds since start
    double realtimeSinceStartup = 0;  // seconds since start, whatever the time scale
    float deltaTime = 0;              // scaled seconds of this frame
    float unscaledDeltaTime = 0;      // unscaled seconds of this frame
    float timeScale = 1;              // 0 stands scaled time still
    float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame (a stall) counts as this long
    long long frameCount = 0;
};

// Reads and sets the current engine's time (see Engine::Current).
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long long frameCount();
};

}  // namespace numivo
