/*
 * Converts between A1 text and 0-based indexes, reading column letters as a base-26 number that
 * has no zero digit.
 */
#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc::ast {

namespace {
bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::optional<CellAddress> parse_cell(std::string_view s) {
    // Three letters reach XFD; seven digits reach 1048576.
    static constexpr size_t max_letters = 3;
    static constexpr size_t max_digits = 7;
    size_t i = 0;
    CellAddress a;
    if (i < s.size() && s[i] == '$') a.col.absolute = true, ++i;
    uint32_t col = 0;
    size_t letters = 0;
    while (i < s.size() && is_letter(s[i])) {
        if (++letters > max_letters) return std::nullopt;
        // Setting bit 0x20 lowercases an ASCII letter, so both cases count alike. A counts as 1:
        // "AA" gives 1 * 26 + 1 = 27, stored as index 26.
        col = col * 26 + uint32_t((s[i] | 0x20) - 'a' + 1);
        ++i;
    }
    if (letters == 0 || col > MAX_COLS) return std::nullopt;
    if (i < s.size() && s[i] == '$') a.row.absolute = true, ++i;
    // Rows start at 1, so a leading zero is refused here, which keeps row - 1 below from wrapping.
    if (i >= s.size() || s[i] == '0') return std::nullopt;
    uint32_t row = 0;
    size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) {
        if (++digits > max_digits) return std::nullopt;
        row = row * 10 + uint32_t(s[i] - '0');
        ++i;
    }
    if (digits == 0 || i != s.size() || row > MAX_ROWS) return std::nullopt;
    a.row.index = row - 1;
    a.col.index = col - 1;
    return a;
}

void append_col_name(std::string& out, uint32_t index) {
    char letters[8];
    size_t n = 0;
    for (;;) {
        letters[n++] = char('A' + index % 26);
        if (index < 26) break;
        // The - 1 makes up for the missing zero digit: 26 yields 'A', then 26 / 26 - 1 = 0 yields
        // the second 'A'.
        index = index / 26 - 1;
    }
    while (n > 0) out.push_back(letters[--n]);
}

std::string col_name(uint32_t index) {
    std::string s;
    append_col_name(s, index);
    return s;
}

}  // namespace tavrinel_calc::ast
