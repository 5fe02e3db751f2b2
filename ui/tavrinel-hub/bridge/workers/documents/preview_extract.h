#pragma once
// The preview worker's body: the first page of a text document rendered
// small, or the corner of a workbook's first visible sheet, through the
// kernel interface.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"

namespace tavrinel_hub::preview_extract {

// A workbook past this many sheets is not looked into.
inline constexpr std::int32_t MAX_SHEETS = 4'096;
// The buffer a text is asked for first; a longer one is asked once more.
inline constexpr std::size_t FIRST_BUFFER = 128;
inline constexpr double EMU_PER_POINT = 12'700.0;

// The picture of a page of this size in EMU: pixels per point and the sides.
struct Fit {
    float scale = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
Fit fit(std::int64_t width_emu, std::int64_t height_emu);

// A status other than 0 when nothing can be shown.
std::expected<preview::Preview, std::uint8_t> page(const std::string& path);
std::expected<preview::Preview, std::uint8_t> grid(const std::string& path);

// The whole job, both looks at the file included.
preview_worker::Answer answer(const content_worker::Job& job);

}  // namespace tavrinel_hub::preview_extract
