/*
 * Reads one file out of a folder into memory, accepting only a regular file of limited size. The
 * folder is opened first and the entry is then looked up through that descriptor, so both steps
 * use the same folder even if its path is renamed meanwhile. The entry's type is checked before
 * opening and again on the opened file, and only then are bytes read. Each way out yields a
 * DroppedFile with a status, and the failures carry a reason.
 */
#include "platform/dropped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace numivo {

namespace {

// Closes a descriptor on every way out.
struct Descriptor {
    // Negative means nothing was opened, so there is nothing to close. Copying is deleted because
    // two owners would close the same number twice.
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

const char* WhatItIs(mode_t mode) {
    if (S_ISLNK(mode)) return "it is a symbolic link, not a regular file";
    if (S_ISDIR(mode)) return "it is a folder, not a regular file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

DroppedFile Outcome(DroppedFile::Status status, std::string why) {
    DroppedFile r;
    r.status = status;
    r.why = std::move(why);
    return r;
}

DroppedFile NotRegular(mode_t mode) {
    return Outcome(DroppedFile::Status::NotRegular, WhatItIs(mode));
}

}  // namespace

DroppedFile ReadDroppedFile(const std::string& folder, const std::string& name, std::size_t maxBytes) {
    // A slash or a dot name could lead out of the folder, so these are refused before any system
    // call.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return Outcome(DroppedFile::Status::Failed, "it is not a bare file name");
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0)
        return Outcome(DroppedFile::Status::Failed,
                       "its folder cannot be opened: " + std::string(std::strerror(errno)));

    // The entry's own type first: a device is never even opened (opening some has effects).
    struct stat entry {};
    // AT_SYMLINK_NOFOLLOW describes the link itself, not its target, which is what lets WhatItIs
    // name a link.
    if (::fstatat(dir.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return Outcome(DroppedFile::Status::Missing, "it is gone");
        return Outcome(DroppedFile::Status::Failed, std::strerror(errno));
    }
    if (!S_ISREG(entry.st_mode)) return NotRegular(entry.st_mode);

    // The entry may be swapped between the look and the opening: O_NOFOLLOW refuses a link, a
    // pipe opened without blocking cannot hold the game up, and fstat says what was opened.
    Descriptor file(
        ::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno == ENOENT) return Outcome(DroppedFile::Status::Missing, "it is gone");
        // With O_NOFOLLOW, ELOOP means the entry has become a link since the look above, so it is
        // reported just as that look would have.
        if (errno == ELOOP) return NotRegular(S_IFLNK);
        return Outcome(DroppedFile::Status::Failed, std::strerror(errno));
    }
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0) return Outcome(DroppedFile::Status::Failed, std::strerror(errno));
    if (!S_ISREG(opened.st_mode)) return NotRegular(opened.st_mode);

    DroppedFile r;
    char buffer[16 * 1024];
    // Reads until end of file instead of relying on the size from fstat, as the file may still be
    // growing. An empty file ends at once and counts as Read.
    for (;;) {
        ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the call before any data arrived; trying again loses nothing.
            if (errno == EINTR) continue;
            return Outcome(DroppedFile::Status::Failed, std::strerror(errno));
        }
        if (got == 0) break;
        // Checked before appending, so bytes never grows past maxBytes. With a limit of 20000 and
        // 16384 bytes held, 3616 more are accepted and 3617 are refused; what was read so far is
        // then dropped.
        if (r.bytes.size() + static_cast<std::size_t>(got) > maxBytes)
            return Outcome(DroppedFile::Status::TooLarge,
                           "it is larger than " + std::to_string(maxBytes) + " bytes");
        r.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    r.status = DroppedFile::Status::Read;
    return r;
}

}  // namespace numivo
