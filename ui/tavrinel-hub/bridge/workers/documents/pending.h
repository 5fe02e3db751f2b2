#pragma once
// The worker routines whose modules are not built yet: each says so on standard error and fails, so the
// roles already answer as they will.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-hub/bridge/workers/documents/file_recents.h"
#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"

namespace tavrinel_hub {

inline constexpr std::string_view TEXT_NOT_BUILT = "ещё не собрано / not built yet";

// Writes the not-built line on standard error.
void say_not_built();

namespace broker {
struct BrokerRecents {
    static bool worker_main();
};
}  // namespace broker
namespace content_worker {
bool worker_main();
}
namespace folder_worker {
bool worker_main();
}

}  // namespace tavrinel_hub
