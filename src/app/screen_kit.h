// The dialog screens' building blocks, in one look: the dim backdrop, card and well panels, pill
// and round buttons with their pressed twins, the coin counter that every screen with coins shows
// at the same place, the "collected" mark of a reward taken, and the switch pictures.
#pragma once

#include <functional>
#include <string>

#include "platform/math.h"
#include "platform/ui.h"

namespace numivo {

class CoinCounter;
class Engine;
class GameObject;

namespace kit {

// Drawing buckets above the screens (which draw in bucket 0, in the order they were opened): a
// full-screen advertisement covers everything the game shows, its own dialogs included.
inline constexpr int kAdvertisementLayer = 100;

inline constexpr Color kGold = Color::Hex(0xFFD54F);
inline constexpr Color kInk = Color::Hex(0x10122e);
inline constexpr Color kBodyText = Color::Hex(0xE8EAFF);
inline constexpr Color kSoftText = Color::Hex(0xA9AEE8);
// Labels on the gold plates of the tutorial's buttons ("tutorial_button").
inline constexpr Color kWarmInk = Color::Hex(0x4A2600);

// A dim backdrop that takes every touch, so nothing reaches the screen behind.
void MakeBackdrop(Engine& engine, GameObject* screen);
// A sliced plate ("end_card", "end_well") that does not take the pointer.
GameObject* MakePanel(Engine& engine, const std::string& name, GameObject* parent, const char* sprite,
                      Vec2 size, Vec2 at);
// A button named after its operation; its pressed plate is the sprite's "_pressed" twin.
Button* MakeButton(Engine& engine, const std::string& name, GameObject* screen, Vec2 size, Vec2 at,
                   const std::string& sprite, bool sliced, std::function<void()> operation);
// A round icon button ("end_home", "end_sfx_on", ...) with a small caption below it.
Button* MakeRoundButton(Engine& engine, const std::string& name, GameObject* screen, Vec2 at,
                        const std::string& sprite, const std::string& caption,
                        std::function<void()> operation);
// The coin counter: top right on every screen that shows coins, a pill with the coin and the
// count. Given `toShop`, the whole counter is the screen's button "Coin" with a "+" at its end;
// otherwise it is a plain "CoinCounter". It brings its own flying coins (CoinCounter).
inline constexpr Vec2 kCoinCounterAt{330, 870};
inline constexpr Vec2 kCoinCounterSize{330, 96};
inline constexpr Vec2 kCoinCounterIconAt{-118, 0};  // within the counter: where coins land
CoinCounter* MakeCoinCounter(Engine& engine, GameObject* screen, std::function<void()> toShop = {});
// The mark of a reward taken, in the place of its offer: a dimmed plate with a check and
// `caption` ("COLLECTED", "CLAIMED"), hidden until the reward is taken.
GameObject* MakeCollectedMark(Engine& engine, const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                              const std::string& caption);
// The four looks of a round switch: base + "_on", "_on_pressed", "_off", "_off_pressed", around an
// icon drawn in a 120 x 124 box.
void AddSwitchSprites(const std::string& base, const std::string& icon);

}  // namespace kit
}  // namespace numivo
