#pragma once
// Finding the installed dictionaries: the folder named by
// TAVRINEL_DICTIONARIES, then the folders beside the program.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrinel_spell::bundle {

// In order of preference; nothing here touches the file system but the
// program's own path.
std::vector<std::filesystem::path> candidates();

// The first candidate that is a folder holding at least one pair.
std::optional<std::filesystem::path> bundled_dir();

// Names ("ru_RU") of the complete .aff and .dic pairs in `folder`, sorted by
// their UTF-8 bytes.
std::vector<std::string> pairs(const std::filesystem::path& folder);

}  // namespace tavrinel_spell::bundle
