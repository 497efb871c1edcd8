// The failure return of the POSIX-style calls, shared by the layer's sources.
#pragma once

#include <cerrno>

namespace posix {

// Sets errno and answers -1, as the host's own calls do on failure.
inline int fail_with_errno(int error) {
    errno = error;
    return -1;
}

}  // namespace posix
