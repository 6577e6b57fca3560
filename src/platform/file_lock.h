// An advisory lock on a file (flock), for "one running game per player's data": it is held for as
// long as the FileLock lives, and the system lets go of it however the process ends, a kill
// included, so a game that crashed never leaves the player locked out. Only programs that ask for
// the same lock are kept apart; nothing stops others from opening the files.
#pragma once

#include <memory>
#include <string>

namespace numivo {

class FileLock {
public:
    enum class Outcome {
        Held,           // the lock is ours until the FileLock goes
        HeldElsewhere,  // another process (or another FileLock of this one) holds it
        Failed,         // no lock can be had here: see error
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::unique_ptr<FileLock> lock;  // set when Held
        std::string error;               // why, when Failed
        bool readOnlyPlace = false;      // Failed: no file can be made in its folder (read-only)
    };

    // Takes the lock on the file at path without waiting, making the file (empty) if it is missing.
    static Result TryTake(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace numivo
