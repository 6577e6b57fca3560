// The preference store's own connections to its file: read-write as the game plays it, or, for a
// store that cannot be written, read-only through SQLite's locks or as a file that nothing changes;
// each one looked at through prefs_sqlite_schema.h as soon as it is open. Depends on SQLite and
// the file system.
#pragma once

#include <sqlite3.h>

#include <filesystem>

#include "platform/prefs_sqlite_schema.h"

namespace numivo::prefs_detail {

// Whether anything is at the path: a file, a folder, a link (even one that leads nowhere).
bool PathTaken(const std::filesystem::path& p);

// How a connection opens the file. A store that cannot be written is still read: through SQLite's
// locks where it can be (its log is read too), else as a file that nothing changes, which needs
// neither a log nor the shared-memory index beside it (a read-only folder without them, a log that
// cannot be opened) and reads the main file as it was last checkpointed.
enum class Access { ReadWrite, ReadOnly, AsItIs };

// Opens a connection (kept in *db, to be closed by its owner) and looks at the file through it.
Inspection Connect(sqlite3** db, const std::filesystem::path& file, Access access);

}  // namespace numivo::prefs_detail
