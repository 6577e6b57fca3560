// Reading a file that someone else put into one of the program's own folders (a message dropped
// into an inbox): only a regular file is read, and never through a symbolic link, so an entry in
// the folder cannot make the program read a file elsewhere on the machine, block on a named pipe
// or open a device. The size is bounded while reading, not by asking first, so a file that grows
// meanwhile is still cut off.
//
// Depends on POSIX (openat with O_NOFOLLOW, fstat on the opened descriptor).
#pragma once

#include <cstddef>
#include <string>

namespace numivo {

struct DroppedFile {
    enum class Status {
        Read,        // bytes holds the whole file
        Missing,     // no such entry (gone since the folder was listed)
        NotRegular,  // a symbolic link, a folder, a named pipe, a socket or a device: not opened
        TooLarge,    // more than the bound; nothing kept
        Failed,      // the folder or the file cannot be opened or read
    };
    Status status = Status::Failed;
    std::string bytes;
    std::string why;  // for every status but Read: "it is a symbolic link", "Permission denied", ...
};

// The file `name` (a bare name, no '/') in `folder`, at most maxBytes long. Neither the file nor
// the folder's own entry may be a symbolic link (the folders above it may be: a home folder often
// is one).
DroppedFile ReadDroppedFile(const std::string& folder, const std::string& name, std::size_t maxBytes);

}  // namespace numivo
