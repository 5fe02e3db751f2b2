#pragma once
// One folder's listing for the folder page: its subfolders and the
// documents a program of the suite opens, bounded and sorted.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::folder_io {

// Items examined in one folder: a folder of a million files must end as a
// refusal, not as a worker that runs out its deadline.
inline constexpr std::size_t MAX_ITEMS = 50'000;
inline constexpr const char* TEXT_LIMIT = "папка больше, чем можно показать / folder snapshot limit";

// The folder opened through its links, and every entry examined through its
// link: a link to a folder lists as a folder, a link to a document as that
// document (its size and time the target's), and a link that leads nowhere
// is left out. Over a limit the error is of the InvalidData kind.
std::expected<std::vector<folder::Entry>, Error> read(const std::filesystem::path& folder);

// Folders first, then by the lower-cased name's UTF-8 bytes, then by the
// path's UTF-16 bytes; each key made once.
void sort(std::vector<folder::Entry>& entries);

}  // namespace tavrinel_hub::folder_io
