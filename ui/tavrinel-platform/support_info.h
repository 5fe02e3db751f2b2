#pragma once
// What a support package may say about the program and the system it runs
// on: closed tables of names and numbers only, never a free text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_platform::support_info {

namespace schema {

using Release = std::array<std::uint32_t, 3>;

inline constexpr std::array<std::string_view, 7> TARGETS = {
    "unknown",
    "aarch64-apple-darwin",
    "x86_64-apple-darwin",
    "aarch64-unknown-linux-gnu",
    "x86_64-unknown-linux-gnu",
    "x86_64-pc-windows-gnu",
    "x86_64-pc-windows-msvc",
};
inline constexpr std::array<std::string_view, 4> CHANNELS = {"unknown", "stable", "beta", "nightly"};
inline constexpr std::array<std::string_view, 4> OS_KINDS = {"unknown", "linux_kernel_numeric", "macos_product_numeric",
                                                             "windows_nt_build_numeric"};

inline constexpr std::uint8_t TARGET_X86_64_LINUX = 4;
inline constexpr std::uint8_t CHANNEL_UNKNOWN = 0;
inline constexpr std::uint8_t CHANNEL_STABLE = 1;
inline constexpr std::uint8_t OS_UNKNOWN = 0;
inline constexpr std::uint8_t OS_LINUX_KERNEL = 1;

struct RuntimeMetadata {
    std::uint8_t collector_target = 0;
    std::uint8_t compiler_channel = 0;
    std::optional<Release> compiler_release;
    std::uint8_t os_version_kind = 0;
    std::optional<Release> os_version;
    bool operator==(const RuntimeMetadata&) const = default;

    // Indices inside their tables and the pairings: a release only with a
    // known channel and a major number, an OS version only with a known kind.
    bool consistent() const;
    // Manifest lines 11 to 15, each "key" TAB value LF; for a consistent value.
    std::string manifest_fields() const;
};

}  // namespace schema

// This build's constants and the running kernel's base numbers.
schema::RuntimeMetadata collect_runtime();

// The kernel's base "major.minor.patch" of a `uname` release ("6.1.0-18-amd64"
// gives 6.1.0; "5.10" gives 5.10.0); none when it does not start so or the
// major number is 0.
std::optional<schema::Release> kernel_base(std::string_view release);

}  // namespace tavrinel_platform::support_info
