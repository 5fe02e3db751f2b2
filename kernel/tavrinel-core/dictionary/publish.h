#pragma once
// Publishing a staged file under its final name in the same folder by a move
// that never replaces what is there.

#include <expected>
#include <filesystem>
#include <string>

#include "tavrinel-core/dictionary/folder.h"

namespace tavrinel_core::dictionary_store::journal::publish {

// Both names in one folder that still has `stamp`. The move reaches the
// device with the folder flush that ends the caller's stage. An existing
// target fails with the platform's already-exists.
std::expected<void, Error> no_replace(const std::filesystem::path& source, const std::filesystem::path& target,
                                      const FolderStamp& stamp, const Platform& platform = fp::default_platform());

// The path as the system takes it: a parent, a leaf and no NUL.
std::expected<std::string, Error> wide(const std::filesystem::path& path);

}  // namespace tavrinel_core::dictionary_store::journal::publish
