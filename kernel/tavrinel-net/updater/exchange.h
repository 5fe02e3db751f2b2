#pragma once
// An install or a rollback as one journalled exchange of items between a
// folder of the updates folder and the installation.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-net/updater/config.h"
#include "tavrinel-net/updater/transfer.h"

namespace tavrinel_net::updater {

inline constexpr std::string_view PENDING_RECORD = "pending.json";
inline constexpr std::string_view PREVIOUS_RECORD = "previous.json";
inline constexpr std::string_view JOURNAL = "journal.json";
// Written before the journal: both releases' files, by which the
// installation is judged when the journal cannot be trusted.
inline constexpr std::string_view RELEASES = "releases.json";
// A journal set aside; later ones as ".damaged.2" and so on, the first never
// replaced.
inline constexpr std::string_view DAMAGED_SUFFIX = ".damaged";
inline constexpr unsigned MAX_DAMAGED_COPIES = 3;

struct Plan {
    bool rollback = false;
    // "staging" (an install) or "previous" (a rollback) of the updates folder.
    std::filesystem::path source;
    // In order; those in `removals` have nothing in the source and only leave
    // the installation.
    std::vector<std::string> items, removals;
    // The version installed before and after.
    manifest::Version from, to;
    // What the incoming items hold, when a package listed it.
    std::optional<FileList> files;
};

// The package list as "pending.json" keeps it, and read back.
std::string files_json(const FileList& files);
std::expected<FileList, UpdateError> files_from(const json::Value& record);

// The names as a JSON array.
std::string names_json(const std::vector<std::string>& names);

}  // namespace tavrinel_net::updater
