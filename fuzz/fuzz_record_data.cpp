// Fuzzes the play-record loader and the stored flags with arbitrary stored text (see
// loader_input.h): as for the player record, no crash, a loaded record survives a save and a
// reload, an unreadable one leaves the empty play record and its text under the backup key. The
// same bytes stored as the rate and tutorial flags must read as a plain true or false.
#include <cstddef>
#include <cstdint>

#include "data/game_data_manager.h"
#include "data/stored_record.h"
#include "fuzz_check.h"
#include "loader_input.h"

using namespace numivo;

namespace {

GameDataManager& Manager() {
    static GameDataManager* m =
        fuzz::SharedEngine().CreateObject("Managers")->AddComponent<GameDataManager>();
    return *m;
}

bool Same(const RecordData& a, const RecordData& b) {
    return a.play == b.play && a.collection == b.collection;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameDataManager& m = Manager();
    PreferenceStore& store = fuzz::FreshStore();
    std::string stored = fuzz::StoreFuzzedValue(store, GameDataManager::PPKEY_RECORD, data, size);

    m.LoadRecordData();
    const std::string backup = BackupKey(GameDataManager::PPKEY_RECORD);
    if (store.HasKey(backup)) {
        FUZZ_CHECK(store.GetString(backup) == stored);
        FUZZ_CHECK(Same(m.recordData, RecordData{}));
    }
    FUZZ_CHECK(store.GetString(GameDataManager::PPKEY_RECORD) == stored);

    RecordData loaded = m.recordData;
    m.SaveRecordData();
    m.LoadRecordData();
    FUZZ_CHECK(Same(m.recordData, loaded));

    std::string text(reinterpret_cast<const char*>(data), size);
    store.SetString(GameDataManager::PPKEY_RATE, text);
    store.SetString(GameDataManager::PPKEEY_TUTORIAL, text);
    m.LoadRate();
    m.LoadTutorial();
    FUZZ_CHECK(m.rate == m.tutorial);
    return 0;
}
