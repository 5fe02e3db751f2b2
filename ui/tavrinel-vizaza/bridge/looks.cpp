/*
 * Reads and sets a sheet's grid-line switch and gathers a custom table style from the kernel, one
 * part at a time. A failed read falls back to shown lines or to a missing part; a failed change
 * returns the error text.
 */
#include "tavrinel-vizaza/bridge/looks.h"

#include <string>

#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

bool gridlines(const Book& book, std::uint32_t sheet) {
    std::uint8_t shown = 1;
    if (kernel().gridlines(book.handle(), sheet, &shown) != 0) return true;
    return shown != 0;
}

Result<> set_gridlines(Book& book, std::uint32_t sheet, bool shown) {
    if (kernel().set_gridlines(book.handle(), sheet, shown ? 1 : 0) != 0) return std::unexpected(last_error());
    return {};
}

std::optional<tables::CustomStyle> table_style(const Book& book, std::string_view name) {
    // Bit 6, value 64, marks a fill as present; without it element.fill keeps its default.
    constexpr std::uint32_t FILL = 1u << 6;
    const std::string style(name);
    tables::CustomStyle out;
    bool any = false;
    for (std::size_t p = 0; p < tables::PARTS; ++p) {
        const std::string type(tables::PART_TYPES[p]);
        TavrinelTableStyleElement e{};
        if (kernel().table_style_element(book.handle(), style.c_str(), type.c_str(), &e) != 0) continue;
        tables::Element element;
        if (e.flags & FILL) element.fill = e.fill;
        for (std::size_t k = 0; k < 4; ++k) element.rules[k] = {e.rule_styles[k], e.rule_colors[k]};
        element.size = e.size;
        out.parts[p] = element;
        any = true;
    }
    // One answered part is enough for a style. None at all means the name has no custom style
    // here.
    if (!any) return std::nullopt;
    return out;
}

}  // namespace tavrinel_vizaza::book
