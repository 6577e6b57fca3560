// The preference store's own look at a file and its schema: what a file holds (our table, nothing,
// another program's database, damaged pages) told without writing to it, and the table, its mark
// and the write-ahead log made. Depends on SQLite, prefs_sqlite_statement.h and prefs.h.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/prefs.h"

namespace numivo::prefs_detail {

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
Finding FindingForError(int rc);

// SQLite's words for a failure, with what the system said where it says more.
std::string ErrorText(sqlite3* db, int rc);

// True when the prefs table has exactly our shape: STRICT, a rowid table, a non-null text primary
// key and an untyped value.
int PrefsTableIsOurs(sqlite3* db, bool* ours);

// Looks at the file without writing to it, so that another program's database is set aside exactly
// as it was.
Inspection Inspect(sqlite3* db);

// Two games starting together on a file in a rollback journal both ask for the switch to WAL, and
// SQLite answers one of them "busy" at once rather than let the two wait on each other: that one
// asks again, within the start-up's time.
bool SwitchToWal(sqlite3* db);
// The other way, for a file system without memory shared between connections (the browser's): a
// file that arrives in WAL (one the desktop wrote) is moved back into a rollback journal, its log
// folded into it, asking again while busy as SwitchToWal does.
bool SwitchToRollbackJournal(sqlite3* db);

// Makes the table and the mark of a file found empty, or marks our table found without it. Two
// games starting together both find a new file empty: the file is looked at again under the write
// lock, so the second one finds the first one's table and leaves it be.
// The records carried from a damaged store go in with the table, in the same transaction.
bool SetUpSchema(sqlite3* db, const std::vector<PrefEntry>& carried, std::string* error);

}  // namespace numivo::prefs_detail
