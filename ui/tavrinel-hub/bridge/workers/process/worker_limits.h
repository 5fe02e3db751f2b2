#pragma once
// The start centre's workers in one table, and how each worker process is
// confined.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-sandbox/child.h"

namespace tavrinel_hub::worker_limits {

// What every worker may use: the documents it reads are bounded well below
// this, and a runaway decoder must not take the desktop with it.
inline constexpr std::uint64_t MEMORY_LIMIT = 512ull << 20;
// Inherited by the window as its recovery lease; a worker holding it would
// keep the window's documents claimed after the window died.
inline constexpr std::string_view LEASE_VARIABLE = "QUOBRIX_HUB_LEASE_FD";
// The length of the "ZQH" header with its kind letter and version.
inline constexpr std::size_t HEADER_SIZE = 8;

struct Worker {
    std::string_view worker_switch;
    char kind = 0;  // the header's fourth letter; 0 for a payload without header
    std::uint32_t version = 0;
    std::uint32_t job_limit = 0;    // what the worker reads
    std::uint32_t reply_limit = 0;  // what the window takes
    std::chrono::seconds deadline{3};
};

inline constexpr std::array<Worker, 11> WORKERS = {{
    {"--broker-recents-worker", 'B', 1, 2'097'152, 2'097'152, std::chrono::seconds(3)},
    {"--recents-worker", 'R', 1, 2'097'152, 2'097'152, std::chrono::seconds(3)},
    {"--folder-worker", 'F', 1, 2'097'152, 2'097'152, std::chrono::seconds(3)},
    {"--content-worker", 'C', 2, 65'593, 2'097'210, std::chrono::seconds(3)},
    {"--preview-worker", 'P', 1, 65'593, 2'097'210, std::chrono::seconds(3)},
    {"--template-catalog-worker", 'T', 2, 2'097'152, 2'097'152, std::chrono::seconds(3)},
    {"--settings-worker", 'S', 2, 524'288, 524'288, std::chrono::seconds(3)},
    {"--dictionary-worker", 'D', 2, 1'048'576, 1'048'576, std::chrono::seconds(3)},
    {"--recovery-worker", 'V', 1, 2'097'152, 2'097'152, std::chrono::seconds(3)},
    // The support package and the dictionary share a header; the switch tells them apart.
    {"--diagnostics-worker", 'D', 2, 131'072, 131'072, std::chrono::seconds(30)},
    {"--env-check-worker", 0, 0, 262'144, 262'144, std::chrono::seconds(30)},
}};

// The row of a switch, exactly as written.
std::optional<Worker> find(std::string_view worker_switch);

// The 8 bytes that begin the worker's payloads ("ZQH", kind, version).
std::array<std::uint8_t, HEADER_SIZE> header(const Worker& worker);

namespace native {

// The child's start: the worker's switch in a helper process of the
// program's environment without the lease variable, its current folder kept,
// standard error on /dev/null, in a group of its own that dies with the
// program, address space and data at MEMORY_LIMIT, all set before the
// worker's program runs.
tavrinel_sandbox::child::Command confined(const content_worker::WorkerCommand& command);

}  // namespace native

}  // namespace tavrinel_hub::worker_limits
