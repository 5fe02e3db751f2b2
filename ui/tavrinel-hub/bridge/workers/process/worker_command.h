#pragma once
// How one start-centre worker is started, and what an exchange gives back
// when no reply came.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::content_worker {

// The one-byte results of an exchange other than a reply; the broker-recents
// reply status carries the same values.
enum class Outcome : std::uint8_t {
    TimedOut = 5,
    Cancelled = 6,
    Incomplete = 7,
    Unavailable = 8,
};

// The deadline of one exchange unless the worker's owner sets another.
inline constexpr std::chrono::seconds DEFAULT_DEADLINE{3};
// The only name the start centre's own program has.
inline constexpr std::string_view PROGRAM_NAME = "tavrinel-hub";
// A program inside a folder of this name is a dependency of the installed
// program in the folder above, which starts the workers.
inline constexpr std::string_view DEPENDENCY_FOLDER = "deps";
inline constexpr const char* TEXT_WORKER_DIRECTORY = "worker directory";
inline constexpr const char* TEXT_WORKER_UNAVAILABLE = "Vav worker unavailable";

struct WorkerCommand {
    std::filesystem::path program;
    std::vector<std::string> args;  // the worker's switch alone
    std::chrono::nanoseconds deadline = DEFAULT_DEADLINE;

    // The running program ("/proc/self/exe") with the switch.
    static std::expected<WorkerCommand, Error> installed_for(std::string_view worker_switch);
    // The same over a given program path.
    static std::expected<WorkerCommand, Error> for_executable(const std::filesystem::path& executable,
                                                              std::string_view worker_switch);
};

}  // namespace tavrinel_hub::content_worker
