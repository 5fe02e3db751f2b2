/*
 * Turns written cell, row and column references into zero-based indices and back, and rewrites
 * them inside formula text. The small helpers check bounds and letters, CellRef and Line build on
 * them, and parse_lines and parse_range join two ends at a colon. split_refs cuts a formula into
 * plain and reference slices; shift_formula and replace_ref walk those slices and glue the result
 * together. Whole-line references are tried before cells throughout, since shift_lines answers
 * NotLines when the caller should go on to cells. No state is kept between calls, and bad input
 * comes back as an empty optional.
 */
#include "tavrinel-vizaza/model/refs.h"

#include <algorithm>
#include <charconv>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::refs {

namespace {

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// One to three letters naming a column on the sheet.
std::optional<std::uint32_t> column_of(std::string_view s) {
    // The length limit also keeps n small, so the base-26 sum below can't overflow.
    if (s.empty() || s.size() > 3) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : s) {
        if (!is_letter(c)) return std::nullopt;
        // Base 26 with digits 1 to 26 and no zero; clearing bit 0x20 folds lower case to upper.
        // "AB" gives 1, then 1 * 26 + 2 = 28, returned as index 27.
        n = n * 26 + static_cast<std::uint32_t>((c & ~0x20) - 'A' + 1);
    }
    if (n - 1 >= grid::COLS) return std::nullopt;
    return n - 1;
}

// A row number counted from 1, leading zeros allowed.
std::optional<std::uint32_t> row_of(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : s) {
        if (!is_digit(c)) return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so n is below 2^32 before the next multiplication and a long
        // run of digits can't wrap the 64-bit value.
        if (n > 0xFFFF'FFFFu) return std::nullopt;
    }
    // Row 0 is refused here, which also keeps n - 1 from wrapping.
    if (n < 1 || n > grid::ROWS) return std::nullopt;
    return static_cast<std::uint32_t>(n - 1);
}

std::optional<std::uint32_t> moved(std::uint32_t index, std::int64_t d, std::uint32_t limit) {
    // Offsets this large leave the sheet from anywhere; checking first keeps
    // the sum from overflowing.
    if (d >= std::int64_t{limit} || d <= -std::int64_t{limit}) return std::nullopt;
    std::int64_t v = std::int64_t{index} + d;
    if (v < 0 || v >= std::int64_t{limit}) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Moves the row and the column separately: a half marked "$" stays put unless `all` is set. The
// "$" flags themselves are kept either way, so the text written later has the same form. One half
// off the sheet fails the whole cell.
std::optional<CellRef> move_cell(CellRef r, std::int64_t dr, std::int64_t dc, bool all) {
    if (all || !r.row_abs) {
        auto row = moved(r.row, dr, grid::ROWS);
        if (!row) return std::nullopt;
        r.row = *row;
    }
    if (all || !r.col_abs) {
        auto col = moved(r.col, dc, grid::COLS);
        if (!col) return std::nullopt;
        r.col = *col;
    }
    return r;
}

void append_ref(std::string& out, const CellRef& ref) {
    if (ref.col_abs) out += '$';
    grid::append_col_name(out, ref.col);
    if (ref.row_abs) out += '$';
    char digits[12];
    // Widened before adding 1, so the largest 32-bit index can't wrap to 0; the result has at most
    // 10 digits and fits the buffer.
    auto end = std::to_chars(digits, digits + sizeof digits, std::uint64_t{ref.row} + 1).ptr;
    out.append(digits, end);
}

// Characters that continue a name. One of these right beside a run means that the run is part of a
// longer word and no reference.
bool is_word_char(unsigned char c) {
    return is_letter(c) || is_digit(c) || c == '.' || c == '_';
}

// A single cell or two joined by ":", every end moved (or none); appended
// to `out` only when all of it stays on the sheet.
bool append_moved_cells(std::string& out, std::string_view ref, std::int64_t dr, std::int64_t dc, bool all) {
    auto colon = ref.find(':');
    if (colon == std::string_view::npos) {
        auto r = CellRef::parse(ref);
        if (!r) return false;
        auto m = move_cell(*r, dr, dc, all);
        if (!m) return false;
        append_ref(out, *m);
        return true;
    }
    auto a = CellRef::parse(ref.substr(0, colon));
    auto b = CellRef::parse(ref.substr(colon + 1));
    if (!a || !b) return false;
    // Both ends are moved before anything is appended, so a failure leaves `out` untouched and the
    // caller can write an error text in its place.
    auto ma = move_cell(*a, dr, dc, all);
    auto mb = move_cell(*b, dr, dc, all);
    if (!ma || !mb) return false;
    append_ref(out, *ma);
    out += ':';
    append_ref(out, *mb);
    return true;
}

}  // namespace

// Reads left to right: "$", letters, "$", then the rest as the row. Since row_of accepts digits
// only, anything trailing fails there: "$B7" gives column 1 and row 6 with only the column
// absolute, while "B7x" gives nothing.
std::optional<CellRef> CellRef::parse(std::string_view text) {
    CellRef r;
    std::size_t p = 0;
    if (p < text.size() && text[p] == '$') {
        r.col_abs = true;
        ++p;
    }
    std::size_t letters = p;
    while (p < text.size() && is_letter(text[p])) ++p;
    auto col = column_of(text.substr(letters, p - letters));
    if (!col) return std::nullopt;
    if (p < text.size() && text[p] == '$') {
        r.row_abs = true;
        ++p;
    }
    auto row = row_of(text.substr(p));
    if (!row) return std::nullopt;
    r.row = *row;
    r.col = *col;
    return r;
}

std::string CellRef::text(const CellRef& ref) {
    std::string out;
    append_ref(out, ref);
    return out;
}

std::optional<Line> Line::parse(std::string_view text, bool is_column) {
    Line l;
    if (!text.empty() && text[0] == '$') {
        l.absolute = true;
        text.remove_prefix(1);
    }
    auto index = is_column ? column_of(text) : row_of(text);
    if (!index) return std::nullopt;
    l.index = *index;
    return l;
}

std::string Line::text(std::uint32_t index, bool absolute, bool is_column) {
    std::string out;
    if (absolute) out += '$';
    if (is_column) {
        grid::append_col_name(out, index);
    } else {
        out += std::to_string(std::uint64_t{index} + 1);
    }
    return out;
}

// Both ends must be of the same kind: "A:C" is columns 0 to 2, "2:5" is rows 1 to 4, and "A:5" is
// neither. A second colon ends up in the right half and fails there.
std::optional<LineRange> parse_lines(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto left = text.substr(0, colon);
    auto right = text.substr(colon + 1);
    for (bool is_column : {true, false}) {
        auto a = Line::parse(left, is_column);
        auto b = Line::parse(right, is_column);
        if (a && b) return LineRange{a->index, a->absolute, is_column, b->index, b->absolute};
    }
    return std::nullopt;
}

std::optional<grid::Range> parse_range(std::string_view text) {
    // A whole column spans every row of the sheet, and a whole row every column, so callers get an
    // ordinary rectangle.
    if (auto lines = parse_lines(text)) {
        if (lines->is_column) return grid::Range::make(0, lines->first, grid::ROWS - 1, lines->last);
        return grid::Range::make(lines->first, 0, lines->last, grid::COLS - 1);
    }
    auto colon = text.find(':');
    if (colon != std::string_view::npos) {
        auto a = CellRef::parse(text.substr(0, colon));
        auto b = CellRef::parse(text.substr(colon + 1));
        if (!a || !b) return std::nullopt;
        return grid::Range::make(a->row, a->col, b->row, b->col);
    }
    auto r = CellRef::parse(text);
    if (!r) return std::nullopt;
    return grid::Range{r->row, r->col, r->row, r->col};
}

std::optional<CellPos> parse_ref(std::string_view text) {
    text = tavrinel_unicode::props::trim_white_space(text);
    std::string bare;
    for (char c : text)
        if (c != '$') bare += c;
    // With "$" dropped, the first digit divides column from row. If there is no digit the row part
    // is empty, and row_of refuses it.
    std::size_t digit = 0;
    while (digit < bare.size() && !is_digit(bare[digit])) ++digit;
    auto col = column_of(std::string_view(bare).substr(0, digit));
    auto row = row_of(std::string_view(bare).substr(digit));
    if (!col || !row) return std::nullopt;
    return CellPos{*row, *col};
}

// Scans once, byte by byte. Anything not recognised stays in the plain slice that began at
// text_start, which is cut only when a reference is found. "=A1+B2*2" becomes "=", "A1" (ordinal
// 0), "+", "B2" (ordinal 1) and "*2". The slices point into the formula, so its text must outlive
// them.
std::vector<RefPiece> split_refs(std::string_view f) {
    std::vector<RefPiece> pieces;
    std::size_t text_start = 0;
    std::size_t ordinal = 0;
    std::size_t p = 0;
    const std::size_t n = f.size();
    while (p < n) {
        char c = f[p];
        // Quoted sheet names and strings are stepped over whole. A doubled quote inside one closes
        // it and opens the next stretch at once, so the scan stays in step; an unclosed quote runs
        // to the end.
        if (c == '\'' || c == '"') {
            auto close = f.find(c, p + 1);
            p = close == std::string_view::npos ? n : close + 1;
            continue;
        }
        // A reference can't start in the middle of a word. Bytes from 0x80 up belong to non-ASCII
        // characters and count as word characters, so the "1" in "Лист1" starts nothing.
        bool boundary = p == 0 || (static_cast<unsigned char>(f[p - 1]) < 0x80 && !is_word_char(f[p - 1]));
        bool from_letter = is_letter(c) || c == '$';
        if (!boundary || (!from_letter && !is_digit(c))) {
            ++p;
            continue;
        }
        std::size_t end = p;
        // Takes the colon along, so "A1:B2" is one run and one reference. A run starting with a
        // digit takes no letters, as it can only be rows such as "2:5".
        while (end < n && (is_digit(f[end]) || f[end] == ':' || f[end] == '$' || (from_letter && is_letter(f[end]))))
            ++end;
        bool is_ref = true;
        if (end < n) {
            auto after = static_cast<unsigned char>(f[end]);
            // What follows can rule a run out: "(" makes "LOG10" a function name, and "!" makes
            // the run a sheet name.
            if (after == '(' || after == '!' || after >= 0x80 || is_word_char(after)) is_ref = false;
        }
        auto run = f.substr(p, end - p);
        // A run starting with a digit must be a row pair; a lone "2" has no colon and stays a
        // number.
        if (is_ref) is_ref = from_letter ? parse_range(run).has_value() : parse_lines(run).has_value();
        if (is_ref) {
            if (p > text_start) pieces.push_back({f.substr(text_start, p - text_start), text_start, false, 0});
            pieces.push_back({run, p, true, ordinal++});
            text_start = end;
        }
        p = std::max(p + 1, end);
    }
    if (text_start < n) pieces.push_back({f.substr(text_start), text_start, false, 0});
    return pieces;
}

// Only the offset along the lines' own direction counts: dc for columns, dr for rows. "$A:C" with
// dc = 1 becomes "$A:D", or "$B:D" when `all` is set.
LinesShift shift_lines(std::string_view ref, std::int64_t dr, std::int64_t dc, bool all) {
    auto lines = parse_lines(ref);
    if (!lines) return NotLines{};
    std::int64_t d = lines->is_column ? dc : dr;
    std::uint32_t limit = lines->is_column ? grid::COLS : grid::ROWS;
    LineRange out = *lines;
    if (all || !out.first_abs) {
        auto v = moved(out.first, d, limit);
        if (!v) return OffSheet{};
        out.first = *v;
    }
    if (all || !out.last_abs) {
        auto v = moved(out.last, d, limit);
        if (!v) return OffSheet{};
        out.last = *v;
    }
    return Line::text(out.first, out.first_abs, out.is_column) + ":" +
           Line::text(out.last, out.last_abs, out.is_column);
}

// Text that doesn't begin with "=" is no formula and comes back unchanged. Otherwise "=A1+$B$2"
// moved by one row and one column gives "=B2+$B$2".
std::string shift_formula(std::string_view formula, std::int64_t dr, std::int64_t dc) {
    if ((dr == 0 && dc == 0) || formula.empty() || formula[0] != '=') return std::string(formula);
    std::string out;
    out.reserve(formula.size() + formula.size() / 8);
    for (const auto& piece : split_refs(formula)) {
        if (!piece.is_ref) {
            out += piece.text;
            continue;
        }
        auto lines = shift_lines(piece.text, dr, dc, false);
        if (auto* text = std::get_if<std::string>(&lines)) {
            out += *text;
        } else if (std::holds_alternative<OffSheet>(lines)) {
            // The error text replaces the whole reference, even when only one end of a range left
            // the sheet.
            out += REF_ERROR;
        } else if (!append_moved_cells(out, piece.text, dr, dc, false)) {
            out += REF_ERROR;
        }
    }
    return out;
}

std::optional<std::string> move_ref(std::string_view ref, std::int64_t dr, std::int64_t dc) {
    auto lines = shift_lines(ref, dr, dc, true);
    if (auto* text = std::get_if<std::string>(&lines)) return std::move(*text);
    if (std::holds_alternative<OffSheet>(lines)) return std::nullopt;
    std::string out;
    if (!append_moved_cells(out, ref, dr, dc, true)) return std::nullopt;
    return out;
}

// Ordinals are those split_refs gives for this same formula text. One beyond the last reference
// matches no slice, and the formula comes back as it was.
std::string replace_ref(std::string_view formula, std::size_t ordinal, std::string_view replacement) {
    std::string out;
    out.reserve(formula.size() + replacement.size());
    for (const auto& piece : split_refs(formula)) {
        if (piece.is_ref && piece.ordinal == ordinal) {
            out += replacement;
        } else {
            out += piece.text;
        }
    }
    return out;
}

std::optional<std::pair<std::size_t, std::size_t>> matching_paren(std::string_view text, std::size_t caret) {
    struct Paren {
        std::size_t at;
        bool open;
    };
    std::vector<Paren> parens;
    std::size_t pos = 0;
    std::size_t chars = 0;
    char32_t quote = 0;
    // Only the quote character that opened a stretch closes it, so an apostrophe inside double
    // quotes changes nothing.
    while (pos < text.size()) {
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(' || c == ')') {
            parens.push_back({chars, c == '('});
        }
        ++chars;
    }
    // Recorded in order, so the caret's neighbours are found by search.
    auto at = [&](std::size_t where) -> std::optional<std::size_t> {
        auto it = std::lower_bound(parens.begin(), parens.end(), where,
                                   [](const Paren& p, std::size_t w) { return p.at < w; });
        if (it == parens.end() || it->at != where) return std::nullopt;
        return static_cast<std::size_t>(it - parens.begin());
    };
    std::optional<std::size_t> chosen;
    // The parenthesis just before the caret wins over the one after it: in "(a)(b)" with the caret
    // at 3, the ")" at 2 is chosen and the pair is 0 and 2.
    if (caret > 0) chosen = at(caret - 1);
    if (!chosen) chosen = at(caret);
    if (!chosen) return std::nullopt;
    const Paren& from = parens[*chosen];
    long depth = 0;
    if (from.open) {
        // The count starts with the chosen parenthesis itself, so it returns to zero exactly at
        // its partner. Running out of the list means that there is no partner.
        for (std::size_t i = *chosen; i < parens.size(); ++i) {
            depth += parens[i].open ? 1 : -1;
            if (depth == 0) return std::pair{from.at, parens[i].at};
        }
    } else {
        // The test decrements before the body runs, so this visits the chosen index down to 0
        // without the unsigned counter wrapping inside the loop.
        for (std::size_t i = *chosen + 1; i-- > 0;) {
            depth += parens[i].open ? -1 : 1;
            if (depth == 0) return std::pair{parens[i].at, from.at};
        }
    }
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::refs
