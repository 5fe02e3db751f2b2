#pragma once
// The dictionary worker's side: one job from standard input run against the
// folder it names, its reply to standard output. Every step reads the disk
// afresh; nothing is kept between jobs.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-hub/bridge/workers/dictionary/dictionary_worker.h"
#include "tavrinel-spell/bundle.h"

namespace tavrinel_hub::dictionary_worker {

namespace journal {

// The pending intent `id` while its record is the one `snapshot` names;
// nothing when no intent of that id is left.
std::expected<std::optional<ds::journal::Recovery>, Error> target(
    const std::filesystem::path& folder, const ds::FolderStamp& stamp, std::string_view id,
    const snapshot::Snapshot& snapshot, bool tolerant, const ds::Platform& platform = ds::fp::default_platform());
// Removes the id's journal entry or confirms it gone: true once no file of it remains.
std::expected<bool, Error> finish(const std::filesystem::path& folder, const ds::FolderStamp& stamp,
                                  std::string_view id, const snapshot::Snapshot& snapshot,
                                  const ds::Platform& platform = ds::fp::default_platform());

}  // namespace journal

// The names of the pairs the editors find outside the user's folder: every
// folder of the spelling search path but that one, each name once, sorted.
// Links inside these folders are followed (distributions install their
// dictionaries as links); the user's own folder is read by the store, which
// refuses them.
std::vector<std::string> system_names(const std::filesystem::path& user_folder,
                                      const std::vector<std::filesystem::path>& installed);

// The job's work and its reply; a failure is in the reply's head.
// `platform` is the file system's; tests put one that stops at a chosen step,
// and `installed` the folders the editors search for dictionaries.
Reply answer(const Job& job, const ds::Platform& platform = ds::fp::default_platform(),
             const std::vector<std::filesystem::path>& installed = tavrinel_spell::bundle::installed_dirs());

// True when the reply was written.
bool worker_main();

}  // namespace tavrinel_hub::dictionary_worker
