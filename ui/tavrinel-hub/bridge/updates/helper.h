#pragma once
// The update helper's own routines, apart from the system it acts on: its
// command line, the one-helper-at-a-time lock on "hub-helper.pid", the result
// line for the next start, and the run itself (wait for the start centre,
// wait for the suite's windows, the job, the broker stop, the report, the
// restart) over an environment the caller supplies.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel_hub::updates_net {

inline constexpr const char* PID_FILE = "hub-helper.pid";
inline constexpr const char* RESULT_FILE = "hub-last-result.txt";
// A result is one line; a larger file is not the helper's.
inline constexpr std::size_t MAX_RESULT_BYTES = 65'536;
inline constexpr std::chrono::milliseconds WINDOW_POLL{2'000};
// Suite windows left open this long after the start centre closed: give up.
inline constexpr std::chrono::seconds WINDOW_LIMIT{43'200};

inline constexpr std::uint8_t STATUS_DONE = 0;
inline constexpr std::uint8_t STATUS_FAILED = 1;
inline constexpr std::uint8_t STATUS_ARGUMENTS = 2;

struct HelperArgs {
    bool rollback = false;
    std::uint32_t pid = 0;
    bool relaunch = false;
    bool operator==(const HelperArgs&) const = default;
};

// An optional "+", digits, at most 4294967295.
std::optional<std::uint32_t> parse_pid(std::string_view text);
// The arguments after "--update-helper"; none is status 2.
std::optional<HelperArgs> parse_args(const std::vector<std::string>& args);

// "hub-helper.pid" held with an exclusive lock that is never waited for, for
// the whole run; the number inside only tells who holds it. Dropping it
// removes the file while it is still the one locked.
class HelperLock {
  public:
    enum class Taken : std::uint8_t { Held, Busy, Failed };
    static std::pair<Taken, std::optional<HelperLock>> take(const std::filesystem::path& updates_dir);
    HelperLock(HelperLock&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}
    HelperLock& operator=(HelperLock&&) = delete;
    ~HelperLock();

  private:
    HelperLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
};

// Writes the result line (the text and LF) in place of any earlier one,
// never through a link; a failure is ignored.
void write_result(const std::filesystem::path& updates_dir, std::string_view text);
// The helper's last result, trimmed, read once: the file goes either way.
std::optional<std::string> take_last_result(const std::filesystem::path& updates_dir);

// Returns when the process has ended, or at once when there is none of that
// number (or it cannot be watched).
void wait_for_exit(std::uint32_t pid);

// A client of the broker that stands for a suite window: the start centre
// itself or one of the suite's programs.
bool suite_window(std::string_view app);

// What the run does to the outside.
class HelperEnv {
  public:
    virtual ~HelperEnv() = default;
    virtual void wait_start_centre(std::uint32_t pid) = 0;
    // The applications of the broker's other clients; no broker is none.
    virtual std::expected<std::vector<std::string>, std::string> clients() = 0;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep(std::chrono::milliseconds span) = 0;
    // The job's result text (empty: nothing was pending) or its failure text.
    virtual std::expected<std::string, std::string> run(bool rollback) = 0;
    virtual std::expected<void, std::string> stop_broker() = 0;
    virtual void report(const std::string& text) = 0;
    virtual void relaunch() = 0;
};

// False only when suite windows stayed open past WINDOW_LIMIT.
bool run_helper(HelperEnv& env, bool rollback, std::uint32_t pid, bool relaunch);

}  // namespace tavrinel_hub::updates_net
