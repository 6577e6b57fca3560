// Connections to the store's file (see prefs_sqlite_open.h).
#include "platform/prefs_sqlite_open.h"

#include <string>
#include <system_error>

#include "platform/prefs_sqlite_statement.h"

namespace numivo::prefs_detail {

namespace {

namespace fs = std::filesystem;

struct Connection {
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
};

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

}  // namespace

bool PathTaken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

Inspection Connect(sqlite3** db, const fs::path& file, Access access) {
    Connection c = OpenConnection(file, access);
    *db = c.db;
    if (c.rc != SQLITE_OK)
        return {PathTaken(file) ? FindingForError(c.rc) : Finding::Unusable, ErrorText(c.db, c.rc), false};
    return Inspect(c.db);
}

}  // namespace numivo::prefs_detail
