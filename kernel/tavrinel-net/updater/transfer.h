#pragma once
// Moving items between the updates folder and the installation, which may
// lie on two file systems: a rename where one is possible, otherwise a copy
// that is checked file by file and flushed before anything relies on it.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-net/updater/config.h"

namespace tavrinel_net::updater {

// A file as an update package lists it.
struct ListedFile {
    std::uint64_t bytes = 0;
    std::array<std::uint8_t, 32> sha256{};
    bool executable = false;
    bool operator==(const ListedFile&) const = default;
};
// By the file's path below the installation folder ("app/bin/x").
using FileList = std::map<std::string, ListedFile, std::less<>>;

// Whether a rename can move `from` into the folder `to_folder`: both on one
// file system.
bool same_file_system(const std::filesystem::path& from, const std::filesystem::path& to_folder);

// Copies the file or folder `from` to `to`, which must not exist: links are
// refused, every file keeps its mode, is flushed and read back, and must hold
// what was read from `from`. With `listed`, every file must also be the one
// the package lists under `key` (its path below the installation folder),
// and every listed file below `key` must be there.
std::expected<void, UpdateError> copy_checked(const std::filesystem::path& from, const std::filesystem::path& to,
                                              const FileList* listed, std::string_view key);

// What the named items below `root` hold, file by file, keyed as a package
// list is (an absent item adds nothing); links and other kinds are refused.
std::expected<FileList, UpdateError> digest_items(const std::filesystem::path& root,
                                                  const std::vector<std::string>& items);

// Removes a file or a folder with everything in it; absent is done.
std::expected<void, UpdateError> remove_tree(const std::filesystem::path& path, std::string_view label);

// Flushes a folder, so the renames and removals in it are on the disk.
std::expected<void, UpdateError> sync_folder(const std::filesystem::path& folder);

// Renames in one step; a failure is labelled "move".
std::expected<void, UpdateError> rename_item(const std::filesystem::path& from, const std::filesystem::path& to);
// Swaps two items in one step, so neither name is ever missing: true when
// done, false where the file system cannot (the caller renames instead).
std::expected<bool, UpdateError> exchange_items(const std::filesystem::path& a, const std::filesystem::path& b);
// The file's own number on its file system (links not followed), which a
// rename keeps: it tells which of two items stands under a name.
std::optional<std::uint64_t> inode_of(const std::filesystem::path& path);

// Exists, or is a link itself (dangling or not).
bool present(const std::filesystem::path& path);

}  // namespace tavrinel_net::updater
