// Files dropped into a folder of the program's: only regular files are read, never through a
// link, and never past the bound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dropped_file.h"

using namespace numivo;
namespace fs = std::filesystem;

namespace {

// Builds a scratch tree with one entry of each kind, then reads every one by folder and name with
// a bound of 10 bytes. Each read must give the expected status together with either the bytes or a
// reason, never both. The tree has to be complete before the loop, since the cases differ only in
// what lies on disk.
TEST(DroppedFile, OnlyARegularFileIsReadNeverThroughALinkAndNeverPastTheBound) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("numivo-dropped-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path folder = root / "inbox", outside = root / "elsewhere";
    fs::create_directories(folder);
    fs::create_directories(outside);
    // Each unnamed stream closes at the end of its statement, so the content is on disk before any
    // read.
    std::ofstream(outside / "secret.json") << R"({"body": "not for the inbox"})";
    std::ofstream(folder / "plain.json") << "hello";
    std::ofstream(folder / "empty.json");
    std::ofstream(folder / "ten.json") << "0123456789";
    std::ofstream(folder / "eleven.json") << "0123456789A";
    fs::create_symlink(outside / "secret.json", folder / "link.json");
    fs::create_symlink(root / "nowhere.json", folder / "dangling.json");
    ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);  // no writer: opening it could block
    fs::create_directories(folder / "folder.json");
    // The target holds a regular secret.json, so only the link in the folder's own place can be
    // the reason to refuse it.
    fs::create_directory_symlink(outside, root / "linked-folder");

    using Status = DroppedFile::Status;
    struct Case {
        fs::path folder;
        const char* name;
        Status status;
        // The expected bytes for Read, otherwise the expected reason; null where only some reason
        // is required, not its wording.
        const char* bytesOrWhy;
    };
    // Ten bytes against a bound of 10 are read and eleven are refused, so the bound is inclusive.
    const Case cases[] = {
        {folder, "plain.json", Status::Read, "hello"},
        {folder, "empty.json", Status::Read, ""},
        {folder, "ten.json", Status::Read, "0123456789"},
        {folder, "eleven.json", Status::TooLarge, "it is larger than 10 bytes"},
        {folder, "link.json", Status::NotRegular, "it is a symbolic link, not a regular file"},
        {folder, "dangling.json", Status::NotRegular, "it is a symbolic link, not a regular file"},
        {folder, "pipe.json", Status::NotRegular, "it is a named pipe, not a regular file"},
        {folder, "folder.json", Status::NotRegular, "it is a folder, not a regular file"},
        {folder, "missing.json", Status::Missing, "it is gone"},
        {folder, "../elsewhere/secret.json", Status::Failed, "it is not a bare file name"},
        {root / "linked-folder", "secret.json", Status::Failed, nullptr},  // the folder's own entry is a link
        {root / "no-such-folder", "plain.json", Status::Failed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DroppedFile f = ReadDroppedFile(c.folder.string(), c.name, 10);
        EXPECT_EQ(f.status, c.status) << f.why;
        if (c.status == Status::Read) {
            EXPECT_EQ(f.bytes, c.bytesOrWhy);
        } else {
            EXPECT_TRUE(f.bytes.empty());
            EXPECT_FALSE(f.why.empty());
            if (c.bytesOrWhy) {
                EXPECT_EQ(f.why, c.bytesOrWhy);
            }
        }
    }
    // "hello" is five bytes, so a bound of 5 still admits it.
    EXPECT_EQ(ReadDroppedFile(folder.string(), "plain.json", 5).status, Status::Read) << "the bound itself";
    // Removes the links themselves, not what they point to.
    fs::remove_all(root);
}

}  // namespace
