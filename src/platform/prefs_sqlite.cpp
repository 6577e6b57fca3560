// The preference store on SQLite: one STRICT table of key -> value whose value column keeps its
// type (text or integer), in WAL mode with synchronous=NORMAL. Every statement runs in autocommit,
// so each set or delete is durable in the WAL before it returns; a process kill cannot lose it and
// a torn write cannot corrupt the file. While another program holds the file's write lock, a set
// does not wait for it on the frame: it is kept in memory (reads see it) and written, with every
// other one kept, in one transaction at the store's next turn that finds the file free.
//
// Here: opening the store (the read-only path and setting a bad file aside decided), reads, single
// writes and the checkpoint. Depends on SQLite and the store's own pieces: prefs_sqlite_statement.h
// (statement helpers), prefs_sqlite_schema.h (what a file holds, our table made),
// prefs_sqlite_open.h (connections), prefs_sqlite_salvage.h (a bad file set aside with what still
// reads back), prefs_sqlite_impl.h (what a store holds; its waiting writes are in
// prefs_sqlite_queue.cpp).
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/prefs_sqlite_impl.h"
#include "platform/prefs_sqlite_open.h"
#include "platform/prefs_sqlite_salvage.h"
#include "platform/prefs_sqlite_schema.h"
#include "platform/prefs_sqlite_statement.h"

namespace numivo {

using namespace prefs_detail;

namespace {

namespace fs = std::filesystem;

// When the game ends, the writes still waiting get this long to land.
constexpr int kLastTryMs = 300;

// A write-ahead log keeps its index in memory shared between the connections to the file; the
// browser's file system has none to give (each mapping of a file there is a copy of its own), so
// the web build's store keeps SQLite's rollback journal, and a file written by the desktop in WAL
// is moved back to one when it opens (one tab is one game, and nothing else reads the file
// meanwhile). Said once a run.
#if defined(__EMSCRIPTEN__)
constexpr bool kWriteAheadLog = false;
#else
constexpr bool kWriteAheadLog = true;
#endif

void SayRollbackJournal() {
    static bool said = false;
    if (said) return;
    said = true;
    LogInfo(
        "the preference store keeps a rollback journal here: this file system has no shared memory "
        "for a write-ahead log");
}

}  // namespace

SqlitePreferenceStore::Impl::~Impl() {
    for (Statement* s : {&get, &upsert, &remove, &has, &all, &begin, &commit, &rollback}) s->reset();
    if (db) sqlite3_close_v2(db);
}

bool SqlitePreferenceStore::Impl::PrepareAll() {
    return Prepare("SELECT value FROM prefs WHERE key = ?1", get) &&
           Prepare(
               "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               upsert) &&
           Prepare("DELETE FROM prefs WHERE key = ?1", remove) &&
           Prepare("SELECT 1 FROM prefs WHERE key = ?1", has) &&
           Prepare("SELECT key, value FROM prefs ORDER BY key", all) && Prepare("BEGIN IMMEDIATE", begin) &&
           Prepare("COMMIT", commit) && Prepare("ROLLBACK", rollback);
}

bool SqlitePreferenceStore::Impl::Prepare(const char* sql, Statement& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK) {
        LogError("cannot use the preference store " + path + ": " + sqlite3_errmsg(db));
        return false;
    }
    return true;
}

void SqlitePreferenceStore::Impl::ReadFailed(int rc) const {
    if (!readFailing)
        LogError("cannot read the preference store " + path + " (" + sqlite3_errstr(rc) +
                 "); values read as their defaults");
    readFailing = true;
}

namespace {
SqlitePreferenceStore::CommittedHook g_committedHook = nullptr;
}  // namespace

void SqlitePreferenceStore::SetCommittedHook(CommittedHook hook) {
    g_committedHook = hook;
}

void SqlitePreferenceStore::Impl::Committed() {
    if (g_committedHook) g_committedHook();
}

void SqlitePreferenceStore::Impl::WriteDone(int rc, std::string_view what, std::string_view key) {
    if (rc == SQLITE_DONE) {
        writeFailing = false;
        Committed();
        return;
    }
    if (!writeFailing)
        LogError("cannot " + std::string(what) + " the preference \"" + OneLine(key) + "\" in " + path +
                 ": " + sqlite3_errmsg(db) + " (further failures are not reported until a save works)");
    writeFailing = true;
}

std::optional<PrefValue> SqlitePreferenceStore::Impl::ValueAt(sqlite3_stmt* s, int column,
                                                              std::string_view key) const {
    std::optional<PrefValue> value = StorableValue(s, column);
    if (value) return value;
    if (sqlite3_column_type(s, column) == SQLITE_INTEGER)
        WarnKey(key,
                "holds " + std::to_string(sqlite3_column_int64(s, column)) + ", beyond the 32-bit range");
    else
        WarnKey(key, "holds a value that is neither text nor an integer");
    return std::nullopt;
}

void SqlitePreferenceStore::Impl::WarnKey(std::string_view key, const std::string& what) const {
    if (warnedKeys.count(key)) return;
    warnedKeys.emplace(key);
    LogWarning("the preference \"" + OneLine(key) + "\" in " + path + " " + what +
               "; it reads as the default");
}

std::optional<PrefValue> SqlitePreferenceStore::Impl::Read(std::string_view key) const {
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

int SqlitePreferenceStore::Impl::WriteNow(std::string_view key, const std::optional<PrefValue>& value) {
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
    // A named pipe or a device in the place of the file or of its logs would keep the opening
    // waiting for a writer that never comes (or read what is not a file): the store is not used.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path part = file.string() + suffix;
        const fs::file_type type = fs::status(part, ec).type();
        if (type == fs::file_type::fifo || type == fs::file_type::socket || type == fs::file_type::block ||
            type == fs::file_type::character) {
            LogError("cannot use the preference store at " + path + ": " + part.filename().string() +
                     " is a named pipe, socket or device, not a file");
            return nullptr;
        }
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
        if (!kWriteAheadLog) {
            SayRollbackJournal();
            if (!SwitchToRollbackJournal(db))
                LogWarning("the preference store " + path +
                           " stays in its write-ahead log: it cannot be moved to a rollback journal");
        } else if (!SwitchToWal(db))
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
