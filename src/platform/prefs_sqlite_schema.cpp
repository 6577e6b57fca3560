// What a file holds, and our schema made in it (see prefs_sqlite_schema.h).
#include "platform/prefs_sqlite_schema.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <variant>

#include "platform/prefs_sqlite_statement.h"

namespace numivo::prefs_detail {

namespace {

// STRICT matters: in a plain table a column declared ANY has numeric affinity and would turn the
// text "123" into an integer.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT";
// Inspect takes a file with any other mark except 0 for another program's, so a new number here
// would turn away the stores already marked with 1.
constexpr int kOurUserVersion = 1;

// To be called before anything else runs on the connection, because ErrorText reads the
// connection's latest error.
Inspection ErrorInspection(sqlite3* db, int rc) {
    return {FindingForError(rc), ErrorText(db, rc), false};
}

// A record already in the fresh store (another game's, set since) is newer than the one carried.
bool InsertCarried(sqlite3* db, const std::vector<PrefEntry>& carried, std::string* error) {
    sqlite3_stmt* raw = nullptr;
    // A failed prepare is not returned at once: rc stops the loop before its first record and
    // leads to the error text at the end.
    int rc = sqlite3_prepare_v2(
        db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO NOTHING", -1, &raw, nullptr);
    Statement insert(raw);
    for (const PrefEntry& e : carried) {
        if (rc != SQLITE_OK) break;
        StatementUse use(insert.get());
        // BindText does not copy, so the entry must stay unchanged until the step is done.
        BindText(use.get(), 1, e.key);
        if (const auto* text = std::get_if<std::string>(&e.value)) {
            BindText(use.get(), 2, *text);
        } else {
            sqlite3_bind_int64(use.get(), 2, std::get<std::int32_t>(e.value));
        }
        rc = sqlite3_step(use.get());
        // A record left out because of the conflict also ends in SQLITE_DONE, so only a real
        // failure stops the loop.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) return true;
    *error = std::string("cannot carry the records over: ") + sqlite3_errmsg(db);
    return false;
}

}  // namespace

Finding FindingForError(int rc) {
    // Extended codes keep the primary code in their low byte: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
            return Finding::Damaged;
        case SQLITE_NOTADB:
            return Finding::NotOurs;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
            return Finding::CannotOpen;
        // Busy, locked and out of memory land here, and so does any code not listed above.
        default:
            return Finding::Unusable;
    }
}

std::string ErrorText(sqlite3* db, int rc) {
    // SQLite's own words for it ("attempt to write a readonly database") hide what is read-only.
    if (rc == SQLITE_READONLY_DIRECTORY) return "its folder cannot be written";
    // The general words for the code come first; the connection's own message is added only when
    // it says something else.
    std::string text = sqlite3_errstr(rc);
    // SQLite gives no connection when it could not allocate one.
    if (!db) return text;
    if (text != sqlite3_errmsg(db)) text += std::string(": ") + sqlite3_errmsg(db);
    // What the system said, for a file that could not be opened.
    if (int error = sqlite3_system_errno(db); error != 0 && (rc & 0xff) != SQLITE_CORRUPT)
        text += std::string(" (") + std::strerror(error) + ")";
    return text;
}

// The return code tells whether the look worked, *ours what it found. SQLITE_OK with *ours false
// is a sure no; after an error code, *ours is false but proves nothing about the table.
int PrefsTableIsOurs(sqlite3* db, bool* ours) {
    *ours = false;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT type, ncol, wr, strict FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs'",
        -1, &raw, nullptr);
    Statement list(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(list.get());
    // No row means there is no such table, which is an answer and not an error.
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
    // Exactly two columns, so the loop below checks them all. The wr column must be 0, a table
    // with rowids, because SalvageRecords finds its way by them.
    if (ColumnText(list.get(), 0) != "table" || sqlite3_column_int(list.get(), 1) != 2 ||
        sqlite3_column_int(list.get(), 2) != 0 || sqlite3_column_int(list.get(), 3) != 1)
        return SQLITE_OK;

    raw = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "SELECT name, upper(type), \"notnull\", pk, dflt_value IS NULL FROM "
                            "pragma_table_info('prefs') ORDER BY cid",
                            -1, &raw, nullptr);
    Statement info(raw);
    if (rc != SQLITE_OK) return rc;
    struct Column {
        const char* name;
        const char* type;
        int notNull;
        int pk;
    };
    static const Column kExpected[] = {{"key", "TEXT", 1, 1}, {"value", "ANY", 0, 0}};
    for (const Column& want : kExpected) {
        rc = sqlite3_step(info.get());
        if (rc == SQLITE_DONE) return SQLITE_OK;
        if (rc != SQLITE_ROW) return rc;
        // The last test wants a column without a default value; one with a default is not our
        // shape.
        if (ColumnText(info.get(), 0) != want.name || ColumnText(info.get(), 1) != want.type ||
            sqlite3_column_int(info.get(), 2) != want.notNull ||
            sqlite3_column_int(info.get(), 3) != want.pk || sqlite3_column_int(info.get(), 4) != 1)
            return SQLITE_OK;
    }
    *ours = true;
    return SQLITE_OK;
}

// Looks at the file without writing to it, so that another program's database is set aside exactly
// as it was.
Inspection Inspect(sqlite3* db) {
    std::int64_t userVersion = 0;
    int rc = QueryFirst(db, "PRAGMA user_version", &userVersion, nullptr);
    if (rc != SQLITE_OK) return ErrorInspection(db, rc);
    std::int64_t objects = 0;
    // SQLite's own objects, such as the index behind a primary key, do not count, so a file is
    // empty only when no one made anything in it.
    rc = QueryFirst(db, "SELECT count(*) FROM sqlite_schema WHERE substr(name, 1, 7) <> 'sqlite_'", &objects,
                    nullptr);
    if (rc != SQLITE_OK) return ErrorInspection(db, rc);
    // A file without a mark but with objects goes on to the shape check, since it may be our table
    // not marked yet.
    if (userVersion == 0 && objects == 0) return {Finding::Empty, {}, false};
    if (userVersion != 0 && userVersion != kOurUserVersion)
        return {
            Finding::NotOurs,
            "it is marked as another program's database (user_version " + std::to_string(userVersion) + ")",
            false};
    bool ours = false;
    rc = PrefsTableIsOurs(db, &ours);
    if (rc != SQLITE_OK) return ErrorInspection(db, rc);
    if (!ours) return {Finding::NotOurs, "it has no prefs table of our shape", false};
    // A small file: checking every page now costs little and keeps damage from surfacing later as
    // values that silently read as defaults.
    std::string check;
    // Run last, so that only a file with our table is read through page by page. The 1 stops the
    // check at the first problem, which is enough to call the file damaged.
    rc = QueryFirst(db, "PRAGMA quick_check(1)", nullptr, &check);
    if (rc != SQLITE_OK) return ErrorInspection(db, rc);
    if (check != "ok") return {Finding::Damaged, OneLine(check), false};
    return {Finding::Ours, {}, userVersion == 0};
}

namespace {

bool SwitchJournal(sqlite3* db, const char* pragma, const char* wanted) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartUpWaitMs);
    for (;;) {
        std::string mode;
        int rc = QueryFirst(db, pragma, nullptr, &mode);
        if (rc == SQLITE_OK) return mode == wanted;
        // Only a busy file is asked again. The time is looked at after each try, so at least one
        // is made, and the last may end past the limit.
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp) return false;
        sqlite3_sleep(5);
    }
}

}  // namespace

bool SwitchToWal(sqlite3* db) {
    return SwitchJournal(db, "PRAGMA journal_mode=WAL", "wal");
}

bool SwitchToRollbackJournal(sqlite3* db) {
    return SwitchJournal(db, "PRAGMA journal_mode=DELETE", "delete");
}

bool SetUpSchema(sqlite3* db, const std::vector<PrefEntry>& carried, std::string* error) {
    // If the lock is not obtained, no transaction is open and there is nothing to roll back.
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
    const Inspection again = Inspect(db);
    bool ok = true;
    if (again.finding == Finding::Empty) {
        // The user_version lives in the database file and is part of the transaction, so the table
        // and its mark land together or not at all.
        const std::string init =
            std::string(kCreateTable) + "; PRAGMA user_version = " + std::to_string(kOurUserVersion);
        ok = Exec(db, init.c_str(), error);
    } else if (again.finding == Finding::Ours) {
        if (again.needsMark) {
            const std::string mark = "PRAGMA user_version = " + std::to_string(kOurUserVersion);
            ok = Exec(db, mark.c_str(), error);
        }
    } else {
        *error = "the file changed while it was opened (" + again.reason + ")";
        ok = false;
    }
    if (ok && !carried.empty()) ok = InsertCarried(db, carried, error);
    // A COMMIT that fails, for example on a full disk, goes on to the rollback below like any
    // earlier failure.
    if (ok && Exec(db, "COMMIT", error)) return true;
    // The rollback gets its own string, so that the caller still reads the first reason and not
    // what the rollback says.
    std::string ignored;
    Exec(db, "ROLLBACK", &ignored);
    return false;
}

}  // namespace numivo::prefs_detail
