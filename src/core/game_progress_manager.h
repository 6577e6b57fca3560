// The saved game in progress. The record is loaded from the preference store when the component
// wakes (before the game controller looks at it), replaced in memory and in the store on every
// save, and cleared with its key when a game is left for good.
//
// It is stored under "progress" as encrypted compact JSON (stored_record.h), the same way as the
// player's records. A stored value that cannot be read, or that reads but describes a board the
// game cannot rebuild, loads as no saved game; the stored text is first kept under the backup key
// ("progress.unreadable") and one line on standard error says why. A save writes the record's
// text straight into a buffer kept from the last save (GameProgressData::WriteJson).
//
// Depends on the engine's Component and preference store, GameProgressData and stored_record.h.
#pragma once

#include <string>
#include <string_view>

#include "core/game_progress_data.h"
#include "platform/object.h"

namespace numivo {

class PreferenceStore;

class GameProgressManager : public Component {
public:
    static GameProgressManager* Instance;
    static constexpr std::string_view PPKEY_PROGRESS = "progress";

    GameProgressData progressData;

    // Sets Instance and loads the saved game.
    void Awake() override;
    void OnDestroy() override;

    void LoadProgress();
    GameProgressData& GetProgress() { return progressData; }
    // Keeps data as the current record and stores it.
    void SaveProgress(const GameProgressData& data);
    // Forgets the saved game: the record back to its defaults and the key deleted.
    void ClearProgress();

private:
    PreferenceStore& Store() const;

    // The saved game's text and its cipher text, kept with their room: a turn's save writes into
    // them rather than building a JSON tree and fresh strings.
    std::string text_;
    std::string sealed_;
};

}  // namespace numivo
