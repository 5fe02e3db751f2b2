#pragma once
// The support package's session events: the closed set of typed hub events
// and the session's journal of them, the only history a package may carry.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel_hub::diagnostics {

// Events a package keeps: the newest of a session, enough to show what the
// user did just before asking for help.
inline constexpr std::size_t MAX_EVENTS = 128;

enum class Event : std::uint8_t {
    SessionStarted = 0,
    LaunchAccepted = 1,
    LaunchFailed = 2,
    FocusAccepted = 3,
    FocusFailed = 4,
};

// None for a code above 4.
std::optional<Event> event_of(std::uint8_t code);
std::string_view name(Event event);

class Journal {
  public:
    // The session's start as its one event.
    Journal();
    void record(Event event);
    // Oldest first.
    std::vector<std::uint8_t> codes() const;
    std::uint64_t dropped_before_snapshot() const { return dropped_; }
    // The dropped count and the codes, oldest first, as a package takes them.
    std::pair<std::uint64_t, std::vector<std::uint8_t>> parts() const { return {dropped_, codes()}; }

  private:
    std::deque<Event> events_;
    std::uint64_t dropped_ = 0;
};

inline constexpr const char* CLAIM_FILE = "support-build.tsv";
inline constexpr const char* CLAIM_HEAD = "QUOBRIX-SUPPORT-BUILD\t1";
// Six short lines; anything longer is not a claim of ours.
inline constexpr std::size_t MAX_CLAIM_BYTES = 2'048;

enum class PackagingClaim : std::uint8_t {
    Missing = 0,
    Invalid = 1,
    BinaryMismatch = 2,
    MatchingUnsigned = 3,
};
std::string_view name(PackagingClaim claim);

// What the build step wrote beside the program; nothing in it is signed.
struct BuildClaim {
    std::string version;
    std::string source_commit;
    std::string source_tree_sha256;
    std::string target;
    bool operator==(const BuildClaim&) const = default;
};

// `count` lower-case hexadecimal digits exactly.
bool is_hex(std::string_view text, std::size_t count);
// A target name of the table other than "unknown".
bool is_target(std::string_view text);
// ASCII letters, digits, "+", "-" and "." only.
bool is_version(std::string_view text);
// Lower-case, two digits a byte.
std::string hex(std::span<const std::uint8_t> bytes);

// The claim file, links never followed, against the running program's SHA-256;
// a claim only with the matching state.
std::pair<PackagingClaim, std::optional<BuildClaim>> read_claim(const std::filesystem::path& file,
                                                                std::string_view program_sha256);
// The file's bytes.
std::pair<PackagingClaim, std::optional<BuildClaim>> parse_claim(std::string_view text,
                                                                 std::string_view program_sha256);

}  // namespace tavrinel_hub::diagnostics
