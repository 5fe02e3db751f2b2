// The cell formats and differential formats one package write gathers, and
// the styles part made of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"

namespace tavrinel_calc_xlsx::style {

using Format = std::pair<std::string, CellStyle>;  // (number-format code, style)

struct FormatHash {
    std::size_t operator()(const Format& f) const noexcept;
};

class StyleTable {
  public:
    // Without a default font: "Calibri" at 11 points.
    static StyleTable with_default_font(const std::optional<std::pair<std::string, std::uint32_t>>& font);

    // 0 for General with the default style; otherwise the format's 1-based
    // position in first-use order, added when new.
    std::size_t index_of(std::string_view code, const CellStyle& style);
    // The position of the dxf element's text, added when new.
    std::size_t add_dxf(const cond::Dxf& dxf);
    cond::DxfRegistrar registrar();

    // The whole styles part.
    std::string xml() const;

    std::string font_name;
    std::uint32_t font_size = 1100;
    std::vector<Format> formats;
    std::vector<std::string> dxfs;
    // The tableStyles element, written after the dxfs (its own registered
    // among them first).
    std::string table_styles;

  private:
    std::unordered_map<Format, std::size_t, FormatHash> index_;
    std::unordered_map<std::string, std::size_t> dxf_index_;
    // The last format asked for: neighbouring cells mostly share one.
    std::optional<std::pair<Format, std::size_t>> last_;
};

// "&", "<", ">" and the double quote as entities, and the characters XML
// forbids as "_xHHHH_" (a literal "_xHHHH_" with its underscore escaped).
std::string esc(std::string_view text);

// The built-in number format with this code, byte for byte.
std::optional<std::uint32_t> builtin_format_id(std::string_view code);

}  // namespace tavrinel_calc_xlsx::style
