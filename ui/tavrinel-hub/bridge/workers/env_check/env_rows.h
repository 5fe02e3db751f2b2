#pragma once
// The environment check's thirteen tests, one row each, and what they read
// of the system: `run_all` never needs the window, it is told of it.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/model/env_check.h"
#include "tavrinel-net/updater/config.h"

namespace tavrinel_hub::env_check {

// The feed check gets this long before the row says it had no answer.
inline constexpr std::chrono::seconds FEED_WAIT{15};
// "xdg-mime" answers at once; a hung one must not hold the check.
inline constexpr std::chrono::seconds ASSOC_DEADLINE{3};
// One desktop file name; anything longer is not an answer.
inline constexpr std::size_t ASSOC_OUTPUT_LIMIT = 4096;
// The oldest kernel with `pidfd_open` and `renameat2`, which the update helper needs.
inline constexpr unsigned SUPPORTED_MAJOR = 5, SUPPORTED_MINOR = 3;
inline constexpr std::string_view DOCX_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
// The word processor's desktop entry, which the fix command names.
inline constexpr std::string_view WRITER_DESKTOP = "tavrinel-write.desktop";
inline constexpr const char* CHANNEL_VARIABLE = "QUOBRIX_UPDATE_CHANNEL";

inline constexpr std::string_view TEXT_NOT_CHECKED = "не проверялось";
inline constexpr std::string_view TEXT_OFFLINE = "Обновления не проверяются. Работа с документами от этого не зависит.";
inline constexpr std::string_view TEXT_PROXY_HINT =
    "Если сеть выходит наружу через прокси, задайте его в параметрах системы или переменной https_proxy.";

// What `uname` and "/etc/os-release" say.
struct System {
    std::string release;  // "6.1.0-18-amd64"
    std::string machine;  // "x86_64"
    std::string pretty;   // "Debian GNU/Linux 12 (bookworm)", empty when unknown
};
System read_system();

using FeedResult = std::expected<tavrinel_net::updater::UpdateInfo, tavrinel_net::updater::UpdateError>;

// What the rows read of the system; the defaults are the real ones.
struct Probes {
    std::function<System()> system = read_system;
    std::function<std::size_t()> broken_fonts;  // files of the font manifest that fail
    std::filesystem::path xdg_mime = "xdg-mime";
    std::function<std::optional<std::filesystem::path>()> dictionaries;  // the installed folder
    std::function<FeedResult()> feed;                                    // runs on the "env-feed" thread
    std::chrono::milliseconds feed_wait = FEED_WAIT;
    Probes();
};

// Tabs and line breaks as spaces: a text taken from elsewhere must not split a reply's line.
std::string flat(std::string text);

// The thirteen rows in table order; every problem is a row's status.
std::vector<Row> run_all(const Request& request, const Probes& probes = Probes());

// The rows one by one, over what was read.
Row os_row(const System& system);
// "Linux 6.1.0 · x86_64", "Linux · x86_64" when the release does not read.
std::string os_text(const System& system);
// "gfx" and "dpi" together.
std::pair<Row, Row> window_rows(const Request& request);
// `scale` × 100, halves away from zero, saturated to 32 bits; NaN is 0.
std::uint32_t percentage(float scale);
Row font_row(std::size_t broken);
Row assoc_row(const std::filesystem::path& xdg_mime);
Row perm_row(const std::filesystem::path& profile);
Row dict_row(const std::filesystem::path& profile, const std::optional<std::filesystem::path>& dictionaries);
Row a11y_row(const Request& request);
// A feed check's result after `ms`, or none when it did not come in time.
Row net_row(const std::optional<FeedResult>& result, std::uint64_t ms);
// The real feed check: this installation's configuration, the channel of
// "QUOBRIX_UPDATE_CHANNEL" (beta unless "stable" or "development").
FeedResult check_feed();
tavrinel_net::manifest::Channel channel_from_environment();

}  // namespace tavrinel_hub::env_check
