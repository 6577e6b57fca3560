// FileLock on POSIX flock. flock, not fcntl: an fcntl lock belongs to the process and goes when
// any descriptor of the file is closed, and SQLite keeps fcntl locks of its own; a flock belongs
// to the open file and is never shared between two opens, in one process or two.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace numivo {

#if defined(__EMSCRIPTEN__)

// The web build's files are the page's own copy in memory (the store's file is loaded from the
// browser's storage when the page starts and written back after each save): no other program
// reaches them while the game runs, so there is nothing to lock, and the lock is always ours. Two
// tabs of the game each play their own copy; the one saved last is what the next page loads.
FileLock::Result FileLock::TryTake(const std::string& /*path*/) {
    Result r;
    r.outcome = Outcome::Held;
    r.lock.reset(new FileLock(-1));
    return r;
}

#else

FileLock::Result FileLock::TryTake(const std::string& path) {
    Result r;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const int createError = errno;
        // A lock file someone else made, or one on a file system that cannot be written: reading
        // is enough for flock.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENOENT) {
            // None there, and none can be made: nothing else can be made in that folder either.
            r.readOnlyPlace = true;
            errno = createError;
        }
    }
    if (fd < 0) {
        r.error = std::strerror(errno);
        return r;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            r.outcome = Outcome::HeldElsewhere;
        } else {
            r.error = std::strerror(error);
        }
        return r;
    }
    r.outcome = Outcome::Held;
    r.lock.reset(new FileLock(fd));
    return r;
}

#endif

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace numivo
