#pragma once
// The environment check as a report: the run with its duration, receipt and
// build identity; the worker's plain-text request and reply; the JSON
// receipt; the worker's and the command line's entries.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-hub/bridge/workers/env_check/env_rows.h"
#include "tavrinel-hub/model/env_check.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::env_check {

// Both frames' limit; a reply of thirteen rows is a few kilobytes.
inline constexpr std::uint32_t FRAME_LIMIT = 262'144;
// A build identity is at most this long ("bin" and 12 digits).
inline constexpr std::size_t BUILD_ID_MAX = 15;
inline constexpr std::string_view RECEIPT_KIND = "quobrix-env-check";
inline constexpr std::string_view RECEIPT_FOLDER = "env-checks";
inline constexpr std::string_view TEXT_CLI_USAGE = "--env-check <файл.json>";
inline constexpr std::string_view TEXT_CLI_SAVED = "квитанция / receipt: ";

// `run_all` timed, the receipt stored under the profile when asked.
Report run_report(const Request& request, const Probes& probes = Probes());
// The first 12 characters of the build claim's commit, or "bin" and the
// first 12 of the program's digest; "unknown" when neither can be read.
std::string build_id();
std::string build_id(const std::filesystem::path& executable);

// A JSON string without "\u" escapes: control characters become spaces.
std::string quote(std::string_view text);
// "6.1.0", none when the release does not read.
std::optional<std::string> os_version(const System& system);
std::string receipt_json(std::span<const Row> rows, std::string_view build, std::uint64_t duration_ms,
                         std::uint64_t checked_at_unix, const System& system = read_system());
// Whole seconds since 1970; 0 before it.
std::uint64_t unix_now();

// The window's request text and the worker's reading of it.
std::string encode_request(const Request& request);
std::expected<Request, Error> decode_request(std::span<const std::uint8_t> frame);
std::string encode_reply(const Report& report);
// Any fault gives the error "report".
std::expected<Report, Error> decode_report(std::span<const std::uint8_t> reply);

// The "--env-check-worker" role: one request, one reply.
bool worker_main();
// The "--env-check <path>" role: the rows on standard output, the receipt at the path.
bool cli_main(const std::filesystem::path& receipt);
// The same over given probes and profile, for tests.
bool cli_run(const std::filesystem::path& receipt, const std::filesystem::path& profile, const Probes& probes);

}  // namespace tavrinel_hub::env_check
