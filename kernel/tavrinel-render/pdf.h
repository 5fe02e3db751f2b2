#pragma once
// Laid-out pages into a PDF file: every drawable item becomes page content,
// each layout face and each picture is registered with the document once, in
// the order of first use, and the file ends with the options' metadata.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-layout/document.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-render/raster.h"

namespace tavrinel_render::pdf {

struct Date {
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0;
};

struct PdfOptions {
    std::optional<std::string> title;
    std::optional<std::string> language;
    // Without one the file says 2026-01-01, so it stays a function of its
    // inputs; callers pass the current date.
    std::optional<Date> date;
};

struct ExportError {
    enum class Kind : std::uint8_t { PageSize, ShapeGeometry, ImageGeometry, ImageUnavailable };
    Kind kind = Kind::PageSize;

    std::string_view display() const;
    bool operator==(const ExportError&) const = default;
};

struct Exported {
    std::vector<std::uint8_t> bytes;
    // Pictures left out because their media is missing or does not decode,
    // each name once, in the order first met, so the user can be told.
    std::vector<std::string> left_out;
};

std::expected<Exported, ExportError> export_pdf(const tavrinel_layout::font::FontStore& fonts,
                                                const raster::MediaTable& media,
                                                std::span<const tavrinel_layout::document::Page> pages,
                                                const PdfOptions& options);

}  // namespace tavrinel_render::pdf
