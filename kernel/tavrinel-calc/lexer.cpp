/*
 * Turns formula text into a flat list of tokens, each tagged with the byte offset where it starts.
 * A cursor walks the text: the run loop calls a dispatcher that looks at the first byte and hands
 * over to a scanner, which pushes one token and moves the cursor past it, or returns an error with
 * an offset. Where the same characters can be read in several ways, such as a row range or a
 * number, a cell or a function, the order of the tries decides, and a try that fails leaves the
 * cursor alone. Runs of white space become tokens too, because a space can act as the intersection
 * operator in the parser.
 */
#include "tavrinel-calc/lexer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <optional>

#include "tavrinel-calc/address.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::lexer {

using ast::Coord;
using ast::SharedText;
using ast::SheetRef;

// Positions are left out, so the same token found at two offsets compares equal. Only the fields
// that belong to the kind are compared, and kinds that fall to the default carry no payload and
// match on kind alone.
bool operator==(const Tok& x, const Tok& y) {
    if (x.kind != y.kind) return false;
    switch (x.kind) {
        case TokKind::Number: return x.number == y.number;
        case TokKind::Bool: return x.flag == y.flag;
        case TokKind::Error: return x.error == y.error;
        case TokKind::Cell:
        case TokKind::Cols:
        case TokKind::Rows: return x.a == y.a && x.b == y.b;
        case TokKind::SheetPrefix: return x.sheet == y.sheet;
        case TokKind::Text:
        case TokKind::Name:
        case TokKind::Func:
        case TokKind::TableRef:
        case TokKind::Op: return x.text == y.text;
        default: return true;
    }
}

// Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both cases.
// Digits, '.' and '?' may continue a word but not begin one, which keeps numbers apart from names.
// U+00AA is the first alphabetic character above ASCII, so lower code points skip the table
// lookup.
bool is_name_start(char32_t c) {
    if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == '\\';
    return c >= 0xAA && tavrinel_unicode::props::is_alphabetic(c);
}

bool is_sheet_word_char(char32_t c) {
    if (c < 0x80)
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '?' || c == '\\' || c == '_';
    return tavrinel_unicode::props::is_alphabetic(c) || tavrinel_unicode::props::is_numeric(c);
}

bool is_word_char(char32_t c) { return c == '$' || is_sheet_word_char(c); }

// Strips storage prefixes in any letter case and in any order, then upper-cases what is left, so
// "_xlfn._xlws.sort" becomes "SORT". A bare "_xlfn." has nothing after it and stays, as "_XLFN.".
std::string canonical_function(std::string_view name) {
    // A prefix is stripped only when something follows it.
    static constexpr std::string_view short_prefixes[] = {"_xlfn.", "_xlws.", "_xlpm."};
    static constexpr std::string_view udf_prefix = "_xludf.";
    auto starts_folded = [](std::string_view s, std::string_view p) {
        if (s.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            char c = s[i];
            // Only capitals get the bit set, because setting it on '_' would turn it into another
            // character and no prefix would match.
            if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
            if (c != p[i]) return false;
        }
        return true;
    };
    // Passes repeat until one strips nothing. One pass is not enough for "_xlws._xlfn.x": the
    // first test has already gone by when "_xlws." is removed, so "_xlfn." goes in the second
    // pass.
    for (bool again = true; again;) {
        again = false;
        for (auto p : short_prefixes) {
            if (name.size() > p.size() && starts_folded(name, p)) {
                name.remove_prefix(p.size());
                again = true;
            }
        }
        if (name.size() > udf_prefix.size() && starts_folded(name, udf_prefix)) {
            name.remove_prefix(udf_prefix.size());
            again = true;
        }
    }
    bool ascii = true;
    for (char c : name) ascii &= (static_cast<unsigned char>(c) < 0x80);
    // Non-ASCII names need full Unicode case mapping, which can change the byte length; the byte
    // loop below handles pure ASCII only.
    if (!ascii) return tavrinel_unicode::casing::to_upper_utf8(name);
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

namespace {

// The order is significant: error_or_spill casts the index plus one to value::ErrorKind. Moving or
// inserting an entry changes the error kind of those after it unless the enum changes in step.
// Entries must be upper case, since the input is folded to capitals before comparing.
constexpr std::string_view error_literals[] = {
    "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A",
    "#GETTING_DATA", "#SPILL!", "#CONNECT!", "#BLOCKED!", "#UNKNOWN!", "#FIELD!", "#CALC!",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Also right for bytes of multi-byte characters: these are negative where char is signed and above
// 'z' where it is not, so both ways they fail the test.
bool is_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Works on a view and a reference, so the text and the output vector must outlive the object.
class Lexer {
public:
    Lexer(std::string_view text, std::vector<Tok>& out) : s_(text), out_(out) {}

    // Stops at the first error. Tokens pushed before it stay in the output vector.
    std::expected<void, ParseError> run() {
        while (pos_ < s_.size()) {
            if (auto r = next(); !r) return r;
        }
        return {};
    }

private:
    std::string_view s_;
    std::vector<Tok>& out_;
    // Byte offset of the first character not yet consumed. A successful next() must move it
    // forward, or run() would never end.
    size_t pos_ = 0;

    std::unexpected<ParseError> fail(size_t at, std::string_view m) const {
        return std::unexpected(ParseError{uint32_t(at), m});
    }

    // The character at `at` and the byte after it.
    char32_t char_at(size_t at, size_t* end = nullptr) const {
        // Reads without a bounds check, so `at` must be below the text size.
        unsigned char c = static_cast<unsigned char>(s_[at]);
        if (c < 0x80) {
            if (end) *end = at + 1;
            return c;
        }
        size_t p = at;
        char32_t cp = tavrinel_unicode::utf::next_utf8(s_, p);
        if (end) *end = p;
        return cp;
    }

    // *end is written even when the answer is false, so a caller may move to it only after a true
    // result.
    bool white_at(size_t at, size_t* end) const {
        unsigned char c = static_cast<unsigned char>(s_[at]);
        if (c < 0x80) {
            *end = at + 1;
            return c == ' ' || (c >= 0x09 && c <= 0x0D);
        }
        return tavrinel_unicode::props::is_white_space(char_at(at, end));
    }

    // End of the run of word (or sheet-word) characters starting at `at`.
    size_t word_end(size_t at, bool allow_dollar) const {
        // Returns `at` itself when no word character is there; callers compare the two to detect
        // an empty word. With allow_dollar a '$' is taken at any place, so "$A$1" comes back as
        // one run, and word() decides later whether the marks make sense.
        while (at < s_.size()) {
            unsigned char c = static_cast<unsigned char>(s_[at]);
            if (c < 0x80) {
                if (is_letter(char(c)) || is_digit(char(c)) || c == '.' || c == '?' || c == '\\' || c == '_' ||
                    (allow_dollar && c == '$'))
                    ++at;
                else
                    break;
            } else {
                size_t e;
                char32_t cp = char_at(at, &e);
                if (!is_sheet_word_char(cp)) break;
                at = e;
            }
        }
        return at;
    }

    // Leaves pos_ where it is, so the caller must advance it. The returned reference points into
    // the vector and holds only until the next push.
    Tok& push(TokKind k, size_t at) {
        Tok& t = out_.emplace_back();
        t.kind = k;
        t.pos = uint32_t(at);
        return t;
    }

    // Unlike push(), this also moves the cursor past the operator.
    void push_op(size_t at, size_t len) {
        Tok& t = push(TokKind::Op, at);
        t.text.assign(s_.substr(at, len));
        pos_ = at + len;
    }

    std::expected<void, ParseError> next();
    std::expected<void, ParseError> string_literal();
    std::expected<void, ParseError> quoted_sheet();
    void error_or_spill();
    std::expected<void, ParseError> bracket();
    std::expected<void, ParseError> number();
    bool row_range();
    std::expected<void, ParseError> word();
    std::optional<size_t> brackets_len(size_t at) const;
    std::optional<std::pair<std::string, size_t>> quoted(size_t at, char q) const;
};

// Produces exactly one token on success. White space is tested first, then the characters that
// decide the token by themselves, then digits, and last letters. Lead bytes of multi-byte
// characters match no case and reach the name test at the end.
std::expected<void, ParseError> Lexer::next() {
    size_t start = pos_;
    size_t e;
    if (white_at(pos_, &e)) {
        pos_ = e;
        while (pos_ < s_.size() && white_at(pos_, &e)) pos_ = e;
        // A whole run collapses into one Space token, which the parser later drops or reads as an
        // intersection, as in "A1:C3 B2:D4".
        push(TokKind::Space, start);
        return {};
    }
    char c = s_[pos_];
    switch (c) {
        case '"': return string_literal();
        case '\'': return quoted_sheet();
        case '#': error_or_spill(); return {};
        case '$':
            // A '$' before a digit can only open a row range such as "$1:$3", so a failed try is
            // an error here instead of falling back to number(). Before anything else it belongs
            // to a cell or column and goes to word().
            if (pos_ + 1 < s_.size() && is_digit(s_[pos_ + 1])) {
                if (!row_range()) return fail(start, msg::bad_reference);
                return {};
            }
            return word();
        case '[': return bracket();
        case '.':
            if (pos_ + 1 < s_.size() && is_digit(s_[pos_ + 1])) return number();
            return fail(start, msg::unexpected_char);
        case '(': push(TokKind::LParen, start), ++pos_; return {};
        case ')': push(TokKind::RParen, start), ++pos_; return {};
        case '{': push(TokKind::LBrace, start), ++pos_; return {};
        case '}': push(TokKind::RBrace, start), ++pos_; return {};
        case ',': push(TokKind::Comma, start), ++pos_; return {};
        case ';': push(TokKind::Semicolon, start), ++pos_; return {};
        case '+': case '-': case '*': case '/': case '^': case '&': case '%': case ':': case '@': case '=':
            push_op(start, 1);
            return {};
        case '<': {
            // The longer operator must win, because the parser looks operators up by their whole
            // text: "<=" split in two would not be found as one comparison.
            bool two = pos_ + 1 < s_.size() && (s_[pos_ + 1] == '=' || s_[pos_ + 1] == '>');
            push_op(start, two ? 2 : 1);
            return {};
        }
        case '>': {
            bool two = pos_ + 1 < s_.size() && s_[pos_ + 1] == '=';
            push_op(start, two ? 2 : 1);
            return {};
        }
        default: break;
    }
    if (is_digit(c)) {
        // Tried before number(), or "1:3" would come out as two numbers around a colon. A false
        // result leaves pos_ unchanged, so number() starts at the same digit.
        if (row_range()) return {};
        return number();
    }
    if (is_name_start(char_at(pos_))) return word();
    return fail(start, msg::unexpected_char);
}

// Text up to the closing mark `q` at or after `at` (a doubled mark stands for
// one); the text and the offset just after the closing mark.
std::optional<std::pair<std::string, size_t>> Lexer::quoted(size_t at, char q) const {
    // `at` is the opening mark. For "a""b" with its quotes, the search stops at offset 2, sees
    // another mark at 3, adds one mark and resumes at 4; the mark at 5 closes, giving a"b and
    // offset 6.
    std::string text;
    size_t i = at + 1;
    for (;;) {
        size_t close = s_.find(q, i);
        if (close == std::string_view::npos) return std::nullopt;
        text.append(s_.substr(i, close - i));
        if (close + 1 < s_.size() && s_[close + 1] == q) {
            text.push_back(q);
            i = close + 2;
            continue;
        }
        return std::pair{std::move(text), close + 1};
    }
}

std::expected<void, ParseError> Lexer::string_literal() {
    size_t start = pos_;
    auto q = quoted(start, '"');
    if (!q) return fail(start, msg::unterminated_string);
    Tok& t = push(TokKind::Text, start);
    t.text = std::move(q->first);
    pos_ = q->second;
    return {};
}

// Reads a quoted sheet part and the '!' that must follow it directly. The '!' is consumed with the
// prefix and gets no token of its own.
std::expected<void, ParseError> Lexer::quoted_sheet() {
    size_t start = pos_;
    auto q = quoted(start, '\'');
    if (!q) return fail(start, msg::unterminated_sheet);
    if (q->second >= s_.size() || s_[q->second] != '!') return fail(start, msg::sheet_needs_bang);
    std::string_view c = q->first;
    Tok& t = push(TokKind::SheetPrefix, start);
    size_t close = c.find(']');
    // The bracket form is tested before the colon, so a colon after the bracket stays in the sheet
    // text: '[2]Jan:Mar' gives the parts "2" and "Jan:Mar", while 'Jan:Mar' gives a span from
    // "Jan" to "Mar".
    if (!c.empty() && c[0] == '[' && close != std::string_view::npos) {
        t.sheet.v = SheetRef::External{SharedText(c.substr(1, close - 1)), SharedText(c.substr(close + 1))};
    } else if (size_t colon = c.find(':'); colon != std::string_view::npos) {
        t.sheet.v = SheetRef::Span{SharedText(c.substr(0, colon)), SharedText(c.substr(colon + 1))};
    } else {
        t.sheet.v = SheetRef::Named{SharedText(c)};
    }
    pos_ = q->second + 1;
    return {};
}

// Never fails: a '#' that starts no known error literal becomes the operator "#", which the parser
// reads as a spill mark. The longest matching literal wins, in any letter case.
void Lexer::error_or_spill() {
    size_t start = pos_;
    size_t best = 0;
    size_t best_len = 0;
    for (size_t k = 0; k < std::size(error_literals); ++k) {
        auto lit = error_literals[k];
        if (lit.size() <= best_len || s_.size() - start < lit.size()) continue;
        bool same = true;
        for (size_t i = 0; i < lit.size() && same; ++i) {
            char a = s_[start + i];
            if (a >= 'a' && a <= 'z') a = char(a - 32);
            same = a == lit[i];
        }
        // Zero is kept for "no match", so the index is stored plus one: "#ref!" matches entry 3
        // and leaves best at 4 and best_len at 5.
        if (same) best = k + 1, best_len = lit.size();
    }
    if (best_len == 0) {
        push_op(start, 1);
        return;
    }
    Tok& t = push(TokKind::Error, start);
    t.error = static_cast<value::ErrorKind>(best);
    pos_ = start + best_len;
}

// Length of the balanced bracket group at `at`, both outer brackets included, or nothing if it
// never closes. The character at `at` must be '['. In "[a']b]" the apostrophe hides the first ']',
// so the length is 6.
std::optional<size_t> Lexer::brackets_len(size_t at) const {
    int depth = 0;
    for (size_t i = at; i < s_.size(); ++i) {
        char c = s_[i];
        if (c == '\'') {
            ++i;  // the next character is ordinary
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth == 0) return i + 1 - at;
        }
    }
    return std::nullopt;
}

// A leading bracket has two readings. Digits in brackets followed by a sheet word and '!' form an
// external sheet prefix; whatever does not fit is read as a table reference.
std::expected<void, ParseError> Lexer::bracket() {
    size_t start = pos_;
    size_t close = s_.find(']', start + 1);
    if (close != std::string_view::npos && close > start + 1) {
        bool digits = true;
        for (size_t i = start + 1; i < close; ++i) digits &= is_digit(s_[i]);
        size_t run = word_end(close + 1, false);
        // For "[2]Jan!" close is 2 and run is 6, giving "2" and "Jan" with the cursor at 7. The
        // sheet word may be empty, so "[2]!" is accepted as well. Without the '!', "[2]" is a
        // table reference.
        if (digits && run < s_.size() && s_[run] == '!') {
            Tok& t = push(TokKind::SheetPrefix, start);
            t.sheet.v = SheetRef::External{SharedText(s_.substr(start + 1, close - start - 1)),
                                           SharedText(s_.substr(close + 1, run - close - 1))};
            pos_ = run + 1;
            return {};
        }
    }
    auto len = brackets_len(start);
    if (!len) return fail(start, msg::unclosed_bracket);
    Tok& t = push(TokKind::TableRef, start);
    t.text.assign(s_.substr(start, *len));
    pos_ = start + *len;
    return {};
}

// Scans digits, an optional fraction and an optional exponent. Signs in front are left to the
// parser as operators.
std::expected<void, ParseError> Lexer::number() {
    size_t start = pos_;
    size_t i = start;
    while (i < s_.size() && is_digit(s_[i])) ++i;
    if (i < s_.size() && s_[i] == '.') {
        ++i;
        while (i < s_.size() && is_digit(s_[i])) ++i;
    }
    size_t mantissa_end = i;
    if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
        size_t j = i + 1;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        // The exponent is taken only if a digit follows, so in "2e" the number ends after "2" and
        // "e" is read as a separate word.
        if (j < s_.size() && is_digit(s_[j])) {
            while (j < s_.size() && is_digit(s_[j])) ++j;
            i = j;
        }
    }
    double v = 0;
    auto r = std::from_chars(s_.data() + start, s_.data() + i, v);
    // from_chars reports overflow and underflow with the same code and leaves v untouched, so the
    // size has to be estimated from the digits.
    if (r.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; only too large is refused.
        long magnitude = 0;
        bool seen_point = false, seen_digit = false;
        for (size_t k = start; k < mantissa_end; ++k) {
            char c = s_[k];
            if (c == '.') {
                seen_point = true;
            } else if (!seen_digit && c == '0') {
                if (seen_point) --magnitude;
            } else {
                if (!seen_digit && seen_point) --magnitude;
                seen_digit = true;
                if (!seen_point) ++magnitude;
            }
        }
        long exponent = 0;
        if (mantissa_end < i) {
            size_t k = mantissa_end + 1;
            bool neg = s_[k] == '-';
            if (s_[k] == '+' || s_[k] == '-') ++k;
            // Stopping once the value reaches 100000 keeps a very long exponent from overflowing
            // while its sign still decides the outcome.
            for (; k < i && exponent < 100000; ++k) exponent = exponent * 10 + (s_[k] - '0');
            if (neg) exponent = -exponent;
        }
        if (magnitude + exponent > 0) return fail(i, msg::number_range);
        v = 0;
    } else if (r.ec != std::errc() || r.ptr != s_.data() + i) {
        return fail(start, msg::bad_number);
    }
    if (std::isinf(v)) return fail(i, msg::number_range);
    Tok& t = push(TokKind::Number, start);
    t.number = v;
    pos_ = i;
    return {};
}

// Matches a range such as "$2:10", stored with zero-based indexes 1 and 9 and only the first one
// absolute. All work is done on a local offset, so a false result changes neither pos_ nor the
// output.
bool Lexer::row_range() {
    // A row part: optional "$", one to seven digits (leading zeros allowed), 1..1048576.
    static constexpr size_t max_digits = 7;
    auto row_part = [&](size_t& i, Coord& out) {
        out.absolute = i < s_.size() && s_[i] == '$';
        if (out.absolute) ++i;
        size_t d = i;
        uint32_t v = 0;
        while (i < s_.size() && is_digit(s_[i])) {
            // Checked before the digit is added, so v stays below ten million and cannot overflow.
            if (i - d >= max_digits) return false;
            v = v * 10 + uint32_t(s_[i] - '0');
            ++i;
        }
        if (i == d || v < 1 || v > ast::max_rows) return false;
        out.index = v - 1;
        return true;
    };
    size_t i = pos_;
    Coord first, last;
    if (!row_part(i, first) || i >= s_.size() || s_[i] != ':') return false;
    ++i;
    if (!row_part(i, last)) return false;
    if (i < s_.size()) {
        // The second part must end cleanly. In "1:2(" or "1:2x" the digits belong to something
        // longer, so the row reading is dropped.
        if (s_[i] == '(') return false;
        size_t e;
        if (is_sheet_word_char(char_at(i, &e))) return false;
    }
    Tok& t = push(TokKind::Rows, pos_);
    t.a = first;
    t.b = last;
    pos_ = i;
    return true;
}

// An optional "$" and one to three letters naming a column up to XFD.
std::optional<Coord> column_word(std::string_view w) {
    Coord c;
    if (!w.empty() && w[0] == '$') c.absolute = true, w.remove_prefix(1);
    if (w.empty() || w.size() > 3) return std::nullopt;
    // Letters count in base 26 with A as 1. For "XFD": 24, then 24*26+6 = 630, then 630*26+4 =
    // 16384, which is stored as index 16383.
    uint32_t n = 0;
    for (char ch : w) {
        if (!is_letter(ch)) return std::nullopt;
        n = n * 26 + uint32_t((ch | 0x20) - 'a' + 1);
    }
    if (n > ast::max_cols) return std::nullopt;
    c.index = n - 1;
    return c;
}

// Folds only `w`, so `upper` must already be in capitals.
bool equals_folded(std::string_view w, std::string_view upper) {
    if (w.size() != upper.size()) return false;
    for (size_t i = 0; i < w.size(); ++i) {
        char c = w[i];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

// Classifies a word by its text and by the character right after it. The order matters: "LOG10("
// is a function although "LOG10" is also a cell address, and a word before '!' is a sheet name
// whatever it looks like. Only when every special reading has failed does the word become a plain
// name.
std::expected<void, ParseError> Lexer::word() {
    size_t start = pos_;
    size_t end = word_end(start, true);
    std::string_view w = s_.substr(start, end - start);
    // '\0' stands for the end of the text, so the tests on n below need no bounds check.
    char n = end < s_.size() ? s_[end] : '\0';
    bool has_dollar = w.find('$') != std::string_view::npos;
    auto cell = ast::parse_cell(w);
    // A '$' cannot occur in an unquoted sheet or function name, so such words skip these readings.
    if (!has_dollar) {
        // A cell address before ":" starts a range, never a sheet span (the
        // printer quotes sheet names that look like cells).
        if (n == ':' && !cell) {
            size_t w2_end = word_end(end + 1, false);
            if (w2_end > end + 1 && w2_end < s_.size() && s_[w2_end] == '!') {
                Tok& t = push(TokKind::SheetPrefix, start);
                t.sheet.v = SheetRef::Span{SharedText(w), SharedText(s_.substr(end + 1, w2_end - end - 1))};
                pos_ = w2_end + 1;
                return {};
            }
        } else if (n == '!') {
            Tok& t = push(TokKind::SheetPrefix, start);
            t.sheet.v = SheetRef::Named{SharedText(w)};
            pos_ = end + 1;
            return {};
        } else if (n == '(') {
            Tok& t = push(TokKind::Func, start);
            t.text = canonical_function(w);
            // The opening parenthesis is consumed with the name. No LParen token follows a Func
            // token, and the parser starts on the arguments at once.
            pos_ = end + 1;
            return {};
        }
    }
    if (cell) {
        Tok& t = push(TokKind::Cell, start);
        t.a = cell->row;
        t.b = cell->col;
        pos_ = end;
        return {};
    }
    if (n == ':') {
        if (auto c1 = column_word(w)) {
            size_t w2_end = word_end(end + 1, true);
            auto c2 = column_word(s_.substr(end + 1, w2_end - end - 1));
            // A '(' after the second word makes it a function call: in "A:INT(" the letters INT
            // would also be a valid column, and without this test the call would be lost.
            if (c2 && !(w2_end < s_.size() && s_[w2_end] == '(')) {
                Tok& t = push(TokKind::Cols, start);
                t.a = *c1;
                t.b = *c2;
                pos_ = w2_end;
                return {};
            }
        }
    }
    // The cell and column readings have failed by now, so a word with '$', such as "A$B", has no
    // meaning left.
    if (has_dollar) return fail(start, msg::bad_reference);
    if (n == '[') {
        auto len = brackets_len(end);
        if (!len) return fail(end, msg::unclosed_bracket);
        Tok& t = push(TokKind::TableRef, start);
        // Keeps the table name and the bracket group together as one raw text, as in "Sales[Qty]".
        t.text.assign(s_.substr(start, end - start + *len));
        pos_ = end + *len;
        return {};
    }
    // "TRUE(" and "TRUE!" never get here, since the function and sheet tests above have already
    // taken them.
    if (equals_folded(w, "TRUE") || equals_folded(w, "FALSE")) {
        Tok& t = push(TokKind::Bool, start);
        t.flag = (w[0] | 0x20) == 't';
        pos_ = end;
        return {};
    }
    Tok& t = push(TokKind::Name, start);
    t.text.assign(w);
    pos_ = end;
    return {};
}

}  // namespace

// Appends to `out` without clearing it, so a caller that reuses a vector must empty it first.
// After an error `out` holds the tokens read up to that point.
std::expected<void, ParseError> tokenize_into(std::string_view text, std::vector<Tok>& out) {
    return Lexer(text, out).run();
}

// On failure the partial list is dropped and only the error is returned.
std::expected<std::vector<Tok>, ParseError> tokenize(std::string_view text) {
    std::vector<Tok> out;
    if (auto r = tokenize_into(text, out); !r) return std::unexpected(r.error());
    return out;
}

}  // namespace tavrinel_calc::lexer
