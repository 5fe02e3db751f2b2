/*
 * Turns A1 texts into calls on the app and its workbook, so that a template reads as a list of
 * short steps. Steps given an A1 text parse it through range first and return its refusal before
 * changing anything. compare_rule, data_bar and autofilter rest on App commands that are passed no
 * range, so they move the selection with select first and do not put it back. A step that fails
 * does not take back the steps before it.
 */
#include "tavrinel-vizaza/app/templates/template_steps.h"

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app::templates::steps {

namespace {

// The App commands report failure as a present text and success as none; Done holds the text as
// its error instead.
Done refused(std::optional<std::string> failed) {
    if (failed) return std::unexpected(std::move(*failed));
    return {};
}

// The menu's looks the templates' rules take: light red for a comparison,
// green for a data bar.
constexpr std::uint8_t COMPARE_LOOK = 0;
constexpr std::uint8_t BAR_LOOK = 2;

}  // namespace

std::expected<grid::Range, std::string> range(std::string_view a1) {
    if (auto r = refs::parse_range(a1)) return *r;
    // A single cell becomes a range of one, "B2" giving row 1 and column 1 at both ends, counted
    // from 0.
    if (auto c = refs::parse_ref(a1)) return grid::Range::make(c->row, c->col, c->row, c->col);
    return std::unexpected("неверный диапазон шаблона / bad template range: " + std::string(a1));
}

// The number must be at least 1, since 0 would wrap when 1 is taken off. From column 1 in row 3,
// the texts "a", "", "c" fill B3 and D3. Cells written before a refusal stay written.
Done row(App& app, std::uint32_t number, std::uint32_t first_col, std::initializer_list<std::string_view> inputs) {
    std::uint32_t col = first_col;
    for (std::string_view input : inputs) {
        if (!input.empty())
            if (auto set = app.book.set_input(app.active_sheet, number - 1, col, input); !set) return set;
        ++col;
    }
    return {};
}

Done row(App& app, std::uint32_t number, std::initializer_list<std::string_view> inputs) {
    return row(app, number, 0, inputs);
}

// Given a range, only its top left cell is written.
Done put(App& app, std::string_view cell, std::string_view input) {
    auto r = range(cell);
    if (!r) return std::unexpected(r.error());
    return app.book.set_input(app.active_sheet, r->first_row, r->first_col, input);
}

Done fmt(App& app, std::string_view a1, std::string_view code) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    return templates::fmt(app, r->first_row, r->first_col, r->last_row, r->last_col, code);
}

// Only the first row of the range is used: "A1:D5" styles A1 to D1. The same holds for total.
Done header(App& app, std::string_view a1, std::uint32_t fill) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    return templates::header(app, r->first_row, r->first_col, r->last_col, fill);
}

Done total(App& app, std::string_view a1) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    return templates::total(app, r->first_row, r->first_col, r->last_col);
}

Done style(App& app, std::string_view a1, const book::CellStyle& s) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    return app.book.set_style(app.active_sheet, r->first_row, r->first_col, r->last_row, r->last_col, s);
}

// A width's position is its column, so none can be skipped: the third one always sets C.
void widths(App& app, std::initializer_list<float> pixels) {
    std::uint32_t col = 0;
    for (float w : pixels) app.set_col_width(col++, w);
}

Done merge(App& app, std::string_view a1) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    // The merge goes straight to the C handle, so the wrapper is told here that its book is
    // changing.
    app.book.invalidate();
    if (tavrinel_book_merge(app.book.handle(), app.active_sheet, r->first_row, r->first_col, r->last_row,
                            r->last_col) != 0)
        return std::unexpected(book::last_error());
    return {};
}

Done drop_down(App& app, std::string_view a1, std::string_view items) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    // The range is passed along, so the selection stays where it was.
    return refused(app.set_validation(*r, LIST_RULE, std::string(items), "", ""));
}

void select(App& app, const grid::Range& r) {
    // Areas left from an earlier selection would otherwise stay selected and be reached by the
    // command that follows.
    app.extra_areas.clear();
    app.anchor = {r.first_row, r.first_col};
    app.cursor = {r.last_row, r.last_col};
}

Done compare_rule(App& app, std::string_view a1, std::uint8_t op, std::string_view operand) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    select(app, *r);
    return refused(app.add_cond({cond::CellIs{op, std::string(operand), ""}}, COMPARE_LOOK));
}

Done data_bar(App& app, std::string_view a1, std::uint32_t color) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    select(app, *r);
    return refused(app.add_cond({cond::DataBar{color}}, BAR_LOOK));
}

Done autofilter(App& app, std::string_view a1) {
    auto r = range(a1);
    if (!r) return std::unexpected(r.error());
    select(app, *r);
    // The selection is the only way the range reaches this command.
    return refused(app.toggle_filter());
}

}  // namespace tavrinel_vizaza::app::templates::steps
