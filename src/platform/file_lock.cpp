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

FileLock::~FileLock() {
    ::close(fd_);
}

}  // namespace numivo
