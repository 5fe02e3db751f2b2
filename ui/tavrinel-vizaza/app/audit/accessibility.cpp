/*
 * Scans the workbook for accessibility problems and turns each finding into something the user can
 * read and jump to. App::accessibility_findings goes through tables first, then sheet by sheet,
 * and sorts the result. App::open_accessibility stores that list in accessibility_panel as a
 * snapshot, which later edits to the book do not update. For that reason go_to checks the sheet
 * index again before it moves the selection.
 */
#include "tavrinel-vizaza/app/audit/accessibility.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace a11y = accessibility;

namespace accessibility {

namespace {

// Takes the low byte of c, so callers may pass a shifted colour without masking it, and undoes the
// sRGB curve to give linear light from 0 to 1.
double channel(std::uint32_t c) {
    const double v = static_cast<double>(c & 0xFF) / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

bool digits_after(std::string_view name, std::string_view head) {
    // The size test matters because all_of is true for an empty range, so a bare "Sheet" would
    // otherwise pass.
    if (!name.starts_with(head) || name.size() == head.size()) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head.size()), name.end(),
                       [](char ch) { return ch >= '0' && ch <= '9'; });
}

A11yFinding found(std::string_view title, std::string_view advice, std::uint32_t sheet, Severity severity,
                  std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    // Corners are put in order here, so a finding has first <= last whichever way round its range
    // came in.
    return {title, advice, std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2), sheet, severity};
}

}  // namespace

std::string_view label(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "Ошибка";
        case Severity::Warning:
            return "Предупреждение";
        case Severity::Tip:
            break;
    }
    return "Совет";
}

double luminance(std::uint32_t rgb) {
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    // Adding 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool default_sheet_name(std::string_view name) {
    return digits_after(name, "Лист") || digits_after(name, "Sheet");
}

std::string summary(const std::vector<A11yFinding>& findings) {
    std::size_t counts[3] = {};
    // The enum value is the array index, so the order Error, Warning, Tip must match the wording
    // below.
    for (const A11yFinding& f : findings) ++counts[static_cast<std::size_t>(f.severity)];
    return "Проверка специальных возможностей: ошибок " + std::to_string(counts[0]) + ", предупреждений " +
           std::to_string(counts[1]) + ", советов " + std::to_string(counts[2]);
}

std::string location(const App& app, const A11yFinding& f) {
    return app.book.sheet_name(f.sheet) + "!" +
           grid::Range::make(f.first_row, f.first_col, f.last_row, f.last_col).a1();
}

bool go_to(App& app, const A11yFinding& f) {
    if (f.sheet >= app.book.sheet_count()) return false;
    app.switch_sheet(f.sheet);
    // Reading active_sheet back catches a switch that did not happen; the selection then stays
    // untouched.
    if (app.active_sheet != f.sheet) return false;
    app.extra_areas.clear();
    app.anchor = {f.first_row, f.first_col};
    app.cursor = {f.last_row, f.last_col};
    app.reveal();
    return true;
}

}  // namespace accessibility

std::vector<a11y::A11yFinding> App::accessibility_findings() const {
    using a11y::Severity;
    std::vector<a11y::A11yFinding> out;
    for (const book::TableInfo& t : book.tables())
        if (!t.header_row)
            out.push_back(a11y::found(a11y::NO_HEADER_TITLE, a11y::NO_HEADER_ADVICE, t.sheet, Severity::Error,
                                      t.first_row, t.first_col, t.last_row, t.last_col));
    const std::uint32_t sheets = book.sheet_count();
    for (std::uint32_t s = 0; s < sheets; ++s) {
        for (const grid::Range& m : book.merges(s))
            out.push_back(a11y::found(a11y::MERGED_TITLE, a11y::MERGED_ADVICE, s, Severity::Warning, m.first_row,
                                      m.first_col, m.last_row, m.last_col));
        const auto [rows, cols] = book.used_range(s);
        // Zero counts are ruled out before rows - 1 and cols - 1 could wrap, and the product is
        // taken in 64 bits so a huge range cannot overflow past the limit.
        if (rows > 0 && cols > 0 && std::uint64_t{rows} * cols <= a11y::CONTRAST_MAX_CELLS) {
            const auto cells = book.range_cells(s, 0, 0, rows - 1, cols - 1);
            const auto styles = book.range_styles(s, 0, 0, rows - 1, cols - 1);
            for (std::size_t k = 0; k < cells.size(); ++k) {
                if (std::holds_alternative<book::EmptyValue>(cells[k].value)) continue;
                const book::CellStyle style = k < styles.size() ? styles[k] : book::CellStyle{};
                const std::uint32_t text = style.color.value_or(0x000000);
                // Unset colours count as black text on white, which passes at 21 : 1.
                const std::uint32_t fill = style.fill.value_or(0xFFFFFF);
                if (a11y::contrast(text, fill) >= a11y::MIN_CONTRAST) continue;
                // Cells come row by row: with 4 columns, k = 9 is row 2, column 1, both counted
                // from zero.
                const auto r = static_cast<std::uint32_t>(k / cols), c = static_cast<std::uint32_t>(k % cols);
                out.push_back(
                    a11y::found(a11y::CONTRAST_TITLE, a11y::CONTRAST_ADVICE, s, Severity::Warning, r, c, r, c));
            }
        }
        if (sheets > 1 && a11y::default_sheet_name(book.sheet_name(s)))
            out.push_back(a11y::found(a11y::SHEET_NAME_TITLE, a11y::SHEET_NAME_ADVICE, s, Severity::Tip, 0, 0, 0, 0));
    }
    // Being stable, the sort keeps scan order among equals, so a sheet's merged ranges stay ahead
    // of its contrast findings.
    std::stable_sort(out.begin(), out.end(), [](const a11y::A11yFinding& x, const a11y::A11yFinding& y) {
        if (x.severity != y.severity) return x.severity < y.severity;
        return x.sheet < y.sheet;
    });
    return out;
}

void App::open_accessibility() {
    // Runs before the scan, so whatever it writes to the book is covered by the findings.
    commit_edit(0, 0);
    accessibility_panel = a11y::A11yPanel{accessibility_findings(), 0};
}

}  // namespace tavrinel_vizaza::app
