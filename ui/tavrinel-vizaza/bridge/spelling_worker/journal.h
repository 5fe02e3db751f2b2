#pragma once
// The worker's view of the user dictionary's journal: the entries it loaded
// for one folder and source, checked again before every change.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

namespace tavrinel_vizaza::spelling_worker::journal {

using Entry = dictionary_io::journal::Recovery;

inline constexpr std::size_t MAX_CACHED = 32;

// An entry matches when the first fingerprints agree and both or neither
// have a second; a commit also takes an entry whose attempt came later.
bool matches(const Snapshot& entry, const Snapshot& request, bool commit);

struct Cache {
    std::vector<Entry> entries;
    std::optional<std::filesystem::path> folder;
    Source source;

    std::expected<dictionary_io::Custom, Failure> refresh(const std::filesystem::path& at, const Source& expected);
    std::expected<void, Failure> select(const std::filesystem::path& at, const Source& expected);
    // Nothing when the journal no longer holds the id.
    std::expected<Entry*, Failure> target(const std::filesystem::path& at, const Source& expected, std::string_view id,
                                          const Snapshot& snapshot, bool commit);
};

Snapshot snapshot_of(const Entry& entry);

}  // namespace tavrinel_vizaza::spelling_worker::journal
