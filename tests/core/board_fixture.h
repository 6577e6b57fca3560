// The real scene with a board written as a small text picture: seven lines for rows 6 (top) to
// 0, five cells each, "." for an empty cell, a block's shown value otherwise, with "c" for a
// block carrying a coin ("8c").
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../app/game_fixture.h"
#include "core/game_manager.h"
#include "core/hexagon.h"
#include "core/map.h"
#include "core/map_point.h"
#include "data/game_data_manager.h"
#include "feedback/sound_manager.h"

namespace numivo::testing {

class BoardFixture : public GameFixture {
protected:
    // A player past the tutorial, at the start of a game.
    void SetUp() override {
        auto store = std::make_unique<MemoryPreferenceStore>();
        store->SetString("tutorial", "True");
        Boot(std::move(store));
        gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
        sounds.clear();
        SoundManager::Instance->onPlayed = [this](const std::string& name) { sounds.push_back(name); };
        StartNewGame();  // every component has started and the game is on, as before any play
        sounds.clear();
    }

    // The player's coins set to n, through the one way coins change.
    static void SetCoins(int n) {
        GameDataManager* d = GameDataManager::Instance;
        d->AddItem(0, 0, n - d->gameData.coin.GetInt());
    }

    static int Exponent(int shown) { return static_cast<int>(std::lround(std::log2(shown))) - 1; }

    // Places the picture's blocks at rest.
    void SetBoard(const std::string& picture) {
        std::istringstream lines(picture);
        std::string line;
        int row = 6;
        while (row >= 0 && std::getline(lines, line)) {
            std::istringstream cells(line);
            std::string cell;
            int col = 0;
            while (cells >> cell && col < 5) {
                if (cell != ".") {
                    bool coin = cell.back() == 'c';
                    if (coin) cell.pop_back();
                    std::string cmd = "place " + std::to_string(col + 5 * row) + " " +
                                      std::to_string(Exponent(std::stoi(cell))) + (coin ? " coin" : "");
                    Run(cmd);
                }
                ++col;
            }
            if (col > 0) --row;
        }
    }

    // The board now, in the same form.
    std::string Board() const {
        std::string out;
        for (int row = 6; row >= 0; --row) {
            for (int col = 0; col < 5; ++col) {
                MapPoint* p = gm->GetMapPoint(col, row);
                if (col) out += ' ';
                if (!p->m_Hexagon) {
                    out += '.';
                } else {
                    out += std::to_string(p->m_Hexagon->showNum);
                    if (p->m_Hexagon->hasCoin) out += 'c';
                }
            }
            out += '\n';
        }
        return out;
    }

    // Steps until the shot and everything it set off has come to rest (at most 10 s).
    void Settle() {
        for (int i = 0; i < 600; ++i) {
            bool busy = gm->m_State == GameState::CHECK;
            for (Hexagon* h : gm->BoardHexagons()) busy = busy || h->m_State != HexagonState::NONE;
            if (!busy) return;
            app->Step(1.0f / 60.0f);
        }
        ADD_FAILURE() << "the board did not settle";
    }

    void Fire(int index, int shown, bool coin = false) {
        Run("fire " + std::to_string(index) + " " + std::to_string(Exponent(shown)) + (coin ? " coin" : ""));
        Settle();
    }

    static std::string Picture(std::initializer_list<const char*> rows) {
        std::string out;
        for (const char* r : rows) {
            std::istringstream cells(r);
            std::string cell, line;
            while (cells >> cell) line += (line.empty() ? "" : " ") + cell;
            out += line + '\n';
        }
        return out;
    }

    GameManager* gm = nullptr;
    std::vector<std::string> sounds;
};

}  // namespace numivo::testing
