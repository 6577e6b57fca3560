// The preference store's own rescue of a file that is not readable as our store: what still reads
// back from a damaged one, the file and its companions renamed aside with a timestamp, and the one
// line that tells the player. Depends on SQLite, the file system and prefs.h.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs.h"

namespace numivo::prefs_detail {

// What still reads back from a damaged store of ours.
struct Salvage {
    std::vector<PrefEntry> records;
    std::size_t unreadable = 0;  // keys the index lists whose records could not be read
};

// Reads every record of our table that still reads back. The table is scanned by itself in rowid
// order (a damaged index loses nothing); where a scan stops at a damaged page, the first rowid from
// which a new scan gets on is found past it (steps that double, then halve) and scanning goes on
// from there, so one bad page costs only the records on it.
Salvage SalvageRecords(sqlite3* db);

// Where a file set aside went, for the one line that tells the player.
struct SetAsideNote {
    std::string target;
    std::string lost;  // companions that could not be kept, said after the rest
};

// Renames the file and its companions to "<path>.unreadable-<stamp>[-n]". Says nothing when it
// works: the caller's line tells what came of it.
std::optional<SetAsideNote> SetAside(const std::string& path, const std::string& reason);

// The one line about a file set aside.
std::string SetAsideLine(const std::string& path, const std::string& reason, const SetAsideNote& note,
                         const std::optional<Salvage>& salvage);

}  // namespace numivo::prefs_detail
