// The random player through the whole game (start-up, the tutorial, play, every screen it can
// reach, advertisements, the background, relaunches), checking the game after every frame; and
// the checks themselves, each seen to catch its fault. `make soak` plays far longer
// (NUMIVO_SOAK_BOT_SECONDS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "../app/game_fixture.h"
#include "core/game_manager.h"
#include "core/hexagon.h"
#include "core/map.h"
#include "core/map_point.h"
#include "data/game_data_manager.h"
#include "soak_size.h"

namespace numivo::testing {
namespace {

double BotSeconds() {
    return SoakSize("NUMIVO_SOAK_BOT_SECONDS", 600);
}

class RandomPlayer : public GameFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RandomPlayer, FindsNoFault) {
    const std::string line = "bot " + std::to_string(BotSeconds()) + " " + std::to_string(GetParam());
    auto r = runner->RunLine(line);
    EXPECT_NE(r.status, ScriptRunner::Status::Error) << r.message;
    std::cout << out.str();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayer, ::testing::Values(1, 2, 3, 4));

// A component that spoils the game once, some frames into the bot's run.
class Spoiler : public Component {
public:
    int frames = 0;
    std::function<void(int)> spoil;  // told how many frames it has spoiled before
    void Update() override {
        if (++frames >= 400 && spoil) spoil(frames - 400);
    }
};

TEST_F(GameFixture, TheRandomPlayerCatchesEachFault) {
    struct Case {
        const char* fault;
        std::function<void(int)> spoil;
    };
    const Case cases[] = {
        {"the coins are below zero",
         [](int frame) {
             if (frame == 0) GameDataManager::Instance->gameData.coin.SetInt(-5);
         }},
        {"has number 99",
         [](int frame) {
             if (frame == 0)
                 for (MapPoint* p : GameManager::Instance->m_Map->mapPoints)
                     if (p && p->m_Hexagon) p->m_Hexagon->num = 99;
         }},
        {"has waited in CHECK for a minute",
         [](int) { GameManager::Instance->m_State = GameState::CHECK; }},  // a shot that never ends
        {"the state went from GAMEOVER to FIRSTSHOOT",
         [](int frame) {
             if (frame < 2)
                 GameManager::Instance->m_State = frame == 0 ? GameState::GAMEOVER : GameState::FIRSTSHOOT;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SetUp();
        Run("pref-set tutorial True\nrestart\nwait 1.7\npress TitleUI/Play\nframes 2\nad close\nframes 2\n"
            "press BoostUI/Play\nframes 2\nplace 30 3\nplace 31 4");
        auto* spoiler = app->engine().CreateObject("Spoiler")->AddComponent<Spoiler>();
        spoiler->spoil = c.spoil;
        auto r = runner->RunLine("bot 120 5");
        EXPECT_EQ(r.status, ScriptRunner::Status::Error);
        EXPECT_NE(r.message.find(c.fault), std::string::npos) << r.message;
    }
}

}  // namespace
}  // namespace numivo::testing
