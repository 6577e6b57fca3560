// The coin counter at the top of a screen: the coin, the count and, where the screen offers it,
// the "+" to the coin shop; one look at one place on every screen that shows coins (the scene's
// kit::MakeCoinCounter builds it). Of the counters on the open screens only the one drawn last
// shows, so a screen over another never shows two: closing it brings the one below back.
// A payoff flies a handful of coins along curves from where they were won to the counter, which
// counts up over the flight and bounces as each coin arrives. The coins themselves are granted
// before the flight: only the display catches up. Each counter keeps its own few flying coins,
// built once with it. Depends on the engine layer's objects, UI and tweens, and the sound.
#pragma once

#include <array>

#include "platform/math.h"
#include "platform/object.h"

namespace numivo {

class CanvasGroup;
class Image;
class TextLabel;

class CoinCounter : public Component {
public:
    static constexpr int kFlyingCoins = 8;
    // The first coin lands this long after the payoff starts; the others follow kCoinGap apart.
    static constexpr float kFlightSeconds = 0.55f;
    static constexpr float kCoinGap = 0.07f;
    // From the payoff to the last coin's landing: the count-up ends then.
    static constexpr float kPaySeconds = kFlightSeconds + kCoinGap * (kFlyingCoins - 1);
    static constexpr float kPulseScale = 1.18f;
    static constexpr float kPulseSeconds = 0.16f;

    // Set by the scene.
    TextLabel* count = nullptr;  // the screens' coinTxt
    Image* icon = nullptr;       // where the coins land
    CanvasGroup* group = nullptr;
    std::array<Image*, kFlyingCoins> coins{};

    // Shows `value` at once, ending a count-up under way.
    void Show(int value);
    // Coins fly from `fromWorld` and the count goes from `before` to `after` while they land.
    void Pay(Vec3 fromWorld, int before, int after);
    // The short bounce of a coin arriving.
    void Pulse();

    // Whether this counter is the one on show (its screen open and nothing with a counter over it).
    bool shown() const { return shown_; }
    // Whether coins are still on their way.
    bool paying() const { return flying_ > 0; }
    // The coins in the air just now.
    int flying() const { return flying_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Fly(int index, Vec3 from, Vec3 bend, float delay);
    void Land(int index);
    void SetShown(bool on);
    static void RefreshAll();
    static bool DrawnAfter(const GameObject* a, const GameObject* b);

    std::array<float, kFlyingCoins> progress_{};
    int flying_ = 0;
    int landed_ = 0;
    bool shown_ = false;
};

}  // namespace numivo
