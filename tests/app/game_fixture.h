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
            ASSERT_NE(r.status, ScriptRunner::Status::Error) << "line " << n << " (" << line << "): " << r.message;
            if (r.status == ScriptRunner::Status::Quit) break;
        }
    }

    nlohmann::ordered_json Dump() { return app->Dump(); }

    std::ostringstream out;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<ScriptRunner> runner;
};

}  // namespace numivo::testing
