#include "core/game_progress_manager.h"

#include <string>

#include "data/stored_record.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace numivo {

GameProgressManager* GameProgressManager::Instance = nullptr;

void GameProgressManager::Awake() {
    Instance = this;
    LoadProgress();
}

void GameProgressManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

PreferenceStore& GameProgressManager::Store() const {
    return engine().prefs();
}

void GameProgressManager::LoadProgress() {
    PreferenceStore& store = Store();
    StoredJson stored = ReadEncryptedJson(store, PPKEY_PROGRESS);
    progressData.Clear();
    if (stored.status == StoredText::Status::Missing) return;
    if (stored.status == StoredText::Status::Read) {
        std::optional<GameProgressData> d = GameProgressData::FromJson(stored.value);
        if (!d) {
            stored.why = "it is not a saved game";
        } else if (std::string problem = d->Problem(); !problem.empty()) {
            // Rebuilding such a board could put blocks where none can be or numbers no block can
            // show; the player gets a new game instead, and the record is kept for a look later.
            stored.why = "it is a saved game the board cannot rebuild: " + problem;
        } else {
            progressData = std::move(*d);
            return;
        }
    }
    SetAside(store, PPKEY_PROGRESS, stored.why, "no saved game");
}

void GameProgressManager::SaveProgress(const GameProgressData& data) {
    if (&data != &progressData) progressData = data;
    progressData.WriteJson(text_);
    WriteEncryptedText(Store(), PPKEY_PROGRESS, text_, sealed_);
}

void GameProgressManager::ClearProgress() {
    progressData.Clear();
    Store().DeleteKey(PPKEY_PROGRESS);
}

}  // namespace numivo
