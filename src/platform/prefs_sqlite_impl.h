// What a SqlitePreferenceStore holds (its Impl): the connection, its prepared statements, the
// values set that are not in the file yet, and the spells of failures already reported. Only the
// store's own files include it: prefs_sqlite.cpp (opening, reads, single writes) and
// prefs_sqlite_queue.cpp (the writes that wait while the file is busy). Depends on SQLite,
// prefs_sqlite_statement.h and prefs.h.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs.h"
#include "platform/prefs_sqlite_statement.h"

namespace numivo {

struct SqlitePreferenceStore::Impl {
    sqlite3* db = nullptr;
    std::string path;  // as given, for messages
    prefs_detail::Statement get, upsert, remove, has, all, begin, commit, rollback;
    // A store that can be read but not written: the session plays on what it sets, kept here, and
    // nothing is written.
    bool readOnly = false;
    // Values the game set that are not in the file, in the order of their last set; a delete is
    // kept as no value. Reads see them first. While the file is busy (another program holds its
    // write lock) every set waits here, behind those before it, until a turn writes them all.
    struct Unsaved {
        std::string key;
        std::optional<PrefValue> value;
    };
    std::vector<Unsaved> unsaved;
    // Messages are given once per spell of failures, not once per frame.
    mutable bool readFailing = false;
    bool writeFailing = false;
    bool checkpointFailing = false;
    bool busySaid = false;  // once per spell of a busy file
    mutable std::set<std::string, std::less<>> warnedKeys;

    ~Impl();

    // ---- the file (prefs_sqlite.cpp)
    bool PrepareAll();
    bool Prepare(const char* sql, prefs_detail::Statement& out);
    void ReadFailed(int rc) const;
    void WriteDone(int rc, std::string_view what, std::string_view key);
    // Tells the program's committed hook (SqlitePreferenceStore::SetCommittedHook) a write landed.
    static void Committed();
    // The value in the current row's given column, when it is one a store may hold. A hand-edited
    // file may hold anything: an integer out of 32-bit range, a real, a blob, NULL.
    std::optional<PrefValue> ValueAt(sqlite3_stmt* s, int column, std::string_view key) const;
    void WarnKey(std::string_view key, const std::string& what) const;
    std::optional<PrefValue> Read(std::string_view key) const;
    // A set (a value) or a delete (none).
    int WriteNow(std::string_view key, const std::optional<PrefValue>& value);
    static bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

    // ---- the writes that wait (prefs_sqlite_queue.cpp)
    const Unsaved* FindUnsaved(std::string_view key) const;
    void KeepUnsaved(std::string_view key, std::optional<PrefValue> value);
    // A set (a value) or a delete (none), written at once; kept in memory instead when the store
    // is read-only, when others wait already, or when the file is busy.
    void Put(std::string_view key, std::optional<PrefValue> value);
    void SayBusy();
    // Writes every waiting value in one transaction, waiting at most waitMs for the file. True when
    // none waits any more. A failure other than a busy file (a full disk) drops them, as it drops
    // a single set, with one message.
    bool Flush(int waitMs);
    // The one line at the end about the writes that never found the file free.
    void SayNotWritten() const;
};

}  // namespace numivo
