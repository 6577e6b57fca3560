// The preference store's writes that wait (see prefs.h and prefs_sqlite_impl.h): a set that finds
// the file busy is kept in memory, in order, the last value of each key, and every one kept is
// written in one transaction at the first turn that finds the file free; one line says the store
// is busy, and at the end one line names what could not be written. Depends on SQLite and log.h.
#include "platform/prefs_sqlite_impl.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"

namespace numivo {

using namespace prefs_detail;

const SqlitePreferenceStore::Impl::Unsaved* SqlitePreferenceStore::Impl::FindUnsaved(
    std::string_view key) const {
    for (const Unsaved& u : unsaved)
        if (u.key == key) return &u;
    return nullptr;
}

void SqlitePreferenceStore::Impl::KeepUnsaved(std::string_view key, std::optional<PrefValue> value) {
    auto it = std::find_if(unsaved.begin(), unsaved.end(), [&](const Unsaved& u) { return u.key == key; });
    if (it != unsaved.end()) unsaved.erase(it);
    unsaved.push_back({std::string(key), std::move(value)});
}

void SqlitePreferenceStore::Impl::Put(std::string_view key, std::optional<PrefValue> value) {
    // A set waits behind the ones waiting already, so that they land in the order made.
    if (readOnly || !unsaved.empty()) {
        KeepUnsaved(key, std::move(value));
        return;
    }
    int rc;
    {
        Waiting noWait(db, 0);
        rc = WriteNow(key, value);
    }
    if (IsBusy(rc)) {
        KeepUnsaved(key, std::move(value));
        SayBusy();
        return;
    }
    WriteDone(rc, value ? "save" : "delete", key);
}

void SqlitePreferenceStore::Impl::SayBusy() {
    if (busySaid) return;
    busySaid = true;
    LogWarning("the preference store " + path +
               " is busy (another program holds it): the game keeps its changes and saves them "
               "once it is free");
}

bool SqlitePreferenceStore::Impl::Flush(int waitMs) {
    if (unsaved.empty()) return true;
    std::optional<Waiting> wait(std::in_place, db, waitMs);
    int rc = sqlite3_step(begin.get());
    sqlite3_reset(begin.get());
    if (rc == SQLITE_DONE) {
        for (const Unsaved& u : unsaved) {
            rc = WriteNow(u.key, u.value);
            if (rc != SQLITE_DONE) break;
        }
        if (rc == SQLITE_DONE) {
            rc = sqlite3_step(commit.get());
            sqlite3_reset(commit.get());
        }
    }
    // Taken before the rollback speaks over it; a busy file, tried every frame, needs none.
    std::string error;
    if (rc != SQLITE_DONE && !IsBusy(rc)) error = sqlite3_errmsg(db);
    if (rc != SQLITE_DONE && !sqlite3_get_autocommit(db)) {
        sqlite3_step(rollback.get());
        sqlite3_reset(rollback.get());
    }
    wait.reset();
    if (IsBusy(rc)) return false;
    if (rc != SQLITE_DONE) {
        if (!writeFailing)
            LogError("cannot save " + std::to_string(unsaved.size()) + " changes in " + path + ": " + error +
                     " (further failures are not reported until a save works)");
        writeFailing = true;
    } else {
        writeFailing = false;
        Committed();
    }
    unsaved.clear();
    busySaid = false;
    return true;
}

void SqlitePreferenceStore::Impl::SayNotWritten() const {
    std::string keys;
    for (const Unsaved& u : unsaved) keys += (keys.empty() ? "" : ", ") + OneLine(u.key);
    LogError("the preference store " + path + " is still busy: " + std::to_string(unsaved.size()) +
             (unsaved.size() == 1 ? " change was" : " changes were") + " not written (" + OneLine(keys) +
             ")");
}

}  // namespace numivo
