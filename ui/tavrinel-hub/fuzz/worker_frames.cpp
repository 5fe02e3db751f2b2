// Any bytes on a worker's standard input: the frame reader takes a whole
// frame within its limit followed by the end, or refuses, and never holds
// more than the bytes that came.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "tavrinel-hub/bridge/workers/process/pipes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace pipes = tavrinel_hub::worker_process::pipes;
    int fd = ::memfd_create("worker-frame", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    ::lseek(fd, 0, SEEK_SET);
    constexpr std::uint32_t LIMIT = 65'536;
    auto frame = pipes::read_frame(fd, LIMIT);
    ::close(fd);
    if (frame && (frame->size() > LIMIT || frame->size() + 4 != size)) std::abort();
    return 0;
}
