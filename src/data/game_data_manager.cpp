/*
 * Loads the player's records and flags into memory on Awake and writes each back through its own
 * save method. The two records travel as encrypted JSON and are replaced as a whole only when
 * every member present reads correctly; otherwise the defaults stand and the stored text is set
 * aside. The flags and the prompt count are plain values in the same store. Changes to coins and
 * items through AddItem are clamped to the 32-bit range and saved at once.
 */
#include "data/game_data_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "data/stored_record.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace numivo {

GameDataManager* GameDataManager::Instance = nullptr;

namespace {

constexpr std::string_view kTrue = "True";

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative char values other than EOF, which
    // bytes above 0x7F can be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsBlankOrNul(char c) {
    return c == '\0' || std::isspace(static_cast<unsigned char>(c));
}

// A member of a stored record: absent is fine (the caller keeps its default); present with the
// wrong form makes the whole record unreadable.
template <class T, class Read>
bool ReadMember(const nlohmann::ordered_json& j, const char* name, T& into, Read read) {
    // The reader also receives the member's current value as a fallback, and the member is
    // overwritten only when reading succeeds.
    auto it = j.find(name);
    if (it == j.end()) return true;
    std::optional<T> v = read(*it, into);
    if (!v) return false;
    into = *v;
    return true;
}

std::optional<ZqDataEncrypt> ReadGuarded(const nlohmann::ordered_json& j, const ZqDataEncrypt& fallback) {
    return ZqDataEncrypt::FromJson(j, fallback.m_iOri);
}

std::optional<std::int32_t> ReadInt(const nlohmann::ordered_json& j, std::int32_t) {
    return JsonToInt32(j);
}

}  // namespace

bool ParseStoredBool(std::string_view text) {
    while (!text.empty() && IsBlankOrNul(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankOrNul(text.back())) text.remove_suffix(1);
    // The whole trimmed text must match, so " true " gives true, while "1" and an empty text give
    // false.
    return EqualsNoCase(text, kTrue);
}

// ---- records ----------------------------------------------------------------------------------

nlohmann::ordered_json GameData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["bestScore"] = bestScore.ToJson();
    j["coin"] = coin.ToJson();
    j["hammer"] = hammer.ToJson();
    j["changer"] = changer.ToJson();
    return j;
}

std::optional<GameData> GameData::FromJson(const nlohmann::ordered_json& j) {
    if (!j.is_object()) return std::nullopt;
    // Starts from the new-player values, so a record holding only "coin" still yields 2 hammers
    // and 2 changers.
    GameData d;
    if (!ReadMember(j, "bestScore", d.bestScore, ReadGuarded) ||
        !ReadMember(j, "coin", d.coin, ReadGuarded) || !ReadMember(j, "hammer", d.hammer, ReadGuarded) ||
        !ReadMember(j, "changer", d.changer, ReadGuarded))
        return std::nullopt;
    return d;
}

nlohmann::ordered_json RecordData::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["play"] = play;
    j["collection"] = collection;
    return j;
}

std::optional<RecordData> RecordData::FromJson(const nlohmann::ordered_json& j) {
    if (!j.is_object()) return std::nullopt;
    RecordData r;
    if (!ReadMember(j, "play", r.play, ReadInt)) return std::nullopt;
    if (auto it = j.find("collection"); it != j.end()) {
        if (!it->is_array()) return std::nullopt;
        for (std::size_t i = 0; i < it->size(); ++i) {
            std::optional<std::int32_t> count = JsonToInt32((*it)[i]);
            if (!count) return std::nullopt;
            // Entries past the end are dropped only after the check above, so a wrong form in the
            // twelfth entry still refuses the whole record.
            if (i < r.collection.size()) r.collection[i] = *count;
        }
    }
    return r;
}

// ---- the manager ------------------------------------------------------------------------------

void GameDataManager::Awake() {
    Instance = this;
    LoadGameData();
    LoadRecordData();
    LoadRate();
    LoadRateCount();
    LoadTutorial();
}

void GameDataManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

PreferenceStore& GameDataManager::Store() const {
    return engine().prefs();
}

void GameDataManager::LoadGameData() {
    PreferenceStore& store = Store();
    StoredJson stored = ReadEncryptedJson(store, PPKEY_DATA);
    // Resetting first means that every path except a complete read ends with a new player's
    // values, also when this is called again later.
    gameData = GameData{};
    if (stored.status == StoredText::Status::Read) {
        if (std::optional<GameData> d = GameData::FromJson(stored.value)) {
            gameData = *d;
            return;
        }
        // Valid JSON of the wrong shape falls through to the same backup step as text that could
        // not be decrypted.
        stored.why = "it is not a player record";
    }
    // With nothing stored, as for a new player, there is nothing to keep.
    if (stored.status != StoredText::Status::Missing)
        SetAside(store, PPKEY_DATA, stored.why, "a new player's record");
}

void GameDataManager::LoadRecordData() {
    PreferenceStore& store = Store();
    StoredJson stored = ReadEncryptedJson(store, PPKEY_RECORD);
    // As in LoadGameData: defaults first, replaced only by a record that reads in full.
    recordData = RecordData{};
    if (stored.status == StoredText::Status::Read) {
        if (std::optional<RecordData> r = RecordData::FromJson(stored.value)) {
            recordData = *r;
            return;
        }
        stored.why = "it is not a play record";
    }
    if (stored.status != StoredText::Status::Missing)
        SetAside(store, PPKEY_RECORD, stored.why, "an empty play record");
}

void GameDataManager::LoadRate() {
    rate = ParseStoredBool(Store().GetString(PPKEY_RATE));
}

void GameDataManager::LoadRateCount() {
    rateCount = Store().GetInt(PPKEY_RATECOUNT, 0);
}

void GameDataManager::LoadTutorial() {
    tutorial = ParseStoredBool(Store().GetString(PPKEEY_TUTORIAL));
}

void GameDataManager::SaveGameData() {
    // The record is written as a whole, so saving a coin change also stores the current best score
    // and item counts.
    WriteEncryptedJson(Store(), PPKEY_DATA, gameData.ToJson());
}

void GameDataManager::SaveRecordData() {
    WriteEncryptedJson(Store(), PPKEY_RECORD, recordData.ToJson());
}

void GameDataManager::SaveTutorial() {
    tutorial = true;
    // Written in the spelling that ParseStoredBool compares with, so the next load reads it as
    // true.
    Store().SetString(PPKEEY_TUTORIAL, kTrue);
}

void GameDataManager::SaveRate() {
    rate = true;
    Store().SetString(PPKEY_RATE, kTrue);
}

void GameDataManager::SaveRateCount() {
    // Wraps rather than overflows; the prompt is shown at most a handful of times anyway.
    rateCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(rateCount) + 1u);
    Store().SetInt(PPKEY_RATECOUNT, rateCount);
    // Only the step from 3 to 4 sets the flag; the count itself has already been stored by then.
    if (rateCount == 4) SaveRate();
}

namespace {

// A balance stops at the ends of its range: a gift too large to hold leaves the most it can hold,
// never a wrapped-around debt.
void AddWithoutWrapping(ZqDataEncrypt& balance, std::int32_t change) {
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow, and clamped
    // afterwards: 2147483600 + 100 gives 2147483700, which is stored as 2147483647. A balance may
    // go below zero here.
    const std::int64_t sum = static_cast<std::int64_t>(balance.GetInt()) + change;
    balance.SetInt(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

// The order of arguments is hammer, changer, coin. A charge is a negative amount: with 2 hammers,
// AddItem(-1, 0, 0) leaves 1 and keeps the rest. All three changes are made before the single
// save, so they reach the store together.
void GameDataManager::AddItem(std::int32_t hammer, std::int32_t changer, std::int32_t coin) {
    AddWithoutWrapping(gameData.hammer, hammer);
    AddWithoutWrapping(gameData.changer, changer);
    AddWithoutWrapping(gameData.coin, coin);
    SaveGameData();
}

}  // namespace numivo
