// Support package snapshots and files for the package, save, worker and view tests.
#pragma once

#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/diagnostics/support_package.h"
#include "workers.h"

namespace hub_test {

// A fixed, valid snapshot that the tests change one field at a time. Its values are spelled out
// again in the expected frame and manifest texts, so a change here must be made there too.
inline tavrinel_hub::diagnostics::Snapshot support_snapshot(bool with_claim = true) {
    namespace d = tavrinel_hub::diagnostics;
    d::Snapshot s;
    s.hub_collector_binary_sha256 = std::string(64, 'c');
    // One event of each valid code, in order.
    s.events = {0, 1, 2, 3, 4};
    s.dropped_before_snapshot = 7;
    s.runtime.collector_target = 4;
    s.runtime.compiler_channel = 1;
    s.runtime.compiler_release = {{12, 2, 0}};
    s.runtime.os_version_kind = 1;
    s.runtime.os_version = {{6, 1, 0}};
    // The state and the claim are set together, because validate refuses one without the other;
    // the claim's version must also be the app's own.
    if (with_claim) {
        s.packaging_claim = d::PackagingClaim::MatchingUnsigned;
        s.build_claim = d::BuildClaim{"0.9.4", std::string(40, '1'), std::string(64, '2'), "x86_64-unknown-linux-gnu"};
    }
    return s;
}

// With events, so it equals what a save job with include_events writes.
inline std::vector<std::uint8_t> support_snapshot_archive() {
    return support_snapshot().archive(true).value();
}

inline std::string text_of(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

inline std::vector<std::uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

// A python3 program's standard output with `path` as its first argument.
inline Run python_on(const std::string& program, const fs::path& path) {
    return run("/usr/bin/python3", {"-c", program, path.string()});
}

}  // namespace hub_test
