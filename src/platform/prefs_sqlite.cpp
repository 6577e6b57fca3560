// The preference store on SQLite: one STRICT table of key -> value whose value column keeps its
// type (text or integer), in WAL mode with synchronous=NORMAL. Every statement runs in autocommit,
// so each set or delete is durable in the WAL before it returns; a process kill cannot lose it and
// a torn write cannot corrupt the file. While another program holds the file's write lock, a set
// does not wait for it on the frame: it is kept in memory (reads see it) and written, with every
// other one kept, in one transaction at the store's next turn that finds the file free.
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

#include "platform/log.h"
#include "platform/prefs.h"

namespace numivo {

namespace {

namespace fs = std::filesystem;

// STRICT matters: in a plain table a column declared ANY has numeric affinity and would turn the
// text "123" into an integer.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT";
constexpr int kOurUserVersion = 1;
// Starting up may wait for another game starting on the same file. Once the game plays, a write
// never waits on the frame (it is kept and tried again when the file is busy); a read waits a
// little for another program's brief hold, as a read has no later to come back to.
constexpr int kStartUpWaitMs = 2000;
constexpr int kReadWaitMs = 200;
// When the game ends, the writes still waiting get this long to land.
constexpr int kLastTryMs = 300;
// Files SQLite keeps beside the database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Resets a statement when a call is done with it, whatever path it leaves by, so that no read
// keeps a transaction open and no bound view outlives the call.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return s_; }

  private:
    sqlite3_stmt* s_;
};

// How long the connection waits for a busy file, for one step; reads wait kReadWaitMs otherwise.
class Waiting {
public:
    Waiting(sqlite3* db, int ms) : db_(db) { sqlite3_busy_timeout(db_, ms); }
    ~Waiting() { sqlite3_busy_timeout(db_, kReadWaitMs); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    sqlite3* db_;
};

// Outside text (keys, SQLite's reports) in a message: one line, of bounded length.
std::string OneLine(std::string_view text) {
    constexpr std::size_t kMax = 160;
    std::string out;
    for (char c : text.substr(0, kMax)) {
        if (c == '\n') {
            if (!out.empty() && out.back() != ' ') out += "; ";
        } else {
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
        }
    }
    if (text.size() > kMax) out += "...";
    return out;
}

// An empty string_view may carry a null pointer, which SQLite would bind as NULL instead of "".
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    return sqlite3_bind_text64(s, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (!p) return {};
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

// What Open found in the file at the path.
enum class Finding {
    Ours,        // our table, our mark (or no mark yet)
    Empty,       // no tables and no mark: a new or 0-byte file, to be initialised
    NotOurs,     // garbage or another program's database: set it aside
    Damaged,     // damaged pages, maybe in our table: set it aside with what still reads back
    CannotOpen,  // the file, its log or its folder cannot be opened as they are: read it as it is
    Unusable,    // a failure that says nothing about the file (in use, out of memory): leave it be
};

struct Inspection {
    Finding finding = Finding::Unusable;
    std::string reason;
    bool needsMark = false;  // our table without our user_version yet
};

// Only errors that prove the file itself is bad may send it aside; a file that cannot be opened,
// a busy lock or an I/O hiccup must never cost the player their save.
Finding FindingForError(int rc) {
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
        default:
            return Finding::Unusable;
    }
}

std::string ErrorText(sqlite3* db, int rc) {
    // SQLite's own words for it ("attempt to write a readonly database") hide what is read-only.
    if (rc == SQLITE_READONLY_DIRECTORY) return "its folder cannot be written";
    std::string text = sqlite3_errstr(rc);
    if (!db) return text;
    if (text != sqlite3_errmsg(db)) text += std::string(": ") + sqlite3_errmsg(db);
    // What the system said, for a file that could not be opened.
    if (int error = sqlite3_system_errno(db); error != 0 && (rc & 0xff) != SQLITE_CORRUPT)
        text += std::string(" (") + std::strerror(error) + ")";
    return text;
}

Inspection ErrorInspection(sqlite3* db, int rc) {
    return {FindingForError(rc), ErrorText(db, rc), false};
}

// Runs a query whose first row's first column is wanted. Returns the SQLite result code.
int QueryFirst(sqlite3* db, const char* sql, std::int64_t* intOut, std::string* textOut) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement s(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        if (intOut) *intOut = sqlite3_column_int64(s.get(), 0);
        if (textOut) *textOut = ColumnText(s.get(), 0);
        return SQLITE_OK;
    }
    if (rc == SQLITE_DONE) {
        if (intOut) *intOut = 0;
        if (textOut) textOut->clear();
        return SQLITE_OK;
    }
    return rc;
}

// True when the prefs table has exactly our shape: STRICT, a rowid table, a non-null text primary
// key and an untyped value.
int PrefsTableIsOurs(sqlite3* db, bool* ours) {
    *ours = false;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT type, ncol, wr, strict FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs'",
        -1, &raw, nullptr);
    Statement list(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(list.get());
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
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
    rc = QueryFirst(db, "SELECT count(*) FROM sqlite_schema WHERE substr(name, 1, 7) <> 'sqlite_'", &objects,
                    nullptr);
    if (rc != SQLITE_OK) return ErrorInspection(db, rc);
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
    rc = QueryFirst(db, "PRAGMA quick_check(1)", nullptr, &check);
    if (rc != SQLITE_OK) return ErrorInspection(db, rc);
    if (check != "ok") return {Finding::Damaged, OneLine(check), false};
    return {Finding::Ours, {}, userVersion == 0};
}

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

bool PathTaken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Where a file set aside went, for the one line that tells the player.
struct SetAsideNote {
    std::string target;
    std::string lost;  // companions that could not be kept, said after the rest
};

// Renames the file and its companions to "<path>.unreadable-<stamp>[-n]". Says nothing when it
// works: the caller's line tells what came of it.
std::optional<SetAsideNote> SetAside(const std::string& path, const std::string& reason) {
    const std::string base = path + ".unreadable-" + Stamp();
    std::string target = base;
    auto taken = [](const std::string& t) {
        if (PathTaken(t)) return true;
        for (const char* suffix : kCompanionSuffixes)
            if (PathTaken(t + suffix)) return true;
        return false;
    };
    for (int n = 2; taken(target); ++n) {
        if (n > 1000) {
            LogError("cannot set aside the unreadable preference file " + path + ": too many earlier copies");
            return std::nullopt;
        }
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        LogError("the preference file " + path + " cannot be read (" + OneLine(reason) +
                 ") and cannot be moved to " + target + ": " + ec.message());
        return std::nullopt;
    }
    SetAsideNote note{target, {}};
    for (const char* suffix : kCompanionSuffixes) {
        const std::string companion = path + suffix;
        if (!PathTaken(companion)) continue;
        fs::rename(companion, target + suffix, ec);
        if (!ec) continue;
        // A stale journal beside the fresh store would be replayed into it: it must go.
        std::error_code removeEc;
        fs::remove(companion, removeEc);
        if (removeEc) {
            LogError("the preference file " + path + " was moved to " + target + ", but its " + suffix +
                     " file cannot be moved or removed: " + removeEc.message());
            return std::nullopt;
        }
        note.lost += std::string(" (its ") + suffix + " file could not be kept)";
    }
    return note;
}

// A value as a store may hold it (text, or an integer in 32-bit range), else nothing.
std::optional<PrefValue> StorableValue(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_TEXT:
            return PrefValue(ColumnText(s, column));
        case SQLITE_INTEGER: {
            std::int64_t v = sqlite3_column_int64(s, column);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max())
                return PrefValue(static_cast<std::int32_t>(v));
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// What still reads back from a damaged store of ours.
struct Salvage {
    std::vector<PrefEntry> records;
    std::size_t unreadable = 0;  // keys the index lists whose records could not be read
};

// Rowids are 64-bit; the search for the far side of a damaged page steps over the whole range.
std::int64_t StepOn(std::int64_t from, std::uint64_t by) {
    const std::uint64_t room = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) -
                               static_cast<std::uint64_t>(from);
    return by >= room ? std::numeric_limits<std::int64_t>::max()
                      : static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + by);
}

// Reads every record of our table that still reads back. The table is scanned by itself in rowid
// order (a damaged index loses nothing); where a scan stops at a damaged page, the first rowid from
// which a new scan gets on is found past it (steps that double, then halve) and scanning goes on
// from there, so one bad page costs only the records on it.
Salvage SalvageRecords(sqlite3* db) {
    Salvage out;
    bool ours = false;
    if (PrefsTableIsOurs(db, &ours) != SQLITE_OK || !ours) return out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT rowid, key, value FROM prefs NOT INDEXED WHERE rowid >= ?1 ORDER BY rowid",
                           -1, &raw, nullptr) != SQLITE_OK)
        return out;
    Statement scan(raw);
    std::set<std::string, std::less<>> carried;
    // Scans from the rowid on; SQLITE_DONE at the table's end, else the error it stopped at.
    auto scanFrom = [&](std::int64_t from, std::optional<std::int64_t>& last) {
        StatementUse use(scan.get());
        sqlite3_bind_int64(use.get(), 1, from);
        int rc;
        while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
            last = sqlite3_column_int64(use.get(), 0);
            if (sqlite3_column_type(use.get(), 1) != SQLITE_TEXT) continue;
            std::string key = ColumnText(use.get(), 1);
            std::optional<PrefValue> value = StorableValue(use.get(), 2);
            if (value && carried.insert(key).second)
                out.records.push_back({std::move(key), std::move(*value)});
        }
        return rc;
    };
    auto getsOn = [&](std::int64_t from) {
        StatementUse use(scan.get());
        sqlite3_bind_int64(use.get(), 1, from);
        const int rc = sqlite3_step(use.get());
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    };
    constexpr int kDamagedSpells = 64;  // beyond this many bad pages, what is left is not worth the wait
    std::int64_t from = std::numeric_limits<std::int64_t>::min();
    for (int spell = 0; spell < kDamagedSpells; ++spell) {
        std::optional<std::int64_t> last;
        if (scanFrom(from, last) == SQLITE_DONE) break;
        std::int64_t bad = last ? StepOn(*last, 1) : from;  // a scan from here stops at once
        std::int64_t good = bad;
        bool found = false;
        for (std::uint64_t step = 1;; step = std::min<std::uint64_t>(step * 2, std::uint64_t{1} << 62)) {
            good = StepOn(bad, step);
            if (getsOn(good)) {
                found = true;
                break;
            }
            if (good == std::numeric_limits<std::int64_t>::max()) break;
            bad = good;
        }
        if (!found) break;
        while (static_cast<std::uint64_t>(good) - static_cast<std::uint64_t>(bad) > 1) {
            const std::int64_t mid =
                StepOn(bad, (static_cast<std::uint64_t>(good) - static_cast<std::uint64_t>(bad)) / 2);
            (getsOn(mid) ? good : bad) = mid;
        }
        from = good;
    }
    // The keys index tells how many were lost, when it reads to its end.
    raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1", -1, &raw,
                           nullptr) == SQLITE_OK) {
        Statement keys(raw);
        std::size_t missing = 0;
        int rc;
        while ((rc = sqlite3_step(keys.get())) == SQLITE_ROW)
            if (!carried.count(ColumnText(keys.get(), 0))) ++missing;
        if (rc == SQLITE_DONE) out.unreadable = missing;
    }
    return out;
}

// The one line about a file set aside.
std::string SetAsideLine(const std::string& path, const std::string& reason, const SetAsideNote& note,
                         const std::optional<Salvage>& salvage) {
    if (!salvage)
        return "the preference file " + path + " is not readable as our store (" + OneLine(reason) +
               "); moved it to " + note.target + " and started a fresh store" + note.lost;
    std::string carried;
    const std::size_t n = salvage->records.size();
    if (n == 0) {
        carried = ": none of its records reads back";
    } else {
        carried =
            " with the " + std::to_string(n) + (n == 1 ? " record" : " records") + " that still read back";
    }
    if (salvage->unreadable > 0)
        carried += " (" + std::to_string(salvage->unreadable) + " could not be read)";
    return "the preference file " + path + " is damaged (" + OneLine(reason) + "); moved it to " +
           note.target + " and started a fresh store" + carried + note.lost;
}

struct Connection {
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
};

// How a connection opens the file. A store that cannot be written is still read: through SQLite's
// locks where it can be (its log is read too), else as a file that nothing changes, which needs
// neither a log nor the shared-memory index beside it (a read-only folder without them, a log that
// cannot be opened) and reads the main file as it was last checkpointed.
enum class Access { ReadWrite, ReadOnly, AsItIs };

std::string FileUri(const fs::path& file, Access access) {
    std::string uri = "file:";
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return uri + (access == Access::ReadOnly ? "?mode=ro" : "?immutable=1");
}

Connection OpenConnection(const fs::path& file, Access access = Access::ReadWrite) {
    Connection c;
    if (access == Access::ReadWrite) {
        // The absolute path keeps names such as ":memory:" or "file:..." from being read as
        // anything but a file.
        c.rc = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    } else {
        c.rc = sqlite3_open_v2(FileUri(file, access).c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                               nullptr);
    }
    if (c.db) {
        sqlite3_extended_result_codes(c.db, 1);
        sqlite3_busy_timeout(c.db, kStartUpWaitMs);
        // Closing must not checkpoint a file that may turn out to be another program's.
        sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    return c;
}

// Opens a connection (kept in *db, to be closed by its owner) and looks at the file through it.
Inspection Connect(sqlite3** db, const fs::path& file, Access access) {
    Connection c = OpenConnection(file, access);
    *db = c.db;
    if (c.rc != SQLITE_OK)
        return {PathTaken(file) ? FindingForError(c.rc) : Finding::Unusable, ErrorText(c.db, c.rc), false};
    return Inspect(c.db);
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        *error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Two games starting together on a file in a rollback journal both ask for the switch to WAL, and
// SQLite answers one of them "busy" at once rather than let the two wait on each other: that one
// asks again, within the start-up's time.
bool SwitchToWal(sqlite3* db) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartUpWaitMs);
    for (;;) {
        std::string mode;
        int rc = QueryFirst(db, "PRAGMA journal_mode=WAL", nullptr, &mode);
        if (rc == SQLITE_OK) return mode == "wal";
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp) return false;
        sqlite3_sleep(5);
    }
}

// A record already in the fresh store (another game's, set since) is newer than the one carried.
bool InsertCarried(sqlite3* db, const std::vector<PrefEntry>& carried, std::string* error) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO NOTHING", -1, &raw, nullptr);
    Statement insert(raw);
    for (const PrefEntry& e : carried) {
        if (rc != SQLITE_OK) break;
        StatementUse use(insert.get());
        BindText(use.get(), 1, e.key);
        if (const auto* text = std::get_if<std::string>(&e.value)) {
            BindText(use.get(), 2, *text);
        } else {
            sqlite3_bind_int64(use.get(), 2, std::get<std::int32_t>(e.value));
        }
        rc = sqlite3_step(use.get());
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) return true;
    *error = std::string("cannot carry the records over: ") + sqlite3_errmsg(db);
    return false;
}

// Makes the table and the mark of a file found empty, or marks our table found without it. Two
// games starting together both find a new file empty: the file is looked at again under the write
// lock, so the second one finds the first one's table and leaves it be.
// The records carried from a damaged store go in with the table, in the same transaction.
bool SetUpSchema(sqlite3* db, const std::vector<PrefEntry>& carried, std::string* error) {
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
    const Inspection again = Inspect(db);
    bool ok = true;
    if (again.finding == Finding::Empty) {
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
    if (ok && Exec(db, "COMMIT", error)) return true;
    std::string ignored;
    Exec(db, "ROLLBACK", &ignored);
    return false;
}

}  // namespace

struct SqlitePreferenceStore::Impl {
    sqlite3* db = nullptr;
    std::string path;  // as given, for messages
    Statement get, upsert, remove, has, all, begin, commit, rollback;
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

    ~Impl() {
        for (Statement* s : {&get, &upsert, &remove, &has, &all, &begin, &commit, &rollback}) s->reset();
        if (db) sqlite3_close_v2(db);
    }

    bool PrepareAll() {
        return Prepare("SELECT value FROM prefs WHERE key = ?1", get) &&
               Prepare(
                   "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                   upsert) &&
               Prepare("DELETE FROM prefs WHERE key = ?1", remove) &&
               Prepare("SELECT 1 FROM prefs WHERE key = ?1", has) &&
               Prepare("SELECT key, value FROM prefs ORDER BY key", all) &&
               Prepare("BEGIN IMMEDIATE", begin) && Prepare("COMMIT", commit) &&
               Prepare("ROLLBACK", rollback);
    }

    bool Prepare(const char* sql, Statement& out) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        if (rc != SQLITE_OK) {
            LogError("cannot use the preference store " + path + ": " + sqlite3_errmsg(db));
            return false;
        }
        return true;
    }

    void ReadFailed(int rc) const {
        if (!readFailing)
            LogError("cannot read the preference store " + path + " (" + sqlite3_errstr(rc) +
                     "); values read as their defaults");
        readFailing = true;
    }

    void WriteDone(int rc, std::string_view what, std::string_view key) {
        if (rc == SQLITE_DONE) {
            writeFailing = false;
            return;
        }
        if (!writeFailing)
            LogError("cannot " + std::string(what) + " the preference \"" + OneLine(key) + "\" in " + path +
                     ": " + sqlite3_errmsg(db) + " (further failures are not reported until a save works)");
        writeFailing = true;
    }

    // The value in the current row's given column, when it is one a store may hold. A hand-edited
    // file may hold anything: an integer out of 32-bit range, a real, a blob, NULL.
    std::optional<PrefValue> ValueAt(sqlite3_stmt* s, int column, std::string_view key) const {
        std::optional<PrefValue> value = StorableValue(s, column);
        if (value) return value;
        if (sqlite3_column_type(s, column) == SQLITE_INTEGER)
            WarnKey(key,
                    "holds " + std::to_string(sqlite3_column_int64(s, column)) + ", beyond the 32-bit range");
        else
            WarnKey(key, "holds a value that is neither text nor an integer");
        return std::nullopt;
    }

    void WarnKey(std::string_view key, const std::string& what) const {
        if (warnedKeys.count(key)) return;
        warnedKeys.emplace(key);
        LogWarning("the preference \"" + OneLine(key) + "\" in " + path + " " + what +
                   "; it reads as the default");
    }

    const Unsaved* FindUnsaved(std::string_view key) const {
        for (const Unsaved& u : unsaved)
            if (u.key == key) return &u;
        return nullptr;
    }

    void KeepUnsaved(std::string_view key, std::optional<PrefValue> value) {
        auto it =
            std::find_if(unsaved.begin(), unsaved.end(), [&](const Unsaved& u) { return u.key == key; });
        if (it != unsaved.end()) unsaved.erase(it);
        unsaved.push_back({std::string(key), std::move(value)});
    }

    std::optional<PrefValue> Read(std::string_view key) const {
        if (const Unsaved* u = FindUnsaved(key)) return u->value;
        StatementUse use(get.get());
        BindText(use.get(), 1, key);
        int rc = sqlite3_step(use.get());
        if (rc == SQLITE_ROW) {
            readFailing = false;
            return ValueAt(use.get(), 0, key);
        }
        if (rc != SQLITE_DONE) {
            ReadFailed(rc);
        } else {
            readFailing = false;
        }
        return std::nullopt;
    }

    // A set (a value) or a delete (none).
    int WriteNow(std::string_view key, const std::optional<PrefValue>& value) {
        StatementUse use(value ? upsert.get() : remove.get());
        BindText(use.get(), 1, key);
        if (value) {
            if (const auto* text = std::get_if<std::string>(&*value)) {
                BindText(use.get(), 2, *text);
            } else {
                sqlite3_bind_int64(use.get(), 2, std::get<std::int32_t>(*value));
            }
        }
        return sqlite3_step(use.get());
    }

    static bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

    void Put(std::string_view key, std::optional<PrefValue> value) {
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

    void SayBusy() {
        if (busySaid) return;
        busySaid = true;
        LogWarning("the preference store " + path +
                   " is busy (another program holds it): the game keeps its changes and saves them "
                   "once it is free");
    }

    // Writes every waiting value in one transaction, waiting at most waitMs for the file. True when
    // none waits any more. A failure other than a busy file (a full disk) drops them, as it drops
    // a single set, with one message.
    bool Flush(int waitMs) {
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
                LogError("cannot save " + std::to_string(unsaved.size()) + " changes in " + path + ": " +
                         error + " (further failures are not reported until a save works)");
            writeFailing = true;
        } else {
            writeFailing = false;
        }
        unsaved.clear();
        busySaid = false;
        return true;
    }

    // The one line at the end about the writes that never found the file free.
    void SayNotWritten() const {
        std::string keys;
        for (const Unsaved& u : unsaved) keys += (keys.empty() ? "" : ", ") + OneLine(u.key);
        LogError("the preference store " + path + " is still busy: " + std::to_string(unsaved.size()) +
                 (unsaved.size() == 1 ? " change was" : " changes were") + " not written (" + OneLine(keys) +
                 ")");
    }
};

SqlitePreferenceStore::SqlitePreferenceStore(std::unique_ptr<Impl> impl, std::string path)
    : impl_(std::move(impl)), path_(std::move(path)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    if (!impl_->readOnly && !impl_->Flush(kLastTryMs)) impl_->SayNotWritten();
    Checkpoint();
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path) {
    if (path.empty()) {
        LogError("the preference store needs a file path");
        return nullptr;
    }
    std::error_code ec;
    const fs::path file = fs::absolute(path, ec);
    if (ec) {
        LogError("cannot make a preference store at " + path + ": " + ec.message());
        return nullptr;
    }
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            LogError("cannot make a preference store at " + path + ": its folder cannot be created (" +
                     ec.message() + ")");
            return nullptr;
        }
    }
    if (fs::is_directory(file, ec)) {
        LogError("cannot make a preference store at " + path + ": it is a folder");
        return nullptr;
    }

    // At most one file is set aside: if the fresh file is not usable either, nothing more can help.
    std::optional<SetAsideNote> aside;
    std::string asideReason;
    std::optional<Salvage> salvage;  // set when the file set aside was damaged
    // The line about the file set aside comes once the fresh store is made, or before the reason
    // it could not be.
    auto tellAside = [&] {
        if (aside) LogWarning(SetAsideLine(path, asideReason, *aside, salvage));
        aside.reset();
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto impl = std::make_unique<Impl>();
        impl->path = path;
        Inspection found = Connect(&impl->db, file, Access::ReadWrite);
        // Why the game cannot write the store, when it can only read it.
        std::string unwritable;
        if (found.finding == Finding::CannotOpen && PathTaken(file)) {
            // The file is there, and nothing says it is not ours: it is read as it is and left
            // where it is.
            unwritable = OneLine(found.reason);
            for (Access access : {Access::ReadOnly, Access::AsItIs}) {
                auto reader = std::make_unique<Impl>();
                reader->path = path;
                Inspection seen = Connect(&reader->db, file, access);
                if (seen.finding == Finding::CannotOpen && access != Access::AsItIs) continue;
                impl = std::move(reader);
                found = seen;
                if (access == Access::AsItIs && fs::file_size(path + "-wal", ec) > 0 && !ec)
                    unwritable += "; its latest changes wait in a log that cannot be opened";
                break;
            }
            if (found.finding != Finding::Ours) {
                tellAside();
                // Read as it is, a file may look half-written or damaged when it is not: it is
                // never set aside on that word.
                std::string what = "the preference file " + path + " cannot be opened (" + unwritable + ")";
                if (found.finding == Finding::Empty) {
                    what += " and holds nothing";
                } else if (found.finding == Finding::Damaged || found.finding == Finding::NotOurs) {
                    what += " and does not read as our store (" + OneLine(found.reason) + ")";
                }
                LogError(what + "; it is left as it is");
                return nullptr;
            }
        } else if (found.finding == Finding::Ours && sqlite3_db_readonly(impl->db, "main") == 1) {
            unwritable = "the file or its folder is read-only";
        }
        if (!unwritable.empty()) {
            impl->readOnly = true;
            sqlite3_busy_timeout(impl->db, kReadWaitMs);
            tellAside();
            LogWarning("the preference store " + path + " can be read but not written (" + unwritable +
                       "): the game plays on the records it holds, and progress will not be kept");
            if (!impl->PrepareAll()) return nullptr;
            return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(std::move(impl), path));
        }

        if ((found.finding == Finding::NotOurs || found.finding == Finding::Damaged) && attempt == 0) {
            // Whatever still reads back goes into the fresh store; the original is kept as it was.
            if (found.finding == Finding::Damaged) salvage = SalvageRecords(impl->db);
            impl.reset();  // closes the file before it is renamed
            aside = SetAside(path, found.reason);
            if (!aside) return nullptr;
            asideReason = found.reason;
            continue;
        }
        if (found.finding != Finding::Ours && found.finding != Finding::Empty) {
            tellAside();
            LogError("cannot make a preference store at " + path + ": " + OneLine(found.reason));
            return nullptr;
        }

        sqlite3* db = impl->db;
        std::string error;
        // WAL before the table exists, so that the new file starts in WAL.
        if (!SwitchToWal(db))
            LogWarning("the preference store " + path +
                       " cannot use a write-ahead log; it keeps working with a rollback journal");
        const std::vector<PrefEntry> none;
        const std::vector<PrefEntry>& carried = salvage ? salvage->records : none;
        if (found.finding == Finding::Empty || found.needsMark || !carried.empty()) {
            if (!SetUpSchema(db, carried, &error)) {
                tellAside();
                LogError("cannot make a preference store at " + path + ": " + OneLine(error));
                return nullptr;
            }
        }
        tellAside();
        if (!Exec(db, "PRAGMA synchronous=NORMAL", &error))
            LogWarning("the preference store " + path + " keeps its default synchronous mode: " + error);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        sqlite3_busy_timeout(db, kReadWaitMs);
        if (!impl->PrepareAll()) return nullptr;
        return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(std::move(impl), path));
    }
    return nullptr;
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::optional<PrefValue> v = impl_->Read(key);
    if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(std::move(*v));
    return std::string(defaultValue);
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    impl_->Put(key, PrefValue(std::string(value)));
}

std::int32_t SqlitePreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::optional<PrefValue> v = impl_->Read(key);
    if (v && std::holds_alternative<std::int32_t>(*v)) return std::get<std::int32_t>(*v);
    return defaultValue;
}

void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    impl_->Put(key, PrefValue(value));
}

bool SqlitePreferenceStore::HasKey(std::string_view key) const {
    if (const Impl::Unsaved* u = impl_->FindUnsaved(key)) return u->value.has_value();
    StatementUse use(impl_->has.get());
    BindText(use.get(), 1, key);
    int rc = sqlite3_step(use.get());
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) impl_->ReadFailed(rc);
    return false;
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
    impl_->Put(key, std::nullopt);
}

std::vector<PrefEntry> SqlitePreferenceStore::Entries() const {
    std::vector<PrefEntry> out;
    StatementUse use(impl_->all.get());
    int rc;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
        std::string key = ColumnText(use.get(), 0);
        // A value no store could have written is left out, as Get leaves it out.
        if (std::optional<PrefValue> v = impl_->ValueAt(use.get(), 1, key))
            out.push_back({std::move(key), std::move(*v)});
    }
    if (rc != SQLITE_DONE) impl_->ReadFailed(rc);
    // Keys come in byte order from SQLite as from std::string's comparison.
    for (const Impl::Unsaved& u : impl_->unsaved) {
        auto it = std::lower_bound(out.begin(), out.end(), u.key,
                                   [](const PrefEntry& e, const std::string& key) { return e.key < key; });
        const bool there = it != out.end() && it->key == u.key;
        if (!u.value) {
            if (there) out.erase(it);
        } else if (there) {
            it->value = *u.value;
        } else {
            out.insert(it, {u.key, *u.value});
        }
    }
    return out;
}

void SqlitePreferenceStore::Pump() {
    if (impl_->readOnly || impl_->unsaved.empty()) return;
    impl_->Flush(0);
}

void SqlitePreferenceStore::Checkpoint() {
    if (impl_->readOnly) return;
    impl_->Flush(0);
    int rc;
    {
        // Not on the frame's time either: a checkpoint that finds the file busy is made at the next.
        Waiting noWait(impl_->db, 0);
        rc = sqlite3_wal_checkpoint_v2(impl_->db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        impl_->checkpointFailing = false;
        return;
    }
    // Nothing is lost: the log keeps every commit and the next checkpoint moves it over. A file
    // busy with another program's reading or writing is not worth a line.
    if (Impl::IsBusy(rc)) return;
    if (!impl_->checkpointFailing)
        LogWarning("cannot checkpoint the preference store " + path_ + ": " + sqlite3_errmsg(impl_->db));
    impl_->checkpointFailing = true;
}

}  // namespace numivo
