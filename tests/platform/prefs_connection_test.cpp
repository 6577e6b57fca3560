// The SQLite store's connections on their own: the read-only ways in name the file by a URI, in
// which a path's "%", "?" and "#" would mean something else; a store under such a folder must be
// found through every way in all the same.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/prefs.h"
#include "platform/prefs_sqlite_open.h"
#include "platform/prefs_sqlite_statement.h"

using namespace numivo;
using namespace numivo::prefs_detail;
namespace fs = std::filesystem;

TEST(PrefsConnection, EveryWayInFindsTheStoreWhateverItsPathHolds) {
    const fs::path dir = fs::path(testing::TempDir()) / ("numivo-connection-" + std::to_string(getpid()));
    struct Case {
        const char* folder;
    };
    const Case cases[] = {{"plain"}, {"100% sure"}, {"what?now"}, {"#1 %41 ?mode=rw#x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path file = dir / c.folder / "prefs.sqlite";
        {
            std::unique_ptr<SqlitePreferenceStore> store = SqlitePreferenceStore::Open(file.string());
            ASSERT_NE(store, nullptr);
            store->SetString("greeting", "hello");
            store->SetInt("best", 2048);
        }  // closing moves everything into the main file, which is all a file read as it is shows
        const std::pair<Access, const char*> ways[] = {
            {Access::ReadWrite, "read-write"}, {Access::ReadOnly, "read-only"}, {Access::AsItIs, "as it is"}};
        for (const auto& [access, way] : ways) {
            SCOPED_TRACE(way);
            sqlite3* db = nullptr;
            Inspection found = Connect(&db, file, access);
            ASSERT_NE(db, nullptr);
            EXPECT_EQ(found.finding, Finding::Ours) << found.reason;
            std::string greeting;
            std::int64_t best = 0;
            EXPECT_EQ(QueryFirst(db, "SELECT value FROM prefs WHERE key = 'greeting'", nullptr, &greeting),
                      SQLITE_OK);
            EXPECT_EQ(QueryFirst(db, "SELECT value FROM prefs WHERE key = 'best'", &best, nullptr),
                      SQLITE_OK);
            EXPECT_EQ(greeting, "hello");
            EXPECT_EQ(best, 2048);
            sqlite3_close_v2(db);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
