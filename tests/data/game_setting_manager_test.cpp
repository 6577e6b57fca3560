// The four switches and the haptic gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/push_switch.h"
#include "data_test_util.h"
#include "platform/time.h"

using namespace numivo;
using numivo::testing::DataWorld;

namespace {

// One frame at 60 per second, about 0.0167 s, which is longer than the 0.01 s delay a pulse sets.
constexpr float kFrame = 1.0f / 60.0f;

// Ties a store key to its field and its flip method through member pointers, so the same checks
// run over the four switches.
struct Switch {
    const char* key;
    bool GameSettingManager::*field;
    void (GameSettingManager::*flip)();
};
const Switch kSwitches[] = {
    {"push", &GameSettingManager::push, &GameSettingManager::SavePush},
    {"sfx", &GameSettingManager::sfx, &GameSettingManager::SaveSfx},
    {"bgm", &GameSettingManager::bgm, &GameSettingManager::SaveBgm},
    {"vib", &GameSettingManager::vib, &GameSettingManager::SaveVib},
};

// Keeps the reported values in order, so a test sees both what was reported and how often.
class RecordingPush : public PushSwitch {
public:
    void ChangePush(bool push) override { reported.push_back(push); }
    std::vector<bool> reported;
};

// What every place that gives a haptic pulse does.
bool Pulse(GameSettingManager& s) {
    // The player's switch and the gate must both be open. Only a pulse that was given calls Delay,
    // so a refused one does not lengthen the wait.
    if (!s.vib || !s.canVib) return false;
    s.Delay(0.01f);
    return true;
}

}  // namespace

TEST(GameSettingManager, FirstStartHasEverythingOnAndWritesNothing) {
    DataWorld w;
    w.Start();
    EXPECT_EQ(GameSettingManager::Instance, w.settings);
    for (const Switch& s : kSwitches) EXPECT_TRUE(w.settings->*s.field) << s.key;
    EXPECT_TRUE(w.settings->canVib);
    EXPECT_TRUE(w.store().Entries().empty());
}

TEST(GameSettingManager, OnlyAStoredOneMeansOnAndFlipsStoreOneOrZero) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    for (const Switch& s : kSwitches) {
        // An absent key means on, but a stored number means on only if it is 1. From a stored 2
        // the switch is off, the first flip stores 1 and the second stores 0, not the old 2.
        for (Case c :
             {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
            SCOPED_TRACE(std::string(s.key) + " stored " +
                         (c.stored ? std::to_string(*c.stored) : "nothing"));
            DataWorld w;
            if (c.stored) w.store().SetInt(s.key, *c.stored);
            w.Start();
            EXPECT_EQ(w.settings->*s.field, c.on);
            (w.settings->*s.flip)();
            EXPECT_EQ(w.settings->*s.field, !c.on);
            // The fallback 99 is neither 0 nor 1, so a flip that wrote nothing would be noticed.
            EXPECT_EQ(w.store().GetInt(s.key, 99), c.on ? 0 : 1);
            (w.settings->*s.flip)();
            EXPECT_EQ(w.store().GetInt(s.key, 99), c.on ? 1 : 0);
            w.Start();
            EXPECT_EQ(w.settings->*s.field, c.on) << "after a restart";
        }
    }
}

TEST(GameSettingManager, PushChangesAreReportedAtOnce) {
    DataWorld w;
    w.Start();
    RecordingPush service;
    w.settings->pushSwitch = &service;
    w.settings->SavePush();
    // Push starts on, so the first flip reports false. The report carries the new state.
    EXPECT_EQ(service.reported, (std::vector<bool>{false}));
    w.settings->SavePush();
    EXPECT_EQ(service.reported, (std::vector<bool>{false, true}));
    w.settings->SaveSfx();  // the other switches are no business of the push service
    EXPECT_EQ(service.reported.size(), 2u);
}

TEST(GameSettingManager, HapticGateDropsTheSecondOfTwoQuickPulses) {
    DataWorld w;
    w.Start();
    GameSettingManager& s = *w.settings;
    EXPECT_TRUE(Pulse(s));
    EXPECT_FALSE(Pulse(s)) << "a second pulse in the same frame";
    w.engine().Step(kFrame);  // 1/60 s > 0.01 s
    EXPECT_TRUE(s.canVib);
    EXPECT_TRUE(Pulse(s));

    // The gate runs on game time: while an advertisement holds time still it stays shut.
    Time::SetTimeScale(0);
    // Thirty frames are half a second of real time, far more than 0.01 s, yet at scale 0 they add
    // no game time.
    for (int i = 0; i < 30; ++i) w.engine().Step(kFrame);
    EXPECT_FALSE(s.canVib);
    Time::SetTimeScale(1);
    w.engine().Step(kFrame);
    EXPECT_TRUE(s.canVib);

    // A longer delay is not cut short by an earlier, shorter one.
    s.Delay(0.01f);
    s.Delay(0.5f);
    // Six frames make 0.1 s, past the short delay but not the long one. The thirty after them
    // bring the total to 0.6 s, past 0.5 s.
    for (int i = 0; i < 6; ++i) w.engine().Step(kFrame);
    EXPECT_FALSE(s.canVib);
    for (int i = 0; i < 30; ++i) w.engine().Step(kFrame);
    EXPECT_TRUE(s.canVib);

    s.SaveVib();
    // The gate was open just before, so it is the switch that refuses this pulse.
    EXPECT_FALSE(Pulse(s)) << "vibration switched off";
}
