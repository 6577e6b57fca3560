// The player's records and flags: first start, what a save writes, the rate prompt counter, how
// stored flags and partial records read, and the table of damaged stored values that must start
// the game with its defaults while keeping the original text under the backup key.
#include <gtest/gtest.h>

#include <cstdint>

#include <array>
#include <string>
#include <variant>

#include "data/stored_record.h"
#include "data_test_util.h"

using namespace numivo;
using numivo::testing::DataWorld;
using numivo::testing::Guarded;
using numivo::testing::StoreSealed;
using json = nlohmann::ordered_json;

namespace {

// Holds the four guarded balances as plain ints, so one EXPECT_EQ compares them together. The
// member order is the order of the brace lists in the tables below: {0, 110, 2, 2} means best 0,
// coin 110, hammer 2, changer 2.
struct Balances {
    int best, coin, hammer, changer;
    bool operator==(const Balances&) const = default;
};

// Takes its argument by value because GetInt also repairs the plain copy of a guarded integer.
// Reading a copy leaves the manager's own object as it was loaded.
Balances Read(GameData d) {
    return {d.bestScore.GetInt(), d.coin.GetInt(), d.hammer.GetInt(), d.changer.GetInt()};
}

// GoogleTest prints a failed comparison through this operator; without it a mismatch would show as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Balances& b) {
    return os << "{best " << b.best << ", coin " << b.coin << ", hammer " << b.hammer << ", changer "
              << b.changer << "}";
}

// What a player without readable data gets: best 0, 100 coins, 2 hammers, 2 changers. The sums
// expected further down start from these numbers.
const Balances kNewPlayer{0, 100, 2, 2};

}  // namespace

TEST(GameDataManager, FirstStartGivesANewPlayerAndWritesNothing) {
    DataWorld w;
    w.Start();
    EXPECT_EQ(GameDataManager::Instance, w.data);
    EXPECT_EQ(Read(w.data->gameData), kNewPlayer);
    EXPECT_EQ(w.data->recordData.play, 0);
    EXPECT_EQ(w.data->recordData.collection, (std::array<std::int32_t, 10>{}));
    EXPECT_FALSE(w.data->rate);
    EXPECT_EQ(w.data->rateCount, 0);
    EXPECT_FALSE(w.data->tutorial);
    // The defaults live in memory only. An empty store after loading shows that a start by itself
    // saves neither record nor flag.
    EXPECT_TRUE(w.store().Entries().empty());
    w.Stop();
    // Instance follows the world's life: set by Start, back to null after Stop.
    EXPECT_EQ(GameDataManager::Instance, nullptr);
}

TEST(GameDataManager, SavesWriteCompactJsonInFieldOrder) {
    DataWorld w;
    w.Start();
    w.data->AddItem(0, 0, 0);  // even a change of nothing is stored
    w.data->recordData.collection[0] = 3;
    w.data->SaveRecordData();
    const std::string m = std::to_string(ZqDataEncrypt::Mask());
    // Builds the expected text of one guarded integer, masked copy first. It asks ZqDataEncrypt
    // for the mask, so the expectation does not depend on the mask's number.
    auto g = [&](int v) {
        return "{\"m_iEncrypt\":" + std::to_string(v ^ ZqDataEncrypt::Mask()) +
               ",\"m_iOri\":" + std::to_string(v) + "}";
    };
    // The comparison is on the whole decrypted text, so a changed member order, an added space or
    // a new member fails here. The "data" key is filled by AddItem alone; "record" needed
    // SaveRecordData.
    EXPECT_EQ(EncDec::Decrypt(w.store().GetString("data")), "{\"bestScore\":" + g(0) + ",\"coin\":" + g(100) +
                                                                ",\"hammer\":" + g(2) +
                                                                ",\"changer\":" + g(2) + "}");
    EXPECT_EQ(EncDec::Decrypt(w.store().GetString("record")),
              "{\"play\":0,\"collection\":[3,0,0,0,0,0,0,0,0,0]}");
}

TEST(GameDataManager, AddItemIsStoredAtOnceAndSurvivesARestart) {
    // The inputs stand in AddItem's argument order (hammer, changer, coin), which differs from the
    // order in Balances.
    struct Case {
        int hammer, changer, coin;
        Balances expect;
    };
    // The last row shows both sides of the limit: 2 + INT32_MAX does not fit and stops at
    // INT32_MAX, while 2 + INT32_MIN does fit and is kept exactly.
    const Case cases[] = {
        {-1, 0, 0, {0, 100, 1, 2}},     // a colour hammer used
        {0, -1, 0, {0, 100, 2, 1}},     // a number changer used
        {0, 0, 10, {0, 110, 2, 2}},     // a coin block merged
        {3, 0, -300, {0, -200, 5, 2}},  // no floor: callers check balances first
        {0, 0, -150, {0, -50, 2, 2}},
        {0, 0, 0, kNewPlayer},
        // A gift too large to hold leaves the most a balance holds, never a wrapped-around debt.
        {0, 0, INT32_MAX, {0, INT32_MAX, 2, 2}},
        {INT32_MAX, INT32_MIN, 0, {0, 100, INT32_MAX, INT32_MIN + 2}},
    };
    for (const Case& c : cases) {
        DataWorld w;
        w.Start();
        w.data->AddItem(c.hammer, c.changer, c.coin);
        EXPECT_EQ(Read(w.data->gameData), c.expect);
        // A second Start loads again from the same store. No save is called in between, so the
        // balances can only match if AddItem wrote them itself.
        w.Start();
        EXPECT_EQ(Read(w.data->gameData), c.expect) << "after a restart";
    }
}

TEST(GameDataManager, RecordAndFlagsSurviveARestart) {
    DataWorld w;
    w.Start();
    w.data->recordData.play = 12;
    w.data->recordData.collection[9] = 1;
    w.data->SaveRecordData();
    // This balance is changed through its field and not through AddItem, so the test saves it
    // explicitly before the restart.
    w.data->gameData.bestScore.SetInt(4096);
    w.data->SaveGameData();
    w.data->SaveTutorial();
    w.Start();
    EXPECT_EQ(w.data->recordData.play, 12);
    EXPECT_EQ(w.data->recordData.collection[9], 1);
    EXPECT_EQ(w.data->gameData.bestScore.GetInt(), 4096);
    EXPECT_TRUE(w.data->tutorial);
    EXPECT_EQ(w.store().GetString("tutorial"), "True");
    // The two flags have separate keys; saving the tutorial flag must not switch on the rate flag.
    EXPECT_FALSE(w.data->rate);
}

TEST(GameDataManager, RatePromptCountEndsThePromptAtFour) {
    struct Case {
        int stored;
        int after;
        bool rate;
        bool rateStored;
    };
    // The flag is set on reaching exactly 4, not at 4 or more: from 3 the count becomes 4 and
    // "rate" is written, while from 4 it becomes 5 and nothing is written under "rate".
    for (Case c : {Case{0, 1, false, false}, Case{3, 4, true, true}, Case{4, 5, false, false}}) {
        DataWorld w;
        w.store().SetInt("ratecount", c.stored);
        w.Start();
        EXPECT_EQ(w.data->rateCount, c.stored);
        w.data->SaveRateCount();
        EXPECT_EQ(w.data->rateCount, c.after) << "from " << c.stored;
        EXPECT_EQ(w.store().GetInt("ratecount"), c.after);
        EXPECT_EQ(w.data->rate, c.rate) << "from " << c.stored;
        // Checks for the key as well as the value, since a stored "False" would read the same as a
        // flag that was never written.
        EXPECT_EQ(w.store().HasKey("rate"), c.rateStored) << "from " << c.stored;
    }
    // SaveRate sets the flag directly, whatever the count: here the count has not been touched.
    DataWorld w;
    w.Start();
    w.data->SaveRate();
    EXPECT_EQ(w.store().GetString("rate"), "True");
    w.Start();
    EXPECT_TRUE(w.data->rate);
}

TEST(GameDataManager, StoredFlagsReadAsTrueOnlyForTrue) {
    struct Case {
        // Three kinds of stored value: monostate leaves the key absent, a string is stored as
        // text, an int is stored as a number.
        std::variant<std::monostate, std::string, int> stored;
        bool expect;
    };
    // Letter case and surrounding white space do not matter, so " TRUE\t\n" is true. White space
    // inside the word does, so "Tru e" is false.
    const Case cases[] = {
        {std::monostate{}, false}, {"True", true},   {"true", true}, {" TRUE\t\n", true},
        {"False", false},          {"", false},      {"yes", false}, {"1", false},
        {"True!", false},          {"Tru e", false}, {1, false},  // a number under a text key reads as the
                                                                  // missing text
    };
    for (const Case& c : cases) {
        DataWorld w;
        // Both flags follow the same reading rule, so the same value goes under both keys. For
        // monostate neither get_if matches and the keys stay absent.
        for (const char* key : {"rate", "tutorial"}) {
            if (auto* s = std::get_if<std::string>(&c.stored)) w.store().SetString(key, *s);
            if (auto* i = std::get_if<int>(&c.stored)) w.store().SetInt(key, *i);
        }
        w.Start();
        EXPECT_EQ(w.data->rate, c.expect) << c.stored.index();
        EXPECT_EQ(w.data->tutorial, c.expect);
    }
}

TEST(GameDataManager, TamperedPlainCopyShowsUntilTheFirstRead) {
    DataWorld w;
    // The masked copy decodes to 100 while the plain copy claims 99999. The hammer and changer
    // members are left out, which is allowed.
    json record = {{"bestScore", Guarded(0)},
                   {"coin", {{"m_iEncrypt", 100 ^ ZqDataEncrypt::Mask()}, {"m_iOri", 99999}}}};
    StoreSealed(w.store(), "data", record.dump());
    w.Start();
    // This check has to come before GetInt, which overwrites the plain copy with the decoded 100.
    EXPECT_EQ(w.data->gameData.coin.ToString(), "99999");
    EXPECT_EQ(w.data->gameData.coin.GetInt(), 100);
    EXPECT_EQ(w.data->gameData.coin.ToString(), "100");
    // Two copies that disagree still make a readable record, so no backup is made.
    EXPECT_FALSE(w.store().HasKey("data.unreadable"));
}

TEST(GameDataManager, PartialAndExtendedRecordsReadWhatTheyHave) {
    struct Case {
        const char* what;
        json data;
        json record;
        Balances balances;
        int play;
        std::array<std::int32_t, 10> collection;
    };
    // A missing balance takes its new-player value and a missing record member is zero. Short
    // initialisers such as {4, 5} fill the rest of the array with zeros, which is also what the
    // loader must do; from the twelve stored entries it keeps the first ten and drops the two
    // sevens.
    const Case cases[] = {
        {"empty objects", json::object(), json::object(), kNewPlayer, 0, {}},
        {"one member each", {{"coin", Guarded(5)}}, {{"play", 3}}, {0, 5, 2, 2}, 3, {}},
        {"unknown members are ignored",
         {{"coin", Guarded(7)}, {"gems", 40}, {"hammer", Guarded(1)}},
         {{"play", 1}, {"medals", json::array()}},
         {0, 7, 1, 2},
         1,
         {}},
        {"members in another order",
         {{"changer", Guarded(9)}, {"bestScore", Guarded(512)}},
         {{"collection", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"play", 2}},
         {512, 100, 2, 9},
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"short collection", json::object(), {{"collection", {4, 5}}}, kNewPlayer, 0, {4, 5}},
        {"long collection",
         json::object(),
         {{"collection", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7, 7}}},
         kNewPlayer,
         0,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        DataWorld w;
        StoreSealed(w.store(), "data", c.data.dump());
        StoreSealed(w.store(), "record", c.record.dump());
        w.Start();
        EXPECT_EQ(Read(w.data->gameData), c.balances) << c.what;
        EXPECT_EQ(w.data->recordData.play, c.play) << c.what;
        EXPECT_EQ(w.data->recordData.collection, c.collection) << c.what;
        // An absent backup key shows that the record was read as it stands. The default balances
        // alone could not tell an accepted empty object from a rejected record.
        EXPECT_FALSE(w.store().HasKey("data.unreadable")) << c.what;
        EXPECT_FALSE(w.store().HasKey("record.unreadable")) << c.what;
    }
}

// ---- damaged stored values --------------------------------------------------------------------

namespace {

// The text is put under the key exactly as given, so rows that should get past decryption are
// already encrypted.
struct Damage {
    const char* what;
    std::string stored;  // raw text under the key
};

// Several rows damage members of both records at once, such as "coin" and "play", so that one
// table serves either key. The good record is needed for the truncated rows and the deeply nested
// one.
std::vector<Damage> DamagedValues(const std::string& goodRecord) {
    std::string good = EncDec::Encrypt(goodRecord);
    // Decrypts to a last byte of 0, which no padding has, whatever the key.
    std::string badPadding = numivo::testing::B64(numivo::testing::Aes(std::string(15, 'A') + '\0', false));
    // The first truncation rounds down to a multiple of 4 so that the Base64 quads stay whole: 108
    // characters give 108 / 2 / 4 * 4 = 52. In the nested row, substr(1) drops the opening brace
    // and lets the good members follow "later"; unknown members are normally ignored, so the 100
    // levels are what makes it unreadable.
    return {
        {"bad Base64", "%%% not base64 %%%"},
        {"Base64 of a number of bytes that is not whole blocks", "QUJD"},
        {"bad padding", badPadding},
        {"cipher text of non-JSON", EncDec::Encrypt("hello, world")},
        {"cipher text of bytes that are not UTF-8", EncDec::Encrypt("{\"play\":\xff}")},
        {"JSON of another shape: an array", EncDec::Encrypt("[1,2,3]")},
        {"JSON of another shape: a number", EncDec::Encrypt("42")},
        {"a member of the wrong type", EncDec::Encrypt("{\"coin\":\"lots\",\"play\":\"often\"}")},
        {"a fraction", EncDec::Encrypt("{\"coin\":{\"m_iEncrypt\":1.5},\"play\":0.5}")},
        {"a huge value", EncDec::Encrypt("{\"coin\":{\"m_iEncrypt\":99999999999},\"play\":1e400,"
                                         "\"collection\":[99999999999]}")},
        {"a guarded integer and a collection of the wrong form",
         EncDec::Encrypt("{\"hammer\":[2],\"collection\":[1,\"two\"]}")},
        {"a truncated record", good.substr(0, good.size() / 2 / 4 * 4)},
        {"a truncated record, cut mid-quad", good.substr(0, good.size() - 3)},
        {"a huge text", std::string(1 << 20, 'A')},
        {"a record nested deeper than 64 levels",
         EncDec::Encrypt("{\"later\":" + std::string(100, '[') + std::string(100, ']') + "," +
                         goodRecord.substr(1))},
    };
}

}  // namespace

TEST(GameDataManager, DamagedRecordsStartWithDefaultsAndKeepTheOriginal) {
    DataWorld reference;
    reference.Start();
    // Takes the intact text from a fresh manager, so the truncated rows follow the real record
    // when members are added to it.
    const std::string goodData = reference.data->gameData.ToJson().dump();
    const std::string goodRecord = reference.data->recordData.ToJson().dump();

    for (const char* key : {"data", "record"}) {
        for (const Damage& d : DamagedValues(std::string(key) == "data" ? goodData : goodRecord)) {
            SCOPED_TRACE(std::string(key) + ": " + d.what);
            DataWorld w;
            w.store().SetString(key, d.stored);
            ::testing::internal::CaptureStderr();
            w.Start();
            // Ends the capture before the checks, so their own output is not mixed into the text
            // counted below.
            std::string err = ::testing::internal::GetCapturedStderr();

            // Both records are checked whichever key is damaged: the other key is absent and must
            // give its defaults too.
            EXPECT_EQ(Read(w.data->gameData), kNewPlayer);
            EXPECT_EQ(w.data->recordData.play, 0);
            EXPECT_EQ(w.data->recordData.collection, (std::array<std::int32_t, 10>{}));
            // The backup is the raw stored text, not a decrypted or parsed form of it.
            EXPECT_EQ(w.store().GetString(std::string(key) + ".unreadable"), d.stored);
            EXPECT_EQ(w.store().GetString(key), d.stored) << "loading overwrote the original";
            // One damaged value gives exactly one line on stderr, and the next check asks that it
            // name the key in quotes. The absent key must add no line.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_NE(err.find("\"" + std::string(key) + "\""), std::string::npos) << err;

            // The next save replaces the damaged value; the backup stays.
            w.data->AddItem(0, 0, 1);
            // AddItem writes "data" and this writes "record", so the damaged key is replaced in
            // both rounds of the outer loop. The coins then read 100 + 1 = 101.
            w.data->SaveRecordData();
            w.Start();
            EXPECT_EQ(w.data->gameData.coin.GetInt(), 101);
            EXPECT_EQ(w.store().GetString(std::string(key) + ".unreadable"), d.stored);
        }
    }
}

TEST(GameDataManager, ANumberUnderARecordKeyIsKeptAsANumber) {
    DataWorld w;
    w.store().SetInt("data", 250);
    ::testing::internal::CaptureStderr();
    w.Start();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Read(w.data->gameData), kNewPlayer);
    // The backup keeps the type of the stored value. The fallback of -1 would show if the key were
    // missing or held text.
    EXPECT_EQ(w.store().GetInt("data.unreadable", -1), 250);
}

TEST(GameDataManager, BackupsAreNeverOverwritten) {
    DataWorld w;
    w.store().SetString("data.unreadable", "an older backup");
    w.store().SetString("data", "damaged once");
    ::testing::internal::CaptureStderr();
    w.Start();
    w.Start();  // starting again on the same damage keeps one copy of it
    std::string err = ::testing::internal::GetCapturedStderr();
    // The plain backup name is already taken by a different text, so the new one goes to the
    // suffix .2. The second start finds the same text there and adds no .3.
    EXPECT_EQ(w.store().GetString("data.unreadable"), "an older backup");
    EXPECT_EQ(w.store().GetString("data.unreadable.2"), "damaged once");
    EXPECT_FALSE(w.store().HasKey("data.unreadable.3"));
    EXPECT_NE(err.find("data.unreadable.2"), std::string::npos) << err;
}
