#pragma once
// Rewriting the references of formula trees when cells, rows, columns or
// sheets change. Every operation returns a new tree and leaves its input as
// it was; a reference that can no longer be expressed becomes #REF!.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc::ast {

// Calls whose value depends on where a formula or its references stand,
// not only on the values read.
inline bool reads_position(const Func& f) {
    std::string_view n = f.name.view();
    return n == "ROW" || n == "COLUMN" || n == "FORMULATEXT";
}
// Calls that evaluate trees other than their arguments' (one with no body
// known, LAMBDA, LET, INDIRECT): what they read is not in the formula.
inline bool evaluates_trees(const Func& f) {
    std::string_view n = f.name.view();
    return !f.id || n == "LAMBDA" || n == "LET" || n == "INDIRECT";
}

// A formula copied or filled to a cell `rows` down and `cols` right.
Expr shift(const Expr& e, int64_t rows, int64_t cols);

// One reference of a formula copied `rows` down and `cols` right; none
// where it would leave the sheet.
std::optional<Reference> shifted(const Reference& ref, int64_t rows, int64_t cols);

// The offset form of a tree: its relative coordinates held as offsets from
// the cell that holds it (modulo 2^32), absolute ones as they stand. One
// tree in this form serves every cell of a filled range, and a cell moved
// together with what it reads keeps it unchanged.
Expr to_offsets(const Expr& e, uint32_t row, uint32_t col);
// One reference of a tree in offset form, read at (row, col); none where it
// would lie off the sheet.
std::optional<Reference> at_cell(const Reference& ref, uint32_t row, uint32_t col);
// The tree as written for the cell at (row, col).
Expr from_offsets(const Expr& e, uint32_t row, uint32_t col);
// The snapshot encoding of from_offsets(e, row, col), written without making
// the tree.
void put_at_cell(tavrinel_wire::Bytes& out, const Expr& e, uint32_t row, uint32_t col);

// `count` lines inserted before `at` (count > 0) or deleted from `at` on
// (count < 0), on the sheet whose qualifiers `on_sheet` accepts. `columns`:
// the change is to columns, else to rows. With a band, only cell and area
// references lying wholly inside the band's lines of the other axis move.
using SheetTest = std::function<bool(const SheetRef&)>;
Expr restructure(const Expr& e, const SheetTest& on_sheet, bool columns, uint32_t at, int64_t count);
Expr restructure_band(const Expr& e, const SheetTest& on_sheet, bool columns, uint32_t at, int64_t count,
                      std::optional<std::pair<uint32_t, uint32_t>> band);

// An edit of whole lines (as `restructure`) applied in place, where it
// carries every reference of `e` along whole so that the formula reads the
// same cells afterwards: no reference meets the edited lines or the sheet
// edge, spans sheets, goes through a name or a table, and no call reads its
// own position or a formula's text. Otherwise false, with `e` unchanged.
bool translate(Expr& e, const SheetTest& on_sheet, bool columns, uint32_t at, int64_t count);

// The same question for a tree read through an offset, left as it is: the
// cell holding it reads its relative references `shift` lines further along
// the edited axis, and moves `cell_move` lines itself. Worked out once per
// tree (`band_reach`), then answered per cell in a few comparisons, since a
// filled range holds one tree in many cells.
struct BandReach {
    // The tree evaluates other trees (names, LAMBDA, LET, INDIRECT, calls of
    // lambdas), reads its own position or a formula's text, or has a
    // reference the answer below does not cover: never read through an offset.
    bool opaque = false;
    // Relative references on the edited sheet: their lowest and highest
    // stored line (read `shift` further).
    bool relative = false;
    int64_t relative_lo = 0;
    int64_t relative_hi = 0;
    // Absolute references on the edited sheet: their highest line.
    bool absolute = false;
    int64_t absolute_hi = 0;
    // Relative coordinates on other sheets, which hold still only while the
    // cell does.
    bool elsewhere = false;

    // For a tree as written: the edit leaves every line it names alone.
    bool stays(uint32_t at) const {
        return !opaque && (!relative || relative_hi < int64_t(at)) && (!absolute || absolute_hi < int64_t(at));
    }

    // True when the edit carries every reference whole and the tree, read
    // `shift + cell_move` lines further, names the moved cells.
    bool moves_with(int64_t shift, int64_t cell_move, bool columns, uint32_t at, int64_t count) const {
        if (opaque) return false;
        // Relative coordinates elsewhere keep their lines only while the cell does.
        if (elsewhere && cell_move != 0) return false;
        // A fixed line the edit moves would have to be rewritten.
        if (absolute && absolute_hi >= int64_t(at)) return false;
        if (!relative) return true;
        const int64_t limit = columns ? MAX_COLS : MAX_ROWS;
        int64_t lo = relative_lo + shift, hi = relative_hi + shift;
        if (lo < 0 || hi >= limit) return false;
        if (hi < int64_t(at)) return cell_move == 0;
        bool moves = count > 0 ? lo >= int64_t(at) && hi + count < limit : lo >= int64_t(at) - count;
        return moves && cell_move == count;
    }
};
// `offsets`: the tree is in offset form, its relative lines counted from the cell.
BandReach band_reach(const Expr& e, const SheetTest& on_sheet, bool columns, bool offsets);

// One cut-and-paste block move.
struct Relocation {
    // When present, every moved reference takes this qualifier.
    std::optional<SheetRef> target;
    // Does a qualifier denote the sheet the block was taken from?
    SheetTest on_source;
    int64_t row_delta = 0;
    int64_t col_delta = 0;
    uint32_t top = 0;
    uint32_t left = 0;
    uint32_t bottom = 0;
    uint32_t right = 0;
};
Expr relocate(const Expr& e, const Relocation& r);

// The answer of a per-qualifier function for sheet renames, moves and deletions.
struct SheetMap {
    enum class Kind : uint8_t { Keep, Replace, Invalid };
    Kind kind = Kind::Keep;
    SheetRef replacement;

    static SheetMap keep() { return {}; }
    static SheetMap replace(SheetRef s) { return {Kind::Replace, std::move(s)}; }
    static SheetMap invalid() { return {Kind::Invalid, {}}; }
};
// Called once per reference and name, depth first, left to right.
Expr map_sheets(const Expr& e, const std::function<SheetMap(const SheetRef&)>& f);
// Qualifies every unqualified reference and name with the sheet `name`.
Expr pin_sheet(const Expr& e, std::string_view name);

// The span rule on a plain span [start, end]: none when it is wholly deleted.
std::optional<std::pair<uint32_t, uint32_t>> move_span(uint32_t start, uint32_t end, uint32_t at, int64_t count,
                                                       uint32_t limit);

// Positions of a call's arguments whose array value makes the call return an
// array; none for functions outside the list.
std::optional<std::vector<uint32_t>> value_args(std::string_view name, size_t count);
// Whether the tree's value may be an array rather than a single value.
bool may_return_array(const Expr& e);

}  // namespace tavrinel_calc::ast
