/*
 * Supplies the support package with its bounded event journal and with a verdict on the build
 * claim file. read_claim loads the file under a size cap and hands its text to parse_claim, which
 * checks the form of all six lines before it compares the recorded program digest with the running
 * one. The text predicates and hex are shared helpers, also used where jobs are encoded and
 * digests are written. A claim is returned only together with the MatchingUnsigned state.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include "tavrinel-base/release.h"
#include "tavrinel-file-platform/regular_file.h"
#include "tavrinel-platform/support_info.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::diagnostics {

std::optional<Event> event_of(std::uint8_t code) {
    // This bound works because the enumerators run from 0 to FocusFailed without a gap; an event
    // added after FocusFailed must replace it here.
    if (code > static_cast<std::uint8_t>(Event::FocusFailed)) return std::nullopt;
    return static_cast<Event>(code);
}

std::string_view name(Event event) {
    switch (event) {
        case Event::SessionStarted:
            return "HUB_SESSION_STARTED";
        case Event::LaunchAccepted:
            return "HUB_LAUNCH_ACCEPTED";
        case Event::LaunchFailed:
            return "HUB_LAUNCH_FAILED";
        case Event::FocusAccepted:
            return "HUB_FOCUS_ACCEPTED";
        case Event::FocusFailed:
            return "HUB_FOCUS_FAILED";
    }
    return {};
}

Journal::Journal() : events_{Event::SessionStarted} {}

void Journal::record(Event event) {
    if (events_.size() == MAX_EVENTS) {
        events_.pop_front();
        // Saturates, so a full counter cannot wrap to 0 and hide the loss.
        if (dropped_ != std::numeric_limits<std::uint64_t>::max()) ++dropped_;
    }
    events_.push_back(event);
}

std::vector<std::uint8_t> Journal::codes() const {
    std::vector<std::uint8_t> out;
    out.reserve(events_.size());
    for (Event e : events_) out.push_back(static_cast<std::uint8_t>(e));
    return out;
}

std::string_view name(PackagingClaim claim) {
    switch (claim) {
        case PackagingClaim::Missing:
            return "missing";
        case PackagingClaim::Invalid:
            return "invalid";
        case PackagingClaim::BinaryMismatch:
            return "binary_mismatch";
        case PackagingClaim::MatchingUnsigned:
            return "matching_binary_hash_unsigned_claim";
    }
    return {};
}

bool is_hex(std::string_view text, std::size_t count) {
    if (text.size() != count) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool is_target(std::string_view text) {
    const auto& targets = tavrinel_platform::support_info::schema::TARGETS;
    // The first table entry is the "unknown" target, so it is refused although the table holds it.
    return text != targets[0] && std::find(targets.begin(), targets.end(), text) != targets.end();
}

bool is_version(std::string_view text) {
    // An empty text passes this loop; parse_claim also requires equality with this program's own
    // version.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High half first: 0xa7 gives "a7".
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

namespace {

// "key" TAB value, the value without a further tab.
std::optional<std::string_view> field(std::string_view line, std::string_view key) {
    // The size test comes first so that line[key.size()] exists. A key followed by a tab and
    // nothing else yields an empty value, which is left to the caller's checks.
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != '\t') return std::nullopt;
    std::string_view value = line.substr(key.size() + 1);
    if (value.find('\t') != std::string_view::npos) return std::nullopt;
    return value;
}

}  // namespace

std::pair<PackagingClaim, std::optional<BuildClaim>> read_claim(const std::filesystem::path& file,
                                                                std::string_view program_sha256) {
    auto text = tavrinel_file_platform::read_regular(file, MAX_CLAIM_BYTES);
    if (!text) {
        // Only an absent file counts as Missing; any other failure to read it is Invalid.
        if (text.error().fault == tavrinel_file_platform::RegularFault::Missing)
            return {PackagingClaim::Missing, std::nullopt};
        return {PackagingClaim::Invalid, std::nullopt};
    }
    return parse_claim(*text, program_sha256);
}

std::pair<PackagingClaim, std::optional<BuildClaim>> parse_claim(std::string_view text,
                                                                 std::string_view program_sha256) {
    const auto invalid = std::pair{PackagingClaim::Invalid, std::optional<BuildClaim>{}};
    if (text.size() > MAX_CLAIM_BYTES || text.empty() || !text.ends_with('\n') ||
        text.find('\r') != std::string_view::npos || !tavrinel_unicode::utf::valid_utf8(text))
        return invalid;
    std::array<std::string_view, 6> lines;
    std::size_t n = 0;
    for (std::string_view rest = text; !rest.empty();) {
        // The text is known to end in a newline, so find succeeds on each pass and end + 1 cannot
        // wrap.
        std::size_t end = rest.find('\n');
        // A seventh line stops here, before it could be stored past the array.
        if (n == lines.size()) return invalid;
        lines[n++] = rest.substr(0, end);
        rest.remove_prefix(end + 1);
    }
    if (n != lines.size() || lines[0] != CLAIM_HEAD) return invalid;
    auto version = field(lines[1], "version");
    auto commit = field(lines[2], "source_commit");
    auto tree = field(lines[3], "source_tree_sha256");
    auto target = field(lines[4], "target");
    auto program = field(lines[5], "tavrinel-hub");
    if (!version || *version != tavrinel_base::release::version() || !is_version(*version) || !commit ||
        !is_hex(*commit, 40) || !tree || !is_hex(*tree, 64) || !target || !is_target(*target) || !program ||
        !is_hex(*program, 64))
        return invalid;
    // An exact text comparison: the recorded digest is lower-case by now, so the caller's must be
    // too. A well-formed claim for another binary is reported without its fields, which would not
    // describe this program.
    if (*program != program_sha256) return {PackagingClaim::BinaryMismatch, std::nullopt};
    return {PackagingClaim::MatchingUnsigned,
            BuildClaim{std::string(*version), std::string(*commit), std::string(*tree), std::string(*target)}};
}

}  // namespace tavrinel_hub::diagnostics
