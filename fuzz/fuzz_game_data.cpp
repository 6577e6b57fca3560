// Fuzzes the player-record loader with arbitrary stored text (see loader_input.h). Whatever is
// stored, loading must not crash; a record that loads must come back unchanged after a save and a
// second load; a record that does not load must leave the new player's values and keep the stored
// text, unchanged, under the backup key.
#include <cstddef>
#include <cstdint>

#include "data/game_data_manager.h"
#include "data/stored_record.h"
#include "fuzz_check.h"
#include "loader_input.h"

using namespace numivo;

namespace {

// Both copies, as held: a save writes a tampered plain copy as it is, and the next load keeps it.
bool Same(const ZqDataEncrypt& a, const ZqDataEncrypt& b) {
    return a.m_iEncrypt == b.m_iEncrypt && a.m_iOri == b.m_iOri;
}

bool Same(const GameData& a, const GameData& b) {
    return Same(a.bestScore, b.bestScore) && Same(a.coin, b.coin) && Same(a.hammer, b.hammer) &&
           Same(a.changer, b.changer);
}

GameDataManager& Manager() {
    static GameDataManager* m =
        fuzz::SharedEngine().CreateObject("Managers")->AddComponent<GameDataManager>();
    return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameDataManager& m = Manager();
    PreferenceStore& store = fuzz::FreshStore();
    std::string stored = fuzz::StoreFuzzedValue(store, GameDataManager::PPKEY_DATA, data, size);

    m.LoadGameData();
    const std::string backup = BackupKey(GameDataManager::PPKEY_DATA);
    if (store.HasKey(backup)) {
        FUZZ_CHECK(store.GetString(backup) == stored);
        FUZZ_CHECK(Same(m.gameData, GameData{}));
    }
    // Loading writes nothing but the backup.
    FUZZ_CHECK(store.GetString(GameDataManager::PPKEY_DATA) == stored);

    GameData loaded = m.gameData;
    m.SaveGameData();
    m.LoadGameData();
    FUZZ_CHECK(Same(m.gameData, loaded));
    return 0;
}
