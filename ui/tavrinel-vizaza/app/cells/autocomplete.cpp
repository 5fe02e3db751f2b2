// The completion proposed while a text is typed over a cell: the one text
// of the same column, next to the cell, that the typed text begins.
#include <set>

#include "tavrinel-calc/format/locale.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

// Texts gathered up and down the column stop this far from the cell.
constexpr std::uint32_t REACH = 2000;

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

std::vector<std::string> App::column_texts(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    // False ends the walk in that direction.
    const auto visit = [&](std::uint32_t r) {
        const book::CellValue v = book.value(sheet, r, col);
        if (std::holds_alternative<book::EmptyValue>(v)) return false;
        if (!std::holds_alternative<book::TextValue>(v)) return true;
        std::string text = book.text(sheet, r, col);
        if (seen.insert(tavrinel_unicode::casing::to_lower_utf8(text)).second) out.push_back(std::move(text));
        return true;
    };
    for (std::uint32_t r = row, n = 0; r > 0 && n < REACH; ++n)
        if (!visit(--r)) break;
    for (std::uint32_t r = row, n = 0; r < LAST_ROW && n < REACH; ++n)
        if (!visit(++r)) break;
    return out;
}

void App::autocomplete() {
    if (!cell_editor) return;
    edit::Editor& e = *cell_editor;
    e.suggestion.reset();
    if (e.caret != e.length() || e.in_bar) return;
    if (blank(e.text) || e.text.front() == '=') return;
    if (tavrinel_calc::locale::parse_number_in(e.text, tavrinel_calc::locale::RU,
                                               tavrinel_calc::date::DateSystem::Date1900))
        return;
    const std::string typed = tavrinel_unicode::casing::to_lower_utf8(e.text);
    std::optional<std::string> only;
    for (std::string& candidate : column_texts(e.cell.sheet, e.cell.row, e.cell.col)) {
        const std::string lower = tavrinel_unicode::casing::to_lower_utf8(candidate);
        if (lower.size() <= typed.size() || !lower.starts_with(typed)) continue;
        if (only) return;
        only = std::move(candidate);
    }
    e.suggestion = std::move(only);
}

}  // namespace tavrinel_vizaza::app
