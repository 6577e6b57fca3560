// The services in the real scene: start-up, a rewarded test advertisement through the runner,
// the share panel.
#include <gtest/gtest.h>

#include "../core/board_fixture.h"
#include "platform/engine.h"
#include "platform/os.h"
#include "services/ads_manager.h"
#include "services/local_ad_network.h"
#include "services/share.h"

namespace numivo::testing {
namespace {

// Drives the real scene by script lines given to Run, then reads the result from the managers'
// Instance pointers, the object tree and the game clock. Tests that need a loaded advertisement
// call Ready first. The engine is asked of app on each call, so no reference is kept across a
// "restart".
class ServicesScene : public BoardFixture {
protected:
    Engine& engine() { return app->engine(); }
    // Also false when the path finds nothing. An object that is itself active but sits under an
    // inactive parent counts as closed.
    bool Active(const std::string& path) {
        GameObject* go = engine().Find(path);
        return go && go->activeInHierarchy();
    }
    // Until every unit has loaded: the service's start and one load.
    void Ready() { Run("frames 120"); }
};

TEST_F(ServicesScene, RewardedAdvertisementFreezesPlayAndPaysWhenFinished) {
    Ready();
    AdsManager* ads = AdsManager::Instance;
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(ads->startUpDone());
    EXPECT_TRUE(ads->isBannerShowing);
    int paid = 0;
    ads->ShowRewardedAd([&] { ++paid; });
    Run("frames 1");
    EXPECT_TRUE(Active("Canvas/AdUI"));
    EXPECT_EQ(engine().time().timeScale, 0);
    // Exact equality is meant below: at time scale 0 a second of waiting adds nothing to game
    // time.
    double frozen = engine().time().time;
    Run("wait 1");
    EXPECT_EQ(engine().time().time, frozen);
    Run("ad finish\nframes 2");
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(Active("Canvas/AdUI"));
    EXPECT_EQ(engine().time().timeScale, 1);
}

TEST_F(ServicesScene, ClosingEarlyPaysNothingAndTheCloseButtonWorks) {
    Ready();
    int paid = 0;
    AdsManager::Instance->ShowRewardedAd([&] { ++paid; });
    // The first frame lets the advertisement open, so that its close button is there to press.
    Run("frames 1\npress AdUI/Close\nframes 2");
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(engine().time().timeScale, 1);
    EXPECT_FALSE(Active("Canvas/AdUI"));
    // The next one is loading; until it has, an offer shows nothing.
    AdsManager::Instance->ShowRewardedAd([&] { ++paid; });
    EXPECT_EQ(engine().time().timeScale, 1);
}

TEST_F(ServicesScene, WithoutFillNothingShowsAndLoadsRetry) {
    // From the start: the units loaded before the game began.
    Run("restart\nads fill off\nframes 120");
    AdsManager* ads = AdsManager::Instance;
    // At least one, not an exact number: how many tries fit into 120 frames depends on the retry
    // delay.
    EXPECT_GE(ads->rewardedRetryAttempt, 1);
    ads->ShowInterstitial();
    EXPECT_EQ(engine().time().timeScale, 1);
    // Long enough for a waiting retry to run. A successful load puts the counter back to 0.
    Run("ads fill on\nwait 4");
    EXPECT_EQ(ads->rewardedRetryAttempt, 0);
    EXPECT_EQ(ads->interstitialRetryAttempt, 0);
}

TEST_F(ServicesScene, ShareTextOpensThePanelWithTheClipboardFilled) {
    ASSERT_NE(Share::Instance, nullptr);
    Share::Instance->ShareText();
    auto& os = dynamic_cast<RecordingOsServices&>(engine().os());
    // With start position 0, rfind can match only at the very beginning, so this is a prefix test
    // and leaves the rest of the link open.
    EXPECT_EQ(os.clipboard.rfind("Merge the same numbers to make a bigger double number.\nhttps://", 0), 0u);
    EXPECT_TRUE(Active("Canvas/ShareUI"));
    Run("press ShareUI/Close");
    EXPECT_FALSE(Active("Canvas/ShareUI"));
}

TEST_F(ServicesScene, RunnerCommandsRejectBadUse) {
    // "ad finish" and "ad close" are good commands elsewhere, but here no advertisement is on
    // show. The line is streamed so that a failure names it.
    const char* bad[] = {"ad finish", "ad close", "ad skip", "ads fill maybe", "ads volume on"};
    for (const char* line : bad) EXPECT_EQ(runner->RunLine(line).status, ScriptRunner::Status::Error) << line;
}

}  // namespace
}  // namespace numivo::testing
