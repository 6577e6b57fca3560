/*
 * Keeps the preferences in one ordered map for the life of the object, with no file behind it; the
 * setters switch a key's variant between text and integer, and the getters check which it holds
 * before they read it.
 */
#include "platform/prefs.h"

namespace numivo {

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    // The type test comes before std::get, which would throw on a key that holds an integer.
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return std::string(defaultValue);
    return std::get<std::string>(it->second);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    // A key stored again keeps its text's room (the saved game is rewritten every turn).
    if (auto it = values_.find(key); it != values_.end()) {
        if (auto* text = std::get_if<std::string>(&it->second))
            text->assign(value);
        else
            it->second = std::string(value);
        return;
    }
    // Reached only for a new key: emplace would leave an existing value unchanged.
    values_.emplace(std::string(key), PrefValue(std::string(value)));
}

std::int32_t MemoryPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::int32_t>(it->second)) return defaultValue;
    return std::get<std::int32_t>(it->second);
}

void MemoryPreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    values_.insert_or_assign(std::string(key), PrefValue(value));
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Erasing the end iterator is undefined, so a missing key must be skipped here.
    if (it != values_.end()) values_.erase(it);
}

std::vector<PrefEntry> MemoryPreferenceStore::Entries() const {
    std::vector<PrefEntry> out;
    // The map's own order gives the key order that callers are promised.
    for (const auto& [k, v] : values_) out.push_back({k, v});
    return out;
}

}  // namespace numivo
