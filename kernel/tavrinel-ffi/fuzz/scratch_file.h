// One file of the fuzz target's own in the temporary folder, made on first
// use and removed when the process ends, for calls that read a path.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fuzz_support {

inline const std::string& scratch_file() {
    static const std::string path = [] {
        char name[] = "/tmp/fuzz-scratch-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(scratch_file().c_str()); });
        return std::string(name);
    }();
    return path;
}

}  // namespace fuzz_support
