/*
 * Mirrors the test network's current advertisement onto a screen each frame, boiling its state
 * down to one small value so that an unchanged value ends the update early.
 */
#include "services/ad_overlay.h"

#include <cmath>

#include "platform/transition.h"
#include "platform/ui.h"
#include "services/local_ad_network.h"

namespace numivo {

void AdOverlay::Update() {
    if (!network || !screen) return;
    const auto& showing = network->showing();
    if (!showing) {
        if (screen->activeSelf()) transition::Exit(screen);
        shown_ = {};  // the next advertisement writes its texts afresh
        return;
    }
    // Its own drawing layer keeps it above every screen, those its reward opens too.
    if (!screen->activeSelf()) transition::Enter(screen);
    const bool rewarded = showing->format == AdFormat::Rewarded;
    // Seconds round up, so 4.2 left reads as 5 and 0 appears only once no time remains. After
    // watching, the fixed -1 keeps changes in the remaining time from causing a rewrite.
    const Shown now{rewarded, showing->watched,
                    showing->watched ? -1 : static_cast<int>(std::ceil(showing->remaining))};
    if (now == shown_) return;
    shown_ = now;
    if (kindText)
        kindText->text = rewarded ? "Rewarded test advertisement" : "Interstitial test advertisement";
    if (countdownText) {
        if (now.watched)
            countdownText->text = rewarded ? "Reward earned - you may close" : "You may close";
        else
            countdownText->text = (rewarded ? "Reward in " : "Ends in ") + std::to_string(now.seconds) + " s";
    }
}

void AdOverlay::Close() {
    if (network) network->Close();
}

}  // namespace numivo
