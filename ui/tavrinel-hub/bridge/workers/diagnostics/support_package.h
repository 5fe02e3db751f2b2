#pragma once
// The support package's content: a snapshot of closed values only (the
// program's digest, build and system numbers, the unsigned build claim and
// typed session events), checked against its patterns before it becomes the
// package's files and its stored, time-free ZIP.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics.h"
#include "tavrinel-hub/model/error.h"
#include "tavrinel-platform/support_info.h"

namespace tavrinel_hub::diagnostics {

using tavrinel_platform::support_info::schema::RuntimeMetadata;

inline constexpr const char* TEXT_INVALID_PACKAGE =
    "недопустимые данные пакета поддержки / invalid support package data";
// A package is a few kilobytes; anything larger is not one of ours.
inline constexpr std::size_t MAX_PACKAGE_BYTES = 65'536;
// The hub program is far smaller; a larger file is not worth hashing.
inline constexpr std::uint64_t MAX_PROGRAM_BYTES = 536'870'912;
// One read buffer bounds the hashing's memory.
inline constexpr std::size_t HASH_CHUNK = 65'536;

inline constexpr const char* MANIFEST_NAME = "manifest.tsv";
inline constexpr const char* README_NAME = "README.txt";
inline constexpr const char* EVENTS_NAME = "hub-events.tsv";

Error invalid_package();

struct PackageEntry {
    std::string name;
    std::vector<std::uint8_t> data;
    bool operator==(const PackageEntry&) const = default;
};

struct Snapshot {
    std::string hub_collector_binary_sha256;
    std::vector<std::uint8_t> events;
    std::optional<BuildClaim> build_claim;
    std::uint64_t dropped_before_snapshot = 0;
    RuntimeMetadata runtime;
    PackagingClaim packaging_claim = PackagingClaim::Missing;
    bool operator==(const Snapshot&) const = default;

    std::expected<void, Error> validate() const;
    // Manifest, README and, when asked, the events, in that order.
    std::expected<std::vector<PackageEntry>, Error> entries(bool include_events) const;
    // The same bytes for the same snapshot and choice, run after run.
    std::expected<std::vector<std::uint8_t>, Error> archive(bool include_events) const;
};

// The running program's file (hashed, checked unchanged while read; a link is
// refused), the claim beside it and the journal's events. The system's error
// for a file that cannot be opened or read.
std::expected<Snapshot, Error> collect(const std::filesystem::path& executable, const Journal& journal);
// `collect` over a journal's parts.
std::expected<Snapshot, Error> collect(const std::filesystem::path& executable, std::uint64_t dropped,
                                       const std::vector<std::uint8_t>& events);

// The folder whose "support-build.tsv" speaks for the program.
std::expected<std::filesystem::path, Error> claim_folder(const std::filesystem::path& executable);

}  // namespace tavrinel_hub::diagnostics
