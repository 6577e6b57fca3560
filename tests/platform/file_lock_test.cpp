// The lock that keeps one running game per player's data: one holder at a time, and the lock
// goes with its holder however it ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/file_lock.h"

using namespace numivo;
namespace fs = std::filesystem;

namespace {

class FileLockTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / ("numivo-lock-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.sqlite.lock").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(FileLockTest, ASecondLockOnAHeldFileIsRefusedUntilTheHolderLetsGo) {
    FileLock::Result first = FileLock::TryTake(path_);
    ASSERT_EQ(first.outcome, FileLock::Outcome::Held) << first.error;
    ASSERT_NE(first.lock, nullptr);
    EXPECT_TRUE(fs::is_regular_file(path_));

    // Another open of the same file is another holder, in this process as in another one.
    FileLock::Result second = FileLock::TryTake(path_);
    EXPECT_EQ(second.outcome, FileLock::Outcome::HeldElsewhere);
    EXPECT_EQ(second.lock, nullptr);

    first.lock.reset();
    FileLock::Result third = FileLock::TryTake(path_);
    EXPECT_EQ(third.outcome, FileLock::Outcome::Held) << third.error;
}

TEST_F(FileLockTest, TheLockGoesWithAProcessHoweverItEnds) {
    struct Ending {
        const char* name;
        int signal;  // 0: the process exits by itself once told to
    };
    for (const Ending ending :
         {Ending{"exit", 0}, Ending{"terminated", SIGTERM}, Ending{"killed", SIGKILL}}) {
        SCOPED_TRACE(ending.name);
        int held[2], go[2];
        ASSERT_EQ(pipe(held), 0);
        ASSERT_EQ(pipe(go), 0);
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            FileLock::Result r = FileLock::TryTake(path_);
            char c = r.outcome == FileLock::Outcome::Held ? 'y' : 'n';
            if (write(held[1], &c, 1) != 1) _exit(3);
            if (read(go[0], &c, 1) != 1) _exit(4);  // waits to be told, or to be killed
            // Never closed by the program: only the system lets go.
            r.lock.release();
            _exit(0);
        }
        close(held[1]);
        close(go[0]);
        char c = 0;
        ASSERT_EQ(read(held[0], &c, 1), 1);
        ASSERT_EQ(c, 'y');
        EXPECT_EQ(FileLock::TryTake(path_).outcome, FileLock::Outcome::HeldElsewhere);
        if (ending.signal) {
            kill(child, ending.signal);
        } else {
            ASSERT_EQ(write(go[1], "x", 1), 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(held[0]);
        close(go[1]);
        if (ending.signal) {
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        FileLock::Result after = FileLock::TryTake(path_);
        EXPECT_EQ(after.outcome, FileLock::Outcome::Held) << after.error;
    }
}

TEST_F(FileLockTest, NoLockWhereNoFileCanBe) {
    for (const fs::path& where : {dir_ / "missing-folder" / "x.lock", dir_}) {
        SCOPED_TRACE(where.string());
        FileLock::Result r = FileLock::TryTake(where.string());
        EXPECT_EQ(r.outcome, FileLock::Outcome::Failed);
        EXPECT_EQ(r.lock, nullptr);
        EXPECT_FALSE(r.error.empty());
    }
}

}  // namespace
