/*
 * Wires one game's events to the sound, effect, hammer and screen objects by attaching small
 * forwarding lambdas, so the code raising an event needs no knowledge of who answers it. Arguments
 * pass through unchanged, and no game state is read or kept here. Each lambda that needs a
 * listener holds a plain pointer to it, so those objects must stay alive for as long as the events
 * can fire.
 */
#include "app/scene_events.h"

#include "core/game_manager.h"
#include "core/hexagon.h"
#include "feedback/board_effects.h"
#include "feedback/hammer_animation.h"
#include "feedback/sound_manager.h"
#include "feedback/vibration.h"
#include "platform/log.h"
#include "ui/game_screens.h"

namespace numivo {

// All or nothing: the check comes before the first Connect, so a failed call reports the error and
// leaves the events as they were.
void ConnectGameEvents(GameManager& game, const GameEventListeners& to) {
    // The null test on screens must precede Bound(), which is called through that pointer.
    if (!to.sound || !to.effects || !to.hammer || !to.screens || !to.screens->Bound()) {
        ReportProgrammingError("ConnectGameEvents: a listener of the game's events is missing");
        return;
    }
    // A reference, so the connections land on the game's own events and not on a copy.
    GameEvents& e = game.events;
    // The lambdas capture this local pointer by value instead of `to`, so the caller's struct may
    // be a temporary that ends after the call.
    SoundManager* sound = to.sound;
    e.soundEffect.Connect([sound](const char* name, int number) { sound->SfxPlay(name, number); });
    e.hapticPulse.Connect([] { Vibration::Pulse(); });
    e.musicPitch.Connect([sound](float pitch) { sound->BgmPitch(pitch); });
    e.musicStop.Connect([sound] { sound->BgmStop(); });

    BoardEffects* fx = to.effects;
    e.mergeEffect.Connect([fx](GameObject* at, MergeCheck d, int num) { fx->CreateMergeEffect(at, d, num); });
    e.comboEffect.Connect([fx](GameObject* at) { fx->CreateComboEffect(at); });
    e.comboEffect2.Connect([fx](GameObject* at) { fx->CreateComboEffect2(at); });
    e.boomEffect.Connect([fx](GameObject* at, int num) { fx->CreateBoomEffect(at, num); });
    e.comboTxtEffect.Connect([fx](GameObject* at, int combo) { fx->CreateComboTxtEffect(at, combo); });
    e.scoreEffect.Connect([fx](GameObject* at, int points) { fx->CreateScoreEffet(at, points); });
    e.coinEffect.Connect([fx](Vec3 from) { fx->CreateCoinEffect(from); });
    e.glowEffect.Connect([fx](GameObject* at) { fx->CreateGlowEffect(at); });
    e.breakHexagon.Connect(
        [fx](GameObject* at, int num, int shown) { fx->CreateBreakHexagon(at, num, shown); });
    HammerAnimation* hammer = to.hammer;
    // The completion callback is handed on by reference; this lambda neither calls it nor keeps a
    // copy, so running it is left to the animation.
    e.hammerStrike.Connect(
        [hammer](Hexagon* block, const std::function<void()>& done) { hammer->StartAnimation(block, done); });

    GameScreens* s = to.screens;
    e.gameScreenOpens.Connect([s] { s->GameScreenOpens(); });
    e.boostOffered.Connect([s] { s->BoostOffered(); });
    e.hudRefreshes.Connect([s] { s->HudRefreshes(); });
    e.scoreChanged.Connect([s](int previous, bool best) { s->ScoreChanged(previous, best); });
    e.countersChanged.Connect([s] { s->CountersChanged(); });
    e.reviveOffered.Connect([s] { s->ReviveOffered(); });
    e.resultShown.Connect([s] { s->ResultShown(); });
    e.tapToContinue.Connect([s] { s->TapToContinue(); });
    e.itemsUsedUp.Connect([s] { s->ItemsUsedUp(); });
    e.bestScoreReward.Connect([s] { s->BestScoreReward(); });
    e.collectionReward.Connect([s](int num) { s->CollectionReward(num); });
    e.numberChangeAsked.Connect([s](Hexagon* block) { s->NumberChangeAsked(block); });
    // The source here is the board effects' own event, not one of the game's, so effects act as
    // both listener and sender.
    fx->coinLanded.Connect([s] { s->CoinLanded(); });
}

}  // namespace numivo
