// Workbook snapshots as a damaged or hostile parse worker could send them:
// decoding and acceptance give an error or a usable workbook, never a crash
// or an allocation out of proportion to the input; an accepted workbook
// recalculates, encodes to bytes that decode again, and survives the
// structural edits a user would make next, with the same values as the same
// workbook entered cell by cell and edited the same way.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/formula/print.h"

namespace {

using tavrinel_calc::book::Workbook;

// A tight budget: the fuzzer's memory limit must never be the first to stop a formula.
constexpr std::uint64_t FUZZ_BUDGET = 1 << 24;

// The workbook entered again as a user or a file reader would: sheets,
// values, formulas and names by their text. Nothing when some part has no
// such way in, or its text does not read back as the same tree.
std::optional<Workbook> entered(const Workbook& wb) {
    if (!wb.tables.empty() || !wb.externals.empty()) return std::nullopt;
    Workbook out;
    out.array_budget = FUZZ_BUDGET;
    for (const auto& sh : wb.sheets) out.add_sheet(sh.name);
    out.set_date_system(wb.date_system);
    std::vector<tavrinel_calc::book::NameDefinition> defs;
    for (const auto& n : wb.names) {
        if (!n.expr) return std::nullopt;
        defs.push_back({n.name, n.scope, tavrinel_calc::print::print(*n.expr), n.hidden});
    }
    if (!defs.empty() && !out.define_names(std::move(defs))) return std::nullopt;
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
        const auto& sh = wb.sheets[s];
        if (sh.cells.has_beyond()) return std::nullopt;
        bool ok = true;
        sh.cells.for_each([&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell& cell) {
            if (!ok) return;
            if (!cell.formula) {
                out.set_value(s, r, c, cell.value);
                return;
            }
            auto text = wb.formula(s, r, c);
            if (cell.formula->array || !text || !out.set_formula(s, r, c, *text)) {
                ok = false;
                return;
            }
            auto a = out.formula_expr(s, r, c), b = wb.formula_expr(s, r, c);
            ok = a && b && *a == *b;
        });
        if (!ok) return std::nullopt;
        (void)out.set_row_visibility(s, sh.hidden_rows, sh.filtered_rows);
    }
    if (!out.graph->volatile_cells.empty()) return std::nullopt;
    return out;
}

bool same(const tavrinel_calc::value::Value& a, const tavrinel_calc::value::Value& b) {
    if (a.is_number() && b.is_number())
        return a.number() == b.number() || (a.number() != a.number() && b.number() != b.number());
    return a == b;
}

// Every stored cell and every spilled cell of either workbook shows the same value in both.
void check_same(const Workbook& a, const Workbook& b) {
    if (a.sheets.size() != b.sheets.size()) std::abort();
    auto visit = [&](const Workbook& w) {
        for (std::size_t s = 0; s < w.sheets.size(); ++s) {
            w.sheets[s].cells.for_each([&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell&) {
                if (!same(a.value(s, r, c), b.value(s, r, c))) std::abort();
            });
        }
        for (const auto& [anchor, area] : w.spills)
            for (std::uint32_t r = area.row1; r <= area.row2 && r - area.row1 < 64; ++r)
                for (std::uint32_t c = area.col1; c <= area.col2 && c - area.col1 < 64; ++c)
                    if (!same(a.value(area.sheet, r, c), b.value(area.sheet, r, c))) std::abort();
    };
    visit(a);
    visit(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto wb = tavrinel_wire::decode<Workbook>(std::span(data, size));
    if (!wb || !wb->accept_snapshot()) return 0;
    wb->array_budget = FUZZ_BUDGET;
    wb->recalc();
    auto again = tavrinel_wire::decode<Workbook>(tavrinel_wire::encode(*wb));
    if (!again || !again->accept_snapshot()) __builtin_trap();
    if (wb->sheets.empty()) return 0;
    auto twin = entered(*wb);
    if (twin) {
        wb->mark_all_dirty();
        wb->recalc();
        twin->recalc();
        // A formula that reads itself reads its own last result, one step a
        // recalculation: what the snapshot carried, which the twin, entered
        // afresh, never had.
        if (wb->circular.empty() && twin->circular.empty()) check_same(*wb, *twin);
    }
    auto edit = [&](Workbook& w) {
        std::vector<bool> done;
        done.push_back(w.insert_rows(0, 0, 1).has_value());
        done.push_back(w.delete_cols(0, 0, 1).has_value());
        done.push_back(w.insert_cols(0, 1, 2).has_value());
        done.push_back(w.delete_rows(0, 2, 1).has_value());
        if (w.sheets.size() > 1) done.push_back(w.delete_sheet(0).has_value());
        w.recalc();
        return done;
    };
    auto done = edit(*wb);
    if (twin) {
        if (edit(*twin) != done) std::abort();  // an edit one allows and the other refuses
        check_same(*wb, *twin);
    }
    return 0;
}
