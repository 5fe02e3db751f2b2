// Spilled array results: storing computed results, claiming and releasing
// covered cells, and bringing anchors back when their area is edited.
#include <algorithm>

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::eval {

namespace {

// Reshapes a result to the fixed extent of an array formula. A single row or column, or a plain
// value, repeats along that axis; positions past a longer source become NA, and empty elements
// become 0. A 1x3 source in a 2x4 target gives two equal rows, each with NA in its fourth column.
Value fit_legacy(const Value& v, book::Extent target) {
    value::Array source = v.is_array() ? v.array() : value::Array({v}, 1, 1);
    value::Array out(target.rows, target.cols);
    for (std::uint32_t i = 0; i < target.rows; ++i)
        for (std::uint32_t j = 0; j < target.cols; ++j) {
            std::size_t r = source.rows == 1 ? 0 : i, c = source.cols == 1 ? 0 : j;
            if (r >= source.rows || c >= source.cols) {
                out.at(i, j) = Value(ErrorKind::NA);
                continue;
            }
            const Value& e = source.at(r, c);
            out.at(i, j) = e.is_empty() ? Value(0.0) : e;
        }
    return Value::array(std::move(out));
}

// Tells whether anything but the anchor at (r, c) occupies the area: a stored cell, or a cell
// claimed by another anchor. The anchor's own claims don't count, so a spill can be resized over
// itself. The area must already lie inside the sheet and be at least 1x1, or the end coordinates
// would wrap.
bool blocked_by_cells(const book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, std::uint32_t rows,
                      std::uint32_t cols) {
    const book::Sheet& sh = book.sheets[s];
    bool blocked = false;
    sh.cells.for_each_in(r, c, r + rows - 1, c + cols - 1, [&](std::uint32_t rr, std::uint32_t cc, const book::Cell&) {
        if (rr != r || cc != c) blocked = true;
    });
    if (blocked) return true;
    const std::uint64_t self = book::pack(r, c);
    // Take the cheaper search. With 500 claims, a 2x3 area costs 6 lookups, while a 1000x10 area
    // is answered by walking the 500 claims instead.
    if (std::uint64_t(rows) * cols < sh.spill_anchors.size()) {
        for (std::uint32_t i = 0; i < rows; ++i)
            for (std::uint32_t j = 0; j < cols; ++j) {
                auto it = sh.spill_anchors.find(book::pack(r + i, c + j));
                if (it != sh.spill_anchors.end() && it->second != self) return true;
            }
        return false;
    }
    for (const auto& [covered, anchor] : sh.spill_anchors) {
        std::uint32_t rr = book::packed_row(covered), cc = book::packed_col(covered);
        if (rr >= r && rr < r + rows && cc >= c && cc < c + cols && anchor != self) return true;
    }
    return false;
}

}  // namespace

void store(book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, Value v) {
    store_in(book, s, r, c, book.sheets[s].cells.find(r, c), std::move(v));
}

void store_in(book::Workbook& book, std::size_t s, std::uint32_t r, std::uint32_t c, book::Cell* cell, Value v) {
    // A cancelled run leaves the previous value, spill and state in place.
    if (book.cancelled()) return;
    // Stores run on the recalculation thread alone: one writer.
    if (book.progress) book.progress->done.fetch_add(1, std::memory_order_relaxed);
    keep(v);  // the cell's result is the workbook's memory, not the evaluation's
    book::Sheet& sh = book.sheets[s];
    // The old extents are copied because the formula's spill is overwritten below, while the
    // release and the notifications still need the earlier one.
    const book::Formula* before = cell ? cell->formula.get() : nullptr;
    std::optional<book::Extent> prev = before ? before->spill : std::nullopt;
    std::optional<book::Extent> legacy = before ? before->array : std::nullopt;
    // From here on the value has exactly the fixed extent, so it goes through the same path as a
    // spill, but without the search for blocking cells.
    if (legacy) v = fit_legacy(v, *legacy);

    Value shown;
    Value result;
    std::optional<book::Extent> now;
    bool touched = false;
    // Set when the extent stays: only the covered cells whose element changed are notified.
    std::optional<Value> kept;
    std::uint32_t want_rows = 1, want_cols = 1;
    if (v.is_array() && !v.array().values.empty()) {
        const value::Array& a = v.array();
        want_rows = std::uint32_t(std::min<std::size_t>(a.rows, book::ROWS));
        want_cols = std::uint32_t(std::min<std::size_t>(a.cols, book::COLS));
        // Coordinates count from zero: two rows starting at ROWS - 2 fit, three don't. The area
        // product is reached only once both sides are within the sheet, so it can't overflow.
        bool blocked = std::uint64_t(r) + a.rows > book::ROWS || std::uint64_t(c) + a.cols > book::COLS ||
                       std::uint64_t(a.rows) * a.cols > MAX_SPILL_CELLS;
        if (!blocked && !legacy) blocked = blocked_by_cells(book, s, r, c, want_rows, want_cols);
        if (!blocked) {
            book.spills.erase({s, r, c});
            shown = a.values[0];
            // A copy, not a move: v is still read through a, and again when the changed elements
            // are notified.
            result = v;
            now = book::Extent{want_rows, want_cols};
            if (prev != now) {
                // Release before claiming. Going from 3x1 to 2x2, a later release would also drop
                // the new claim on the cell below the anchor.
                if (prev) book.clear_spill(s, r, c, prev->rows, prev->cols);
                for (std::uint32_t i = 0; i < want_rows; ++i)
                    for (std::uint32_t j = 0; j < want_cols; ++j)
                        if (i || j) sh.spill_anchors[book::pack(r + i, c + j)] = book::pack(r, c);
                touched = true;
            } else if (!before->result.is_array() || before->result.array().rows != a.rows ||
                       before->result.array().cols != a.cols) {
                // The extent is the same but the old result has another shape, so elements can't
                // be paired and every covered cell is notified.
                touched = true;
            } else {
                // A reader of an element that stays the same would compute the same
                // again; without this a formula that reads its own spill is sent back
                // to the next pass after every store, whether or not anything moved.
                const value::Array& old = before->result.array();
                // Element 0 is the anchor's own value and is left out; only covered cells matter
                // here. Equal shapes make the flat indexes line up.
                if (&old != &a)
                    for (std::size_t k = 1; k < a.values.size() && !touched; ++k)
                        touched = !(old.values[k] == a.values[k]);
                // Saved now because the formula's result is replaced before the notifications go
                // out.
                if (touched) kept = before->result;
            }
        } else {
            shown = Value(ErrorKind::Spill);
            result = shown;
            std::uint32_t last_row =
                std::uint32_t(std::min<std::uint64_t>(std::uint64_t(r) + a.rows - 1, book::ROWS - 1));
            std::uint32_t last_col =
                std::uint32_t(std::min<std::uint64_t>(std::uint64_t(c) + a.cols - 1, book::COLS - 1));
            // Remember the area the result wanted, cut off at the sheet's edge, so that
            // touch_spill can queue this anchor again when a cell inside it is edited.
            book.spills[{s, r, c}] = graph::Area{s, r, c, last_row, last_col};
            if (prev) book.clear_spill(s, r, c, prev->rows, prev->cols);
            touched = true;
        }
    } else {
        if (v.is_array()) v = Value(ErrorKind::Calc);  // an empty array has nothing to show
        if (prev) {
            book.clear_spill(s, r, c, prev->rows, prev->cols);
            touched = true;
        }
        if (!book.spills.empty()) book.spills.erase({s, r, c});
        shown = v;
        result = std::move(v);
    }
    // The new result and extent are in place before any dependent is notified below.
    if (cell) {
        cell->value = shown;
        if (cell->formula) {
            cell->formula->result = std::move(result);
            cell->formula->spill = now;
            if (now) book.may_hold_arrays = true;
            cell->formula->state = book::FormulaState::Done;
        }
    }
    if (!touched) return;
    if (book.range_cache) book.range_cache->clear();
    // The box spanning both extents: 3x1 followed by 1x4 notifies 3x4, less the anchor. Released
    // cells are thus notified again, now that the new result is stored.
    std::uint32_t rows = std::max(prev ? prev->rows : 1u, now ? now->rows : 1u);
    std::uint32_t cols = std::max(prev ? prev->cols : 1u, now ? now->cols : 1u);
    if (!now && !prev) return;
    if (kept) {
        const value::Array& old = kept->array();
        const value::Array& fresh = v.array();
        for (std::uint32_t i = 0; i < rows; ++i)
            for (std::uint32_t j = 0; j < cols; ++j)
                if ((i || j) && !(old.at(i, j) == fresh.at(i, j))) book.changed(s, r + i, c + j);
    } else {
        for (std::uint32_t i = 0; i < rows; ++i)
            for (std::uint32_t j = 0; j < cols; ++j)
                if (i || j) book.changed(s, r + i, c + j);
    }
    // A formula its own spill sends back reads itself: it is computed once a
    // recalculation, as any cycle is, and listed as circular.
    book::Formula* self = book.formula_at(s, r, c);
    // The formula was marked Done above, so Pending here means the notifications came back to it.
    if (!self || self->state != book::FormulaState::Pending) return;
    self->state = book::FormulaState::Done;
    book.dirty.erase({s, r, c});
    const graph::CellKey k{s, r, c};
    if (std::find(book.circular.begin(), book.circular.end(), k) == book.circular.end()) book.circular.push_back(k);
}

}  // namespace tavrinel_calc::eval

namespace tavrinel_calc::book {

// Drops only claims that still belong to this anchor; missing ones and those held by another
// anchor are passed over. The formula's own spill extent is left for the caller to update.
void Workbook::clear_spill(std::size_t s, std::uint32_t ar, std::uint32_t ac, std::uint32_t rows, std::uint32_t cols) {
    Sheet& sh = sheets[s];
    const std::uint64_t self = pack(ar, ac);
    for (std::uint32_t i = 0; i < rows; ++i)
        for (std::uint32_t j = 0; j < cols; ++j) {
            if (!i && !j) continue;
            auto it = sh.spill_anchors.find(pack(ar + i, ac + j));
            if (it == sh.spill_anchors.end() || it->second != self) continue;
            sh.spill_anchors.erase(it);
            changed(s, ar + i, ac + j);
        }
}

// An edited cell can concern the anchor that covers it and any anchors whose blocked area contains
// it. All are gathered first, so notifications don't run while the spills are being walked.
void Workbook::touch_spill(std::size_t s, std::uint32_t r, std::uint32_t c) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> anchors;
    Sheet& sh = sheets[s];
    if (auto it = sh.spill_anchors.find(pack(r, c)); it != sh.spill_anchors.end())
        anchors.emplace_back(packed_row(it->second), packed_col(it->second));
    for (const auto& [key, area] : spills)
        if (key.sheet == s && area.contains(s, r, c)) anchors.emplace_back(key.row, key.col);
    for (auto [ar, ac] : anchors) {
        Formula* f = formula_at(s, ar, ac);
        // Also handles an anchor gathered twice: the first pass leaves it Pending.
        if (!f || f->state == FormulaState::Pending) continue;
        f->state = FormulaState::Pending;
        dirty.insert({s, ar, ac});
        changed(s, ar, ac);
    }
}

// Empty when there is no formula, or when its last stored result was a single value or was
// blocked.
std::optional<Extent> Workbook::spill_size(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    const Formula* f = formula_at(s, r, c);
    return f ? f->spill : std::nullopt;
}

std::expected<void, InputError> Workbook::set_array_formula(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                            std::uint32_t rows, std::uint32_t cols,
                                                            std::string_view text) {
    // On failure neither the extent nor the flag is touched.
    auto ok = set_formula(s, r, c, text);
    if (!ok) return ok;
    // A zero size counts as one.
    Extent e{std::max(rows, 1u), std::max(cols, 1u)};
    if (std::uint64_t(e.rows) * e.cols > MAX_LEGACY_CELLS || std::uint64_t(r) + e.rows > ROWS ||
        std::uint64_t(c) + e.cols > COLS) {
        e = {1, 1};  // outside the sheet or beyond the legacy cap: the anchor alone
    }
    may_hold_arrays = true;
    // store_in reads this extent and fits each result to it; no covered cell is claimed here.
    if (Formula* f = formula_at(s, r, c)) f->array = e;
    return {};
}

}  // namespace tavrinel_calc::book
