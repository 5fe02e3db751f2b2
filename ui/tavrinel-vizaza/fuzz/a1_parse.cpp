// Every reference parser over arbitrary text: none crashes, and what one
// accepts prints to a text that parses back to the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-vizaza/model/refs.h"

using namespace tavrinel_vizaza;

// An input that no parser accepts passes untested; only accepted text is printed and parsed again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto r = refs::CellRef::parse(text)) {
        // Both sides are optionals, so a printed text that no longer parses gives an empty one,
        // which differs from r and aborts too.
        if (refs::CellRef::parse(refs::CellRef::text(*r)) != r) std::abort();
    }
    // The same text is tried on both axes, since the caller tells the parser which one to expect.
    for (bool is_column : {true, false}) {
        if (auto l = refs::Line::parse(text, is_column)) {
            if (refs::Line::parse(refs::Line::text(l->index, l->absolute, is_column), is_column) != l) std::abort();
        }
    }
    if (auto lines = refs::parse_lines(text)) {
        auto again = refs::parse_lines(refs::Line::text(lines->first, lines->first_abs, lines->is_column) + ":" +
                                       refs::Line::text(lines->last, lines->last_abs, lines->is_column));
        if (again != lines) std::abort();
    }
    if (auto r = refs::parse_range(text)) {
        // An accepted range must have its first corner at or before its last on both axes, however
        // the text was written.
        if (r->first_row > r->last_row || r->first_col > r->last_col) std::abort();
        if (refs::parse_range(r->a1()) != r) std::abort();
    }
    if (auto p = refs::parse_ref(text)) {
        if (refs::parse_ref(grid::cell_name(p->row, p->col)) != p) std::abort();
    }
    return 0;
}
