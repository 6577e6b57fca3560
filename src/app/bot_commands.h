// The headless runner's random player: `bot SECONDS [SEED]` plays for SECONDS of game time as an
// impatient, curious player would (shots at any angle, any button of the screen on top, the back
// key, the tap to continue, advertisements watched or closed, trips to the background, relaunches,
// push gifts), and checks the game after every frame:
//   - every block sits in a cell of the grid that knows it, with a number a block can have;
//   - the pools and the scene stay bounded (nothing grows frame after frame);
//   - the game's state only changes the ways the game allows;
//   - no balance (coins, hammers, number changers) and no score is ever below zero;
//   - no state that waits for blocks to come to rest (a shot, a reward's display) lasts a minute.
// The first fault found stops the run with a message naming the frame, the seed and the check,
// so that `bot SECONDS SEED` plays the same game again. With `earn` the player never presses a
// button that spends coins or items (nor taps at random), so every balance only grows. At the
// end one line of JSON reports the run: {"bot": {seed, frames, shots, restarts, peakPooled,
// peakObjects, fault}}. Used by the reliability tests and `make soak`.
#pragma once

namespace numivo {

class ScriptRunner;
class GameApp;

void AddBotCommands(ScriptRunner& runner, GameApp& app);

}  // namespace numivo
