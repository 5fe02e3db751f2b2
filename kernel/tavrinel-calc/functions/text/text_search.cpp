/*
 * Finds, replaces and splits text, moving between UTF-8 bytes, UTF-16 units for the positions a
 * user sees, and whole characters for wildcard and delimiter matching. Case-insensitive work
 * lower-cases subject and pattern character by character and keeps a map back, because
 * lower-casing can lengthen a text while results must refer to the text as written. `find` charges
 * its scans to the evaluation budget through eval::spend and turns exhausted work into a Calc
 * error. substitute and textsplit need no positions and search the UTF-8 bytes directly; replace
 * cuts by units and before_after by characters.
 */
#include "tavrinel-calc/functions/text/text_search.h"
#include "tavrinel-base/try.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/criteria.h"
#include "tavrinel-calc/functions/text/text.h"
#include "tavrinel-calc/functions/wildcard.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::functions::text {

namespace utf = tavrinel_unicode::utf;
namespace casing = tavrinel_unicode::casing;

namespace {

std::u32string chars_of(std::string_view s) {
    std::u32string out;
    // The byte count is an upper bound, since a character takes at least one byte.
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) out.push_back(utf::next_utf8(s, pos));
    return out;
}

// Beyond 0xFFFF the character is split into a surrogate pair: for U+1F600 the offset 0xF600 gives
// 0xD83D from its high bits and 0xDE00 from its low ten.
void append_unit_char(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        out.push_back(char16_t(0xD800 | ((c - 0x10000) >> 10)));
        out.push_back(char16_t(0xDC00 | ((c - 0x10000) & 0x3FF)));
    }
}

// A text lower-cased character by character for case-insensitive matching,
// with the way back to the text as written: `origin[p]` is the unit (or
// character) of the original that position p of the lower-cased form came
// from. One character may lower-case to several (İ to i and a dot above);
// positions reported to the user are always those of the text as written.
struct Lowered {
    std::u16string units;
    // Never decreases, which the binary search in `find` relies on; the last entry is the original
    // length, so the end position maps back too.
    std::vector<std::uint32_t> origin;  // units.size() + 1 entries
};

Lowered lower_units(std::u16string_view text) {
    Lowered out;
    out.units.reserve(text.size());
    out.origin.reserve(text.size() + 1);
    std::u32string mapped;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = text[i];
        std::size_t w = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            w = 2;
        }
        mapped.clear();
        if (c >= 0xD800 && c <= 0xDFFF)
            mapped.push_back(c);  // a lone surrogate stays as it is
        else
            casing::append_lower(mapped, c);
        std::size_t before = out.units.size();
        for (char32_t m : mapped) {
            if (m >= 0xD800 && m <= 0xDFFF)
                out.units.push_back(char16_t(m));
            else
                append_unit_char(out.units, m);
        }
        // Each new unit maps to the unit it came from, capped at the last unit of the source
        // character. A pair that stays a pair keeps both offsets, while both results of İ point at
        // the one unit it had: "İa" gets the origins 0, 0, 1, 2.
        for (std::size_t k = before; k < out.units.size(); ++k)
            out.origin.push_back(std::uint32_t(i + std::min(k - before, w - 1)));
        i += w;
    }
    out.origin.push_back(std::uint32_t(text.size()));
    return out;
}

// Uses the same character-by-character mapping as lower_units, so a pattern and a subject
// lower-case alike. `lower` would not do here: its final-sigma rule depends on the neighbouring
// characters.
std::u32string lower_chars(std::string_view s) {
    std::u32string out;
    for (std::size_t pos = 0; pos < s.size();) casing::append_lower(out, utf::next_utf8(s, pos));
    return out;
}

// The tilde counts as well, since a pattern with an escaped star or question mark must also go
// through the matcher.
bool is_wild(std::u32string_view p) {
    return p.find_first_of(U"*?~") != std::u32string_view::npos;
}

// SEARCH over the units of the lower-cased subject from `from`, in one pass;
// a place inside a surrogate pair reads as U+FFFD followed by the rest.
std::optional<std::size_t> search_units(const Lowered& subject, std::size_t from, std::u32string_view pattern) {
    std::u16string_view u = subject.units;
    // An empty result means either no match or an exhausted budget; the caller tells them apart
    // with eval::work_over.
    if (!eval::spend(u.size() - std::min(from, u.size()) + pattern.size())) return std::nullopt;
    if (!is_wild(pattern)) {
        std::u16string needle;
        for (char32_t c : pattern) append_unit_char(needle, c);
        return wildcard::find_plain(u, std::u16string_view(needle), from);
    }
    // The characters from `from` on, with the unit each starts at.
    std::u32string chars;
    std::vector<std::uint32_t> unit_of;
    std::vector<std::uint32_t> pairs;  // characters that are surrogate pairs
    // Needs `from` to be at most the subject's length, or the subtraction wraps. `find` ensures
    // it, because the last origin entry is never below the start it looks up.
    chars.reserve(u.size() - from);
    unit_of.reserve(u.size() - from + 1);
    for (std::size_t i = from; i < u.size();) {
        unit_of.push_back(std::uint32_t(i));
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            pairs.push_back(std::uint32_t(chars.size()));
            chars.push_back(0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00));
            i += 2;
        } else {
            // Lone surrogates, and a start inside a pair, read as U+FFFD.
            chars.push_back(c >= 0xD800 && c <= 0xDFFF ? utf::REPLACEMENT : c);
            ++i;
        }
    }
    // The extra entry maps a match at the very end, such as "*" against nothing, to the end of the
    // subject.
    unit_of.push_back(std::uint32_t(u.size()));
    wildcard::Matcher m(pattern);
    auto at = m.find(chars);
    // The matcher saw each pair as one character, so a start on a pair's second unit has not been
    // tried. That start reads as U+FFFD and matters only if the pattern's first element can accept
    // it.
    if (m.leads_with_run() || !m.first_accepts(utf::REPLACEMENT))
        return at ? std::optional(unit_of[*at]) : std::nullopt;
    // The second unit of a pair before that place, read as U+FFFD, may
    // start an earlier match.
    for (std::uint32_t k : pairs) {
        // `pairs` is in ascending order, and a match at or before this pair starts ahead of its
        // second unit, so no earlier place is left.
        if (at && k >= *at) break;
        if (!eval::spend(pattern.size())) return std::nullopt;
        // The first pattern element is taken by the U+FFFD, so the rest must match from the next
        // character. A pattern of U+FFFD and b matches a pair followed by b at the pair's second
        // unit.
        if (m.matches_after_first(chars, k + 1)) return unit_of[k] + 1;
    }
    return at ? std::optional(unit_of[*at]) : std::nullopt;
}

}  // namespace

// Relies on the matcher returning the leftmost match; characters after the match do not matter.
bool prefix_wild(std::u32string_view pattern, std::u32string_view chars) {
    auto at = wildcard::Matcher(pattern).find(chars);
    return at && *at == 0;
}

Value find(std::span<const Value> args, bool insensitive) {
    TAVRINEL_LET(needle, coerce::to_text(args[0]));
    TAVRINEL_LET(hay, coerce::to_text(args[1]));
    std::int64_t start = 1;
    if (given(args, 2)) {
        TAVRINEL_LET(s, number_arg(args[2]));
        start = trunc64(s);
    }
    if (start < 1) return Value(ErrorKind::Value);
    std::u16string units = utf16(hay.view());
    // A start one past the end is allowed, so an empty needle can still be found there.
    if (std::uint64_t(start) > units.size() + 1) return Value(ErrorKind::Value);
    std::size_t from = std::size_t(start - 1);
    if (!insensitive) {
        if (needle.empty()) return Value(double(start));
        if (!eval::spend(units.size() - from + needle.size())) return Value(ErrorKind::Calc);
        std::u16string n = utf16(needle.view());
        auto at = wildcard::find_plain(std::u16string_view(units), std::u16string_view(n), from);
        if (!at) return Value(ErrorKind::Value);
        return Value(double(*at + 1));
    }
    Lowered subject = lower_units(units);
    // The first lower-cased position that comes from the start or later.
    std::size_t p =
        std::size_t(std::lower_bound(subject.origin.begin(), subject.origin.end(), from) - subject.origin.begin());
    // Starting at p skips whatever an earlier character lower-cased to: in "İa" with start 2,
    // `from` is 1 and p is 2, the position of the a.
    auto at = search_units(subject, p, lower_chars(needle.view()));
    // Must come before the test for no match, or a search cut short by the budget would be
    // reported as not found.
    if (eval::work_over()) return Value(ErrorKind::Calc);
    if (!at) return Value(ErrorKind::Value);
    return Value(double(subject.origin[*at] + 1));
}

Value find_fn(std::span<const Value> args) {
    return find(args, false);
}

Value search_fn(std::span<const Value> args) {
    return find(args, true);
}

Value substitute(std::span<const Value> args) {
    TAVRINEL_LET(text, coerce::to_text(args[0]));
    TAVRINEL_LET(old_text, coerce::to_text(args[1]));
    TAVRINEL_LET(new_text, coerce::to_text(args[2]));
    std::string_view s = text.view(), from = old_text.view(), to = new_text.view();
    // An empty search text would match at the same place forever, so the text is returned
    // unchanged, before the instance argument is even read.
    if (from.empty()) return Value(text);
    std::optional<std::int64_t> instance;
    if (given(args, 3)) {
        TAVRINEL_LET(n, number_arg(args[3]));
        // Tested before truncation, so 0.5 is refused and does not become instance 0.
        if (n < 1) return Value(ErrorKind::Value);
        instance = trunc64(n);
    }
    std::string out;
    std::size_t pos = 0;
    std::int64_t seen = 0;
    // Matches do not overlap, as the search resumes after the text just found: replacing "aa" by
    // "b" in "aaa" gives "ba".
    for (std::size_t at; (at = s.find(from, pos)) != std::string_view::npos; pos = at + from.size()) {
        if (instance && ++seen != *instance) continue;
        // Skipped occurrences were not copied, so the one that is replaced must bring along
        // everything from the start of the text.
        if (instance) pos = 0;
        out.append(s.substr(pos, at - pos));
        out.append(to);
        if (past_cap(out)) return Value(ErrorKind::Value);
        if (instance) {
            // `break` skips the loop's own step, so the position after the replaced text has to be
            // set here for the final append.
            pos = at + from.size();
            break;
        }
    }
    // With fewer occurrences than asked for, the text comes back as it was.
    if (instance && seen != *instance) return Value(text);
    out.append(s.substr(pos));
    return text_value(std::move(out));
}

Value replace(std::span<const Value> args) {
    TAVRINEL_LET(text, coerce::to_text(args[0]));
    TAVRINEL_LET(start, number_arg(args[1]));
    TAVRINEL_LET(count, number_arg(args[2]));
    TAVRINEL_LET(with, coerce::to_text(args[3]));
    if (start < 1 || count < 0) return Value(ErrorKind::Value);
    std::u16string u = utf16(text.view());
    std::uint64_t len = u.size();
    // start is at least 1 here, so the subtraction cannot wrap. A start beyond the end becomes the
    // end, and the new text is then appended.
    std::uint64_t a = std::min(len, count_of(start) - 1);
    std::uint64_t n = count_of(count);
    // Compares with what is left instead of adding first, since a + n could overflow for a
    // saturated count. For "abcdef", start 3, count 2 and "X", a is 2 and b is 4, giving "abXef".
    std::uint64_t b = n > len - a ? len : a + n;
    std::u16string out = u.substr(0, a);
    out.append(utf16(with.view()));
    out.append(u.substr(b));
    return text_value(from_units(out));
}

Value before_after(std::span<const Value> args, bool before) {
    TAVRINEL_LET(text, coerce::to_text(args[0]));
    std::vector<std::string> delims;
    if (args[1].is_array()) {
        // An array element that cannot be converted is passed over, while a single delimiter's
        // error is returned.
        for (const Value& d : args[1].array().values)
            if (auto t = coerce::to_text(d)) delims.emplace_back(t->view());
    } else {
        TAVRINEL_LET(d, coerce::to_text(args[1]));
        delims.emplace_back(d.view());
    }
    std::int64_t instance = 1;
    if (given(args, 2)) {
        TAVRINEL_LET(n, number_arg(args[2]));
        instance = trunc64(n);
    }
    bool insensitive = false, match_end = false;
    if (given(args, 3)) {
        TAVRINEL_LET(b, coerce::to_bool(args[3]));
        insensitive = b;
    }
    if (given(args, 4)) {
        TAVRINEL_LET(b, coerce::to_bool(args[4]));
        match_end = b;
    }
    Value not_found = given(args, 5) ? args[5] : Value(ErrorKind::NA);

    std::u32string chars = chars_of(text.view());
    // Negating in unsigned arithmetic stays defined even for the lowest 64-bit value.
    std::uint64_t magnitude = instance < 0 ? 0 - std::uint64_t(instance) : std::uint64_t(instance);
    if (instance == 0 || magnitude > std::max<std::uint64_t>(chars.size(), 1)) return Value(ErrorKind::Value);

    // Matching runs over `hay`; `start_of[i]` is where original character i
    // begins in it, so a cut maps back to the text as written.
    std::u32string hay;
    std::vector<std::size_t> start_of;
    std::vector<std::u32string> needles;
    if (insensitive) {
        for (char32_t c : chars) {
            start_of.push_back(hay.size());
            casing::append_lower(hay, c);
        }
        for (const std::string& d : delims) needles.push_back(lower_chars(d));
    } else {
        hay = chars;
        for (std::size_t i = 0; i < chars.size(); ++i) start_of.push_back(i);
        for (const std::string& d : delims) needles.push_back(chars_of(d));
    }
    // The closing entry gives the end of the text a position, so a cut after the last character
    // can be looked up.
    start_of.push_back(hay.size());

    struct Hit {
        std::size_t at, len;
    };
    std::vector<Hit> hits;
    bool has_empty = std::any_of(needles.begin(), needles.end(), [](const auto& n) { return n.empty(); });
    for (std::size_t i = 0; i < hay.size();) {
        std::size_t step = 1;
        // At each position the first delimiter in list order that matches wins, not the longest,
        // and the scan resumes behind it, so hits do not overlap.
        for (const std::u32string& n : needles) {
            if (n.empty() || hay.compare(i, n.size(), n) != 0) continue;
            hits.push_back({i, n.size()});
            step = n.size();
            break;
        }
        i += step;
    }
    // One empty delimiter in the list overrides all the hits: nothing lies before it, and the
    // whole text lies after it.
    if (has_empty) return before ? Value(value::Text()) : Value(text);
    if (match_end) {
        hits.insert(hits.begin(), Hit{0, 0});
        hits.push_back({hay.size(), 0});
    }
    if (magnitude > hits.size()) return not_found;
    // A negative instance counts from the last hit: -1 with three hits picks index 2.
    const Hit& h = instance > 0 ? hits[magnitude - 1] : hits[hits.size() - magnitude];
    // The character that holds the hit's first position, and the first one
    // that starts at or after its end.
    std::size_t cut_before =
        std::size_t(std::upper_bound(start_of.begin(), start_of.end(), h.at) - start_of.begin()) - 1;
    // A character the hit covers only in part is left out on both sides. For "aİb" with "i",
    // ignoring case, start_of is 0, 1, 3, 4 and the hit covers position 1, so the part before is
    // "a" and the part after is "b".
    std::size_t cut_after =
        std::size_t(std::lower_bound(start_of.begin(), start_of.end(), h.at + h.len) - start_of.begin());
    std::string out;
    if (before) {
        for (std::size_t i = 0; i < cut_before; ++i) utf::append_utf8(out, chars[i]);
    } else {
        for (std::size_t i = cut_after; i < chars.size(); ++i) utf::append_utf8(out, chars[i]);
    }
    return text_value(std::move(out));
}

Value textbefore(std::span<const Value> args) {
    return before_after(args, true);
}

Value textafter(std::span<const Value> args) {
    return before_after(args, false);
}

namespace {

// The delimiters of a TEXTSPLIT argument; the first element that is no text gives its error.
std::expected<std::vector<std::string>, ErrorKind> split_list(eval::Eval& ev, const ast::Expr& e) {
    Value v = ev.deref(ev.eval(e));
    std::vector<std::string> out;
    // An empty argument gives an empty list, which `split` takes as no splitting.
    if (v.is_empty()) return out;
    if (v.is_array()) {
        for (const Value& d : v.array().values) {
            TAVRINEL_LET(t, coerce::to_text(d));
            out.emplace_back(t.view());
        }
        return out;
    }
    TAVRINEL_LET(t, coerce::to_text(v));
    out.emplace_back(t.view());
    return out;
}

// The pieces are views into `s`, so its text must outlive them. n delimiters found give n + 1
// pieces before empty ones are dropped. List order decides between delimiters: "-" ahead of "--"
// cuts "a--b" into "a", "" and "b".
std::vector<std::string_view> split(std::string_view s, const std::vector<std::string>& delims, bool drop_empty) {
    std::vector<std::string_view> ds;
    for (const std::string& d : delims)
        if (!d.empty()) ds.push_back(d);
    // Returned before any dropping, so an empty text still gives one empty piece here.
    if (ds.empty()) return {s};
    std::vector<std::string_view> pieces;
    std::size_t piece = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto hit = std::find_if(ds.begin(), ds.end(), [&](std::string_view d) { return s.substr(i, d.size()) == d; });
        if (hit == ds.end()) {
            ++i;
            continue;
        }
        pieces.push_back(s.substr(piece, i - piece));
        i += hit->size();
        piece = i;
    }
    pieces.push_back(s.substr(piece));
    if (drop_empty) std::erase_if(pieces, [](std::string_view p) { return p.empty(); });
    return pieces;
}

}  // namespace

eval::Ev textsplit(eval::Eval& ev, std::span<const ast::Expr> args) {
    TAVRINEL_LET(text, coerce::to_text(ev.scalar(args[0])));
    TAVRINEL_LET(cols, split_list(ev, args[1]));
    std::optional<std::vector<std::string>> rows;
    if (written(args, 2)) {
        TAVRINEL_LET(r, split_list(ev, args[2]));
        rows = std::move(r);
    }
    bool drop = false;
    if (written(args, 3)) drop = coerce::to_bool(ev.scalar(args[3])).value_or(false);
    // The fifth argument (a match mode elsewhere) is accepted and never read.
    Value pad = written(args, 5) ? ev.scalar(args[5]) : Value(ErrorKind::NA);

    std::vector<std::vector<std::string_view>> lines;
    if (rows) {
        // Rows are cut first and each row then into columns: "a,b;c" with "," and ";" gives a, b
        // in the first row and c and the pad value in the second.
        for (std::string_view line : split(text.view(), *rows, drop)) lines.push_back(split(line, cols, drop));
        // Happens only when dropping empty pieces removed every row; the result is then a single
        // pad value.
        if (lines.empty()) {
            if (!eval::array_fits(1)) return eval::Ev(ErrorKind::Calc);
            return eval::Ev(eval::array_result(value::Array({pad}, 1, 1)));
        }
    } else {
        lines.push_back(split(text.view(), cols, drop));
    }
    // Starts at 1 so that a line left without pieces still has one column, filled with the pad
    // value.
    std::size_t width = 1;
    for (const auto& l : lines) width = std::max(width, l.size());
    if (!eval::array_fits(std::uint64_t(lines.size()) * width)) return eval::Ev(ErrorKind::Calc);
    value::Array out(lines.size(), width);
    for (std::size_t r = 0; r < lines.size(); ++r)
        for (std::size_t c = 0; c < width; ++c)
            out.at(r, c) = c < lines[r].size() ? text_value(std::string(lines[r][c])) : pad;
    return eval::Ev(eval::array_result(std::move(out)));
}

}  // namespace tavrinel_calc::functions::text
