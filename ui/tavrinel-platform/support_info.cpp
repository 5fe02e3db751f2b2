/*
 * Gathers the compiler, target and kernel version of the running program and writes them as
 * tab-separated lines. collect_runtime fills the record from compile-time macros and uname, with
 * kernel_base cutting the kernel's release string down to three numbers. The record holds indexes
 * into name tables; consistent() checks their ranges and manifest_fields() uses them unchecked, so
 * the check belongs first.
 */
#include "tavrinel-platform/support_info.h"

#include <sys/utsname.h>

#include <limits>

namespace tavrinel_platform::support_info {

namespace schema {

namespace {

std::string release_text(const std::optional<Release>& r) {
    if (!r) return "unavailable";
    return std::to_string((*r)[0]) + "." + std::to_string((*r)[1]) + "." + std::to_string((*r)[2]);
}

}  // namespace

bool RuntimeMetadata::consistent() const {
    if (collector_target >= TARGETS.size() || compiler_channel >= CHANNELS.size() || os_version_kind >= OS_KINDS.size())
        return false;
    // A compiler release and a known channel come together or not at all, and a release never has
    // major number 0.
    if (compiler_release && ((*compiler_release)[0] == 0 || compiler_channel == CHANNEL_UNKNOWN)) return false;
    if (!compiler_release && compiler_channel != CHANNEL_UNKNOWN) return false;
    // The reverse is allowed: a known kind without a version, as when uname fails or its text does
    // not parse.
    if (os_version_kind == OS_UNKNOWN && os_version) return false;
    return true;
}

std::string RuntimeMetadata::manifest_fields() const {
    std::string out;
    auto line = [&](std::string_view key, std::string_view value) {
        out.append(key);
        out += '\t';
        out.append(value);
        out += '\n';
    };
    line("collector_target", TARGETS[collector_target]);
    line("collector_cmplr_version", release_text(compiler_release));
    line("collector_cmplr_channel", CHANNELS[compiler_channel]);
    line("runtime_os_version_kind", OS_KINDS[os_version_kind]);
    line("runtime_os_version", release_text(os_version));
    return out;
}

}  // namespace schema

// Text after the third number is ignored: "6.8.0-45-generic" gives 6.8.0 and "6.8-rc1" gives
// 6.8.0, but "6" and "6.8." give nothing.
std::optional<schema::Release> kernel_base(std::string_view release) {
    schema::Release out{};
    std::size_t at = 0;
    for (std::size_t part = 0; part < out.size(); ++part) {
        if (part > 0) {
            if (at >= release.size() || release[at] != '.') {
                if (part == 1) return std::nullopt;
                break;  // two numbers: the third is 0
            }
            ++at;
        }
        std::uint64_t n = 0;
        std::size_t digits = 0;
        while (at < release.size() && release[at] >= '0' && release[at] <= '9') {
            n = n * 10 + static_cast<std::uint64_t>(release[at] - '0');
            // Checked after every digit, so n stays within 32 bits before the next multiplication
            // and the 64-bit sum cannot wrap.
            if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
            ++at;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        out[part] = static_cast<std::uint32_t>(n);
    }
    if (out[0] == 0) return std::nullopt;
    return out;
}

schema::RuntimeMetadata collect_runtime() {
    schema::RuntimeMetadata m;
#if defined(__x86_64__) && defined(__linux__)
    m.collector_target = schema::TARGET_X86_64_LINUX;
#endif
#if defined(__GNUC__) && !defined(__clang__)
    // Clang defines __GNUC__ as well, so without the exclusion above its GCC compatibility numbers
    // would be recorded as the compiler's release.
    m.compiler_release = schema::Release{__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__};
    m.compiler_channel = schema::CHANNEL_STABLE;
#endif
    m.os_version_kind = schema::OS_LINUX_KERNEL;
    struct ::utsname u {};
    if (::uname(&u) == 0) m.os_version = kernel_base(u.release);
    return m;
}

}  // namespace tavrinel_platform::support_info
