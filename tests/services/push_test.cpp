// Push messages and analytics: the rules by which a push becomes pending, the pending push in the
// preference store, the inbox folder of the desktop's push service, and the whole path in the
// real scene from a push to the notice screen, the "Allow" tag and the analytics lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../app/game_fixture.h"
#include "data/enc_dec.h"
#include "data/game_data_manager.h"
#include "data/game_setting_manager.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "services/local_push.h"
#include "services/plugin_manager.h"
#include "services/push_inbox.h"
#include "services/push_payload.h"
#include "ui/notice_ui.h"
#include "ui/title_ui.h"
#include "ui/ui_manager.h"

namespace numivo::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Outcome = PushTaken::Outcome;

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    // The folder is named after the running test and the process, so a test may hold only one at a
    // time: a second would empty and share the first one's folder.
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() / ("numivo_push_" + std::string(info->test_suite_name()) + "_" +
                                             info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // Errors go into the code and are dropped, since a destructor that throws would end the
        // test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Makes missing parent folders, so a test can fill the inbox before any service exists. Binary
// mode keeps the bytes as given, and the unnamed stream is closed when the statement ends.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, so a comparison with the expected content
// fails instead of throwing.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Splits at line breaks, with no extra empty line for a break at the very end: "a\nb\n" gives two
// lines. An empty line in the middle counts, so "a\n\nb" gives three. The tests use it to count
// warnings.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// ---- the rules, on a bare store ----------------------------------------------------------------

TEST(PushNumber, ReadsDecimalIntegersAndTreatsAnythingElseAsZero) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // The whole text has to be one decimal integer, with spaces around it and a single sign
    // allowed: "12abc" gives 0 and not 12. The largest 32-bit value passes, and one more gives 0
    // rather than wrapping round or stopping at the limit.
    for (const Case& c : {Case{"50", 50}, Case{" 7 ", 7}, Case{"+3", 3}, Case{"-4", -4}, Case{"0", 0},
                          Case{"2147483647", 2147483647}, Case{"2147483648", 0}, Case{"", 0}, Case{"abc", 0},
                          Case{"12abc", 0}, Case{"1e3", 0}, Case{"+-1", 0}, Case{"3.5", 0}, Case{"+", 0}})
        EXPECT_EQ(ParsePushNumber(c.text), c.value) << '"' << c.text << '"';
}

// Each row sets up a bare record, hands TakePush one push and checks both the answer and what the
// call left in the record.
TEST(PushRules, EachPushIsDroppedClearedOrShownByItsTypeVersionAndThePendingPush) {
    struct Case {
        const char* name;
        int storedVersion;
        const char* storedMessage;  // a pending push's message before this one arrives
        // Left empty for a push without any data, which reaches TakePush as a null pointer.
        std::optional<json> data;
        const char* message;
        // Version and coin are compared only when the outcome is Show; in the other rows the zeros
        // are mere fillers.
        Outcome outcome;
        int version;  // handed on to be shown
        int coin;
        const char* typeAfter;
    };
    // A come-back is shown only if its version is above the stored one: 3 passes over 2, while 2
    // and 1 do not, and a missing version counts as 0. A reward ignores its own version and hands
    // on the stored one. Dropped leaves the record as it was, while Cleared empties the pending
    // push.
    const std::vector<Case> cases = {
        {"reward keeps the stored version", 5, "",
         json{{"type", "reward"}, {"version", "1"}, {"coin", "100"}}, "Gift", Outcome::Show, 5, 100,
         "reward"},
        {"come-back of a version already taken", 2, "", json{{"type", "comeback"}, {"version", "2"}}, "Hi",
         Outcome::Dropped, 0, 0, ""},
        {"come-back of an older version", 2, "", json{{"type", "comeback"}, {"version", "1"}}, "Hi",
         Outcome::Dropped, 0, 0, ""},
        {"come-back of a newer version", 2, "", json{{"type", "comeback"}, {"version", "3"}, {"coin", "20"}},
         "Hi", Outcome::Show, 3, 20, "comeback"},
        {"come-back without a version", 0, "", json{{"type", "comeback"}}, "Hi", Outcome::Dropped, 0, 0, ""},
        {"a type the game does not show", 2, "", json{{"type", "news"}, {"coin", "10"}}, "Hi",
         Outcome::Cleared, 0, 0, ""},
        {"no data at all", 2, "", std::nullopt, "Hi", Outcome::Cleared, 0, 0, ""},
        {"data that is not a map", 2, "", json::array({"reward"}), "Hi", Outcome::Dropped, 0, 0, ""},
        {"a number where text belongs", 2, "", json{{"type", "reward"}, {"coin", 50}}, "Hi", Outcome::Dropped,
         0, 0, ""},
        {"a pending message blocks it", 2, "Earlier", json{{"type", "reward"}, {"coin", "5"}}, "Hi",
         Outcome::Dropped, 0, 0, ""},
        {"a gift below zero is no gift", 0, "", json{{"type", "reward"}, {"coin", "-30"}}, "Hi",
         Outcome::Show, 0, 0, "reward"},
        {"a message that is not UTF-8", 0, "", json{{"type", "reward"}, {"coin", "5"}}, "\xC3(",
         Outcome::Dropped, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferenceStore store;
        PushRecord record(store);
        record.SetPushVersion(c.storedVersion);
        record.SetPushMessage(c.storedMessage);
        // No data and data of the wrong kind end differently: the null pointer is Cleared, an
        // array is Dropped.
        PushTaken taken = TakePush(record, c.message, c.data ? &*c.data : nullptr);
        EXPECT_EQ(taken.outcome, c.outcome);
        if (c.outcome == Outcome::Show) {
            EXPECT_EQ(taken.version, c.version);
            EXPECT_EQ(taken.coin, c.coin);
        } else {
            // Whatever is not shown must carry a reason, since that is what the log line prints.
            EXPECT_FALSE(taken.why.empty());
        }
        // TakePush stores the type itself when a push is to be shown, and empties it when the push
        // is cleared.
        EXPECT_EQ(record.PushType(), c.typeAfter);
        // Only showing stores a version; the pending message is never touched here.
        EXPECT_EQ(record.PushVersion(), c.storedVersion);
        EXPECT_EQ(record.PushMessage(), c.outcome == Outcome::Cleared ? "" : c.storedMessage);
    }
}

// The reason goes into the push log line: the sender's type in it cannot command a terminal.
TEST(PushRules, AnUnknownTypeIsQuotedEscapedAndShort) {
    MemoryPreferenceStore store;
    PushRecord record(store);
    // An escape sequence that sets a terminal's window title, followed by 500 letters, tests the
    // escaping and the shortening together.
    const json data{{"type", "\x1b]0;owned\x07" + std::string(500, 'x')}};
    PushTaken taken = TakePush(record, "Hi", &data);
    EXPECT_EQ(taken.outcome, Outcome::Cleared);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // reason begins with the escaped text.
    EXPECT_EQ(taken.why.rfind("its type \"\\x1b]0;owned\\x07xxx", 0), 0u) << taken.why;
    EXPECT_EQ(taken.why.find('\x1b'), std::string::npos);
    // The 500 letters alone would be longer than this, so the type must have been cut.
    EXPECT_LT(taken.why.size(), 150u);
}

// Works on the record and the raw store side by side: values go in through the record and are
// looked at in the store, then the store is damaged and read through the record.
TEST(PushRecordStore, KeepsThePendingPushEncryptedAndSurvivesAnUnreadableEntry) {
    MemoryPreferenceStore store;
    PushRecord record(store);
    record.SetPushMessage("Hello");
    record.SetPushCoin(50);
    record.SetPushID("abc");
    // Nothing a player could edit by hand: the texts and numbers are sealed.
    for (std::string_view key : {"pushmessage", "pushcoin", "pushid"}) {
        std::string stored = store.GetString(key);
        EXPECT_NE(stored, "");
        EXPECT_NE(stored, "Hello");
        EXPECT_NE(stored, "50");
    }
    // The stored text opens with EncDec, so a sealed entry can be checked without going through
    // the record.
    EXPECT_EQ(EncDec::Decrypt(store.GetString("pushmessage")), "Hello");
    EXPECT_TRUE(record.HasPending());

    // A damaged entry reads as missing, once: it is kept under its backup key and then gone.
    store.SetString("pushmessage", "not sealed");
    store.SetString("pushcoin", "also not sealed");
    ::testing::internal::CaptureStderr();
    // The first read finds the damage, warns and moves the entry to its backup key. The second
    // read of the message, two lines down, finds no entry and says nothing.
    EXPECT_EQ(record.PushMessage(), "");
    EXPECT_EQ(record.PushCoin(), 0);
    EXPECT_EQ(record.PushMessage(), "");
    std::string log = ::testing::internal::GetCapturedStderr();
    // One warning for each of the two damaged entries, although three reads were made.
    EXPECT_EQ(Lines(log).size(), 2u) << log;
    EXPECT_EQ(store.GetString("pushmessage.unreadable"), "not sealed");
    EXPECT_FALSE(store.HasKey("pushmessage"));
    // The id "abc" is still stored at this point, so an id alone does not make a push pending.
    EXPECT_FALSE(record.HasPending());

    // Clearing leaves the version and the id.
    record.SetPushVersion(4);
    record.SetPushType("comeback");
    record.SetPushMessage("Back!");
    // The version has to outlive the clearing, because it is what keeps a come-back already taken
    // from being taken again.
    record.Clear();
    EXPECT_EQ(record.PushType(), "");
    EXPECT_EQ(record.PushMessage(), "");
    EXPECT_EQ(record.PushVersion(), 4);
    EXPECT_EQ(record.PushID(), "abc");
}

// ---- the inbox ---------------------------------------------------------------------------------

TEST(InboxMessageFormat, AcceptsBodyDataAndOpenedAndNamesWhatIsWrong) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Every field may be missing, but one of the wrong type or with an unknown name is an error,
    // so a slip such as "bdy" is reported and not passed over. In the last case the byte C3 opens
    // a two-byte character that "(" cannot complete.
    for (const Case& c :
         {Case{R"({"body": "Hi", "data": {"type": "reward", "coin": "5"}})", true},
          Case{R"({"body": "Hi"})", true}, Case{R"({"data": null, "opened": true})", true},
          Case{R"({})", true}, Case{"", false}, Case{"{\"body\": \"Hi\"", false},
          Case{R"(["body", "Hi"])", false}, Case{R"({"body": 5})", false},
          Case{R"({"data": "reward"})", false}, Case{R"({"opened": "yes"})", false},
          Case{R"({"body": "Hi", "bdy": "typo"})", false}, Case{"{\"body\": \"\xC3(\"}", false}}) {
        std::string why;
        std::optional<InboxMessage> m = ParseInboxMessage(c.text, &why);
        EXPECT_EQ(m.has_value(), c.ok) << c.text;
        // The reason is filled exactly when there is no message, so a caller may rely on either of
        // the two.
        EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
    }
    auto m = ParseInboxMessage(R"({"body": "<b>Hi</b>", "data": {"type": "reward"}, "opened": true})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->notification.body, "<b>Hi</b>");  // as written: no markup is read
    EXPECT_EQ(m->notification.additionalData, (json{{"type", "reward"}}));
    EXPECT_TRUE(m->opened);
    // A JSON null is turned into "no data", the same as leaving the field out, and is not kept as
    // a null value.
    EXPECT_FALSE(ParseInboxMessage(R"({"data": null})")->notification.additionalData.has_value());
}

// Follows a mixed inbox through two looks: which entries are taken, in what order, which callback
// each one reaches, and where the bad ones end up.
TEST(LocalPushInbox, TakesFilesInNameOrderOnceASecondAndMovesBadOnesAside) {
    TempFolder data;
    fs::path inbox = data / "inbox";
    // Written before "1.json" on purpose: the order of arrival below must come from the names and
    // not from the time of writing.
    WriteFile(inbox / "2.json", R"({"body": "second", "data": {"type": "reward"}})");
    WriteFile(inbox / "1.json", R"({"body": "first", "opened": true})");
    WriteFile(inbox / "bad.json", R"({"body": "no end")");
    WriteFile(inbox / "notes.txt", "not a message, not ours");
    // A name that does not end in .json is left alone, so a sender can write under such a name and
    // rename the file once it is complete.
    WriteFile(inbox / "3.json.part", R"({"body": "still being written"})");

    LocalPushService push(data.str());
    std::vector<std::string> got;
    // Both callbacks write into one list, which shows the order across the two kinds as well as
    // which of them was called.
    push.callbacks.received = [&](const PushNotification& n) { got.push_back("received " + n.body); };
    push.callbacks.opened = [&](const PushNotification& n) { got.push_back("opened " + n.body); };
    // Before Start a whole second may pass without a look at the inbox. The files have to stay in
    // place for the service to find later.
    push.Tick(1);
    EXPECT_TRUE(got.empty()) << "nothing arrives before the service starts";

    push.Start(PushSetup{});
    ::testing::internal::CaptureStderr();
    // About one frame. The first look comes with the first tick after Start and does not wait for
    // a full second.
    push.Tick(0.016f);
    std::string log = ::testing::internal::GetCapturedStderr();
    // A message marked "opened" goes to the opened callback only, not to both.
    EXPECT_EQ(got, (std::vector<std::string>{"opened first", "received second"}));
    EXPECT_FALSE(fs::exists(inbox / "1.json"));
    EXPECT_FALSE(fs::exists(inbox / "2.json"));
    EXPECT_FALSE(fs::exists(inbox / "bad.json"));
    // The rejected file keeps its bytes, so whoever wrote it can see what was wrong.
    EXPECT_EQ(ReadFile(inbox / "rejected" / "bad.json"), R"({"body": "no end")");
    // Only bad.json is reported; the text file and the unfinished message are passed over in
    // silence.
    EXPECT_EQ(Lines(log).size(), 1u) << log;
    EXPECT_NE(log.find("bad.json"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(inbox / "notes.txt"));
    EXPECT_TRUE(fs::exists(inbox / "3.json.part"));

    // The next look is a second later.
    got.clear();
    // The rename is what makes the message visible, already complete.
    fs::rename(inbox / "3.json.part", inbox / "3.json");
    WriteFile(inbox / "bad.json", "again");  // a second bad file of the same name keeps the first
    ::testing::internal::CaptureStderr();
    // Half a second is too early and the second half completes the wait. Both halves are exact in
    // binary, so their sum is exactly 1.
    push.Tick(0.5f);
    EXPECT_TRUE(got.empty());
    push.Tick(0.5f);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, (std::vector<std::string>{"received still being written"}));
    EXPECT_EQ(ReadFile(inbox / "rejected" / "bad.json"), R"({"body": "no end")");
    // The second file of that name gets a number after its name, and the first stays as it was.
    EXPECT_EQ(ReadFile(inbox / "rejected" / "bad.json.2"), "again");
}

// The inbox is listed only when its folder has changed. A message must still arrive at the next
// look after a long quiet, and also when it comes so soon after a listing that the folder's time
// shows no change (a file system keeps times to a tick): a folder changed only just now is listed
// at every look until it settles.
TEST(LocalPushInbox, AMessageArrivesAtTheNextLookAfterAQuietHourAndWithinTheListingsTick) {
    // Uses the PushInbox directly, without the service and its one-second wait, and sets the
    // folder's time by hand to bring about both situations.
    TempFolder data;
    const fs::path inbox = data / "inbox";
    // Reduces the messages taken to their bodies, so that a whole result can be compared in one
    // line.
    const auto bodies = [](const std::vector<InboxMessage>& taken) {
        std::vector<std::string> b;
        for (const InboxMessage& m : taken) b.push_back(m.notification.body);
        return b;
    };
    PushInbox box(inbox.string());
    EXPECT_TRUE(box.Take().empty());  // makes the folder and its working folder
    const fs::file_time_type anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Done after the first Take, because creating the working folder inside the inbox changes the
    // inbox's own time.
    fs::last_write_time(inbox, anHourAgo);
    EXPECT_TRUE(box.Take().empty());  // listed, and found settled
    EXPECT_TRUE(box.Take().empty());  // unchanged: not listed
    WriteFile(inbox / "1.json", R"({"body": "after a quiet hour"})");
    // Adding the file gave the folder a new time, which no longer matches the one remembered from
    // the listing, so it is listed again.
    EXPECT_EQ(bodies(box.Take()), std::vector<std::string>{"after a quiet hour"});

    // Changed just now (taking the file did): a file that comes within the same tick of the
    // folder's clock, so that its time stays as the listing saw it, is taken all the same.
    const fs::file_time_type justNow = fs::last_write_time(inbox);
    // This look remembers the folder's time with nothing in it, the state that the next file has
    // to get past.
    EXPECT_TRUE(box.Take().empty());
    WriteFile(inbox / "2.json", R"({"body": "within the tick"})");
    // Puts the time back to what the last listing saw, as a coarse file system clock would leave
    // it. Comparing times alone would now miss the file; it is found only because that time is so
    // recent.
    fs::last_write_time(inbox, justNow);
    EXPECT_EQ(bodies(box.Take()), std::vector<std::string>{"within the tick"});
}

// 64 KB nested 32,748 levels deep: copying its data once brought the game down at every start.
TEST(LocalPushInbox, AMessageNestedTooDeepIsRejectedUnchangedAndTheNextOneArrives) {
    TempFolder data;
    fs::path inbox = data / "inbox";
    // The two objects around 32,746 arrays make 32,748 levels. With 27 bytes in front and 2
    // behind, the text comes to 27 + 65,492 + 2 = 65,521 bytes.
    const std::string deep =
        R"({"body":"deep","data":{"a":)" + std::string(32'746, '[') + std::string(32'746, ']') + "}}";
    // A file above the size limit could be refused for its size, and the depth would then not be
    // tested at all.
    ASSERT_LE(deep.size(), PushInbox::kMaxFileBytes);
    WriteFile(inbox / "1-deep.json", deep);
    // Its name sorts after the deep one, so its arrival shows that the look went on past the
    // rejected file.
    WriteFile(inbox / "2-after.json", R"({"body": "after", "data": {"type": "reward", "coin": "5"}})");

    LocalPushService push(data.str());
    std::vector<std::string> got;
    push.callbacks.received = [&](const PushNotification& n) { got.push_back(n.body); };
    push.Start(PushSetup{});
    ::testing::internal::CaptureStderr();
    push.Tick(0.016f);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, (std::vector<std::string>{"after"}));
    EXPECT_FALSE(fs::exists(inbox / "1-deep.json"));
    // Moved aside byte for byte: the text is refused, not shortened or rewritten.
    EXPECT_EQ(ReadFile(inbox / "rejected" / "1-deep.json"), deep);
    // Stops if there is not exactly one warning, so the two searches that follow are about the
    // same line.
    ASSERT_EQ(Lines(log).size(), 1u) << log;
    EXPECT_NE(log.find("1-deep.json"), std::string::npos) << log;
    EXPECT_NE(log.find("deeper than 64 levels"), std::string::npos) << log;
}

// An entry named *.json that is not a regular file is never read: a link to a message elsewhere
// does not bring that message in, and a named pipe with no writer cannot hold the game up. Each is
// moved aside as it is, with one warning.
TEST(LocalPushInbox, LinksPipesAndFoldersAreMovedAsideUnread) {
    // Puts a link, a pipe and a folder beside one ordinary message, all with names that end in
    // .json.
    TempFolder data;
    fs::path inbox = data / "inbox", elsewhere = data / "elsewhere";
    // A perfectly valid message, so if the link were followed it would be delivered and show up in
    // the list.
    const std::string secret = R"({"body": "from outside the inbox"})";
    WriteFile(elsewhere / "message.json", secret);
    WriteFile(inbox / "4-file.json", R"({"body": "a file"})");
    // The numbers in the names fix the order in which the entries are handled, and with it the
    // order of the warnings checked below.
    fs::create_symlink(elsewhere / "message.json", inbox / "1-link.json");
    // Opening a pipe to read it normally blocks until someone opens it to write. Nobody does here,
    // so a look that opened it would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo((inbox / "2-pipe.json").c_str(), 0600), 0);
    fs::create_directories(inbox / "3-folder.json");

    LocalPushService push(data.str());
    std::vector<std::string> got;
    push.callbacks.received = [&](const PushNotification& n) { got.push_back(n.body); };
    push.Start(PushSetup{});
    ::testing::internal::CaptureStderr();
    push.Tick(0.016f);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, (std::vector<std::string>{"a file"}));
    // The file behind the link stays where it was, unchanged; only the link is moved.
    EXPECT_EQ(ReadFile(elsewhere / "message.json"), secret);
    const fs::path rejected = inbox / "rejected";
    EXPECT_TRUE(fs::is_symlink(rejected / "1-link.json"));
    EXPECT_EQ(fs::read_symlink(rejected / "1-link.json"), elsewhere / "message.json");
    // The status of the entry itself is asked for, without following links, so nothing but a real
    // pipe passes.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(rejected / "2-pipe.json")));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(rejected / "3-folder.json")));
    // Asks about the entry itself here too: the plain check follows links, and would call a link
    // gone as soon as its target is missing.
    for (const char* name : {"1-link.json", "2-pipe.json", "3-folder.json", "4-file.json"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(inbox / name))) << name;
    const std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 3u) << log;
    // Each warning names the entry and says what kind of thing it is. Their order is that of the
    // names.
    EXPECT_NE(lines[0].find("1-link.json is not a message (it is a symbolic link"), std::string::npos) << log;
    EXPECT_NE(lines[1].find("2-pipe.json is not a message (it is a named pipe"), std::string::npos) << log;
    EXPECT_NE(lines[2].find("3-folder.json is not a message (it is a folder"), std::string::npos) << log;
}

// A file is read only once it is out of the inbox. One that was still being read when the game
// stopped (it may be what stopped it) is found in the working folder at the next start and moved
// aside unread, once; the inbox goes on as usual.
TEST(LocalPushInbox, AFileLeftBeingReadIsMovedAsideUnreadAtTheNextStart) {
    // A file placed in the working folder by hand takes the part of one left behind by a run that
    // stopped while reading it.
    TempFolder data;
    fs::path inbox = data / "inbox", reading = inbox / PushInbox::kReadingFolder;
    // The message is sound and would be delivered if it were read, so its absence from the list
    // proves that it was moved aside unread.
    WriteFile(reading / "crashed.json", R"({"body": "being read when the game stopped"})");
    WriteFile(inbox / "next.json", R"({"body": "next"})");

    LocalPushService push(data.str());
    std::vector<std::string> got;
    push.callbacks.received = [&](const PushNotification& n) { got.push_back(n.body); };
    push.Start(PushSetup{});
    ::testing::internal::CaptureStderr();
    push.Tick(0.016f);
    WriteFile(inbox / "later.json", R"({"body": "later"})");
    // A full second later comes the second look. It takes the new message and must not report the
    // leftover again, hence the single log line below.
    push.Tick(1);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, (std::vector<std::string>{"next", "later"}));
    EXPECT_EQ(ReadFile(inbox / "rejected" / "crashed.json"),
              R"({"body": "being read when the game stopped"})");
    // Messages taken in the normal way pass through this folder as well, so an empty folder shows
    // that they too were cleared away after reading.
    EXPECT_TRUE(fs::is_empty(reading));
    ASSERT_EQ(Lines(log).size(), 1u) << log;
    EXPECT_NE(log.find("crashed.json was being read when the game last stopped"), std::string::npos) << log;
}

// Three services use the same data folder one after another: the first makes an installation, the
// second has to find it again, and the third meets a damaged file.
TEST(LocalPushInbox, KeepsTheInstallationAndItsTagsAcrossRunsAndStartsAfreshFromADamagedFile) {
    TempFolder data;
    std::string id;
    {
        LocalPushService push(data.str());
        push.Start(PushSetup{});
        push.SendTag("Allow", "false");
        // Read while the service is alive and kept outside the scope, to be compared with what the
        // next one loads.
        id = push.userId();
        EXPECT_EQ(id.rfind("local-", 0), 0u) << id;
    }
    {
        LocalPushService push(data.str());
        push.Start(PushSetup{});
        // Same id and same tag although the first service is gone, so both must have come from the
        // file.
        EXPECT_EQ(push.userId(), id);
        EXPECT_EQ(push.tags().at("Allow"), "false");
    }
    // Written after the second service has gone, so nothing can save over it. A number where the
    // id should be text makes the file damaged.
    WriteFile(data / "push_service.json", R"({"userId": 7})");
    ::testing::internal::CaptureStderr();
    // The state is read in the constructor, so the capture stands around this line and not around
    // Start.
    LocalPushService push(data.str());
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("push_service.json"), std::string::npos) << log;
    push.Start(PushSetup{});
    EXPECT_NE(push.userId(), "");
    // Nothing of the old installation is carried over: the "Allow" tag is gone with the damaged
    // file.
    EXPECT_TRUE(push.tags().empty());
}

// A state file that is right in every field but nests deeper than any the service writes is
// damaged as well: the service starts as a new installation.
TEST(LocalPushInbox, AStateFileNestedTooDeepStartsANewInstallation) {
    TempFolder data;
    const std::string later = std::string(100, '[') + std::string(100, ']');
    WriteFile(
        data / "push_service.json",
        R"({"userId": "local-0123456789abcdef", "subscribed": true, "tags": {"Allow": "true"}, "later": )" +
            later + "}");
    ::testing::internal::CaptureStderr();
    LocalPushService push(data.str());
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("push_service.json"), std::string::npos) << log;
    push.Start(PushSetup{});
    // Had the file been accepted, its id would be in use here; another one shows that a new
    // installation was made.
    EXPECT_NE(push.userId(), "local-0123456789abcdef");
    EXPECT_TRUE(push.tags().empty());
}

// Goes through the order the service needs: dependency check, answer from Tick, TakeDefaultApp,
// then events. An event logged before that is only warned about.
TEST(LocalAnalytics, AppendsOneJsonLinePerEventOnceStarted) {
    TempFolder data;
    {
        // The time comes from a function passed in, which makes the written line the same on every
        // run.
        JsonLinesAnalytics analytics(data.str(), [] { return std::string("2026-12-22T12:00:00"); });
        ::testing::internal::CaptureStderr();
        analytics.LogEvent("early", {});
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("early"), std::string::npos);
        bool checked = false;
        analytics.CheckAndFixDependencies([&](const DependencyStatus& s) { checked = s.available; });
        // The answer must not come from inside the call: a caller has to be ready for it arriving
        // on a later Tick.
        EXPECT_FALSE(checked) << "the check answers later, from Tick";
        analytics.Tick(0);
        EXPECT_TRUE(checked);
        analytics.TakeDefaultApp();
        analytics.LogEvent("comeback", {{"comeback_id", "V[3]_abc"}});
    }
    // A second object on the same folder has to add to the file and not start it anew. It gets no
    // time function, and its line has no "time" field.
    JsonLinesAnalytics again(data.str());
    again.TakeDefaultApp();
    // The line break in the name is escaped in the JSON, so the event still takes up a single line
    // of the file.
    again.LogEvent("line\nbreak \"quoted\"", {{"a", "1"}, {"b", "2"}});
    std::vector<std::string> lines = Lines(ReadFile(data / "analytics.jsonl"));
    // The early event is not among them; it was not written, then or later.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0]), (json{{"time", "2026-12-22T12:00:00"},
                                           {"event", "comeback"},
                                           {"params", {{"comeback_id", "V[3]_abc"}}}}));
    EXPECT_EQ(json::parse(lines[1]),
              (json{{"event", "line\nbreak \"quoted\""}, {"params", {{"a", "1"}, {"b", "2"}}}}));
}

// ---- the real scene ----------------------------------------------------------------------------

class PushScene : public GameFixture {
protected:
    // Boots a first game before the test body runs, with no stored numbers and nothing done before
    // start-up. A test that needs other conditions sets the members at the end of the class and
    // calls BootPlayer again.
    void SetUp() override { BootPlayer(); }

    // A player past the tutorial, with the given stored values.
    void BootPlayer() {
        // Each boot gets a store of its own, so nothing carries over from the game before it.
        // Restart is the way to keep what was stored.
        auto store = std::make_unique<MemoryPreferenceStore>();
        store->SetString("tutorial", "True");
        for (const auto& [key, value] : storedInts) store->SetInt(key, value);
        Boot(std::move(store));
        // Runs when the services exist but have not started, since they start while the intro
        // passes. This is the moment to give them an id, a tag or a failed check.
        BeforeStart();
        EnsureNoticeScreen();
    }

    // A bare notice screen until the scene has its own, so the hand-over can be seen.
    void EnsureNoticeScreen() {
        UIManager* ui = UIManager::Instance;
        ASSERT_NE(ui, nullptr);
        // A screen that the scene brought itself is left alone.
        if (ui->noticeUI) return;
        GameObject* screen = app->engine().CreateObject("NoticeUI", app->scene().canvasObject);
        screen->AddComponent<NoticeUI>();
        // Hidden at first, so that NoticeShown is true only once the game itself has opened the
        // screen.
        screen->SetActive(false);
        ui->noticeUI = screen;
    }

    // Starts the game again on the same store, as closing and opening it would. The scene is new,
    // so the notice screen has to be provided again.
    void Restart() {
        Run("restart");
        EnsureNoticeScreen();
    }

    // Refers to the manager of the running game. After Restart or BootPlayer, call it again
    // instead of using a reference taken earlier.
    PluginManager& Plugin() {
        EXPECT_NE(PluginManager::Instance, nullptr);
        return *PluginManager::Instance;
    }
    // A cast to a reference throws if another kind of service is installed, so the test fails at
    // this point and not on a null pointer later.
    LocalPushService& Push() { return dynamic_cast<LocalPushService&>(*Plugin().push()); }
    JsonLinesAnalytics& Analytics() { return dynamic_cast<JsonLinesAnalytics&>(*Plugin().analytics()); }
    UIManager& Ui() { return *UIManager::Instance; }
    bool NoticeShown() { return Ui().noticeUI->activeSelf(); }
    bool TitleShown() { return Ui().titleUI->activeSelf(); }
    int NoticeCoin() { return Ui().noticeUI->GetComponent<NoticeUI>()->getCoin; }

    // Into a game from the title, so that a push has to wait.
    void IntoAGame() {
        // The start screen with its Play button lies between the title and the game, so the start
        // has to be confirmed there before the title is gone.
        PassIntro();
        ASSERT_TRUE(TitleShown());
        GameManager::Instance->GameStart();
        Run("press BoostUI/Play\nframes 2");
        ASSERT_FALSE(TitleShown());
    }

    // Takes effect at the next BootPlayer only, and stays set for each one after it.
    std::function<void()> BeforeStart = [] {};
    // Whole numbers put into the store before the game boots, such as the push switch as 1 or 0.
    std::vector<std::pair<std::string, int>> storedInts;
};

// Checks, after a complete start-up, that each service is running and was handed the values the
// plugin manager holds for it.
TEST_F(PushScene, StartUpStartsEveryServiceOnceWithItsSettings) {
    PassIntro();
    PluginManager& plugin = Plugin();
    EXPECT_TRUE(plugin.servicesAvailable());
    EXPECT_TRUE(Analytics().appTaken());
    LocalPushService& push = Push();
    ASSERT_TRUE(push.started());
    EXPECT_EQ(push.setup().applicationId, plugin.pushApplicationId);
    EXPECT_FALSE(push.setup().autoPrompt);
    EXPECT_FALSE(push.setup().inAppLaunchURL);
    EXPECT_EQ(push.setup().inFocusDisplay, PushInFocusDisplay::None);
    const auto& session = dynamic_cast<LocalSessionAnalytics&>(*plugin.sessionAnalytics()).started();
    // Stops if the session service was never started, since the settings are read through this
    // value next.
    ASSERT_TRUE(session);
    EXPECT_EQ(session->apiKey, plugin.analyticsKey);
    EXPECT_FALSE(session->crashReporting);
    EXPECT_FALSE(session->messaging);
    EXPECT_EQ(dynamic_cast<LoggedSocialService&>(*plugin.social()).activations(), 1);
    EXPECT_TRUE(dynamic_cast<LoggedAttributionService&>(*plugin.attribution()).initialised());

    plugin.Init();  // a second start-up call starts nothing twice
    // The dependency check answers from a later tick, so a second start would show only after some
    // frames.
    Run("frames 2");
    EXPECT_EQ(dynamic_cast<LoggedSocialService&>(*plugin.social()).activations(), 1);
}

TEST_F(PushScene, RewardDuringAGameIsShownWithItsGiftOnTheTitleAfterARestart) {
    IntoAGame();
    // The words after "push" are the type, the version, the coins and then the message, which may
    // contain spaces.
    Run("push reward 0 50 Hello there\nframes 2");
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(Plugin().PushType(), "reward");
    EXPECT_EQ(Plugin().PushMessage(), "Hello there");
    // Not shown, but kept in full: a push that arrives during a game stays pending.
    EXPECT_EQ(Plugin().PushCoin(), 50);

    Restart();
    // Half a minute is not needed here: thirty frames are still within the intro, and the notice
    // has to wait for the title.
    Run("frames 30");
    EXPECT_FALSE(NoticeShown()) << "not over the intro";
    PassIntro();
    EXPECT_TRUE(NoticeShown());
    EXPECT_FALSE(TitleShown());
    // While the notice is open the title does not count as active, so nothing that waits for the
    // title may go ahead.
    EXPECT_FALSE(TitleUI::Instance->TitleUIActivate());
    EXPECT_EQ(NoticeCoin(), 50);
    // The notice is on top of the screen stack, and not merely visible.
    EXPECT_EQ(Ui().Peek(), "NoticeUI");
}

TEST_F(PushScene, APushAtTheTitleShowsAtOnceOrIsLetGoWhenPushIsOff) {
    for (bool pushOn : {true, false}) {
        SCOPED_TRACE(pushOn ? "push on" : "push off");
        // Used by the boot that follows; each round starts a new game with its own switch.
        storedInts = {{"push", pushOn ? 1 : 0}};
        BootPlayer();
        PassIntro();
        ASSERT_TRUE(TitleUI::Instance->TitleUIActivate());
        Run("push reward 0 30 A gift\nframes 2");
        EXPECT_EQ(NoticeShown(), pushOn);
        // Exactly one of the two screens is up: the notice takes the title's place, or the title
        // stays.
        EXPECT_EQ(TitleShown(), !pushOn);
        if (pushOn) {
            EXPECT_EQ(NoticeCoin(), 30);
        } else {
            // With push off the push is thrown away and not kept, so turning the switch on later
            // brings no old gift.
            EXPECT_EQ(Plugin().PushMessage(), "");
            EXPECT_EQ(Plugin().PushCoin(), 0);
            EXPECT_FALSE(Plugin().HasPendingPush());
        }
    }
}

// The gift is the player's from the moment its notice opens: a game that quits (or dies) on the
// notice, while its coin flies, or after, pays it once and never again.
TEST_F(PushScene, AGiftIsPaidExactlyOnceWhenTheGameQuitsAroundItsNotice) {
    // Three moments to stop: on the open notice, 0.3 seconds after leaving it while the coin is in
    // flight, and 3 seconds after leaving it, when the flight is over.
    for (const char* quitWhen :
         {"", "wait 0.1\npress NoticeUI/Exit\nwait 0.3", "wait 0.6\npress NoticeUI/Exit\nwait 3"}) {
        SCOPED_TRACE(*quitWhen ? quitWhen : "on the notice");
        BootPlayer();
        PassIntro();
        // Read before the push arrives, in the same game, so the difference at the end is the gift
        // alone.
        const int coins = GameDataManager::Instance->gameData.coin.GetInt();
        Run("push reward 0 50 A gift\nframes 2");
        ASSERT_TRUE(NoticeShown());
        Run(quitWhen);
        // Stands for quitting: whatever was not stored by now is lost to the next start.
        Restart();
        PassIntro();
        Run("wait 1");
        EXPECT_FALSE(NoticeShown()) << "not shown again";
        EXPECT_FALSE(Plugin().HasPendingPush());
        // Exactly 50 more. A gift paid only at the end of the flight would be missing in the first
        // two rounds, and one still pending after the restart would be paid twice.
        EXPECT_EQ(GameDataManager::Instance->gameData.coin.GetInt(), coins + 50);
    }
}

TEST_F(PushScene, ComebackVersionsAreTakenOnceEach) {
    // During a game a push stays pending, so its stored fields can be looked at before any notice
    // uses them up.
    IntoAGame();
    Run("push comeback 2 0 Welcome back\nframes 2");
    EXPECT_EQ(Plugin().PushVersion(), 2);
    Plugin().ClearPush();  // as the notice screen does when it opens

    Run("push comeback 2 0 Welcome back again\nframes 2");
    // Nothing was pending, so only the version can have stopped this push: 2 is not above the
    // stored 2.
    EXPECT_EQ(Plugin().PushMessage(), "");
    EXPECT_EQ(Plugin().PushVersion(), 2);

    Run("push comeback 3 10 We missed you\nframes 2");
    EXPECT_EQ(Plugin().PushType(), "comeback");
    EXPECT_EQ(Plugin().PushVersion(), 3);
    EXPECT_EQ(Plugin().PushMessage(), "We missed you");
    // Version 3 is above 2, so type, version, message and coins are all taken from the new push.
    EXPECT_EQ(Plugin().PushCoin(), 10);

    // A reward afterwards does not move the version on, and is taken whatever its version says.
    Plugin().ClearPush();
    Run("push reward 1 5 Gift\nframes 2");
    // The reward came with version 1, but the stored 3 stays. Lowering it would let come-back 2 or
    // 3 in again.
    EXPECT_EQ(Plugin().PushVersion(), 3);
    EXPECT_EQ(Plugin().PushMessage(), "Gift");
}

TEST_F(PushScene, APushTheGameDoesNotShowClearsThePendingGiftAndTheTitleShowsNothing) {
    struct Case {
        const char* name;
        std::optional<json> data;
    };
    for (const Case& c : {Case{"a type named news", json{{"type", "news"}, {"coin", "40"}}},
                          Case{"no additional data", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        BootPlayer();
        IntoAGame();
        // The notes after this line build on it: without a message the gift is pending but does
        // not hold back the next push, so that one gets as far as clearing it.
        Run("push reward 0 50\nframes 2");  // a gift without a message does not block later pushes
        ASSERT_EQ(Plugin().PushCoin(), 50);
        // Handed to the service directly, which allows a push with no data at all.
        Push().Deliver({"Read all about it", c.data});
        Run("frames 2");
        EXPECT_EQ(Plugin().PushType(), "");
        EXPECT_EQ(Plugin().PushMessage(), "");
        EXPECT_EQ(Plugin().PushCoin(), 0);

        // The pending push lives in the store, so the restart shows that it was cleared there and
        // not only in the running game.
        Restart();
        PassIntro();
        EXPECT_TRUE(TitleShown());
        EXPECT_FALSE(NoticeShown());
    }
}

TEST_F(PushScene, APendingMessageHoldsBackLaterPushesUntilShown) {
    IntoAGame();
    // Two frames after each push let the first be taken in full before the second arrives.
    Run("push reward 0 10 First\nframes 2\npush reward 0 99 Second\nframes 2");
    EXPECT_EQ(Plugin().PushMessage(), "First");
    // The later gift neither replaces the first nor is added to it.
    EXPECT_EQ(Plugin().PushCoin(), 10);
}

TEST_F(PushScene, ThePushSwitchSendsAllowAtOnce) {
    PassIntro();
    LocalPushService& push = Push();
    GameSettingManager* settings = GameSettingManager::Instance;
    // The settings hold the plugin manager as their listener, which is why SavePush alone is
    // enough below to change the service's tag.
    ASSERT_EQ(settings->pushSwitch, &Plugin());
    settings->SavePush();
    // No frame runs between the switch and this check, so the tag is sent within the SavePush
    // call.
    EXPECT_EQ(push.tags().at("Allow"), "false");
    settings->SavePush();
    EXPECT_EQ(push.tags().at("Allow"), "true");
}

TEST_F(PushScene, AStaleAllowTagIsCorrectedAtStartUpFromTheLocalSetting) {
    struct Case {
        const char* tag;  // the service's "Allow" before start-up; "" for none
        bool setting;
        const char* allowAfter;  // "" when there is no tag
        bool sent;
    };
    // A tag is sent only when the service already has one and it differs from the setting. "yes"
    // matches neither value and is put right; where there is no tag, none is made.
    for (const Case& c : {Case{"true", false, "false", true}, Case{"false", true, "true", true},
                          Case{"false", false, "false", false}, Case{"true", true, "true", false},
                          Case{"yes", true, "true", true}, Case{"", false, "", false}}) {
        SCOPED_TRACE(std::string("tag '") + c.tag + (c.setting ? "', push on" : "', push off"));
        // Takes a copy of the row, because the function stays in the fixture after this round is
        // over.
        BeforeStart = [this, c] {
            if (*c.tag) Push().SendTag("Allow", c.tag);
        };
        storedInts = {{"push", c.setting ? 1 : 0}};
        BootPlayer();
        // Counted after the boot, since the tag planted before start-up is itself a tag sent.
        int before = Push().tagsSent();
        PassIntro();
        const auto& tags = Push().tags();
        // A missing tag reads as empty text here, the way the table writes it.
        EXPECT_EQ(tags.count("Allow") ? tags.at("Allow") : "", c.allowAfter);
        EXPECT_EQ(Push().tagsSent() - before, c.sent ? 1 : 0);
    }
}

TEST_F(PushScene, TheSubscriptionFollowsWhetherNotificationsWereGrantedOnceTheInstallationHasAnId) {
    struct Case {
        const char* userId;
        bool granted;
        bool subscribedAfter;
    };
    // In the last row permission is refused, but without an id the subscription is left as it was,
    // so it stays on.
    for (const Case& c : {Case{"u1", true, true}, Case{"u1", false, false}, Case{"", false, true}}) {
        SCOPED_TRACE(std::string("id '") + c.userId + (c.granted ? "', granted" : "', refused"));
        BeforeStart = [this, c] {
            // The id has to be set before the intro passes, as start-up is when the subscription
            // is brought into line.
            Push().SetUserId(c.userId);
            // Replaces the question to the system by a fixed answer, with its own copy of the row.
            Plugin().grantedSource = [c] { return c.granted; };
        };
        BootPlayer();
        PassIntro();
        EXPECT_EQ(Push().subscribed(), c.subscribedAfter);
        // The id is kept for the support mail.
        EXPECT_EQ(Plugin().PushID(), c.userId);
        EXPECT_EQ(TitleUI::Instance->pushID(), c.userId);
    }
}

TEST_F(PushScene, TheComebackEventNamesTheVersionAndTheInstallation) {
    // A fixed id in place of a generated one, so that the event's value can be written out below.
    BeforeStart = [this] { Push().SetUserId("u1"); };
    BootPlayer();
    IntoAGame();
    // The come-back stays pending during the game and stores version 3, the number the event
    // reports.
    Run("push comeback 3 0 Back!\nframes 2");
    Plugin().SendLogEventComback();
    const auto& events = Analytics().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "comeback");
    // The value is put together from the version and the id: version 3 and id "u1" give "V[3]_u1".
    EXPECT_EQ(events[0].parameters, (AnalyticsService::EventParameters{{"comeback_id", "V[3]_u1"}}));
}

TEST_F(PushScene, AFailedDependencyCheckLeavesAnalyticsAndPushOffAndTheGameRuns) {
    // Set before the intro passes, because start-up asks for this check and decides by its answer
    // whether to start the services.
    BeforeStart = [this] { Analytics().SetDependencyStatus({false, "a library is missing"}); };
    ::testing::internal::CaptureStderr();
    BootPlayer();
    PassIntro();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("a library is missing"), std::string::npos) << log;
    EXPECT_FALSE(Plugin().servicesAvailable());
    EXPECT_FALSE(Push().started());
    // The failed check must not hold up the rest: the title still appears.
    EXPECT_TRUE(TitleShown());
    // The service was never started, so a push sent to it goes nowhere and leaves nothing pending.
    Run("push reward 0 50 Hello\nframes 2");
    EXPECT_FALSE(Plugin().HasPendingPush());
    ::testing::internal::CaptureStderr();
    // Both calls would normally reach a service. Here they must return without harm and without
    // sending anything, as the two checks at the end confirm.
    Plugin().SendLogEventComback();
    GameSettingManager::Instance->SavePush();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Analytics().events().empty());
    EXPECT_EQ(Push().tagsSent(), 0);
}

}  // namespace
}  // namespace numivo::testing
