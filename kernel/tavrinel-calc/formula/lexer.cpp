/*
 * Turns formula text into a flat run of lexemes, each with a kind, a byte offset and a length, in
 * one pass from left to right. A table look-up on the first byte of a token picks the reading,
 * which either pushes one lexeme and moves the position past it, or records an error and ends the
 * pass. Strings and sheet names are not copied while lexing: text_of and sheet_of cut them out
 * later, so they must be given the same text that was lexed. tokenize_into does that cutting for a
 * whole formula and yields tokens that carry their own values.
 */
#include "tavrinel-calc/formula/lexer.h"
#include "tavrinel-base/ascii.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/text_pool.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::lexer {

using ast::Coord;
using ast::SharedText;
using ast::SheetRef;

// Compares the kind and the fields that kind uses. The position is left out, so the same token at
// two places in a formula is equal, and kinds without a payload, such as a comma, are equal on
// kind alone.
bool operator==(const Tok& x, const Tok& y) {
    if (x.kind != y.kind) return false;
    switch (x.kind) {
        case TokKind::Number:
            return x.number == y.number;
        case TokKind::Bool:
            return x.flag == y.flag;
        case TokKind::Error:
            return x.error == y.error;
        case TokKind::Cell:
        case TokKind::Cols:
        case TokKind::Rows:
            return x.a == y.a && x.b == y.b;
        case TokKind::SheetPrefix:
            return x.sheet == y.sheet;
        case TokKind::Text:
        case TokKind::Name:
        case TokKind::Func:
        case TokKind::TableRef:
        case TokKind::Op:
            return x.text == y.text;
        default:
            return true;
    }
}

// Setting bit 0x20 folds an ASCII capital to its small letter, so one range test covers both
// cases. U+00AA is the first alphabetic character past ASCII, and the comparison spares the
// property look-up below it.
bool is_name_start(char32_t c) {
    if (c < 0x80) return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == '\\';
    return c >= 0xAA && tavrinel_unicode::props::is_alphabetic(c);
}

namespace {

bool is_mark(char32_t c) {
    using tavrinel_unicode::props::GeneralCategory;
    auto gc = tavrinel_unicode::props::general_category(c);
    return gc == GeneralCategory::Mn || gc == GeneralCategory::Mc || gc == GeneralCategory::Me;
}

}  // namespace

// The ASCII branch must accept the same characters as ASCII_WORD_CLASS: word_end() asks the table
// for ASCII bytes and this function for the rest.
bool is_sheet_word_char(char32_t c) {
    if (c < 0x80)
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '?' ||
               c == '\\' || c == '_';
    if (tavrinel_unicode::props::is_alphabetic(c) || tavrinel_unicode::props::is_numeric(c)) return true;
    // Marks of every script, and the middle dots that files write unquoted
    // in Japanese sheet names ("Sheet・1!A1").
    return c == 0x30FB || c == 0xFF65 || is_mark(c);
}

bool is_word_char(char32_t c) {
    return c == '$' || is_sheet_word_char(c);
}

namespace {

// The full upper-case mapping, except that a character whose mapping holds
// anything but word characters stays as written (ǰ maps to J and a combining
// caron, which would end the word): the name must still read as one word.
std::string upper_word(std::string_view name) {
    // The result can be longer in characters than the name: "ß" maps to "SS", both word
    // characters, so "straße" becomes "STRASSE". The reserved size is only a starting point.
    std::string out;
    out.reserve(name.size());
    std::u32string mapped;
    size_t pos = 0;
    while (pos < name.size()) {
        size_t start = pos;
        char32_t c = tavrinel_unicode::utf::next_utf8(name, pos);
        mapped.clear();
        tavrinel_unicode::casing::append_upper(mapped, c);
        bool word = true;
        // A mapping that adds a mark (ǰ to J and a caron) keeps the letter.
        for (char32_t m : mapped) word &= is_sheet_word_char(m) && (is_mark(c) || !is_mark(m));
        // Copies the source bytes of the character unchanged, so a refused mapping leaves no
        // partial output behind.
        if (!word) {
            out.append(name.substr(start, pos - start));
            continue;
        }
        for (char32_t m : mapped) tavrinel_unicode::utf::append_utf8(out, m);
    }
    return out;
}

}  // namespace

std::string canonical_function(std::string_view name) {
    // A prefix is stripped only when something follows it.
    static constexpr std::string_view short_prefixes[] = {"_xlfn.", "_xlws.", "_xlpm."};
    static constexpr std::string_view udf_prefix = "_xludf.";
    // Repeats until a whole pass strips nothing, so stacked prefixes go in whatever order they
    // stand. "_xlws._xlfn.SORT" loses "_xlws." in the first pass and "_xlfn." in the second,
    // giving "SORT". The name "_xlfn." alone keeps its text and is only upper-cased.
    for (bool again = true; again;) {
        again = false;
        for (auto p : short_prefixes) {
            if (name.size() > p.size() && tavrinel_base::ascii::starts_with_fold(name, p)) {
                name.remove_prefix(p.size());
                again = true;
            }
        }
        if (name.size() > udf_prefix.size() && tavrinel_base::ascii::starts_with_fold(name, udf_prefix)) {
            name.remove_prefix(udf_prefix.size());
            again = true;
        }
    }
    // Pure ASCII names skip the decoding and the Unicode case tables. The cast matters where char
    // is signed, since a byte from 0x80 up would otherwise be negative and pass as ASCII.
    bool ascii = true;
    for (char c : name) ascii &= (static_cast<unsigned char>(c) < 0x80);
    if (!ascii) return upper_word(name);
    return tavrinel_base::ascii::to_upper(name);
}

namespace {

// The order is part of the contract: error_or_spill() stores the one-based place in this list, and
// tokenize_into casts that number to value::ErrorKind. An entry added or moved here must agree
// with that enum.
constexpr std::string_view ERROR_LITERALS[] = {
    "#NULL!",        "#DIV/0!", "#VALUE!",   "#REF!",     "#NAME?",    "#NUM!",   "#N/A",
    "#GETTING_DATA", "#SPILL!", "#CONNECT!", "#BLOCKED!", "#UNKNOWN!", "#FIELD!", "#CALC!",
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// Also false for bytes from 0x80 up, whether char is signed or not, so parts of a UTF-8 sequence
// never pass as letters.
bool is_letter(char c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// ASCII bytes that may stand in a word: every sheet-word character, and "$"
// where a reference may carry it. One table look-up per byte in the hot loop.
constexpr uint8_t SHEET_WORD_BYTE = 1;
// A bit of its own, so that word_end() can mask it out where "$" must end the word, and can report
// whether one was seen.
constexpr uint8_t DOLLAR_BYTE = 2;
constexpr auto ASCII_WORD_CLASS = [] {
    std::array<uint8_t, 128> t{};
    for (int c = 0; c < 128; ++c) {
        bool word = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '?' ||
                    c == '\\' || c == '_';
        t[c] = word ? SHEET_WORD_BYTE : 0;
    }
    t['$'] = DOLLAR_BYTE;
    return t;
}();

// What the first byte of a token says about it: one table look-up picks
// the reading instead of a chain of tests.
enum class Lead : uint8_t {
    // Must stay the first enumerator: LEAD_CLASS is value-initialised, so each byte it does not
    // set reads as zero, which has to mean "starts no token".
    Other,
    White,
    Quote,
    Apostrophe,
    Hash,
    Dollar,
    Bracket,
    Dot,
    LParen,
    RParen,
    LBrace,
    RBrace,
    Comma,
    Semicolon,
    Op,
    Less,
    Greater,
    Digit,
    Letter,
    NonAscii,
};

constexpr auto LEAD_CLASS = [] {
    std::array<Lead, 256> t{};
    for (int c = 0x09; c <= 0x0D; ++c) t[c] = Lead::White;
    t[' '] = Lead::White;
    t['"'] = Lead::Quote;
    t['\''] = Lead::Apostrophe;
    t['#'] = Lead::Hash;
    t['$'] = Lead::Dollar;
    t['['] = Lead::Bracket;
    t['.'] = Lead::Dot;
    t['('] = Lead::LParen;
    t[')'] = Lead::RParen;
    t['{'] = Lead::LBrace;
    t['}'] = Lead::RBrace;
    t[','] = Lead::Comma;
    t[';'] = Lead::Semicolon;
    // These operators are one byte long. "<" and ">" have classes of their own because a second
    // byte may belong to them, and "#" because it may open an error literal.
    for (char c : std::string_view("+-*/^&%:@=")) t[static_cast<unsigned char>(c)] = Lead::Op;
    t['<'] = Lead::Less;
    t['>'] = Lead::Greater;
    for (int c = '0'; c <= '9'; ++c) t[c] = Lead::Digit;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c | 0x20] = Lead::Letter;
    t['_'] = t['\\'] = Lead::Letter;
    for (int c = 0x80; c < 0x100; ++c) t[c] = Lead::NonAscii;
    return t;
}();

// Quoted text with each doubled mark `q` made single.
std::string undouble(std::string_view body, char q) {
    std::string out;
    out.reserve(body.size());
    // Skips the byte after each mark without looking at it, so the marks in the body must come in
    // pairs, as quoted() ensures. With q as the double quote, a""b becomes a"b.
    for (size_t i = 0; i < body.size(); ++i) {
        out.push_back(body[i]);
        if (body[i] == q) ++i;
    }
    return out;
}

class Lexer {
  public:
    // `plain`: without the one-pass reading of cell addresses, the reference it
    // is tested against.
    Lexer(std::string_view text, std::vector<Lexeme>& out, bool plain) : s_(text), out_(out), plain_(plain) {}

    std::expected<void, ParseError> run() {
        // Every text of a tree must be UTF-8 to reach a snapshot, so a
        // formula that is not is refused; the error that comes first in the
        // text is the one reported.
        size_t bad = tavrinel_unicode::utf::first_invalid_utf8(s_);
        while (pos_ < s_.size()) {
            if (!next()) {
                // A syntax error wins only when it lies strictly before the first bad byte. An
                // unterminated string opening at offset 2 with a bad byte at 5 is reported as the
                // string error, while an error at 5 or later gives way to the encoding error.
                if (bad < s_.size() && bad <= error_.pos) break;
                return std::unexpected(error_);
            }
        }
        if (bad < s_.size()) return std::unexpected(ParseError{uint32_t(bad), msg::INVALID_UTF8});
        return {};
    }

  private:
    // Open brackets whose list lengths are counted; deeper ones go uncounted
    // (the count is only a capacity hint).
    static constexpr size_t COUNTED_DEPTH = 32;

    std::string_view s_;
    std::vector<Lexeme>& out_;
    bool plain_;
    size_t pos_ = 0;
    // Places in out_ of the lexemes that opened the current brackets. They are indices, not
    // pointers, because out_ may move its elements as it grows.
    uint32_t open_[COUNTED_DEPTH];
    // Counts the uncounted levels too, so that each closing bracket steps back to the right entry
    // of open_.
    size_t depth_ = 0;

    // The index is taken before the push, so it names the lexeme about to be added. The count
    // starts at one and grows with each comma, so a list of two items ends at 2, and an empty list
    // still says 1.
    void open_list(TokKind k) {
        if (depth_ < COUNTED_DEPTH) open_[depth_] = uint32_t(out_.size());
        ++depth_;
        push(k, pos_, 1).items = 1;
        ++pos_;
    }
    // A close without an open is still pushed and leaves the depth at zero. The kinds of the two
    // brackets are not compared, and no error is raised.
    void close_list(TokKind k) {
        if (depth_ > 0) --depth_;
        push(k, pos_, 1);
        ++pos_;
    }
    void comma() {
        // A comma counts for the innermost bracket alone. Semicolons add nothing, so {1,2;3,4}
        // goes from 1 to 3. Commas outside brackets or below the counted depth are pushed without
        // being counted.
        if (depth_ > 0 && depth_ <= COUNTED_DEPTH) ++out_[open_[depth_ - 1]].items;
        push(TokKind::Comma, pos_, 1);
        ++pos_;
    }

    // Every step returns false on a syntax error, left here.
    ParseError error_;

    // Returns false so that a reading can record the error and leave in one statement. It does not
    // move pos_.
    bool fail(size_t at, std::string_view m) {
        error_ = ParseError{uint32_t(at), m};
        return false;
    }

    // The character at `at` and the byte after it.
    char32_t char_at(size_t at, size_t* end = nullptr) const {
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

    // Sets *end past the character even when it is not white space, so a caller may advance to it
    // only on a true result.
    bool white_at(size_t at, size_t* end) const {
        unsigned char c = static_cast<unsigned char>(s_[at]);
        if (c < 0x80) {
            *end = at + 1;
            return c == ' ' || (c >= 0x09 && c <= 0x0D);
        }
        return tavrinel_unicode::props::is_white_space(char_at(at, end));
    }

    // End of the run of word (or sheet-word) characters starting at `at`;
    // `dollar` tells whether the run holds a "$".
    size_t word_end(size_t at, bool allow_dollar, bool* dollar = nullptr) const {
        // An ASCII byte continues the run only if it has a bit in this mask, so without
        // allow_dollar a "$" ends the run. If the first character is no word character, the result
        // equals `at`, which callers read as an empty word.
        const uint8_t accept = allow_dollar ? (SHEET_WORD_BYTE | DOLLAR_BYTE) : SHEET_WORD_BYTE;
        uint8_t seen = 0;
        while (at < s_.size()) {
            unsigned char c = static_cast<unsigned char>(s_[at]);
            if (c < 0x80) {
                uint8_t cls = ASCII_WORD_CLASS[c] & accept;
                if (!cls) break;
                seen |= cls;
                ++at;
            } else {
                size_t e;
                char32_t cp = char_at(at, &e);
                if (!is_sheet_word_char(cp)) break;
                at = e;
            }
        }
        if (dollar) *dollar = seen & DOLLAR_BYTE;
        return at;
    }

    // The reference points into out_ and holds only until the next push. pos_ is left alone, so
    // each caller moves it.
    Lexeme& push(TokKind k, size_t at, size_t len) {
        Lexeme& t = out_.emplace_back();
        t.kind = k;
        t.pos = uint32_t(at);
        t.len = uint32_t(len);
        return t;
    }

    void push_op(size_t at, size_t len) {
        push(TokKind::Op, at, len);
        pos_ = at + len;
    }

    // Inlined into the loop of run(): one call per token is a large share of lexing.
    [[gnu::always_inline]] inline bool next();
    void spaces(size_t start);
    bool string_literal();
    bool quoted_sheet();
    void error_or_spill();
    bool bracket();
    bool number();
    bool row_range();
    bool word();
    bool cell_word();
    std::optional<size_t> brackets_len(size_t at) const;
    // The offset just after the closing mark, and whether a doubled mark was seen.
    std::optional<std::pair<size_t, bool>> quoted(size_t at, char q) const;
};

// Reads one token at pos_, which must be inside the text. On true, one lexeme was pushed and pos_
// has moved past it, so the loop in run() makes progress. On false, error_ has been set.
inline bool Lexer::next() {
    size_t start = pos_;
    switch (LEAD_CLASS[static_cast<unsigned char>(s_[pos_])]) {
        case Lead::White:
            spaces(start);
            return true;
        case Lead::Quote:
            return string_literal();
        case Lead::Apostrophe:
            return quoted_sheet();
        case Lead::Hash:
            error_or_spill();
            return true;
        case Lead::Dollar:
            // A "$" before a digit can only begin a row range such as "$1:$3", as a cell or column
            // has letters next. row_range() records no error itself, so it is set here.
            if (pos_ + 1 < s_.size() && is_digit(s_[pos_ + 1])) {
                if (!row_range()) return fail(start, msg::BAD_REFERENCE);
                return true;
            }
            return word();
        case Lead::Bracket:
            return bracket();
        case Lead::Dot:
            if (pos_ + 1 < s_.size() && is_digit(s_[pos_ + 1])) return number();
            return fail(start, msg::UNEXPECTED_CHAR);
        case Lead::LParen:
            open_list(TokKind::LParen);
            return true;
        case Lead::RParen:
            close_list(TokKind::RParen);
            return true;
        case Lead::LBrace:
            open_list(TokKind::LBrace);
            return true;
        case Lead::RBrace:
            close_list(TokKind::RBrace);
            return true;
        case Lead::Comma:
            comma();
            return true;
        case Lead::Semicolon:
            push(TokKind::Semicolon, start, 1), ++pos_;
            return true;
        case Lead::Op:
            push_op(start, 1);
            return true;
        case Lead::Less: {
            bool two = pos_ + 1 < s_.size() && (s_[pos_ + 1] == '=' || s_[pos_ + 1] == '>');
            push_op(start, two ? 2 : 1);
            return true;
        }
        case Lead::Greater: {
            bool two = pos_ + 1 < s_.size() && s_[pos_ + 1] == '=';
            push_op(start, two ? 2 : 1);
            return true;
        }
        case Lead::Digit:
            // Tried before number(), which would take the "1" of "1:3" as a value and lose the
            // range. On failure row_range() has pushed nothing and left pos_ in place, so number()
            // starts afresh.
            if (row_range()) return true;
            return number();
        case Lead::Letter:
            return word();
        case Lead::NonAscii: {
            char32_t c = char_at(pos_);
            // Spaces beyond ASCII, such as the no-break space, join the same run as ordinary ones,
            // so this test comes before the one for names.
            if (tavrinel_unicode::props::is_white_space(c)) {
                spaces(start);
                return true;
            }
            if (is_name_start(c)) return word();
            return fail(start, msg::UNEXPECTED_CHAR);
        }
        case Lead::Other:
            break;
    }
    return fail(start, msg::UNEXPECTED_CHAR);
}

// A run of white space, one token however long.
void Lexer::spaces(size_t start) {
    size_t e;
    // The result is ignored because next() has already found white space here; only the end of the
    // character is wanted.
    white_at(pos_, &e);
    pos_ = e;
    while (pos_ < s_.size() && white_at(pos_, &e)) pos_ = e;
    push(TokKind::Space, start, pos_ - start);
}

// The mark `q` at `at` opens a quoted run, closed by the next single `q`
// (a doubled mark stands for one).
std::optional<std::pair<size_t, bool>> Lexer::quoted(size_t at, char q) const {
    // Searching bytes is sound in UTF-8, as an ASCII mark never occurs inside a longer sequence.
    // For "a""b" the search stops at offset 2, sees the second mark at 3, goes on from 4 and
    // closes at 5, so the result is 6 and true. An empty pair of marks gives 2 and false.
    bool doubled = false;
    size_t i = at + 1;
    for (;;) {
        size_t close = s_.find(q, i);
        if (close == std::string_view::npos) return std::nullopt;
        if (close + 1 < s_.size() && s_[close + 1] == q) {
            doubled = true;
            i = close + 2;
            continue;
        }
        return std::pair{close + 1, doubled};
    }
}

bool Lexer::string_literal() {
    size_t start = pos_;
    auto q = quoted(start, '"');
    if (!q) return fail(start, msg::UNTERMINATED_STRING);
    // The flag lets text_of copy the body as it is when there is nothing to make single.
    push(TokKind::Text, start, q->first - start).flag = q->second;
    pos_ = q->first;
    return true;
}

bool Lexer::quoted_sheet() {
    size_t start = pos_;
    auto q = quoted(start, '\'');
    if (!q) return fail(start, msg::UNTERMINATED_SHEET);
    // A quoted name is valid only as a sheet qualifier, so the "!" must follow at once, without a
    // space.
    if (q->first >= s_.size() || s_[q->first] != '!') return fail(start, msg::SHEET_NEEDS_BANG);
    // Bit 0 says the name was quoted and bit 1 that it holds a doubled mark; sheet_of reads both.
    // The length takes in the "!".
    push(TokKind::SheetPrefix, start, q->first + 1 - start).flag = uint8_t(1 | (q->second ? 2 : 0));
    pos_ = q->first + 1;
    return true;
}

void Lexer::error_or_spill() {
    size_t start = pos_;
    size_t best = 0;
    size_t best_len = 0;
    for (size_t k = 0; k < std::size(ERROR_LITERALS); ++k) {
        auto lit = ERROR_LITERALS[k];
        // Skips literals that cannot beat the best match or do not fit in the rest of the text.
        // `best` is one-based and is used only when something matched.
        if (lit.size() <= best_len || s_.size() - start < lit.size()) continue;
        if (tavrinel_base::ascii::starts_with_fold(s_.substr(start), lit)) best = k + 1, best_len = lit.size();
    }
    // A "#" that opens no known literal is an operator of its own, so "A1#" becomes a cell and
    // then "#".
    if (best_len == 0) {
        push_op(start, 1);
        return;
    }
    push(TokKind::Error, start, best_len).flag = uint8_t(best);
    pos_ = start + best_len;
}

// The length from the "[" at `at` through its matching "]", with nested brackets counted. An
// apostrophe takes the next character out of the count: in [a']b] the first "]" is skipped and the
// last one closes, giving 6. Returns nothing if the text ends first.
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

bool Lexer::bracket() {
    size_t start = pos_;
    size_t close = s_.find(']', start + 1);
    // Digits in brackets, then a run of sheet characters and "!", make an external sheet prefix,
    // as in "[1]Sheet1!". The run may be empty, so "[1]!" is accepted too. Everything else, "[]"
    // included, is read as a table reference below.
    if (close != std::string_view::npos && close > start + 1) {
        bool digits = true;
        for (size_t i = start + 1; i < close; ++i) digits &= is_digit(s_[i]);
        size_t run = word_end(close + 1, false);
        if (digits && run < s_.size() && s_[run] == '!') {
            push(TokKind::SheetPrefix, start, run + 1 - start);
            pos_ = run + 1;
            return true;
        }
    }
    auto len = brackets_len(start);
    if (!len) return fail(start, msg::UNCLOSED_BRACKET);
    push(TokKind::TableRef, start, *len);
    pos_ = start + *len;
    return true;
}

bool Lexer::number() {
    size_t start = pos_;
    size_t i = start;
    while (i < s_.size() && is_digit(s_[i])) ++i;
    if (i < s_.size() && s_[i] == '.') {
        ++i;
        while (i < s_.size() && is_digit(s_[i])) ++i;
    }
    // Kept because the range check below must weigh the digits of the mantissa apart from those of
    // the exponent.
    size_t mantissa_end = i;
    if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
        size_t j = i + 1;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        // The exponent is taken only if a digit follows. In "2e+" the number ends after "2", and
        // the "e" is left to be read as a word.
        if (j < s_.size() && is_digit(s_[j])) {
            while (j < s_.size() && is_digit(s_[j])) ++j;
            i = j;
        }
    }
    double v = 0;
    auto r = std::from_chars(s_.data() + start, s_.data() + i, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; only too large is refused.
        long magnitude = 0;
        bool seen_point = false, seen_digit = false;
        // from_chars gives the same error for too large and too small, so the decimal size is
        // estimated to tell them apart. "1e400" gives 1 + 400 = 401 and is refused; "0.001e-400"
        // gives -3 - 400 = -403 and becomes zero. Only the sign of the sum is used, and an
        // out-of-range value lies far from zero, so the estimate may be one off.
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
            // Stopping once the value reaches 100000 keeps it below a million, so a very long
            // exponent cannot overflow.
            for (; k < i && exponent < 100000; ++k) exponent = exponent * 10 + (s_[k] - '0');
            if (neg) exponent = -exponent;
        }
        if (magnitude + exponent > 0) return fail(i, msg::NUMBER_RANGE);
        v = 0;
    } else if (r.ec != std::errc() || r.ptr != s_.data() + i) {
        return fail(start, msg::BAD_NUMBER);
    }
    if (std::isinf(v)) return fail(i, msg::NUMBER_RANGE);
    push(TokKind::Number, start, i - start).number = v;
    pos_ = i;
    return true;
}

// Reads "1:3" or "$2:$5" whole, or returns false with nothing pushed, no error set and pos_
// unmoved, so the caller can try another reading. "$2:5" gives the zero-based rows 1, absolute,
// and 4, relative. The two ends are kept in the order written.
bool Lexer::row_range() {
    // A row part: optional "$", one to seven digits (leading zeros allowed), 1..1048576.
    static constexpr size_t max_digits = 7;
    auto row_part = [&](size_t& i, Coord& out) {
        out.absolute = i < s_.size() && s_[i] == '$';
        if (out.absolute) ++i;
        size_t d = i;
        uint32_t v = 0;
        while (i < s_.size() && is_digit(s_[i])) {
            // Seven digits stay below ten million, so v cannot overflow before it is compared with
            // the row limit.
            if (i - d >= max_digits) return false;
            v = v * 10 + uint32_t(s_[i] - '0');
            ++i;
        }
        if (i == d || v < 1 || v > ast::MAX_ROWS) return false;
        out.index = v - 1;
        return true;
    };
    size_t i = pos_;
    Coord first, last;
    if (!row_part(i, first) || i >= s_.size() || s_[i] != ':') return false;
    ++i;
    if (!row_part(i, last)) return false;
    if (i < s_.size()) {
        // What follows may show that the second part is no row. In "1:2.5" the "." continues the
        // word, so the range is refused and the text is read as 1, ":" and 2.5.
        if (s_[i] == '(') return false;
        size_t e;
        if (is_sheet_word_char(char_at(i, &e))) return false;
    }
    Lexeme& t = push(TokKind::Rows, pos_, i - pos_);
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
    uint32_t n = 0;
    for (char ch : w) {
        if (!is_letter(ch)) return std::nullopt;
        // Base 26 with A as 1 and no zero digit: "AB" is 1 * 26 + 2 = 28, so its index is 27. The
        // limit of three letters keeps n small enough not to overflow.
        n = n * 26 + uint32_t((ch | 0x20) - 'a' + 1);
    }
    if (n > ast::MAX_COLS) return std::nullopt;
    c.index = n - 1;
    return c;
}

// Most words are cell addresses such as "B7" or "$AA$12". This reads one in a
// single pass and leaves the word to word()'s general reading whenever the
// byte after it could continue the word or make it a function name or a
// sheet qualifier.
bool Lexer::cell_word() {
    static constexpr size_t max_letters = 3;  // XFD
    static constexpr size_t max_digits = 7;   // 1048576
    const size_t n = s_.size();
    size_t i = pos_;
    Coord row, col;
    if (s_[i] == '$') col.absolute = true, ++i;
    size_t first = i;
    uint32_t c = 0;
    while (i < n && is_letter(s_[i])) {
        // A fourth letter rules out a column, so a longer name such as "TOTAL" is given up early,
        // before anything is pushed.
        if (i - first == max_letters) return false;
        c = c * 26 + uint32_t((s_[i] | 0x20) - 'a' + 1);
        ++i;
    }
    if (i == first || c > ast::MAX_COLS) return false;
    if (i < n && s_[i] == '$') row.absolute = true, ++i;
    // A row starting with "0" is left to the general reading, as is a column without a row, such
    // as the "$A" of "$A:$C".
    if (i >= n || s_[i] < '1' || s_[i] > '9') return false;
    first = i;
    uint32_t r = 0;
    while (i < n && is_digit(s_[i])) {
        if (i - first == max_digits) return false;
        r = r * 10 + uint32_t(s_[i] - '0');
        ++i;
    }
    if (r > ast::MAX_ROWS) return false;
    if (i < n) {
        unsigned char after = static_cast<unsigned char>(s_[i]);
        // "LOG10(" is a function and "A1!" a sheet, though both begin like cells. Bytes from 0x80
        // up are left to word() without decoding them. A ":" may follow, since word() also reads a
        // cell before ":" as a cell.
        if (after >= 0x80 || ASCII_WORD_CLASS[after] || after == '(' || after == '!') return false;
    }
    col.index = c - 1;
    row.index = r - 1;
    Lexeme& t = push(TokKind::Cell, pos_, i - pos_);
    // For a cell, `a` is the row and `b` the column, as in word() below. "B7" gives row 6 and
    // column 1.
    t.a = row;
    t.b = col;
    pos_ = i;
    return true;
}

// Reads the whole word and lets the byte after it decide. The order of the tests carries the
// meaning: function, sheet prefix, cell, column range, table reference, truth value and, last,
// plain name. Moving one can change what a formula means, since "A1!" must be seen as a sheet
// before "A1" is seen as a cell.
bool Lexer::word() {
    if (!plain_ && cell_word()) return true;
    size_t start = pos_;
    bool has_dollar = false;
    size_t end = word_end(start, true, &has_dollar);
    std::string_view w = s_.substr(start, end - start);
    char n = end < s_.size() ? s_[end] : '\0';
    // The "(" is consumed with the name but lies outside the lexeme's length, and no LParen is
    // pushed. The depth is raised here just as in open_list(), because the matching ")" will lower
    // it.
    if (!has_dollar && n == '(') {
        if (depth_ < COUNTED_DEPTH) open_[depth_] = uint32_t(out_.size());
        ++depth_;
        push(TokKind::Func, start, end - start).items = 1;
        pos_ = end + 1;
        return true;
    }
    auto cell = ast::parse_cell(w);
    if (!has_dollar) {
        // A cell address before ":" starts a range, never a sheet span (the
        // printer quotes sheet names that look like cells).
        if (n == ':' && !cell) {
            // Reads "Jan:Mar!" as one prefix over a span of sheets. This comes before the column
            // test, so "A:C!" names two sheets, while "A:C" without the "!" goes on to become
            // columns.
            size_t w2_end = word_end(end + 1, false);
            if (w2_end > end + 1 && w2_end < s_.size() && s_[w2_end] == '!') {
                push(TokKind::SheetPrefix, start, w2_end + 1 - start);
                pos_ = w2_end + 1;
                return true;
            }
        } else if (n == '!') {
            push(TokKind::SheetPrefix, start, end + 1 - start);
            pos_ = end + 1;
            return true;
        }
    }
    if (cell) {
        Lexeme& t = push(TokKind::Cell, start, end - start);
        t.a = cell->row;
        t.b = cell->col;
        pos_ = end;
        return true;
    }
    if (n == ':') {
        if (auto c1 = column_word(w)) {
            size_t w2_end = word_end(end + 1, true);
            auto c2 = column_word(s_.substr(end + 1, w2_end - end - 1));
            // Some function names are also valid columns. In "A:INT(" the letters INT give 6468,
            // within the limit, so the "(" is what keeps the call from being swallowed by a column
            // range.
            if (c2 && !(w2_end < s_.size() && s_[w2_end] == '(')) {
                Lexeme& t = push(TokKind::Cols, start, w2_end - start);
                t.a = *c1;
                t.b = *c2;
                pos_ = w2_end;
                return true;
            }
        }
    }
    // Cells and column ranges have been ruled out by now, and no other kind of word may hold a
    // "$".
    if (has_dollar) return fail(start, msg::BAD_REFERENCE);
    if (n == '[') {
        auto len = brackets_len(end);
        if (!len) return fail(end, msg::UNCLOSED_BRACKET);
        push(TokKind::TableRef, start, end - start + *len);
        pos_ = end + *len;
        return true;
    }
    // Reached only when neither "(" nor "!" follows, so "TRUE()" stays a function call and "TRUE!"
    // a sheet prefix.
    if (tavrinel_base::ascii::equal_fold(w, "TRUE") || tavrinel_base::ascii::equal_fold(w, "FALSE")) {
        push(TokKind::Bool, start, end - start).flag = (w[0] | 0x20) == 't';
        pos_ = end;
        return true;
    }
    // The remaining words are kept as names without checking that they exist; a lone "A" ends here
    // too.
    push(TokKind::Name, start, end - start);
    pos_ = end;
    return true;
}

}  // namespace

// Empties `out` first. After an error it still holds the lexemes read before the failure, so the
// result must be checked before they are used.
std::expected<void, ParseError> lex_into(std::string_view text, std::vector<Lexeme>& out) {
    out.clear();
    return Lexer(text, out, false).run();
}

std::expected<void, ParseError> lex_into_plain(std::string_view text, std::vector<Lexeme>& out) {
    out.clear();
    return Lexer(text, out, true).run();
}

// For Text lexemes only: it drops one byte at each end, the quotes, so the length must be at least
// 2.
std::string text_of(const Lexeme& l, std::string_view text) {
    std::string_view body = text.substr(l.pos + 1, l.len - 2);
    if (!l.flag) return std::string(body);
    return undouble(body, '"');
}

SheetRef sheet_of(const Lexeme& l, std::string_view text) {
    // Without its "!" (and quotes).
    std::string_view body = text.substr(l.pos, l.len - 1);
    SheetRef sheet;
    if (!(l.flag & 1)) {
        // An unquoted prefix starting with "[" comes from bracket(), which has already found the
        // "]", so `close` needs no check here. "[1]Sheet1" splits into "1" and "Sheet1".
        if (body[0] == '[') {
            size_t close = body.find(']');
            sheet.v = SheetRef::External{text_pool::shared(body.substr(1, close - 1)),
                                         text_pool::shared(body.substr(close + 1))};
        } else if (size_t colon = body.find(':'); colon != std::string_view::npos) {
            sheet.v =
                SheetRef::Span{text_pool::shared(body.substr(0, colon)), text_pool::shared(body.substr(colon + 1))};
        } else {
            sheet.v = SheetRef::Named{text_pool::shared(body)};
        }
        return sheet;
    }
    body = body.substr(1, body.size() - 2);
    std::string undone;
    // `undone` is declared outside the branch because `body` views it until the end of the
    // function.
    if (l.flag & 2) body = undone = undouble(body, '\'');
    size_t close = body.find(']');
    // Unlike the unquoted form, a quoted name may hold "[" without "]", so both are tested. The
    // bracket is tried before the colon: '[2]Jan:Mar'! becomes the external part "2" with
    // "Jan:Mar" kept whole as its sheet.
    if (!body.empty() && body[0] == '[' && close != std::string_view::npos) {
        sheet.v =
            SheetRef::External{text_pool::shared(body.substr(1, close - 1)), text_pool::shared(body.substr(close + 1))};
    } else if (size_t colon = body.find(':'); colon != std::string_view::npos) {
        sheet.v = SheetRef::Span{text_pool::shared(body.substr(0, colon)), text_pool::shared(body.substr(colon + 1))};
    } else {
        sheet.v = SheetRef::Named{text_pool::shared(body)};
    }
    return sheet;
}

// Adds to `out` without emptying it. Lexing is finished before the first token is added, so on an
// error `out` is unchanged.
std::expected<void, ParseError> tokenize_into(std::string_view text, std::vector<Tok>& out) {
    // Kept per thread so that its storage is reused from call to call; lex_into empties it each
    // time.
    thread_local std::vector<Lexeme> lexemes;
    if (auto r = lex_into(text, lexemes); !r) return r;
    for (const Lexeme& l : lexemes) {
        Tok& t = out.emplace_back();
        t.kind = l.kind;
        t.pos = l.pos;
        switch (l.kind) {
            case TokKind::Number:
                t.number = l.number;
                break;
            case TokKind::Bool:
                t.flag = l.flag;
                break;
            case TokKind::Error:
                t.error = static_cast<value::ErrorKind>(l.flag);
                break;
            case TokKind::Cell:
            case TokKind::Cols:
            case TokKind::Rows:
                t.a = l.a, t.b = l.b;
                break;
            case TokKind::SheetPrefix:
                t.sheet = sheet_of(l, text);
                break;
            case TokKind::Text:
                t.text = text_of(l, text);
                break;
            case TokKind::Func:
                // Function names are made canonical here, prefixes stripped and letters
                // upper-cased, while names and table references keep the spelling of the source.
                t.text = canonical_function(source_of(l, text));
                break;
            case TokKind::Name:
            case TokKind::TableRef:
            case TokKind::Op:
                t.text.assign(source_of(l, text));
                break;
            default:
                break;
        }
    }
    return {};
}

std::expected<std::vector<Tok>, ParseError> tokenize(std::string_view text) {
    // Starts from an empty vector, since tokenize_into only adds to what it is given.
    std::vector<Tok> out;
    TAVRINEL_TRY(tokenize_into(text, out));
    return out;
}

}  // namespace tavrinel_calc::lexer
