/*
 * Checks how a kernel release string is cut down to three numbers, which metadata fields may
 * appear together, and what the program collects about itself. The first two tests run tables of
 * fixed cases. The last compares collect_runtime() with the compiler's macros and with uname, so
 * it passes only on an x86-64 Linux target with the stable channel.
 */
#include "tavrinel-platform/support_info.h"

#include <sys/utsname.h>

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

namespace si = tavrinel_platform::support_info;
using si::schema::Release;
using si::schema::RuntimeMetadata;

TEST(SupportInfo, KernelBaseNumbers) {
    struct Case {
        const char* release;
        std::optional<Release> base;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", Release{6, 1, 0}},
        {"5.10.0", Release{5, 10, 0}},
        {"5.10", Release{5, 10, 0}},
        {"6.8.0-rc2+", Release{6, 8, 0}},
        {"4.19.282.1-custom", Release{4, 19, 282}},
        {"6.1.0-18-amd64 #1 SMP user@host", Release{6, 1, 0}},
        {"6", std::nullopt},
        {"0.1.0", std::nullopt},
        {"", std::nullopt},
        {"linux-6.1", std::nullopt},
        {"6.x", std::nullopt},
        {"4294967296.1.0", std::nullopt},
        {"4294967295.1.0", Release{4294967295u, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(si::kernel_base(c.release), c.base) << c.release;
}

TEST(SupportInfo, Pairings) {
    struct Case {
        const char* name;
        RuntimeMetadata m;
        bool consistent;
    };
    // Zero means unknown for target, channel and OS kind. A known channel and a release need each
    // other, while an OS version needs a known kind but a known kind may lack its version.
    const Case cases[] = {
        {"all unknown", {}, true},
        {"this build", {4, 1, Release{12, 2, 0}, 1, Release{6, 1, 0}}, true},
        {"release with unknown channel", {4, 0, Release{12, 2, 0}, 1, {}}, false},
        {"channel without release", {4, 1, {}, 1, {}}, false},
        {"release major 0", {4, 1, Release{0, 2, 0}, 1, {}}, false},
        {"OS version of unknown kind", {4, 0, {}, 0, Release{6, 1, 0}}, false},
        {"known kind, version unavailable", {4, 0, {}, 3, {}}, true},
        {"target 7", {7, 0, {}, 0, {}}, false},
        {"channel 4", {0, 4, Release{1, 0, 0}, 0, {}}, false},
        {"OS kind 4", {0, 0, {}, 4, {}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.m.consistent(), c.consistent) << c.name;
    RuntimeMetadata m{4, 1, Release{12, 2, 0}, 1, std::nullopt};
    EXPECT_EQ(m.manifest_fields(),
              "collector_target\tx86_64-unknown-linux-gnu\ncollector_cmplr_version\t12.2.0\n"
              "collector_cmplr_channel\tstable\nruntime_os_version_kind\tlinux_kernel_numeric\n"
              "runtime_os_version\tunavailable\n");
}

TEST(SupportInfo, ThisProgramAndSystem) {
    auto m = si::collect_runtime();
    EXPECT_TRUE(m.consistent());
    EXPECT_EQ(m.collector_target, si::schema::TARGET_X86_64_LINUX);
    EXPECT_EQ(m.compiler_channel, si::schema::CHANNEL_STABLE);
    EXPECT_EQ(m.compiler_release, (Release{__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__}));
    EXPECT_EQ(m.os_version_kind, si::schema::OS_LINUX_KERNEL);
    struct ::utsname u {};
    ASSERT_EQ(::uname(&u), 0);
    // The expected value comes from the running kernel, so the next check needs a release string
    // that kernel_base can read.
    EXPECT_EQ(m.os_version, si::kernel_base(u.release));
    EXPECT_TRUE(m.os_version.has_value()) << u.release;
}

}  // namespace TAVRINEL_FILE_LOCAL
