#pragma once
// Starting the suite's programs detached from the broker, ending the process
// at once from any thread, and the few facts about the running process the
// broker and its client need.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-broker/error.h"

namespace tavrinel_broker::process {

inline constexpr std::string_view LOG_FOLDER = "process-logs";
inline constexpr std::string_view TEXT_BAD_ROLE = "invalid process role";
inline constexpr std::string_view TEXT_LOG_FOLDER = "process-logs must be a private owned directory, not a symlink";
inline constexpr std::string_view TEXT_LOGS_OCCUPIED = "process log names occupied";
inline constexpr unsigned LOG_ATTEMPTS = 32;

// What to start: the program and its arguments, each passed as it is (no
// shell), and variables set on top of the caller's own environment.
struct Command {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
};

struct Child {
    int pid = 0;
};

// 1 to 64 ASCII letters, digits or "-".
bool valid_role(std::string_view role);

// The log name of a start: role ".stderr." pid "." sequence in hex ".log".
std::string log_name(std::string_view role, unsigned pid, std::uint64_t sequence);

// Starts the command in a new session, detached by a double fork so nobody
// is left with a zombie, with standard input and output on /dev/null,
// standard error on a new log in "process-logs" of the profile folder, and
// no other descriptor. A failed execve is a start error; its log is deleted.
std::expected<Child, Error> spawn(const Command& command, const std::filesystem::path& profile, std::string_view role);

// Ends the process with the status now, from any thread: no destructors run
// under threads that are still live.
[[noreturn]] void exit_now(int status);

// The folder of the running executable; empty when it cannot be told.
std::filesystem::path executable_dir();
std::expected<std::filesystem::path, Error> executable_path();

// Whole seconds of the system clock since 1970, 0 before that.
std::uint64_t unix_seconds();

// The system keeps 15 bytes of a thread's name.
void name_thread(std::string_view name);

}  // namespace tavrinel_broker::process
