#pragma once
// Finding the installed dictionaries: the folder named by
// TAVRINEL_DICTIONARIES, then the folders beside the program, then the
// system's hunspell folders.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_spell::bundle {

// Where distributions install affix dictionaries, after everything of our own.
// Texts, not paths: a loading thread may still read them while the process ends.
inline constexpr std::string_view SYSTEM_DIRS[] = {"/usr/share/hunspell", "/usr/share/myspell/dicts"};
std::vector<std::filesystem::path> system_dirs();

// The folder holding the running program; empty when its path cannot be read.
std::filesystem::path program_dir();

// In order of preference; nothing here touches the file system but the
// program's own path. `system` and `program` stand in for SYSTEM_DIRS and
// program_dir() in tests, which must not share one folder beside a program.
std::vector<std::filesystem::path> candidates(std::span<const std::filesystem::path> system = system_dirs(),
                                              const std::filesystem::path& program = program_dir());

// The first candidate that is a folder holding at least one pair.
std::optional<std::filesystem::path> bundled_dir(std::span<const std::filesystem::path> system = system_dirs(),
                                                 const std::filesystem::path& program = program_dir());

// Every candidate that is a folder holding at least one pair, in order: a
// bundle of one language still gets the others from the system.
std::vector<std::filesystem::path> installed_dirs(std::span<const std::filesystem::path> system = system_dirs(),
                                                  const std::filesystem::path& program = program_dir());

// Names ("ru_RU") of the complete .aff and .dic pairs in `folder`, sorted by
// their UTF-8 bytes.
std::vector<std::string> pairs(const std::filesystem::path& folder);

}  // namespace tavrinel_spell::bundle
