// The preference store: text and 32-bit integer values under keys, and delete. A key holds one
// value at a time; setting it with the other type replaces the value. Reads with the wrong type
// give the default, as for a missing key.
//
// SqlitePreferenceStore keeps the values in an SQLite database in WAL mode: each set is committed
// before it returns, so a crash or a kill at any moment loses nothing that was set. While another
// program holds the file, sets return at once all the same: they wait in memory, in order, the
// last value of each key (reads see them), and land at the first turn (Pump) that finds the file
// free; at the end they get one last short try, and what cannot land is named. A file that
// is not our database, or is damaged, is renamed aside with a timestamp and a fresh store starts,
// with every record of a damaged one that still reads back. A store that can be read but not
// written (a read-only file, folder or file system, a log that cannot be opened) is never set
// aside: the game plays on its records, keeps what it sets for the session, and writes nothing.
// MemoryPreferenceStore is for tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace numivo {

using PrefValue = std::variant<std::string, std::int32_t>;

struct PrefEntry {
    std::string key;
    PrefValue value;
};

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const = 0;
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Every stored key with its value, in key order.
    virtual std::vector<PrefEntry> Entries() const = 0;
    // Makes everything durable in the main file (the game calls it when it pauses or quits).
    virtual void Checkpoint() {}
    // The store's turn in each frame (the engine calls it): writes that found the file busy are
    // tried again. Costs nothing when nothing waits.
    virtual void Pump() {}
};

class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetString(std::string_view key, std::string_view value) override;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    void SetInt(std::string_view key, std::int32_t value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    std::vector<PrefEntry> Entries() const override;

private:
    std::map<std::string, PrefValue, std::less<>> values_;
};

class SqlitePreferenceStore final : public PreferenceStore {
public:
    // Opens (or creates) the store at path. A file that is not our database, or is damaged, is
    // renamed to "<path>.unreadable-YYYYMMDD-HHMMSS" with one line on standard error, and a fresh
    // store is started; from a damaged store of ours every record that still reads back is
    // carried into it first, and the line says how many. Returns nullptr only when no store can be
    // made at that path at all (for example a folder that cannot be written); the message then
    // names the path. A file that cannot be opened to write is read as it is, and stays as it is;
    // one line says that progress will not be kept.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path);
    ~SqlitePreferenceStore() override;

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetString(std::string_view key, std::string_view value) override;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    void SetInt(std::string_view key, std::int32_t value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    std::vector<PrefEntry> Entries() const override;
    void Checkpoint() override;
    void Pump() override;

    const std::string& path() const { return path_; }

    // Called after every write a store commits to its file (a set, a delete, a batch of waiting
    // ones), in every store of the program; nullptr for none, the default. The web shell keeps the
    // browser's copy of the file system in step with it.
    using CommittedHook = void (*)();
    static void SetCommittedHook(CommittedHook hook);

private:
    struct Impl;
    explicit SqlitePreferenceStore(std::unique_ptr<Impl> impl, std::string path);
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace numivo
