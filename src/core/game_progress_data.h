// The saved form of a game in progress: the controller's state and counters, every block on the
// board, where the board hangs and the launcher's two numbers. It is written as compact JSON with
// the members in a fixed order and read back leniently (a missing member keeps its default, an
// unknown one is ignored, a member of the wrong form makes the whole record unreadable). Whether a
// record that reads can be rebuilt is a separate question, answered by Problem(). The save writes
// the same text directly (WriteJson), with the JSON library's own number formatting.
//
// Depends on the puzzle's enums, the guarded integer and nlohmann/json.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game_types.h"
#include "core/map.h"
#include "data/zq_data_encrypt.h"
#include "platform/math.h"

namespace numivo {

struct HexagonData {
    int index = 0;  // cell index x + 5·y (0..34)
    int num = 0;    // exponent
    bool first = false;
    bool hasCoin = false;
    HexagonState state = HexagonState::NONE;

    nlohmann::ordered_json ToJson() const;
    static std::optional<HexagonData> FromJson(const nlohmann::ordered_json& j);
};

struct GameProgressData {
    // Blocks live in the five lower rows below the ceiling: cells 0..34.
    static constexpr int kLastBlockIndex = Map::kLastBlockCell;
    // 2^(29 + 1) is the largest value a block can show in a 32-bit integer.
    static constexpr int kHighestNum = 29;

    GameState state = GameState::NONE;
    GameState previousState = GameState::NONE;
    ZqDataEncrypt score{0};
    int reviveCount = 0;
    int bestScoreInit = 0;
    bool bestScoreShow = false;
    bool nextBlock = false;
    int collectNum = 8;
    std::vector<HexagonData> list_Hexagon;
    Vec2 mapPos{0, 0};
    int lastRow = 6;
    int currentNum = 0;
    int nextNum = -1;
    int numRange = 5;

    // Back to a record with nothing to resume.
    void Clear();

    nlohmann::ordered_json ToJson() const;
    // The compact text of ToJson(), byte for byte, written straight into out (replacing what it
    // held, keeping its room): the turn-end save builds no JSON tree.
    void WriteJson(std::string& out) const;
    // nullopt when j is not an object or a member present has the wrong form.
    static std::optional<GameProgressData> FromJson(const nlohmann::ordered_json& j);

    // Why the record cannot be rebuilt into a board ("" when it can): a block outside the block
    // cells or sharing a cell, a number a block cannot show, a state the game does not know, a row,
    // range or launcher number outside what the board and launcher use.
    std::string Problem() const;
    // Whether the record holds a game to go on with (a game that ended is never resumed).
    bool Resumable() const;
};

}  // namespace numivo
