// Boots the real scene headless, the way `numivo --headless` does, with an in-memory store, a
// fixed clock and a fixed seed, and drives it with the runner's own commands.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/script_runner.h"
#include "core/game_manager.h"
#include "platform/os.h"
#include "platform/prefs.h"

namespace numivo::testing {

class GameFixture : public ::testing::Test {
protected:
    static GameAppConfig DefaultConfig() {
        GameAppConfig c;
        c.seed = 12345;
        c.clockStart = LocalDateTime{2026, 12, 22, 12, 0, 0};
        c.audio = AudioMode::Loopback;
        c.quiet = true;
        return c;
    }

    void SetUp() override { Boot(); }

    // (Re)boots on a given store (default: a new in-memory one).
    void Boot(std::unique_ptr<PreferenceStore> store = nullptr, GameAppConfig config = DefaultConfig()) {
        runner.reset();
        app.reset();
        if (!store) store = std::make_unique<MemoryPreferenceStore>();
        app = std::make_unique<GameApp>(config, std::move(store),
                                        [] { return std::make_unique<RecordingOsServices>(); });
        app->Boot();
        runner = std::make_unique<ScriptRunner>(*app, out);
    }

    // Runs script lines; fails the test on a bad line.
    void Run(const std::string& script) {
        std::istringstream in(script);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            auto r = runner->RunLine(line);
            ASSERT_NE(r.status, ScriptRunner::Status::Error)
                << "line " << n << " (" << line << "): " << r.message;
            if (r.status == ScriptRunner::Status::Quit) break;
        }
    }

    nlohmann::ordered_json Dump() { return app->Dump(); }

    // Past the intro, which gives way once the outside services are up: to the title for a player
    // past the tutorial, into the tutorial game for a new one.
    void PassIntro() { Run("wait 1.7"); }

    // From start-up into a new game's first shot, past the boost offer. The game starts the way
    // the title's play button starts it, without the button's interstitial, which has tests of its own.
    void StartNewGame() {
        StartFromTitle();
        Run("press BoostUI/Play\nframes 2");
    }

    // From start-up to a game started from the title: a saved game resumes, a new one waits on its
    // boost offer.
    void StartFromTitle() {
        PassIntro();
        ASSERT_NE(GameManager::Instance, nullptr);
        GameManager::Instance->GameStart();
        Run("frames 1");
    }

    std::ostringstream out;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<ScriptRunner> runner;
};

}  // namespace numivo::testing
