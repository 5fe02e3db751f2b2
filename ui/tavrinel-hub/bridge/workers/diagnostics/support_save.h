#pragma once
// Writing a support package to a file the user names, never over anything
// that is there: the whole package goes into a private folder beside the
// target, is flushed, and only then gets the target's name by a hard link.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::diagnostics {

inline constexpr const char* TEMP_PREFIX = ".quobrix-support-";
inline constexpr const char* TEMP_FILE = "package.zip";

// Called after each step of a save with its name, for the tests that end
// the process there.
using SaveHook = std::function<void(std::string_view step)>;

// True when both the file and its folder entry reached the disk. Refused
// (invalid data) before touching the disk: a relative path, no ".zip" name of
// at least one letter before it, more than MAX_PACKAGE_BYTES. A taken name
// gives the system's EEXIST; nothing of the save stays but the target.
std::expected<bool, Error> save_new(const std::filesystem::path& path, std::span<const std::uint8_t> package,
                                    std::uint64_t job_id, const SaveHook& after = {});

// At most `limit` bytes of a plain file, a link never followed; the system's
// error (ENOENT for a missing file) otherwise.
std::expected<std::vector<std::uint8_t>, Error> read_capped(const std::filesystem::path& path, std::size_t limit);

// Whether the file holds exactly `expected`.
std::expected<bool, Error> verify_saved(const std::filesystem::path& path, std::span<const std::uint8_t> expected);

}  // namespace tavrinel_hub::diagnostics
