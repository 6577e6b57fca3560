// The preference store's own SQLite helpers: statements that finalise and reset themselves, how
// long a connection waits for a busy file, binding and reading text, one-row queries, and the
// values a store may hold. Depends on SQLite and prefs.h (PrefValue).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace numivo::prefs_detail {

// Starting up may wait for another game starting on the same file. Once the game plays, a write
// never waits on the frame (it is kept and tried again when the file is busy); a read waits a
// little for another program's brief hold, as a read has no later to come back to.
constexpr int kStartUpWaitMs = 2000;
constexpr int kReadWaitMs = 200;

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
std::string OneLine(std::string_view text);

// An empty string_view may carry a null pointer, which SQLite would bind as NULL instead of "".
int BindText(sqlite3_stmt* s, int index, std::string_view text);

std::string ColumnText(sqlite3_stmt* s, int column);

// Runs a query whose first row's first column is wanted. Returns the SQLite result code.
int QueryFirst(sqlite3* db, const char* sql, std::int64_t* intOut, std::string* textOut);

// Runs statements that return no rows; false with SQLite's message in *error when one fails.
bool Exec(sqlite3* db, const char* sql, std::string* error);

// A value as a store may hold it (text, or an integer in 32-bit range), else nothing.
std::optional<PrefValue> StorableValue(sqlite3_stmt* s, int column);

}  // namespace numivo::prefs_detail
