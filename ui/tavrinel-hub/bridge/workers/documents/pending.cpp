/*
 * Writes one line straight to standard error, ignoring a failed or short write, and returns false
 * so that the caller sees a failure.
 */
#include "tavrinel-hub/bridge/workers/documents/pending.h"

#include <unistd.h>

#include <string>

namespace tavrinel_hub {

void say_not_built() {
    std::string line(TEXT_NOT_BUILT);
    line += '\n';
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

namespace {
bool not_built() {
    say_not_built();
    return false;
}
}  // namespace

bool broker::BrokerRecents::worker_main() {
    return not_built();
}

}  // namespace tavrinel_hub
