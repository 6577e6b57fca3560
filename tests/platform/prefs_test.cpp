/*
 * Runs the preference stores against real files: first what the memory and SQLite stores share,
 * then how the SQLite store treats its file through checkpoints, killed processes, failed writes,
 * foreign or damaged files, missing permissions and locks held by another connection. The fixtures
 * build on one that gives each test its own folder. Where a process must die, hit a file size
 * limit or lose its rights, a forked child does it and answers through its exit status. Messages
 * are captured from stderr and their lines counted, because a problem is expected to be told once
 * and not at each call.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs.h"

using namespace numivo;
namespace fs = std::filesystem;

namespace {

using Entry = std::pair<std::string, PrefValue>;

// Turns entries into pairs that can be compared with == and written as literals. The order is
// kept, so a comparison also checks the order in which the store lists its keys.
std::vector<Entry> AsPairs(const std::vector<PrefEntry>& entries) {
    std::vector<Entry> out;
    for (const PrefEntry& e : entries) out.emplace_back(e.key, e.value);
    return out;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// cares about the difference has to check existence as well.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The length comes from the view, so zero bytes inside the data are
// written like any others.
void WriteBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives the same bytes for the same seed on each run, so a failure can be repeated. The seed wraps
// modulo 2^32 and bits 16 to 23 become the byte: seed 1 steps to 1103527590, which shifted right
// by 16 is 0x41c6, so the first byte is 0xc6.
std::string Garbage(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Builds a database the way another program (or a hand edit) would, straight through SQLite.
void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Opening creates the file if there is none. An ASSERT leaves only the function it stands in,
    // here and in the other helpers, which is also why they return void.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before SQLite's buffer is freed, and the connection closed before the
    // check, so a failing statement leaves nothing open.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// In a STRICT table a column of type ANY keeps a value just as it was given, so the text "123"
// stays text; in an ordinary table it would be turned into a number. The text primary key gets an
// index of its own beside the table, which the page damage tests below rely on.
constexpr const char* kOurTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT;";

// Counts line ends, so a last line without one is not counted.
int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A fresh folder per test, removed afterwards.
class PrefsFolder : public testing::Test {
  protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Names of parameterised tests hold slashes, which would make nested folders. The process
        // number added below keeps test programs that run at the same time out of each other's
        // folder.
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::path(testing::TempDir()) / ("numivo-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name = "prefs.db") const { return (dir_ / name).string(); }
    // The files Open set aside, without their companions.
    std::vector<fs::path> SetAside() const {
        // A companion carries the set-aside name too, with its suffix behind it, so without the
        // filter one database could be counted up to four times. The list is sorted because a
        // folder is read in no fixed order.
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string n = e.path().filename().string();
            bool companion = n.ends_with("-wal") || n.ends_with("-shm") || n.ends_with("-journal");
            if (n.find(".unreadable-") != std::string::npos && !companion) out.push_back(e.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

// ---- the behaviour every store shares ---------------------------------------------------------

struct StoreKind {
    // Becomes the last part of the test's name, where gtest takes letters, digits and underscores.
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const std::string& path)> make;
};

// Runs each test below once for each kind of store, so a rule written here binds both. A store
// that cannot be made fails the setup, and gtest then skips the test's body.
class StoreContract : public PrefsFolder, public testing::WithParamInterface<StoreKind> {
  protected:
    void SetUp() override {
        PrefsFolder::SetUp();
        store_ = GetParam().make(Path());
        ASSERT_NE(store_, nullptr);
    }
    std::unique_ptr<PreferenceStore> store_;
};

TEST_P(StoreContract, ValuesRoundTripWithTheirType) {
    // The keys with quotes, a semicolon or a question mark would break or change a statement that
    // had them pasted into its text. The value with an inner zero needs the constructor that takes
    // a length: without the 3 it would end after "a".
    const std::vector<Entry> cases = {
        {"plain", PrefValue(std::string("hello"))},
        {"empty", PrefValue(std::string())},
        {"utf8", PrefValue(std::string("h\xc3\xa9llo w\xc3\xb6rld \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac"))},
        {"looks like a number", PrefValue(std::string("123"))},
        {"controls", PrefValue(std::string("line\nbreak\ttab\r"))},
        {"inner nul", PrefValue(std::string("a\0b", 3))},
        {"long", PrefValue(std::string(100000, 'z'))},
        {"zero", PrefValue(0)},
        {"negative", PrefValue(-1)},
        {"min", PrefValue(std::numeric_limits<std::int32_t>::min())},
        {"max", PrefValue(std::numeric_limits<std::int32_t>::max())},
        {"'", PrefValue(1)},
        {"\"", PrefValue(2)},
        {"'; DROP TABLE prefs; --", PrefValue(std::string("x"))},
        {"?1 %_* ) OR 1=1", PrefValue(3)},
        {"", PrefValue(std::string("empty key"))},
        {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", PrefValue(4)},
    };
    // All values are set before the first is read, so a key that overwrote another one would be
    // noticed in the second loop.
    for (const auto& [key, value] : cases) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            store_->SetString(key, *text);
        } else {
            store_->SetInt(key, std::get<std::int32_t>(value));
        }
    }
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(store_->HasKey(key));
        if (const auto* text = std::get_if<std::string>(&value)) {
            EXPECT_EQ(store_->GetString(key, "default"), *text);
            EXPECT_EQ(store_->GetInt(key, 77), 77);  // the other type reads as the default
        } else {
            EXPECT_EQ(store_->GetInt(key, 77), std::get<std::int32_t>(value));
            EXPECT_EQ(store_->GetString(key, "default"), "default");
        }
    }
    // Seventeen different keys must give seventeen entries: none merged, none listed twice.
    EXPECT_EQ(store_->Entries().size(), cases.size());

    // A view without storage is still the empty text, not a missing value.
    store_->SetString("null view", std::string_view{});
    // Such a view has a null data pointer, and SQLite binds a null pointer as NULL whatever length
    // comes with it. The default differs from the expected empty text, so a lost value would show.
    EXPECT_TRUE(store_->HasKey("null view"));
    EXPECT_EQ(store_->GetString("null view", "default"), "");
}

// A key has one value whatever its type. After each change the old type must read as its default,
// and the single entry at the end shows that no second record stayed behind under the key.
TEST_P(StoreContract, SettingTheOtherTypeReplacesTheValue) {
    store_->SetString("k", "text");
    store_->SetInt("k", 5);
    EXPECT_EQ(store_->GetInt("k", -1), 5);
    EXPECT_EQ(store_->GetString("k", "default"), "default");
    store_->SetString("k", "back");
    EXPECT_EQ(store_->GetString("k"), "back");
    EXPECT_EQ(store_->GetInt("k", -1), -1);
    EXPECT_EQ(AsPairs(store_->Entries()), (std::vector<Entry>{{"k", PrefValue(std::string("back"))}}));
}

// A key that was deleted must look exactly like one that was never set, to HasKey and to both
// getters.
TEST_P(StoreContract, MissingAndDeletedKeysGiveTheDefault) {
    EXPECT_FALSE(store_->HasKey("never"));
    EXPECT_EQ(store_->GetInt("never", 9), 9);
    EXPECT_EQ(store_->GetString("never", "d"), "d");
    store_->DeleteKey("never");  // harmless

    store_->SetInt("gone", 1);
    store_->SetInt("kept", 2);
    store_->DeleteKey("gone");
    EXPECT_FALSE(store_->HasKey("gone"));
    EXPECT_EQ(store_->GetInt("gone", 9), 9);
    EXPECT_EQ(AsPairs(store_->Entries()), (std::vector<Entry>{{"kept", PrefValue(2)}}));
}

// Bytes compare as unsigned: "A" (0x41) comes before "a" (0x61), a prefix before the longer key,
// and the two-byte letter (0xc3 first) after all the ASCII. Compared as signed chars it would come
// before them.
TEST_P(StoreContract, EntriesComeInByteOrderOfTheKeys) {
    for (const char* key : {"b", "\xc3\xa9", "aa", "A", "", "a", "B"}) store_->SetInt(key, 1);
    std::vector<std::string> keys;
    for (const PrefEntry& e : store_->Entries()) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "A", "B", "a", "aa", "b", "\xc3\xa9"}));
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, StoreContract,
    testing::Values(StoreKind{"Memory",
                              [](const std::string&) -> std::unique_ptr<PreferenceStore> {
                                  return std::make_unique<MemoryPreferenceStore>();
                              }},
                    StoreKind{"Sqlite",
                              [](const std::string& path) -> std::unique_ptr<PreferenceStore> {
                                  return SqlitePreferenceStore::Open(path);
                              }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// ---- the SQLite store's file ------------------------------------------------------------------

using SqlitePrefs = PrefsFolder;

TEST_F(SqlitePrefs, ValuesSurviveClosingAndTheMainFileHoldsThemAll) {
    const std::string path = Path("made/on/demand/prefs.db");  // missing folders are created
    std::vector<Entry> written;
    {
        auto store = SqlitePreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        store->SetInt("best", 4096);
        store->SetString("record", "{\"score\":12}");
        store->SetInt("temp", 1);
        store->DeleteKey("temp");
        // Read while the store is still open, and compared below with what two later openings
        // find. The size check that follows keeps two empty lists from passing as equal.
        written = AsPairs(store->Entries());
    }
    ASSERT_EQ(written.size(), 2u);
    // Closing checkpoints: the main file alone, copied without any log, holds every value.
    const std::string copy = Path("copy.db");
    // Only the main file is copied. A value still waiting in the log would be missing from the
    // copy, which the comparison would then show.
    fs::copy_file(path, copy);
    auto fromCopy = SqlitePreferenceStore::Open(copy);
    ASSERT_NE(fromCopy, nullptr);
    EXPECT_EQ(AsPairs(fromCopy->Entries()), written);

    auto reopened = SqlitePreferenceStore::Open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(AsPairs(reopened->Entries()), written);
    EXPECT_TRUE(SetAside().empty());
}

// The store stays open while its main file is copied, so it is the checkpoint, and not the
// closing, that must have moved the values.
TEST_F(SqlitePrefs, CheckpointMovesEveryValueIntoTheMainFile) {
    auto store = SqlitePreferenceStore::Open(Path());
    ASSERT_NE(store, nullptr);
    store->SetInt("level", 7);
    store->SetString("name", "Ada");
    store->Checkpoint();
    EXPECT_EQ(fs::file_size(Path() + "-wal"), 0u);  // the log is emptied, not just copied over

    const std::string copy = Path("copy.db");
    fs::copy_file(Path(), copy);
    auto fromCopy = SqlitePreferenceStore::Open(copy);
    ASSERT_NE(fromCopy, nullptr);
    EXPECT_EQ(fromCopy->GetInt("level"), 7);
    EXPECT_EQ(fromCopy->GetString("name"), "Ada");
}

// The child writes and ends without closing; the parent then opens the same path and must find
// both values, which SQLite recovers from the log left behind.
TEST_F(SqlitePrefs, ASetValueIsDurableWhenTheProcessDiesWithoutClosing) {
    const std::string path = Path();
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SqlitePreferenceStore::Open(path);
        if (!store) _exit(2);
        store->SetInt("best", 4096);
        store->SetString("name", "Ada");
        store.release();  // never closed, never checkpointed
        // _exit runs no destructors and no exit handlers, so the test framework's copy in the
        // child does not finish or report as if it were the parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    // Shows that the child really left its values behind in the log. Had it checkpointed on the
    // way out, the reading below would say nothing about recovery.
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);  // the values live only in the log

    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("best"), 4096);
    EXPECT_EQ(store->GetString("name"), "Ada");
    EXPECT_TRUE(SetAside().empty());
}

// The child's exit status names the check that failed: 2 no store, 3 no limit set, 4 a wrong
// number of messages, 5 an earlier value lost, 6 a failed set still visible.
TEST_F(SqlitePrefs, AFailedWriteIsReportedOnceAndLosesNothingEarlier) {
    const std::string path = Path();
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SqlitePreferenceStore::Open(path);
        if (!store) _exit(2);
        store->SetInt("keep", 1);
        store->SetString("note", "old");
        // A file size limit in this child only stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 KiB against a value of 1 MiB, so neither big write can fit. By default the signal for
        // passing the limit ends the process; with it ignored the write returns an error instead,
        // as it does on a full disk. The limit comes after the small values, so those are already
        // stored.
        rlimit limit{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        const std::string big(1 << 20, 'x');
        testing::internal::CaptureStderr();
        store->SetString("big", big);
        store->SetString("note", big);
        const std::string messages = testing::internal::GetCapturedStderr();
        // Two sets fail but one line is expected. The second one tries to replace "note", whose
        // old text must survive the attempt.
        if (Lines(messages) != 1) _exit(4);
        if (store->GetInt("keep") != 1 || store->GetString("note") != "old") _exit(5);
        if (store->HasKey("big") || store->Entries().size() != 2) _exit(6);
        store.release();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(SetAside().empty());
    // The parent has no limit and a connection of its own, so this checks what is in the files and
    // not what the child still held in memory.
    EXPECT_EQ(AsPairs(store->Entries()),
              (std::vector<Entry>{{"keep", PrefValue(1)}, {"note", PrefValue(std::string("old"))}}));
}

// Each case writes a file at the store's path (and maybe companions) that is not our database.
struct UnreadableCase {
    // make runs before any store is opened and gets the exact path the store will be given, so
    // companions have to be named by adding their suffix to it.
    const char* name;
    std::function<void(const fs::path& file)> make;
};

class SqlitePrefsUnreadable : public PrefsFolder, public testing::WithParamInterface<UnreadableCase> {};

// Moving the database without its log would separate rows from the file they belong to, so each
// companion must reappear beside the set-aside file, under the new name with the same suffix.
TEST_P(SqlitePrefsUnreadable, IsSetAsideUntouchedAndAFreshStoreStarts) {
    const std::string path = Path();
    GetParam().make(path);
    // Read before Open, while the files are still as the case made them. Only the ones that exist
    // are noted, as a case may have no companions.
    std::vector<std::pair<std::string, std::string>> originals;  // suffix -> bytes
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (fs::exists(path + suffix)) originals.emplace_back(suffix, ReadBytes(path + suffix));

    testing::internal::CaptureStderr();
    auto store = SqlitePreferenceStore::Open(path);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_NE(store, nullptr);

    const std::vector<fs::path> aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    const std::string asidePath = aside[0].string();
    // A search backwards from position 0 can only match at the start, so this asks whether the new
    // name begins with the old path.
    EXPECT_EQ(asidePath.rfind(path + ".unreadable-", 0), 0u) << asidePath;
    EXPECT_EQ(Lines(messages), 1) << messages;
    // The space tells the original path from the set-aside one, which begins with the same text
    // but goes on with ".unreadable-".
    EXPECT_NE(messages.find(path + " "), std::string::npos) << messages;
    EXPECT_NE(messages.find(asidePath), std::string::npos) << messages;
    for (const auto& [suffix, bytes] : originals) {
        SCOPED_TRACE(suffix);
        // The shared-memory index is rebuilt from the log by any reader; only its presence counts.
        if (suffix == "-shm") {
            EXPECT_TRUE(fs::exists(asidePath + suffix));
        } else {
            EXPECT_EQ(ReadBytes(asidePath + suffix), bytes);
        }
    }

    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("fresh", 1);
    // Closes the store first, so the next opening reads the file afresh. The count at the end
    // shows that the fresh store is recognised and not set aside in its turn.
    store.reset();
    auto reopened = SqlitePreferenceStore::Open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("fresh"), 1);
    EXPECT_EQ(SetAside().size(), 1u);
}

// The cases go from bytes that are no database at all to ones that differ from ours in a single
// point, so that each check made on opening has something to catch.
INSTANTIATE_TEST_SUITE_P(
    Prefs, SqlitePrefsUnreadable,
    testing::Values(
        UnreadableCase{"Garbage",
                       [](const fs::path& f) {
                           WriteBytes(f, Garbage(5000, 1));
                           // The log is garbage as well and has another seed, so mixing up the two
                           // files would be noticed when their bytes are compared.
                           WriteBytes(f.string() + "-wal", Garbage(700, 2));
                       }},
        UnreadableCase{"DamagedPages",
                       [](const fs::path& f) {
                           RunSql(f, std::string(kOurTable) +
                                         "PRAGMA user_version = 1;"
                                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                         "WHERE i < 300) INSERT INTO prefs SELECT 'key' || i, i FROM n;");
                           std::string bytes = ReadBytes(f);
                           // Makes sure the rows fill more than three pages, so the page replaced
                           // below lies inside the file. Page 1, with the header and the schema,
                           // stays whole: the file still looks like our store until its table is
                           // read.
                           ASSERT_GT(bytes.size(), 3 * 4096u);
                           bytes.replace(4096, 4096, Garbage(4096, 3));  // the table's first page
                           WriteBytes(f, bytes);
                       }},
        UnreadableCase{
            "OtherProgramsTables",
            [](const fs::path& f) { RunSql(f, "CREATE TABLE scores(name TEXT, points INTEGER);"); }},
        UnreadableCase{
            "PrefsTableOfAnotherShape",
            [](const fs::path& f) {
                // The right table name with the wrong columns, so the name alone must not be
                // enough.
                RunSql(f, "CREATE TABLE prefs(key TEXT, value TEXT); INSERT INTO prefs VALUES('a', 'b');");
            }},
        UnreadableCase{"PrefsTableNotStrict",
                       [](const fs::path& f) {
                           // Differs from our table only in the missing STRICT, and carries
                           // version 1 as the damaged store above does.
                           RunSql(f,
                                  "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value ANY);"
                                  "PRAGMA user_version = 1;");
                       }},
        UnreadableCase{"AnotherUserVersion",
                       [](const fs::path& f) {
                           // The table is exactly ours and only the version number differs.
                           RunSql(f, std::string(kOurTable) +
                                         "PRAGMA user_version = 7; INSERT INTO prefs VALUES('a', 1);");
                       }},
        UnreadableCase{"ForeignDatabaseWithItsLog",
                       [](const fs::path& f) {
                           // Left as a crashed program leaves it: the newest rows only in its log.
                           pid_t child = fork();
                           // A child is needed because closing the last connection would move the
                           // log into the main file and delete it. Ending with _exit leaves the
                           // log on the disk.
                           ASSERT_NE(child, -1);
                           if (child == 0) {
                               sqlite3* db = nullptr;
                               sqlite3_open(f.c_str(), &db);
                               int rc = sqlite3_exec(db,
                                                     "PRAGMA journal_mode=WAL; CREATE TABLE t(x);"
                                                     "INSERT INTO t VALUES(1);",
                                                     nullptr, nullptr, nullptr);
                               _exit(rc == SQLITE_OK ? 0 : 1);
                           }
                           int status = 0;
                           ASSERT_EQ(waitpid(child, &status, 0), child);
                           ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                           // Without a log left behind, this case would not test that one moves
                           // along with its database.
                           ASSERT_TRUE(fs::exists(f.string() + "-wal"));
                       }}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

// ---- a damaged store ---------------------------------------------------------------------------

std::uint32_t BigEndian(const std::string& bytes, std::size_t at, int size) {
    // Reads up to four bytes, highest first: 0x01 0x2c gives 1 * 256 + 44 = 300. The cast matters
    // where char is signed, since a byte of 0x80 or more would otherwise set all the higher bits.
    // The caller keeps at + size within the string.
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A store of many records whose main file then takes damage in one page; each case names the page.
struct PageDamage {
    const char* name;
    // The page to overwrite, from the file's bytes, its page size and its b-trees' root pages.
    std::function<std::uint32_t(const std::string& bytes, std::uint32_t pageSize, std::uint32_t tableRoot,
                                std::uint32_t indexRoot)>
        page;
    // Decides how many records the test expects to lose: none for a page of the index, and for a
    // page of the table the records on it.
    bool everyRecordReadsBack;  // the table itself is whole
};

class SqlitePrefsDamaged : public PrefsFolder, public testing::WithParamInterface<PageDamage> {};

// Fills a store, closes it, overwrites one page with garbage and opens it again. What the page did
// not hold must turn up in the fresh store with its old value, and the damaged file must stay
// aside unchanged.
TEST_P(SqlitePrefsDamaged, EveryRecordThatStillReadsBackIsCarriedIntoTheFreshStore) {
    const std::string path = Path();
    std::vector<Entry> original;
    {
        auto store = SqlitePreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < 600; ++i) {
            // The keys run from record1000 to record1599, all of one length, so their byte order
            // is also the order in which they are stored. A third are numbers (i = 3 gives 21 -
            // 1000 = -979); the texts vary in length by up to 39 stars.
            const std::string key = "record" + std::to_string(1000 + i);
            if (i % 3 == 0) {
                store->SetInt(key, i * 7 - 1000);
            } else {
                store->SetString(key, "value of " + key + std::string(static_cast<std::size_t>(i % 40), '*'));
            }
        }
        original = AsPairs(store->Entries());
    }
    ASSERT_EQ(original.size(), 600u);
    // The damage is done to the main file only, so a log with good copies of the pages would hide
    // it.
    ASSERT_FALSE(fs::exists(path + "-wal")) << "closing leaves every record in the main file";

    std::uint32_t pageSize = 0, tableRoot = 0, indexRoot = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // The b-trees' root pages are listed in the schema table. The index is one SQLite makes
        // itself for the primary key, so it is found by type and table and not by name.
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT (SELECT page_size FROM pragma_page_size), "
                                     "(SELECT rootpage FROM sqlite_schema WHERE name = 'prefs'), "
                                     "(SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND "
                                     "tbl_name = 'prefs')",
                                     -1, &s, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        pageSize = static_cast<std::uint32_t>(sqlite3_column_int(s, 0));
        tableRoot = static_cast<std::uint32_t>(sqlite3_column_int(s, 1));
        indexRoot = static_cast<std::uint32_t>(sqlite3_column_int(s, 2));
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    std::string bytes = ReadBytes(path);
    ASSERT_GT(pageSize, 0u);
    ASSERT_GT(tableRoot, 0u);
    ASSERT_GT(indexRoot, 0u);
    const std::uint32_t page = GetParam().page(bytes, pageSize, tableRoot, indexRoot);
    // Page 1 holds the file header and the schema; with it gone, the file could not be known for
    // our store at all. The next check keeps the page within the file, so that exactly one page is
    // overwritten.
    ASSERT_GT(page, 1u);
    ASSERT_LE(std::size_t{page} * pageSize, bytes.size());
    // The records a damaged table page takes with it: the cells of that leaf.
    const std::size_t at = std::size_t{page - 1} * pageSize;
    // Pages are counted from 1, so page 5 of 4096 bytes begins at 16384. A b-tree page has its
    // cell count in the two bytes from offset 3, and on a table's leaf each cell is one record.
    const std::size_t lost = GetParam().everyRecordReadsBack ? 0 : BigEndian(bytes, at + 3, 2);
    if (!GetParam().everyRecordReadsBack) {
        // 0x0d marks a leaf of a table. On an interior page the cells are pointers to other pages,
        // and their count would say nothing about the records lost.
        ASSERT_EQ(static_cast<unsigned char>(bytes[at]), 0x0d) << "a leaf of the table";
        ASSERT_GT(lost, 0u);
    }
    // The same number of bytes goes in as comes out, so the pages behind this one keep their
    // places.
    bytes.replace(at, pageSize, Garbage(pageSize, 21));
    WriteBytes(path, bytes);

    testing::internal::CaptureStderr();
    auto store = SqlitePreferenceStore::Open(path);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_NE(store, nullptr);

    // The damaged file is kept aside as it was.
    const std::vector<fs::path> aside = SetAside();
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE, so that a failure does not print the whole file.
    EXPECT_TRUE(ReadBytes(aside[0]) == bytes);
    EXPECT_EQ(Lines(messages), 1) << messages;
    EXPECT_NE(messages.find(aside[0].string()), std::string::npos) << messages;
    const std::size_t carried = original.size() - lost;
    // The space before the number keeps a longer one from matching: with 580 carried, "1580
    // records" would not do.
    EXPECT_NE(messages.find(" " + std::to_string(carried) + " records"), std::string::npos) << messages;

    // Every record carried is the one that was stored; only the damaged page's are missing.
    const std::vector<Entry> kept = AsPairs(store->Entries());
    EXPECT_EQ(kept.size(), carried);
    // Together with the size check above, this shows that what is kept is the original less the
    // lost page. Looking each key up by name, and not by position, lets the search pass over the
    // gap.
    for (const Entry& e : kept) {
        auto it = std::find_if(original.begin(), original.end(),
                               [&](const Entry& o) { return o.first == e.first; });
        ASSERT_NE(it, original.end()) << e.first;
        EXPECT_TRUE(it->second == e.second) << e.first;
    }

    // The fresh store is whole and keeps them.
    store.reset();
    // A store that still had damage in it, or had been left half made, would say something on
    // opening. Silence and equal entries show that the rescue was finished the first time.
    testing::internal::CaptureStderr();
    auto reopened = SqlitePreferenceStore::Open(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(AsPairs(reopened->Entries()), kept);
    EXPECT_EQ(SetAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, SqlitePrefsDamaged,
    testing::Values(PageDamage{"TheKeysIndexRoot",
                               [](const std::string&, std::uint32_t, std::uint32_t, std::uint32_t indexRoot) {
                                   // Looking a key up goes through this page, while the table
                                   // itself is whole, so all 600 records can still be read by
                                   // walking the table.
                                   return indexRoot;
                               },
                               true},
                    PageDamage{"AnIndexLeaf",
                               [](const std::string& bytes, std::uint32_t pageSize, std::uint32_t,
                                  std::uint32_t indexRoot) {
                                   // The index's root is an interior page (0x02): its rightmost child.
                                   const std::size_t at = std::size_t{indexRoot - 1} * pageSize;
                                   // Checks that the root is an interior page before bytes 8 to 11
                                   // are taken for its rightmost child, as a leaf has no such
                                   // field.
                                   EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 0x02);
                                   return BigEndian(bytes, at + 8, 4);
                               },
                               true},
                    PageDamage{"ATableLeafInTheMiddle",
                               [](const std::string& bytes, std::uint32_t pageSize, std::uint32_t tableRoot,
                                  std::uint32_t) {
                                   // The table's root is an interior page (0x05) of cells that each begin
                                   // with a child's page number: the middle child.
                                   const std::size_t at = std::size_t{tableRoot - 1} * pageSize;
                                   EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 0x05);
                                   // An interior page has a header of 12 bytes, then one two-byte
                                   // offset for each cell. With 10 cells the middle offset is at
                                   // 12 + 2 * 5 = 22; it says where in the page the cell starts,
                                   // and the cell's first four bytes are the child's page number.
                                   const std::uint32_t cells = BigEndian(bytes, at + 3, 2);
                                   const std::uint32_t cell = BigEndian(bytes, at + 12 + 2 * (cells / 2), 2);
                                   return BigEndian(bytes, at + cell, 4);
                               },
                               false},
                    PageDamage{"TheFirstTableLeaf",
                               [](const std::string& bytes, std::uint32_t pageSize, std::uint32_t tableRoot,
                                  std::uint32_t) {
                                   // The same steps with the first offset, at byte 12. It leads to
                                   // the leftmost leaf, where the walk through the table begins,
                                   // so reading has to get past damage before it has found a
                                   // single record.
                                   const std::size_t at = std::size_t{tableRoot - 1} * pageSize;
                                   const std::uint32_t cell = BigEndian(bytes, at + 12, 2);
                                   return BigEndian(bytes, at + cell, 4);
                               },
                               false}),
    [](const testing::TestParamInfo<PageDamage>& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefs, EverySetAsideFileIsKept) {
    const std::string path = Path();
    const std::string first = Garbage(3000, 10), second = Garbage(3000, 11);
    WriteBytes(path, first);
    // The store returned here lives only to the end of the statement, so it is closed before the
    // next line writes over its file.
    ASSERT_NE(SqlitePreferenceStore::Open(path), nullptr);
    WriteBytes(path, second);  // likely within the same second: the names must still differ
    ASSERT_NE(SqlitePreferenceStore::Open(path), nullptr);

    std::vector<std::string> kept;
    for (const fs::path& p : SetAside()) kept.push_back(ReadBytes(p));
    // The set-aside names do not say which garbage is which, so both lists of contents are sorted
    // before they are compared.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(kept == expected) << kept.size() << " files set aside";
}

TEST_F(SqlitePrefs, AnEmptyFileIsInitialisedQuietly) {
    // SQLite takes a file of no bytes for a new, empty database, so there is nothing here to set
    // aside or to warn about.
    WriteBytes(Path(), "");
    testing::internal::CaptureStderr();
    auto store = SqlitePreferenceStore::Open(Path());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_TRUE(SetAside().empty());
}

// Where no store can be made, Open must return null after one line that names the path, and must
// leave alone what stands in the way.
TEST_F(SqlitePrefs, NoStoreWhereNoneCanBeMade) {
    WriteBytes(Path("plain-file"), "not a folder");
    fs::create_directories(Path("a-folder"));
    // A named pipe as the file, or as its log, kept every start waiting for a writer.
    ASSERT_EQ(::mkfifo(Path("pipe.db").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Path("piped-log.db-wal").c_str(), 0600), 0);
    // A plain file where a folder is needed, a folder where the file is needed, no name at all, a
    // pipe as the file, a pipe as its log, and a device.
    std::vector<std::string> paths = {Path("plain-file/prefs.db"), Path("a-folder"), "", Path("pipe.db"),
                                      Path("piped-log.db"),        "/dev/null"};
    if (geteuid() != 0) {  // permissions do not stop root
        fs::create_directories(Path("locked"));
        // The folder can be listed and entered but not written, so no new file can be made in it.
        fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        paths.push_back(Path("locked/prefs.db"));
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        auto store = SqlitePreferenceStore::Open(path);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store, nullptr);
        EXPECT_EQ(Lines(messages), 1) << messages;
        EXPECT_NE(messages.find(path), std::string::npos) << messages;
    }
    // Gives the owner the right to write again before the folder is removed at the end.
    if (geteuid() != 0) fs::permissions(Path("locked"), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_directory(Path("a-folder")));  // a folder in the way is never moved
    EXPECT_EQ(ReadBytes(Path("plain-file")), "not a folder");
}

TEST_F(SqlitePrefs, HandEditedValuesOutsideTheTypesReadAsDefaultsWithOneMessage) {
    {
        auto store = SqlitePreferenceStore::Open(Path());
        ASSERT_NE(store, nullptr);
        store->SetInt("ok", 1);
    }
    // 5000000000 is above the 32-bit maximum of 2147483647 and -2147483649 is one below the
    // minimum; the real and the blob are of types the store does not have. The ANY column takes
    // all four, so the table itself stays valid.
    RunSql(Path(),
           "INSERT INTO prefs VALUES('big', 5000000000), ('small', -2147483649), ('real', 2.5), "
           "('blob', x'00ff');");
    auto store = SqlitePreferenceStore::Open(Path());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(SetAside().empty());  // the file is ours: only the values are bad

    testing::internal::CaptureStderr();
    // Three rounds over four bad keys make twelve reads, for which four messages are expected.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store->GetInt("big", 7), 7);
        EXPECT_EQ(store->GetInt("small", 7), 7);
        EXPECT_EQ(store->GetString("real", "d"), "d");
        EXPECT_EQ(store->GetString("blob", "d"), "d");
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(messages), 4) << messages;  // one per key, however often it is read
    EXPECT_NE(messages.find("big"), std::string::npos);
    // Entries leaves the four bad records out instead of listing them with made-up values.
    EXPECT_EQ(AsPairs(store->Entries()), (std::vector<Entry>{{"ok", PrefValue(1)}}));

    store->SetInt("big", 3);  // a good value replaces the bad one
    EXPECT_EQ(store->GetInt("big", 7), 3);
}

// ---- a store that can be read but not written ---------------------------------------------------

// Runs body in a child process that file permissions hold back, and gives its exit status. Root
// is not stopped by them: as root the child becomes the unprivileged user "nobody", which the
// folder's files are not open to. 77: it cannot.
constexpr uid_t kNobody = 65534;
// The body's result has to fit an exit status, 0 to 255, and keep clear of 77. A fork or wait that
// fails, or a child ended by a signal, gives -1. What the body changes in memory stays in the
// child.
int RunHeldBackByPermissions(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == -1) return -1;
    if (child == 0) {
        // The user is changed last, because once root is given up the groups can no longer be
        // changed.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(77);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Leaves a store as a game killed in play leaves it: the last values only in its log.
void LeaveInTheLog(const std::string& path, const std::vector<Entry>& checkpointed,
                   const std::vector<Entry>& logged) {
    // A child does the writing because the store must be left without being closed, and closing
    // would empty the log.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SqlitePreferenceStore::Open(path);
        if (!store) _exit(2);
        auto set = [&](const std::vector<Entry>& entries) {
            for (const auto& [key, value] : entries) {
                if (const auto* text = std::get_if<std::string>(&value)) {
                    store->SetString(key, *text);
                } else {
                    store->SetInt(key, std::get<std::int32_t>(value));
                }
            }
        };
        set(checkpointed);
        // Draws the line between the two lists: what was set before is now in the main file, and
        // what is set after it stays in the log alone.
        store->Checkpoint();
        set(logged);
        store.release();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

struct UnwritableCase {
    const char* name;
    // Chooses how the test makes its files. Both ways store the same three records, so the final
    // check is the same for all the cases.
    bool leftInTheLog;  // else closed cleanly, its log gone
    // Makes the store unwritable (and maybe unreadable in places) to a process held back by
    // permissions.
    std::function<void(const fs::path& folder, const fs::path& file)> hold;
    // When false, only the checkpointed records can be seen while the store is held.
    bool logReadable;  // the values only in the log are played too
};

class SqlitePrefsUnwritable : public PrefsFolder, public testing::WithParamInterface<UnwritableCase> {};

// The store must open on the records it can read, accept changes for the session and leave the
// files as they were. The work happens in a child without the rights; the parent then restores
// them and compares.
TEST_P(SqlitePrefsUnwritable, IsPlayedReadOnlyOnThePlayersRecordsAndNeverSetAside) {
    const std::string path = Path("prefs.sqlite");
    const std::vector<Entry> saved = {{"best", PrefValue(2856)}, {"name", PrefValue(std::string("Ada"))}};
    const std::vector<Entry> logged = {{"coins", PrefValue(90)}};
    if (GetParam().leftInTheLog) {
        LeaveInTheLog(path, saved, logged);
        ASSERT_TRUE(fs::exists(path + "-wal"));
    } else {
        auto store = SqlitePreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        store->SetInt("best", 2856);
        store->SetString("name", "Ada");
        store->SetInt("coins", 90);
    }
    // Key order puts the logged "coins" between the two saved records. The list is also what must
    // be found at the very end, whatever the session has set.
    std::vector<Entry> all = {saved[0], logged[0], saved[1]};  // in key order
    const std::vector<Entry> played = GetParam().logReadable ? all : saved;
    std::vector<std::pair<std::string, std::string>> before;  // the files as they were
    for (const auto& e : fs::directory_iterator(dir_))
        before.emplace_back(e.path().string(), ReadBytes(e.path()));
    // Folders are read in no fixed order, so both snapshots are sorted by path before they are
    // compared one by one. This one is taken before the files are held, while they can still be
    // read.
    std::sort(before.begin(), before.end());
    GetParam().hold(dir_, path);

    // The capture redirects the stderr descriptor itself, which the forked child inherits, so the
    // child's messages are read here too.
    testing::internal::CaptureStderr();
    const int status = RunHeldBackByPermissions([&] {
        auto store = SqlitePreferenceStore::Open(path);
        if (!store) return 10;
        if (AsPairs(store->Entries()) != played) return 11;
        // The session plays on what it sets, as a game reads back what it saved...
        store->SetInt("coins", 12);
        store->DeleteKey("name");
        store->SetString("new", "x");
        if (store->GetInt("coins") != 12 || store->HasKey("name") || store->GetString("new") != "x")
            return 12;
        // Either start ends with three entries. best, coins, name lose name and gain new; best,
        // name without the log lose name and gain coins and new. Both leave best, coins and new.
        if (store->Entries().size() != 3) return 13;
        store->Checkpoint();
        return 0;
    });
    const std::string messages = testing::internal::GetCapturedStderr();
    // Put back, so that the folder can be looked at and removed.
    std::error_code ec;
    // The folder comes first, since the files inside cannot be reached without its search right.
    // All this is done before the test can skip or fail, so the teardown finds a folder it can
    // remove.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    for (const auto& e : fs::directory_iterator(dir_))
        fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write, ec);
    if (status == 77)
        GTEST_SKIP() << "permissions do not stop root, and root cannot become another user here";
    ASSERT_EQ(status, 0) << messages;

    EXPECT_EQ(Lines(messages), 1) << messages;
    EXPECT_NE(messages.find(path), std::string::npos) << messages;
    EXPECT_NE(messages.find("will not be kept"), std::string::npos) << messages;
    // The message must speak of what will not be kept and must not call the player's file
    // unreadable.
    EXPECT_EQ(messages.find("cannot be read"), std::string::npos) << messages;
    // ...and writes nothing: every file is as it was, none set aside.
    std::vector<std::pair<std::string, std::string>> after;
    for (const auto& e : fs::directory_iterator(dir_))
        after.emplace_back(e.path().string(), ReadBytes(e.path()));
    std::sort(after.begin(), after.end());
    EXPECT_TRUE(SetAside().empty());
    // An equal count, with equal names below, shows that nothing was added, moved or deleted.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        // The shared-memory index is the readers' own scratch: only the store and its log count.
        if (!after[i].first.ends_with("-shm")) {
            EXPECT_TRUE(after[i].second == before[i].second) << after[i].first;
        }
    }
    // Once the store can be written again, every record is there.
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_NE(store, nullptr);
    // "coins" is 90 again and "name" is back: the 12 and the delete lived only in the child's
    // session.
    EXPECT_EQ(AsPairs(store->Entries()), all);
}

// Root's files are closed to the user "nobody" as they are; chmod stops the owner.
void ChmodAndGiveAway(const fs::path& p, fs::perms perms, bool giveAway) {
    fs::permissions(p, perms);
    // Only root can hand a file over, and only as root does the child become another user. With
    // giveAway false the file stays root's, so the child gets just the rights given to others; run
    // by an ordinary user, the child is the owner and the mode alone holds it back.
    if (giveAway && geteuid() == 0) {
        ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0);
    }
}
// Reading is open to all, so that the child can also read files that still belong to root.
const fs::perms kReadOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// A folder needs the execute right as well, without which the files in it could not be opened by
// name.
const fs::perms kReadOnlyFolder =
    kReadOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

INSTANTIATE_TEST_SUITE_P(
    Prefs, SqlitePrefsUnwritable,
    testing::Values(
        // As on a read-only file system: no log, and none can be made.
        UnwritableCase{"ReadOnlyFileAndFolder", false,
                       [](const fs::path& folder, const fs::path& file) {
                           ChmodAndGiveAway(file, kReadOnlyFile, false);
                           ChmodAndGiveAway(folder, kReadOnlyFolder, false);
                       },
                       true},
        UnwritableCase{"ReadOnlyWithItsLog", true,
                       [](const fs::path& folder, const fs::path& file) {
                           // The shared-memory file is held along with the log, so the child can
                           // neither write it nor make a new one in the folder.
                           for (const char* suffix : {"", "-wal", "-shm"})
                               ChmodAndGiveAway(file.string() + suffix, kReadOnlyFile, false);
                           ChmodAndGiveAway(folder, kReadOnlyFolder, false);
                       },
                       true},
        // Everything the player's own but the log, which cannot even be opened for reading.
        UnwritableCase{"ALogThatCannotBeOpened", true,
                       [](const fs::path& folder, const fs::path& file) {
                           // The folder is fully open to the child, which could therefore rename
                           // or delete files in it. That the store is not set aside must come from
                           // its own decision here, not from missing rights.
                           ChmodAndGiveAway(folder, fs::perms::all, true);
                           ChmodAndGiveAway(file, fs::perms::owner_read | fs::perms::owner_write, true);
                           ChmodAndGiveAway(file.string() + "-shm",
                                            fs::perms::owner_read | fs::perms::owner_write, true);
                           // No rights at all and not handed over: as root's file it is closed to
                           // the child, and for an ordinary owner the empty mode does the same.
                           ChmodAndGiveAway(file.string() + "-wal", fs::perms::none, false);
                       },
                       false}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

// ---- several stores on one file ---------------------------------------------------------------

TEST_F(SqlitePrefs, GamesStartingTogetherOnANewFileAllGetTheOneStore) {
    // Every opener finds the file empty at the same moment; each must still get the store, and
    // what each sets must land in the same one.
    constexpr int kOpeners = 16;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round needs a file that does not exist yet, since the race is about who creates it.
        const std::string path = Path("race-" + std::to_string(round) + ".db");
        // Sized beforehand, so each thread writes only its own element and the vector does not
        // move while they run.
        std::vector<std::unique_ptr<SqlitePreferenceStore>> stores(kOpeners);
        std::atomic<int> ready{0};
        std::vector<std::thread> openers;
        for (int i = 0; i < kOpeners; ++i) {
            openers.emplace_back([&, i] {
                // Each thread reports in and then spins until all sixteen have, so the openings
                // start as close together as possible. The index is captured by value because the
                // loop goes on changing its own.
                ready.fetch_add(1);
                while (ready.load() < kOpeners) std::this_thread::yield();
                stores[i] = SqlitePreferenceStore::Open(path);
            });
        }
        testing::internal::CaptureStderr();
        for (std::thread& t : openers) t.join();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(messages, "");
        for (int i = 0; i < kOpeners; ++i) {
            ASSERT_NE(stores[i], nullptr) << "opener " << i;
            stores[i]->SetInt("opener" + std::to_string(i), i);
        }
        // Closes all the stores before the file is opened once more. Sixteen entries then mean
        // that no opener had a file of its own or replaced another's.
        stores.clear();

        auto store = SqlitePreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->Entries().size(), static_cast<std::size_t>(kOpeners));
        EXPECT_TRUE(SetAside().empty());
    }
}

// ---- a store another program holds --------------------------------------------------------------

// Another program on the store's file (a backup tool, an editor), through its own connection. It
// logs every write made to the prefs table, in order, so a test sees exactly what the game wrote.
class OtherProgram {
public:
    // The triggers are stored in the database file, so they also fire for writes made through the
    // game's connection. They need the prefs table, so a store must have been opened on the path
    // first. Their rows belong to the transaction of the write itself, and a write that is rolled
    // back leaves no trace. The last statement starts the log empty.
    explicit OtherProgram(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        Run("CREATE TABLE IF NOT EXISTS writes(n INTEGER PRIMARY KEY, key TEXT, value ANY);"
            "CREATE TRIGGER IF NOT EXISTS w1 AFTER INSERT ON prefs BEGIN "
            "INSERT INTO writes(key, value) VALUES(new.key, new.value); END;"
            "CREATE TRIGGER IF NOT EXISTS w2 AFTER UPDATE ON prefs BEGIN "
            "INSERT INTO writes(key, value) VALUES(new.key, new.value); END;"
            "CREATE TRIGGER IF NOT EXISTS w3 AFTER DELETE ON prefs BEGIN "
            "INSERT INTO writes(key, value) VALUES(old.key, NULL); END;"
            "DELETE FROM writes;");
    }
    ~OtherProgram() { sqlite3_close(db_); }
    void Run(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    // The writes the game made, as "key=value" ("key=" for a delete), in order.
    std::vector<std::string> Writes() {
        // Joining text with NULL gives NULL in SQL, so the NULL logged for a delete is made an
        // empty text first.
        return Column("SELECT key || '=' || coalesce(value, '') FROM writes ORDER BY n");
    }
    // The prefs as the file holds them, as "key=value" in key order.
    std::vector<std::string> Stored() { return Column("SELECT key || '=' || value FROM prefs ORDER BY key"); }

private:
    std::vector<std::string> Column(const char* sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        // A statement that cannot be prepared is reported with SQLite's own message; the list then
        // comes back empty.
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (sqlite3_step(s) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }
    sqlite3* db_ = nullptr;
};

// What a game does while the store is held: the sets of a round and a purchase, a key set twice,
// a delete, a set after a delete and a delete after a set.
void PlayARound(PreferenceStore& store) {
    store.SetInt("coins", 40);
    store.SetInt("best", 1000);
    store.SetInt("coins", 90);
    store.DeleteKey("old");
    store.SetString("name", "Ada");
    // In the tests below the file does not hold "name", so deleting it there removes no row and
    // fires no trigger. That is why the expected writes have three lines although four keys are
    // changed.
    store.DeleteKey("name");
    store.DeleteKey("best");
    store.SetInt("best", 2856);
}
const std::vector<Entry> kAfterTheRound = {{"best", PrefValue(2856)}, {"coins", PrefValue(90)}};
// Each key's last value once, in the order of those last sets.
const std::vector<std::string> kWrittenOnceFree = {"coins=90", "old=", "best=2856"};

// While another connection holds the write lock, changes must return at once, be readable and
// wait. When the lock is gone, a turn from Pump must land them, each key once with its last value.
TEST_F(SqlitePrefs, WritesWhileAnotherProgramHoldsTheStoreReturnAtOnceAndLandInOrderOnALaterTurn) {
    struct Ending {
        const char* name;
        const char* sql;
        std::vector<std::string> writes;  // every write to the file, once the game's landed
        std::vector<std::string> stored;  // and the file then
    };
    // The other program commits before the waiting changes can land, so its own row comes first in
    // the log.
    std::vector<std::string> afterTheirs = {"theirs=7"};
    afterTheirs.insert(afterTheirs.end(), kWrittenOnceFree.begin(), kWrittenOnceFree.end());
    const Ending endings[] = {
        {"it rolls back", "ROLLBACK", kWrittenOnceFree, {"best=2856", "coins=90"}},
        {"it commits its own change",
         "INSERT INTO prefs VALUES('theirs', 7); COMMIT",
         afterTheirs,
         {"best=2856", "coins=90", "theirs=7"}},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        const std::string path = Path(std::string(ending.name) + ".db");
        auto store = SqlitePreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        store->SetInt("coins", 20);
        store->SetInt("best", 552);
        store->SetString("old", "x");
        // Opened after the first three sets, so those are not among the logged writes.
        OtherProgram other(path);
        // Takes the write lock and keeps it until the ending's statement. With a write-ahead log,
        // others can still read meanwhile but not write.
        other.Run("BEGIN EXCLUSIVE");

        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        PlayARound(*store);
        const auto spent = std::chrono::steady_clock::now() - start;
        // The game reads what it set, at once.
        EXPECT_EQ(AsPairs(store->Entries()), kAfterTheRound);
        // The file still says 20 here, so the 90 can only come from the changes that wait.
        EXPECT_EQ(store->GetInt("coins"), 90);
        EXPECT_FALSE(store->HasKey("old"));
        EXPECT_EQ(store->GetString("name", "none"), "none");
        for (int frame = 0; frame < 3; ++frame) store->Pump();  // still held: nothing lands
        const std::string whileHeld = testing::internal::GetCapturedStderr();
        // Only a sanity bound: each of these sets used to wait 2 s for the lock.
        EXPECT_LT(std::chrono::duration<double>(spent).count(), 2.0);
        // Eight changes and three turns, yet one line: the waiting is announced once.
        EXPECT_EQ(Lines(whileHeld), 1) << whileHeld;
        EXPECT_NE(whileHeld.find("busy"), std::string::npos) << whileHeld;
        EXPECT_TRUE(other.Writes().empty());

        other.Run(ending.sql);
        testing::internal::CaptureStderr();
        // Two turns, and the exact list below shows that neither writes a change a second time.
        store->Pump();
        store->Pump();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(other.Writes(), ending.writes);
        EXPECT_EQ(other.Stored(), ending.stored);
        EXPECT_EQ(store->GetInt("coins"), 90);

        // Free again, a set is written at once.
        store->SetInt("coins", 95);
        // No Pump comes between the set and this check, so the set must have gone straight to the
        // file.
        EXPECT_EQ(other.Writes().back(), "coins=95");
    }
}

// The committed hook (the web shell's cue to write the browser's copy of the files back) hears of
// every write that lands in the file, once each: a set, a delete, a batch that waited; and of
// nothing else: reads, opening, and sets that wait for a busy file.
int g_commits = 0;

TEST_F(SqlitePrefs, TheCommittedHookHearsOfEveryWriteThatLands) {
    // The hook is set on the class and not on one store, so it outlives the stores here. It is
    // taken off at the end, or later tests would go on counting.
    SqlitePreferenceStore::SetCommittedHook([] { ++g_commits; });
    g_commits = 0;
    {
        auto store = SqlitePreferenceStore::Open(Path());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(g_commits, 0);
        store->SetInt("coins", 20);
        store->SetString("name", "Ada");
        store->DeleteKey("name");
        // One for each of the two sets and the delete; opening the store, which makes its table,
        // counted as none.
        EXPECT_EQ(g_commits, 3);
        EXPECT_EQ(store->GetInt("coins"), 20);
        store->Pump();
        EXPECT_EQ(g_commits, 3);

        // What this connection writes is not the store's doing, so neither its setup nor its
        // transaction may move the count.
        OtherProgram other(Path());
        other.Run("BEGIN EXCLUSIVE");
        testing::internal::CaptureStderr();
        PlayARound(*store);
        store->Pump();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_commits, 3);  // all of them wait
        other.Run("ROLLBACK");
        store->Pump();
        EXPECT_EQ(g_commits, 4);  // and land in one transaction
    }
    SqlitePreferenceStore::SetCommittedHook(nullptr);
}

// With no turn between the round and the closing, the closing itself must try to write what waits.
// If the file is still held, one line must name the keys that are lost.
TEST_F(SqlitePrefs, AtTheEndTheWritesThatWaitedGetALastTryAndWhatCannotLandIsNamed) {
    struct Case {
        const char* name;
        bool freeByTheEnd;
    };
    for (const Case& c : {Case{"free by then", true}, Case{"still held", false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".db");
        auto store = SqlitePreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        store->SetString("old", "x");
        OtherProgram other(path);
        other.Run("BEGIN EXCLUSIVE");
        testing::internal::CaptureStderr();
        PlayARound(*store);
        // In the other case the lock is held right through the closing.
        if (c.freeByTheEnd) other.Run("ROLLBACK");
        store.reset();  // the game ends with no frame between
        const std::string messages = testing::internal::GetCapturedStderr();
        if (c.freeByTheEnd) {
            EXPECT_EQ(Lines(messages), 1) << messages;  // the store was busy; no more
            EXPECT_EQ(other.Writes(), kWrittenOnceFree);
        } else {
            other.Run("ROLLBACK");
            EXPECT_EQ(Lines(messages), 2) << messages;
            // The text ends with a line end, so the search starts one character before it and
            // finds the end of the line above. In "a\nb\n", of size 4, it starts at 2, finds 1 and
            // takes the text from 2 on.
            const std::string last = messages.substr(messages.rfind('\n', messages.size() - 2) + 1);
            for (const char* key : {"coins", "old", "name", "best"})
                EXPECT_NE(last.find(key), std::string::npos) << last;
            // The eight calls of the round come down to four keys. "name" is among them, as its
            // delete was waiting too.
            EXPECT_NE(last.find("4 changes"), std::string::npos) << last;
            EXPECT_TRUE(other.Writes().empty());
            // The file holds what it held before the round, with no part of the changes in it.
            EXPECT_EQ(other.Stored(), (std::vector<std::string>{"old=x"}));
        }
    }
}

// Exit statuses: 2 no store, 3 no limit set, 4 a wrong number of messages, 5 a failed change still
// visible or the earlier value lost.
TEST_F(SqlitePrefs, WritesThatWaitedAndThenFailAreReportedOnceAndLoseNothingEarlier) {
    const std::string path = Path();
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SqlitePreferenceStore::Open(path);
        if (!store) _exit(2);
        store->SetInt("keep", 1);
        OtherProgram other(path);
        other.Run("BEGIN EXCLUSIVE");
        testing::internal::CaptureStderr();
        // The lock is held, so this and the next set only wait. They fail later, when a turn tries
        // to write them under the limit.
        store->SetString("big", std::string(1 << 20, 'x'));
        store->SetInt("keep", 2);
        other.Run("ROLLBACK");
        // A file size limit in this child only stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        // Five turns and one report of the failure: a batch that failed must not be announced
        // again in each frame.
        for (int frame = 0; frame < 5; ++frame) store->Pump();
        const std::string messages = testing::internal::GetCapturedStderr();
        if (Lines(messages) != 2) _exit(4);  // busy, then the failure, once
        // The waiting 2 goes down together with the big text it waited with, so "keep" reads as
        // the 1 in the file again.
        if (store->HasKey("big") || store->GetInt("keep") != 1) _exit(5);
        store.release();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(AsPairs(store->Entries()), (std::vector<Entry>{{"keep", PrefValue(1)}}));
}

// The engine gives the store its turn in every frame, in the background too, so waiting writes
// land without the game asking.
TEST_F(SqlitePrefs, TheEngineGivesTheStoreItsTurnEachFrame) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "playing");
        const std::string path = Path(background ? "background.db" : "playing.db");
        Engine engine;
        auto store = SqlitePreferenceStore::Open(path);
        ASSERT_NE(store, nullptr);
        // The engine owns the store from here on, so the rest of the test reaches it through
        // engine.prefs().
        engine.SetPreferenceStore(std::move(store));
        engine.prefs().SetString("old", "x");
        OtherProgram other(path);
        other.Run("BEGIN EXCLUSIVE");
        testing::internal::CaptureStderr();
        PlayARound(engine.prefs());
        if (background) engine.SetApplicationPause(true);
        engine.Step(1.0f / 60.0f);
        // A step was taken while the file was held, so a turn was given but could not land
        // anything; the next step, after the rollback, has to.
        EXPECT_TRUE(other.Writes().empty());
        other.Run("ROLLBACK");
        engine.Step(1.0f / 60.0f);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(other.Writes(), kWrittenOnceFree);
    }
}

}  // namespace
