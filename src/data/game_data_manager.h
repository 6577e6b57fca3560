// The player's persistent state: the player record (best score, coins, the two item counts), the
// play record (games started, how often each large number was made) and three flags (the rate
// prompt needs no more showing, how often it was shown, the tutorial is done). Loaded from the
// preference store when the component is created, before anything else reads it, and written back
// by the operation that changes it. Every grant and charge of coins and items goes through AddItem.
//
// The records are stored as encrypted compact JSON (stored_record.h); a record that cannot be
// read loads as a new player's record, with the stored text kept under a backup key.
// Depends on the engine's Component and preference store, ZqDataEncrypt and EncDec.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/zq_data_encrypt.h"
#include "platform/object.h"

namespace numivo {

class PreferenceStore;

struct GameData {
    ZqDataEncrypt bestScore{0};
    ZqDataEncrypt coin{100};
    ZqDataEncrypt hammer{2};
    ZqDataEncrypt changer{2};

    nlohmann::ordered_json ToJson() const;
    // nullopt when j is not an object or a member present has the wrong form; missing members
    // keep their new-player values, unknown members are ignored.
    static std::optional<GameData> FromJson(const nlohmann::ordered_json& j);
};

struct RecordData {
    static constexpr int kCollectionSize = 10;
    // The first exponent counted: blocks showing 2^(num + 1), so index 0 counts 1024.
    static constexpr int kFirstCollectedNum = 9;

    std::int32_t play = 0;
    std::array<std::int32_t, kCollectionSize> collection{};

    nlohmann::ordered_json ToJson() const;
    // As GameData::FromJson. A shorter collection is filled up with zeros; entries past the tenth
    // are ignored.
    static std::optional<RecordData> FromJson(const nlohmann::ordered_json& j);
};

class GameDataManager : public Component {
public:
    static GameDataManager* Instance;

    static constexpr std::string_view PPKEY_DATA = "data";
    static constexpr std::string_view PPKEY_RECORD = "record";
    static constexpr std::string_view PPKEY_RATE = "rate";
    static constexpr std::string_view PPKEY_RATECOUNT = "ratecount";
    static constexpr std::string_view PPKEEY_TUTORIAL = "tutorial";

    GameData gameData;
    RecordData recordData;
    bool rate = false;
    std::int32_t rateCount = 0;
    bool tutorial = false;

    // Sets Instance and loads everything, writing nothing (except backups of unreadable records).
    void Awake() override;
    void OnDestroy() override;

    void LoadGameData();
    void LoadRecordData();
    void LoadRate();
    void LoadRateCount();
    void LoadTutorial();

    void SaveGameData();
    void SaveRecordData();
    void SaveTutorial();
    void SaveRate();
    // Counts one showing of the rate prompt; the fourth also ends the prompt for good.
    void SaveRateCount();
    // Adds the amounts (each may be negative) to hammers, changers and coins, then saves. Checks
    // nothing: callers that charge read the balance with GetInt first.
    void AddItem(std::int32_t hammer, std::int32_t changer, std::int32_t coin);

private:
    PreferenceStore& Store() const;
};

// "True" / "False" in any case with surrounding blanks; anything else reads as false.
bool ParseStoredBool(std::string_view text);

}  // namespace numivo
