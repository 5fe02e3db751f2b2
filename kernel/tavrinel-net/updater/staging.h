#pragma once
// An update package unpacked into "staging" and checked, file by file,
// against the inventory it carries, before the installation is touched.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-net/updater/config.h"
#include "tavrinel-net/updater/transfer.h"

namespace tavrinel_net::updater {

inline constexpr std::string_view INVENTORY = "quobrix-update.json";
// The inventory is a list of names and digests.
inline constexpr std::uint64_t MAX_INVENTORY_BYTES = 1'048'576;
// The programs of a release are tens of megabytes; a declared size beyond
// these is a bomb, refused before anything is unpacked.
inline constexpr std::uint64_t MAX_STAGED_FILE_BYTES = std::uint64_t{512} << 20;
inline constexpr std::uint64_t MAX_STAGED_BYTES = std::uint64_t{2} << 30;

// What a package holds, once unpacked.
struct Unpacked {
    // The items it replaces, in its order; each is written under staging.
    std::vector<std::string> items;
    // The items it takes out of the installation ("remove"), with nothing in
    // their place.
    std::vector<std::string> removals;
    // Every file with its size, digest and executable mode.
    FileList files;
};

// Unpacks and checks the package into `staging`, every file flushed and
// given the mode the inventory lists (executable or not).
std::expected<Unpacked, UpdateError> unpack(std::span<const std::uint8_t> data, const manifest::Version& version,
                                            const std::filesystem::path& staging);

}  // namespace tavrinel_net::updater
