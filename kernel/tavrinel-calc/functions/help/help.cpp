/*
 * Turns the help text into entries once, and reads a half-typed formula to tell the editor what to
 * show. parse cuts the text into slices, so each FunctionHelp points into the memory behind text()
 * instead of owning strings. formula_hint scans up to the caret with a stack of open brackets,
 * then reports the innermost named call by its canonical name. That name has the form kept in
 * FunctionHelp::name, while local_name and signature go the other way, from the canonical name to
 * the locale's spelling.
 */
#include "tavrinel-calc/functions/help/help.h"

#include <vector>

#include "tavrinel-base/ascii.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::functions::help {

namespace utf = tavrinel_unicode::utf;
namespace props = tavrinel_unicode::props;

namespace {

// The index in CATEGORIES is the stored number: "math" gives 0 and "stat" gives 1. An unknown code
// gives nullopt, which makes parse drop the line.
std::optional<std::uint8_t> category_of(std::string_view code) {
    for (std::size_t i = 0; i < std::size(CATEGORIES); ++i)
        if (CATEGORIES[i] == code) return std::uint8_t(i);
    return std::nullopt;
}

// A line is name|category|arguments|description. Only the first three bars split it, so a
// description may itself contain bars. Empty lines, lines starting with '#', lines with fewer than
// three bars and lines with an unknown category are skipped without an error.
std::vector<FunctionHelp> parse(std::string_view all) {
    std::vector<FunctionHelp> out;
    while (!all.empty()) {
        std::size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        // Without a final newline, find returns npos: the line above takes all that is left, and
        // this empties the rest so that the loop ends.
        all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::string_view fields[4];
        std::size_t n = 0;
        for (; n < 3; ++n) {
            std::size_t bar = line.find('|');
            if (bar == std::string_view::npos) break;
            fields[n] = line.substr(0, bar);
            line.remove_prefix(bar + 1);
        }
        if (n < 3) continue;
        fields[3] = line;
        auto category = category_of(fields[1]);
        if (!category) continue;
        out.push_back({fields[0], *category, fields[2], fields[3]});
    }
    return out;
}

// The canonical name of a function name as typed: a local name of the
// locale translated back, any other name upper-cased.
std::string canonical(std::string_view typed, const locale::Locale& loc) {
    // The ASCII comparison runs first because it needs no converted copies; names with other
    // letters, such as Cyrillic ones typed in lower case, are matched by the full upper-casing
    // below.
    for (const locale::Pair& p : loc.functions)
        if (tavrinel_base::ascii::equal_fold(typed, p.second)) return std::string(p.first);
    std::string upper = tavrinel_unicode::casing::to_upper_utf8(typed);
    for (const locale::Pair& p : loc.functions)
        if (tavrinel_unicode::casing::to_upper_utf8(p.second) == upper) return std::string(p.first);
    return upper;
}

bool starts_with_letter(std::string_view s) {
    if (s.empty()) return false;
    std::size_t pos = 0;
    return props::is_alphabetic(utf::next_utf8(s, pos));
}

// The dot keeps a name such as FORECAST.ETS in one piece; digits are accepted too, so a cell
// reference like A1 is also collected as an identifier.
bool identifier_char(char32_t c) {
    return props::is_alphabetic(c) || props::is_numeric(c) || c == U'_' || c == U'.';
}

// One bracket still open at the caret. A parenthesis with no name before it only groups, and
// formula_hint looks past it.
struct Open {
    std::optional<std::string> name;  // parentheses only
    std::uint32_t argument = 0;
    bool brace = false;
};

}  // namespace

std::span<const FunctionHelp> all() {
    static const std::vector<FunctionHelp> entries = parse(text());  // parsed once; concurrent first callers wait
    return entries;
}

// The result is a view into either the locale's table or the help text, so it must not outlive
// them.
std::string_view FunctionHelp::local_name(const locale::Locale& loc) const {
    for (const locale::Pair& p : loc.functions)
        if (p.first == name) return p.second;
    return name;
}

// The help text separates arguments with "; " whatever the locale. Each one is replaced by the
// locale's separator and a space, so with a comma "число1; [число2]" becomes "число1, [число2]".
std::string FunctionHelp::signature(const locale::Locale& loc) const {
    std::string sep;
    utf::append_utf8(sep, loc.arg_sep);
    sep.push_back(' ');
    std::string out(local_name(loc));
    out.push_back('(');
    std::string_view rest = args;
    for (std::size_t at; (at = rest.find("; ")) != std::string_view::npos; rest.remove_prefix(at + 2)) {
        out.append(rest.substr(0, at));
        out.append(sep);
    }
    out.append(rest);
    out.push_back(')');
    return out;
}

FormulaHint formula_hint(std::string_view formula, std::size_t caret, const locale::Locale& loc) {
    // An offset past the end is clamped, and the loop below moves one that falls inside a
    // multi-byte character back to its first byte, so the slice ends on a whole character.
    caret = std::min(caret, formula.size());
    while (caret > 0 && caret < formula.size() && (static_cast<unsigned char>(formula[caret]) & 0xC0) == 0x80) --caret;
    std::string_view s = formula.substr(0, caret);

    std::vector<Open> stack;
    std::string ident;
    char32_t before_ident = 0, prev = 0;
    bool in_string = false, in_quoted = false;
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t start = pos;
        char32_t c = utf::next_utf8(s, pos);
        // A doubled quote needs no special case: the first one ends the string and the second
        // starts it again at once.
        if (in_string) {
            in_string = c != U'"';
            continue;
        }
        if (in_quoted) {
            in_quoted = c != U'\'';
            continue;
        }
        if (identifier_char(c)) {
            // Remembers what stands just before the name, since that decides at the end whether
            // the name may be completed.
            if (ident.empty()) before_ident = prev;
            ident.append(s.substr(start, pos - start));
            prev = c;
            continue;
        }
        if (c == U'"') {
            in_string = true;
        } else if (c == U'\'') {
            in_quoted = true;
        } else if (c == U'(') {
            Open open;
            if (starts_with_letter(ident)) open.name = ident;
            stack.push_back(std::move(open));
        } else if (c == U'{') {
            stack.push_back({std::nullopt, 0, true});
        } else if (c == U')' || c == U'}') {
            // Either closer pops the top entry, whatever opened it, and a surplus closer is
            // ignored, because a formula being typed is often unbalanced.
            if (!stack.empty()) stack.pop_back();
        } else if (c == loc.arg_sep) {
            // A separator inside braces divides array elements. With ';' as the separator,
            // "SUM({1;2};" leaves SUM at argument 1, not 2.
            if (!stack.empty() && !stack.back().brace) ++stack.back().argument;
        }
        // Whatever is not an identifier character ends the name, a space included, so "SUM ("
        // opens an unnamed parenthesis.
        ident.clear();
        prev = c;
    }

    FormulaHint hint;
    // No name is offered inside quotes, or after '!', '$' or ':', where the letters belong to a
    // reference.
    if (!in_string && !in_quoted && starts_with_letter(ident) && before_ident != U'!' && before_ident != U'$' &&
        before_ident != U':')
        hint.prefix = ident;
    // Goes from the innermost bracket outwards past braces and plain groups: "SUM(1;(2+" yields
    // SUM with argument 1 when ';' separates arguments.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->brace || !it->name) continue;
        hint.function = canonical(*it->name, loc);
        hint.argument = it->argument;
        break;
    }
    return hint;
}

}  // namespace tavrinel_calc::functions::help
