/*
 * Checks the calendar type, the clock, the random generator and the desktop services behind the
 * platform layer. Dates are compared with tables and with the C library, the clock is pushed frame
 * by frame from a fixed start, and random sequences are pinned or repeated from known seeds. The
 * desktop tests work on the real process: they change environment variables, and in one case the
 * working folder, and start a small script in place of the desktop's opener. The two fixtures
 * build on each other, the base providing a private folder and restoring what it saved. Because
 * environment and working folder belong to the whole process, these tests cannot share it with
 * others running at the same time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"

using namespace numivo;
namespace fs = std::filesystem;

namespace {

// ---- dates ------------------------------------------------------------------------------------

TEST(LocalDateTime, ParseAcceptsOnlyRealTimesInTheOneFormat) {
    struct Case {
        const char* text;
        // Empty means the text has to be refused, rather than corrected to a nearby date.
        std::optional<LocalDateTime> want;
    };
    const Case cases[] = {
        {"2024-02-29T23:59:59", LocalDateTime{2024, 2, 29, 23, 59, 59}},  // leap day
        {"2000-02-29 00:00:00", LocalDateTime{2000, 2, 29, 0, 0, 0}},     // leap century, space separator
        {"1970-01-01T00:00:00", LocalDateTime{1970, 1, 1, 0, 0, 0}},
        {"2023-12-31T12:30:05", LocalDateTime{2023, 12, 31, 12, 30, 5}},
        {"2023-02-29T00:00:00", std::nullopt},  // not a leap year
        {"2100-02-29T00:00:00", std::nullopt},  // a century that is not a leap year
        {"2024-04-31T00:00:00", std::nullopt},
        {"2024-13-01T00:00:00", std::nullopt},
        {"2024-00-10T00:00:00", std::nullopt},
        {"2024-01-00T00:00:00", std::nullopt},
        {"2024-01-01T24:00:00", std::nullopt},
        {"2024-01-01T23:60:00", std::nullopt},
        {"2024-01-01T23:59:60", std::nullopt},
        {"2024/01/01T00:00:00", std::nullopt},
        {"2024-01-01_00:00:00", std::nullopt},
        {"2024-01-01T00.00.00", std::nullopt},
        {"2024-01-01T00:00", std::nullopt},
        {"2024-01-01T00:00:000", std::nullopt},
        {"2024-1-01T00:00:00", std::nullopt},
        {"2024-01-01T00:00:00Z", std::nullopt},
        {"2024-01-01T00:00:0x", std::nullopt},
        {"+024-01-01T00:00:00", std::nullopt},
        {"2024-01-01T-1:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<LocalDateTime> got = LocalDateTime::Parse(c.text);
        EXPECT_EQ(got, c.want);
        if (got) {
            // What ToString writes has to read back as the same time, including for input that
            // used the other separator.
            EXPECT_EQ(LocalDateTime::Parse(got->ToString()), got);
        }
    }
    EXPECT_EQ(LocalDateTime::Parse("2000-02-29 00:00:00")->ToString(), "2000-02-29T00:00:00");
}

TEST(LocalDateTime, EpochSecondsAndDayNumbersAcrossLeapYearsAnd1970) {
    struct Case {
        LocalDateTime t;
        std::int64_t seconds;
        std::int64_t day;
    };
    // Seconds are counted from 1970 with no time zone applied: 19782 days * 86400 + 45296 =
    // 1709210096 for the 2024 row. Before 1970 the day rounds down, not towards zero, so second -1
    // belongs to day -1.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0, 0},
        {{1969, 12, 31, 23, 59, 59}, -1, -1},
        {{1968, 2, 29, 0, 0, 0}, -58060800, -672},
        {{2000, 3, 1, 0, 0, 0}, 951868800, 11017},
        {{2024, 2, 29, 12, 34, 56}, 1709210096, 19782},
        {{2038, 1, 19, 3, 14, 8}, 2147483648LL, 24855},  // past the 32-bit second counter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t.ToString());
        EXPECT_EQ(c.t.LocalEpochSeconds(), c.seconds);
        EXPECT_EQ(c.t.LocalDayNumber(), c.day);
        EXPECT_EQ(LocalDateTime::FromLocalEpochSeconds(c.seconds), c.t);
    }

    // Every day from 1960 to 2040 against the C library's own calendar.
    for (std::int64_t day = -3653; day <= 25567; ++day) {
        // A time within the day, not midnight, also tests the rounding of negative values: day -1
        // gives -41104 seconds, which a plain integer division by 86400 would put in day 0.
        const std::int64_t seconds = day * 86400 + 45296;  // 12:34:56
        std::time_t asTime = static_cast<std::time_t>(seconds);
        // gmtime_r applies no time zone, so the reference does not depend on the machine's
        // settings. Its years count from 1900 and its months from 0, hence the additions below.
        std::tm ref{};
        ASSERT_NE(gmtime_r(&asTime, &ref), nullptr);
        const LocalDateTime want{ref.tm_year + 1900, ref.tm_mon + 1, ref.tm_mday, 12, 34, 56};
        const LocalDateTime got = LocalDateTime::FromLocalEpochSeconds(seconds);
        ASSERT_EQ(got, want) << "day " << day;
        ASSERT_EQ(got.LocalDayNumber(), day);
        ASSERT_EQ(got.LocalEpochSeconds(), seconds);
    }
}

// ---- clock ------------------------------------------------------------------------------------

TEST(Clock, FixedClockTurnsMidnightOnTheFrameItShould) {
    Clock clock;
    const LocalDateTime start{2024, 12, 31, 23, 59, 59};
    clock.SetFixedStart(start);
    EXPECT_TRUE(clock.fixed());
    EXPECT_EQ(clock.Now(), start);
    // 1/60 has no exact double, so sixty of them need not add up to exactly 1. The clock has to
    // turn on the sixtieth frame all the same, neither one early nor one late.
    for (int frame = 1; frame < 60; ++frame) clock.Advance(1.0 / 60);
    EXPECT_EQ(clock.Now(), start) << "59 frames are not yet a second";
    clock.Advance(1.0 / 60);
    EXPECT_EQ(clock.Now(), (LocalDateTime{2025, 1, 1, 0, 0, 0}));

    // A whole day of frames lands exactly on the next midnight.
    for (int frame = 0; frame < 86400 * 60; ++frame) clock.Advance(1.0 / 60);
    EXPECT_EQ(clock.Now(), (LocalDateTime{2025, 1, 2, 0, 0, 0}));
    EXPECT_EQ(clock.NowLocalEpochSeconds(), (LocalDateTime{2025, 1, 2, 0, 0, 0}).LocalEpochSeconds());

    // A new start forgets the part of a second gathered so far.
    clock.Advance(0.9);
    clock.SetFixedStart(start);
    // Had the earlier 0.9 been kept, this would make 1.4 seconds and turn the clock to the new
    // year.
    clock.Advance(0.5);
    EXPECT_EQ(clock.Now(), start);
}

TEST(Clock, ImpossibleFrameTimesLeaveTheClockWhereItWas) {
    Clock clock;
    const LocalDateTime start{2025, 6, 1, 8, 0, 0};
    clock.SetFixedStart(start);
    // NaN fails every ordered comparison, so a test for negative values alone would let it
    // through, and 1e300 is finite but far beyond any count of seconds that a 64-bit integer
    // holds.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300})
        clock.Advance(bad);
    EXPECT_EQ(clock.Now(), start);

    Clock system;
    system.Advance(5);  // the system clock is not moved by frames
    EXPECT_FALSE(system.fixed());
}

// ---- random -----------------------------------------------------------------------------------

TEST(Random, SameSeedSameNumbersOnEveryBuild) {
    // Pinned so that a replay recorded on one build repeats on every other.
    Random golden(1);
    EXPECT_EQ(golden.NextU64(), 0xb3f2af6d0fc710c5ull);
    EXPECT_EQ(golden.NextU64(), 0x853b559647364ceaull);
    EXPECT_EQ(golden.NextU64(), 0x92f89756082a4514ull);

    Random a(42), b(42), other(43);
    std::vector<std::uint64_t> first;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(a.NextU64());
        ASSERT_EQ(b.NextU64(), first.back());
    }
    EXPECT_NE(other.NextU64(), first[0]);
    // By now a is 1000 numbers into its sequence, so this shows that Seed resets the whole state.
    a.Seed(42);  // seeding again starts the same sequence over
    for (std::uint64_t v : first) ASSERT_EQ(a.NextU64(), v);
}

TEST(Random, AnEntropySeedIsKeptSoTheRunCanBeReplayed) {
    // Seed 0 asks for a drawn seed. The one actually used is read back through seed() and is never
    // 0, since passing 0 to the replay would draw another.
    Random drawn(0);
    ASSERT_NE(drawn.seed(), 0u);
    Random replay(drawn.seed());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(replay.Range(0, 1000), drawn.Range(0, 1000));
}

TEST(Random, IntRangeStaysInBoundsAndIsRoughlyUniform) {
    Random r(7);
    // One counter for each of -3 to 3, as the upper bound 4 is excluded; adding 3 maps them to
    // indices 0 to 6. With 70000 draws about 10000 land in each.
    std::vector<int> counts(7, 0);
    for (int i = 0; i < 70000; ++i) {
        int v = r.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        ++counts[static_cast<std::size_t>(v + 3)];
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 1000);

    struct Case {
        int min, max, want;
    };
    // An empty or reversed range gives its lower bound, and a range one wide has a single possible
    // result.
    for (const Case& c : {Case{5, 5, 5}, Case{5, 2, 5}, Case{7, 8, 7}, Case{INT_MIN, INT_MIN + 1, INT_MIN}})
        EXPECT_EQ(r.Range(c.min, c.max), c.want) << c.min << ".." << c.max;

    // The widest range neither overflows nor favours one half.
    int negative = 0;
    for (int i = 0; i < 2000; ++i) {
        // The width here is 2^32 - 1, which does not fit in an int, so the range has to be worked
        // out in a wider or unsigned type.
        int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative += v < 0;
    }
    EXPECT_NEAR(negative, 1000, 150);
}

TEST(Random, FloatsStayInTheirClosedRange) {
    Random r(9);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        // The float arguments select the other overload, whose upper bound may be returned, unlike
        // that of the integer one.
        float w = r.Range(-2.0f, 3.0f);
        ASSERT_GE(w, -2.0f);
        ASSERT_LE(w, 3.0f);
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

// ---- desktop services -------------------------------------------------------------------------

// Points the desktop folders at a temporary folder and puts the environment back afterwards.
class DesktopOs : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            // getenv gives null for an unset variable. Keeping that apart from an empty value lets
            // TearDown unset it again instead of leaving it set to nothing.
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep simultaneous runs out of each other's folders;
        // whatever an earlier process with the same id left is removed next.
        dir_ = fs::path(testing::TempDir()) /
               ("numivo-os-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // saved_ was filled in the order of kVariables, so the same index names the variable and
        // its old value.
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            if (saved_[i]) {
                setenv(kVariables[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kVariables[i]);
            }
        }
        // With an error code the removal reports failure instead of throwing, so a leftover file
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static constexpr const char* kVariables[] = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
    fs::path dir_;
};

TEST_F(DesktopOs, RefusesEveryAddressButWebAndMail) {
    DesktopOsServices os;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "rm -rf ~", "", "ftp://example.com",
                            "http:/example.com", "https://", "mailto:", " https://example.com",
                            "https://example.com/\nxdg-open file:///", "https://exa mple.com",
                            "data:text/html,<script>", "xdg-open https://example.com"}) {
        SCOPED_TRACE(url);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(os.OpenURL(url));
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find("refused"), std::string::npos) << messages;
        // Exactly one line break is allowed, even for the address that contains one: text from an
        // address must not be able to start a log line of its own.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    }
}

// The desktop's opener is looked up on PATH: each case puts a stand-in there that notes its
// arguments and ends as xdg-open would.
class DesktopOpener : public DesktopOs {
protected:
    void SetUp() override {
        // The base has to run first, as it saves XDG_DATA_HOME and makes dir_, both needed below.
        // PATH is not among the base's variables and is kept here; it is copied because a later
        // setenv may invalidate getenv's pointer.
        DesktopOs::SetUp();
        const char* path = std::getenv("PATH");
        savedPath_ = path ? std::optional<std::string>(path) : std::nullopt;
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    }
    void TearDown() override {
        if (savedPath_)
            setenv("PATH", savedPath_->c_str(), 1);
        else
            unsetenv("PATH");
        DesktopOs::TearDown();
    }
    // An xdg-open in its own folder (then the only one on PATH) that ends with `status`.
    void PutOpener(int status) {
        const fs::path bin = dir_ / "bin";
        fs::create_directories(bin);
        // The script writes its argument count and first argument without a line break, so the
        // files can be compared exactly. It uses nothing but shell built-ins, since PATH will hold
        // no other programs. The temporary stream closes at the end of this statement, so the
        // script is complete before it can be started.
        std::ofstream(bin / "xdg-open")
            << "#!/bin/sh\nprintf '%s' \"$#\" > '" << (dir_ / "count").string() << "'\nprintf '%s' \"$1\" > '"
            << (dir_ / "address").string() << "'\nexit " << status << "\n";
        // A newly written file has no execute permission, and without it the script could not be
        // started.
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        setenv("PATH", bin.c_str(), 1);
    }
    // Asks, as a frame would, until the opener has ended (a generous bound, never a measure).
    static UrlOpening Outcome(DesktopOsServices& os, std::uint32_t followed) {
        UrlOpening state = os.UrlOpeningOf(followed);
        // At most 2000 waits of 5 ms, about ten seconds. If the opener still has not ended,
        // Pending is returned and the caller's comparison fails instead of hanging.
        for (int i = 0; i < 2000 && state == UrlOpening::Pending; ++i) {
            usleep(5000);
            state = os.UrlOpeningOf(followed);
        }
        return state;
    }
    std::string Noted(const char* name) const {
        // A file that was never written reads as an empty string, so a script that did not run
        // shows up as a mismatch.
        std::ifstream in(dir_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::optional<std::string> savedPath_;
};

TEST_F(DesktopOpener, TheOpenersEndTellsWhetherAnApplicationTookTheAddress) {
    // The address reaches the opener as one argument, as it is: nothing in it runs.
    const std::string address =
        "mailto:help@example.org?subject=$(touch${IFS}" + (dir_ / "ran").string() + ")&body=`id`;|'\"%0A";
    struct Case {
        const char* what;
        int status;  // -1: no opener installed
        UrlOpening want;
    };
    for (const Case& c : {Case{"an application took it", 0, UrlOpening::Opened},
                          Case{"no application for mail", 3, UrlOpening::NotHandled},
                          Case{"the application failed", 4, UrlOpening::NotHandled},
                          Case{"no opener installed", -1, UrlOpening::NotHandled}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_ / "bin");
        // Removes the previous case's note, which holds the same address and would otherwise pass
        // for this one's.
        fs::remove(dir_ / "address");
        if (c.status >= 0)
            PutOpener(c.status);
        else
            setenv("PATH", (dir_ / "bin").c_str(), 1);
        DesktopOsServices os;
        testing::internal::CaptureStderr();
        const std::uint32_t followed = os.OpenURLFollowed(address);
        // Waiting comes before the captured output is read, because a failure can be reported only
        // once the opener has ended.
        const UrlOpening state = Outcome(os, followed);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(state, c.want);
        // A number other than 0 means that a process was started, even if it fails later; with no
        // opener there is nothing to follow and 0 comes back.
        EXPECT_EQ(followed != 0, c.status >= 0);
        EXPECT_EQ(messages.empty(), c.want == UrlOpening::Opened) << messages;
        if (c.status >= 0) {
            EXPECT_EQ(Noted("count"), "1");
            EXPECT_EQ(Noted("address"), address);
        }
        // This file would exist if a shell had expanded the address and run the touch inside it.
        EXPECT_FALSE(fs::exists(dir_ / "ran"));
    }
}

TEST_F(DesktopOpener, AnOpenerInTheWorkingFolderIsNeverRun) {
    PutOpener(0);
    // Empty and relative entries of PATH name the working folder: the one with the opener.
    const fs::path before = fs::current_path();
    fs::current_path(dir_ / "bin");
    setenv("PATH", ":bin:.", 1);
    DesktopOsServices os;
    testing::internal::CaptureStderr();
    const std::uint32_t followed = os.OpenURLFollowed("https://example.org/");
    const std::string messages = testing::internal::GetCapturedStderr();
    // Restored before the checks, so that no later test starts in a folder which TearDown is about
    // to delete.
    fs::current_path(before);
    EXPECT_EQ(followed, 0u);
    EXPECT_EQ(os.UrlOpeningOf(followed), UrlOpening::NotHandled);
    EXPECT_NE(messages.find("xdg-open"), std::string::npos) << messages;
    EXPECT_FALSE(fs::exists(dir_ / "address"));
}

TEST_F(DesktopOs, DataFolderIsMadeUnderXdgDataHome) {
    const fs::path data = dir_ / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    DesktopOsServices os;
    const std::string path = os.PersistentDataPath();
    EXPECT_EQ(fs::path(path), data / "Numivo" / "numivo");
    EXPECT_NE(path.back(), '/');
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(DesktopOs, AGivenDataFolderIsMadeAndTheUsersIsLeftAlone) {
    const fs::path data = dir_ / "data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    DesktopOsServices os((dir_ / "games" / "one/").string());
    // Paths compare part by part and a trailing slash counts as an extra empty part, so this also
    // shows that the slash given above is dropped.
    EXPECT_EQ(fs::path(os.PersistentDataPath()), dir_ / "games" / "one");
    EXPECT_TRUE(fs::is_directory(dir_ / "games" / "one"));
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(DesktopOs, CacheFolderFollowsTheDesktopRules) {
    std::ofstream(dir_ / "plain-file") << "not a folder";
    struct Case {
        const char* name;
        std::optional<std::string> xdgCache, home;
        std::string want;
    };
    const std::string d = dir_.string();
    // An absolute XDG_CACHE_HOME comes first, then .cache under HOME, then /tmp itself without a
    // subfolder. In the last row no folder can be made beneath a plain file, so the result falls
    // back to /tmp.
    const Case cases[] = {
        {"xdg", d + "/xdg-cache", d + "/home", d + "/xdg-cache/numivo"},
        {"relative xdg is ignored", "relative/cache", d + "/home", d + "/home/.cache/numivo"},
        {"home", std::nullopt, d + "/home2", d + "/home2/.cache/numivo"},
        {"nowhere", std::nullopt, std::nullopt, "/tmp"},
        {"not a folder", d + "/plain-file", std::nullopt, "/tmp"},
    };
    // One object serves all the cases, so the variables have to be read at each call; a path
    // remembered from the first case would fail the second.
    DesktopOsServices os;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.xdgCache ? setenv("XDG_CACHE_HOME", c.xdgCache->c_str(), 1) : unsetenv("XDG_CACHE_HOME");
        c.home ? setenv("HOME", c.home->c_str(), 1) : unsetenv("HOME");
        const std::string path = os.TemporaryCachePath();
        EXPECT_EQ(path, c.want);
        EXPECT_TRUE(fs::is_directory(path));
    }
}

}  // namespace
