// The advertising component against a scripted service, and the local test network itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/engine.h"
#include "platform/os.h"
#include "services/ads_manager.h"
#include "services/local_ad_network.h"
#include "feedback/vibration.h"

namespace numivo {
namespace {

// Answers only when the test says so, and records what it was asked.
class ScriptedNetwork final : public AdNetwork {
public:
    // Requests are kept in the order they came, so back() is the latest, and a size noted earlier
    // separates old requests from new ones.
    struct LoadCall {
        std::string unit;
        double at;  // scaled game time of the request
    };
    explicit ScriptedNetwork(Engine& e) : engine(e) {}
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void SetVerboseLogging(bool on) override { verbose = on; }
    void SetTestDeviceIds(const std::vector<std::string>& ids) override { testIds = ids; }
    void Initialize() override { initializeCalls++; }
    // True from the start, before any test fires the initialised callback. A component that asked
    // here instead of waiting for the callback would load too early, and the start-up test would
    // see it.
    bool initialised() const override { return true; }
    void Load(const std::string& unit, AdFormat) override { loads.push_back({unit, engine.time().time}); }
    // count() comes first because at() throws for a unit that no test has set. The flag stays as
    // the test left it: showing does not use it up, so the same unit can be shown twice in a row.
    bool IsReady(const std::string& unit) const override { return ready.count(unit) && ready.at(unit); }
    // Only notes the unit. No displayed, hidden or reward callback follows by itself; the test
    // fires those by hand, in the order it wants to try.
    void Show(const std::string& unit) override { shown.push_back(unit); }
    void CreateBanner(const std::string& unit) override { banner = unit; }
    void SetBannerExtraParameter(const std::string& k, const std::string& v) override { extras[k] = v; }
    void SetBannerBackgroundColor(float, float, float, float a) override { bannerAlpha = a; }
    void ShowBanner() override { bannerShown = true; }
    void HideBanner() override { bannerShown = false; }
    void Tick(float) override {}

    Engine& engine;
    std::string sdkKey, banner;
    // verbose starts as true, and bannerAlpha below as 1, the opposite of what start-up must set.
    // The checks for false and 0 therefore fail if the setter is never called.
    bool verbose = true, bannerShown = false;
    float bannerAlpha = 1;
    int initializeCalls = 0;
    std::vector<std::string> testIds, shown;
    std::vector<LoadCall> loads;
    std::map<std::string, bool> ready;
    std::map<std::string, std::string> extras;
};

// SetUp wires the component to the scripted service but runs no frame. Most tests then call
// StartUp; the start-up test takes its two steps by hand to look at the state between them.
class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetOsServices(std::make_unique<RecordingOsServices>());
        // The vibration state is static and outlives a test, so without this reset an earlier test
        // could make the start-up check pass.
        Vibration::Reset();
        Engine::BuildScope build(engine);
        ads = engine.CreateObject("Managers")->AddComponent<AdsManager>();
        auto n = std::make_unique<ScriptedNetwork>(engine);
        // The plain pointer is taken before the move, which empties n. The component holds the
        // network from then on, and net only looks at it.
        net = n.get();
        ads->SetNetwork(std::move(n));
        ads->sdkKey = "key";
        ads->testDeviceIDs = {"device"};
        ads->interstitialUnit = "inter";
        ads->interstitialLongUnit = "long";
        ads->rewardedUnit = "reward";
        ads->bannerUnit = "banner";
    }
    // Starts the component and reports the service ready.
    void StartUp() {
        // The frame comes first because the component calls Initialize during it; the report of
        // readiness answers that call.
        Step(1);
        net->callbacks.initialised();
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(kFixedFrameSeconds);
    }
    // Lets scaled time run until the next load of `unit`; the seconds it took (or -1).
    double SecondsToNextLoad(const std::string& unit, double limit = 100) {
        // Loads made before the call are left out by remembering how many there were. The result
        // comes from the time stamped on the load itself. Call this only while game time runs: the
        // limit is measured in scaled time, which stands still at time scale 0, and the loop would
        // not end.
        std::size_t before = net->loads.size();
        double start = engine.time().time;
        while (engine.time().time - start < limit) {
            Step(1);
            // Starts again from the old size each frame, passing over loads of other units, since
            // several may be asked for in one frame.
            for (std::size_t i = before; i < net->loads.size(); ++i)
                if (net->loads[i].unit == unit) return net->loads[i].at - start;
        }
        return -1;
    }

    Engine engine;
    AdsManager* ads = nullptr;
    ScriptedNetwork* net = nullptr;
};

TEST(AdsRetry, DelayDoublesUpToSixtyFourSeconds) {
    // The delay is two to the power of the failures, with the exponent held at 6: three failures
    // give 8 seconds, six give 64, and seven give 64 instead of 128. The 40 shows that a long run
    // of failures stays at the cap.
    const std::pair<int, float> cases[] = {{1, 2},  {2, 4},  {3, 8},  {4, 16},
                                           {5, 32}, {6, 64}, {7, 64}, {40, 64}};
    for (auto [failures, seconds] : cases)
        EXPECT_FLOAT_EQ(AdsManager::RetryDelay(failures), seconds) << failures;
}

TEST_F(AdsFixture, StartUpChainInitialisesServiceThenLoadsEveryUnitAndShowsBanner) {
    Step(1);
    EXPECT_TRUE(Vibration::initialised());
    EXPECT_EQ(net->initializeCalls, 1);
    EXPECT_EQ(net->sdkKey, "key");
    EXPECT_FALSE(net->verbose);
    EXPECT_EQ(net->testIds, std::vector<std::string>{"device"});
    EXPECT_TRUE(net->loads.empty()) << "nothing loads before the service is ready";
    EXPECT_FALSE(ads->startUpDone());

    // The test plays the service's part here. The loads, the banner and startUpDone all follow
    // inside this one call, with no further frame.
    net->callbacks.initialised();
    EXPECT_TRUE(ads->startUpDone());
    std::vector<std::string> units;
    for (auto& l : net->loads) units.push_back(l.unit);
    EXPECT_EQ(units, (std::vector<std::string>{"inter", "long", "reward"}));
    EXPECT_EQ(net->banner, "banner");
    // Indexing adds an empty text when the parameter was never set, so a missing call shows as a
    // failed comparison and not as an exception.
    EXPECT_EQ(net->extras["adaptive_banner"], "true");
    EXPECT_TRUE(net->bannerShown);
    EXPECT_TRUE(ads->isBannerShowing);
    EXPECT_EQ(net->bannerAlpha, 0);
    ads->HideBannerAd();
    EXPECT_FALSE(net->bannerShown);
    EXPECT_FALSE(ads->isBannerShowing);
}

TEST_F(AdsFixture, RewardedRetriesBackOffAndSuccessStartsAgain) {
    StartUp();
    // Each failure is reported only after the retry of the one before has been seen, so the
    // counter climbs one by one. The second 64 is the seventh failure, already past the cap.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (double seconds : expected) {
        net->callbacks.loadFailed("reward", 204);
        // A retry can only happen on a frame, so it may come slightly after the exact delay; the
        // tolerance allows for that.
        EXPECT_NEAR(SecondsToNextLoad("reward"), seconds, 0.05)
            << "after " << ads->rewardedRetryAttempt << " failures";
    }
    // A success clears the counter, so the next failure counts as the first and waits 2 seconds,
    // not 64.
    net->callbacks.loaded("reward");
    EXPECT_EQ(ads->rewardedRetryAttempt, 0);
    net->callbacks.loadFailed("reward", 204);
    EXPECT_NEAR(SecondsToNextLoad("reward"), 2, 0.05);
}

TEST_F(AdsFixture, InterstitialUnitsCountTheirFailuresApart) {
    StartUp();
    // Two failures against one give the counters different values, so a callback that counted on
    // the wrong unit would show. No frame runs in between, so no retry gets in the way.
    net->callbacks.loadFailed("inter", 204);
    net->callbacks.loadFailed("inter", 204);
    net->callbacks.loadFailed("long", 204);
    EXPECT_EQ(ads->interstitialRetryAttempt, 2);
    EXPECT_EQ(ads->interstitialRetryAttemptLong, 1);
    EXPECT_EQ(ads->rewardedRetryAttempt, 0);
    net->callbacks.loaded("long");
    EXPECT_EQ(ads->interstitialRetryAttemptLong, 0);
    EXPECT_EQ(ads->interstitialRetryAttempt, 2);
}

TEST_F(AdsFixture, FullScreenAdvertisementStopsGameTimeUntilHiddenOrFailed) {
    StartUp();
    net->ready["inter"] = true;
    ads->ShowInterstitial();
    ASSERT_EQ(net->shown, std::vector<std::string>{"inter"});
    EXPECT_EQ(engine.time().timeScale, 0);
    // Compared exactly: at time scale 0, thirty frames must add nothing at all.
    double frozen = engine.time().time;
    Step(30);
    EXPECT_EQ(engine.time().time, frozen);
    // The size is noted before the callback, to show that hiding asks for exactly one new load.
    std::size_t loads = net->loads.size();
    net->callbacks.hidden("inter");
    EXPECT_EQ(engine.time().timeScale, 1);
    ASSERT_EQ(net->loads.size(), loads + 1);
    EXPECT_EQ(net->loads.back().unit, "inter") << "the hidden unit loads its next advertisement";

    net->ready["long"] = true;
    ads->ShowInterstitialLong();
    EXPECT_EQ(engine.time().timeScale, 0);
    // No hidden callback follows a failed display, so this one must also restart game time and
    // load again; otherwise the game would stay frozen behind nothing.
    net->callbacks.displayFailed("long", -1);
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(net->loads.back().unit, "long");
}

TEST_F(AdsFixture, NothingShowsWhenNoAdvertisementIsReady) {
    StartUp();
    int rewards = 0;
    ads->ShowInterstitial();
    ads->ShowRewardedAd([&] { ++rewards; });
    EXPECT_TRUE(net->shown.empty());
    // Time must not stop when nothing is shown, as no callback would come to start it again.
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdsFixture, RewardRunsOnlyTheLatestCallbackAndOnlyWhenGranted) {
    StartUp();
    int first = 0, second = 0;
    net->ready["reward"] = true;
    ads->ShowRewardedAd([&] { ++first; });
    EXPECT_EQ(engine.time().timeScale, 0);
    // Hidden without rewardReceived is a player closing early: time runs again and the offer pays
    // nothing.
    net->callbacks.hidden("reward");  // closed before the reward
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_EQ(first, 0);

    ads->ShowRewardedAd([&] { ++second; });
    // The reward comes while the advertisement is still up and hidden follows, the same order the
    // local network uses.
    net->callbacks.rewardReceived("reward");
    net->callbacks.hidden("reward");
    EXPECT_EQ(first, 0) << "the earlier offer's callback was replaced";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(engine.time().timeScale, 1);
}

// ---- the local test network ----------------------------------------------------------------------

class LocalNetworkFixture : public ::testing::Test {
protected:
    // Each callback adds one text to the same list, so a test can check what happened and in which
    // order. They are set before Initialize, so that the first event is caught too.
    void SetUp() override {
        net.callbacks.initialised = [this] { events.push_back("initialised"); };
        net.callbacks.loaded = [this](const std::string& u) { events.push_back("loaded " + u); };
        net.callbacks.loadFailed = [this](const std::string& u, int) { events.push_back("failed " + u); };
        net.callbacks.displayed = [this](const std::string& u) { events.push_back("displayed " + u); };
        net.callbacks.hidden = [this](const std::string& u) { events.push_back("hidden " + u); };
        net.callbacks.displayFailed = [this](const std::string& u, int) {
            events.push_back("displayFailed " + u);
        };
        net.callbacks.rewardReceived = [this](const std::string& u) { events.push_back("reward " + u); };
        net.Initialize();
        net.Tick(0);  // on this machine: ready at the first tick
    }
    // Loads in a single tick of the full delay and then clears the log, so the events a test
    // counts begin with the showing. It needs fill to be on, as it is by default.
    void Ready(const std::string& unit, AdFormat format) {
        net.Load(unit, format);
        net.Tick(LocalAdNetwork::kLoadSeconds);
        events.clear();
    }
    LocalAdNetwork net;
    std::vector<std::string> events;
};

TEST_F(LocalNetworkFixture, LoadsAfterDelayOrFailsWithoutFill) {
    EXPECT_EQ(events, std::vector<std::string>{"initialised"});
    events.clear();
    net.Load("a", AdFormat::Interstitial);
    // The delay is passed in two halves: after the first nothing may have happened, after the
    // second the unit is loaded.
    net.Tick(LocalAdNetwork::kLoadSeconds / 2);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(net.IsReady("a"));
    net.Tick(LocalAdNetwork::kLoadSeconds / 2);
    EXPECT_EQ(events, std::vector<std::string>{"loaded a"});
    EXPECT_TRUE(net.IsReady("a"));

    // Without fill the load still takes its full delay and then ends in loadFailed. The log still
    // holds "loaded a", hence the look at its last entry.
    net.SetFill(false);
    net.Load("b", AdFormat::Rewarded);
    net.Tick(LocalAdNetwork::kLoadSeconds);
    EXPECT_EQ(events.back(), "failed b");
    EXPECT_FALSE(net.IsReady("b"));
}

TEST_F(LocalNetworkFixture, RewardedGrantsOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        float watch;  // seconds watched before the action
        bool finish;  // ad finish (else ad close)
        bool rewarded;
    };
    const Case cases[] = {
        {"closed at once", 0, false, false},
        {"closed a moment early", LocalAdNetwork::kWatchSeconds - 0.5f, false, false},
        {"watched to the end, then closed", LocalAdNetwork::kWatchSeconds, false, true},
        {"finished", 0, true, true},
    };
    for (const Case& c : cases) {
        // Loaded anew for each case, because a showing uses the advertisement up. This also
        // empties the log, so rewards of the case before are not counted.
        Ready("r", AdFormat::Rewarded);
        net.Show("r");
        ASSERT_TRUE(net.showing()) << c.name;
        net.Tick(c.watch);
        // Finish pays whatever time was watched, while Close pays only after kWatchSeconds: half a
        // second short gives nothing.
        EXPECT_TRUE(c.finish ? net.Finish() : net.Close()) << c.name;
        // A tick of no length gives the network its turn to deliver callbacks without adding
        // watched time.
        net.Tick(0);
        EXPECT_FALSE(net.showing()) << c.name;
        int rewards = static_cast<int>(std::count(events.begin(), events.end(), "reward r"));
        // An exact count, so the case watched to the end and then closed must pay once, not once
        // for each.
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0) << c.name;
        EXPECT_EQ(events.back(), "hidden r") << c.name;
        EXPECT_FALSE(net.IsReady("r")) << c.name << ": an advertisement shows once";
    }
}

TEST_F(LocalNetworkFixture, ShowingWithoutAnAdvertisementFailsToDisplay) {
    events.clear();
    net.Show("none");
    net.Tick(0);
    EXPECT_EQ(events, std::vector<std::string>{"displayFailed none"});
    EXPECT_FALSE(net.showing());
    // With nothing on screen both calls return false, so a caller can tell that there was nothing
    // to end.
    EXPECT_FALSE(net.Close());
    EXPECT_FALSE(net.Finish());
}

}  // namespace
}  // namespace numivo
