/*
 * Reads one JSON document in a single forward pass by recursive descent, and writes string
 * literals. `parse` checks the size and hands the bytes to a Parser, whose shared state is the
 * cursor `pos_`: the methods that read a construct start at its first byte and, on success, leave
 * the cursor just past its last. The first error ends the reading and travels back up through
 * `std::expected`. The resulting Value tree owns its text, so it may outlive the input.
 */
#include "tavrinel-net/json.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_net::json {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
using tavrinel_base::ascii::hex_digit;
using tavrinel_base::ascii::is_digit;

// Holds only a view, so the bytes must outlive the parser. `pos_` never passes `s_.size()`,
// because it is advanced only over bytes already seen to exist; `s_.substr(pos_, n)` therefore
// cannot throw and `s_.size() - pos_` cannot wrap.
class Parser {
  public:
    explicit Parser(std::string_view bytes) : s_(bytes) {}

    std::expected<Value, JsonError> document() {
        skip_space();
        auto v = value(0);
        if (!v) return v;
        skip_space();
        // A second value is refused, not ignored: "1 2" fails at byte 2.
        if (pos_ < s_.size()) return fail("trailing data");
        return v;
    }

  private:
    std::unexpected<JsonError> fail(const char* message) const { return fail_at(message, pos_); }
    static std::unexpected<JsonError> fail_at(const char* message, std::size_t at) {
        return std::unexpected(JsonError{message, at});
    }
    bool at_end() const { return pos_ >= s_.size(); }
    void skip_space() {
        while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
    }

    // Chooses the reader by the first byte, so callers skip whitespace beforehand. `depth` is the
    // nesting of this value; the test comes before any recursion, so arrays may nest 33 deep
    // (depths 0 to 32), while an element inside the innermost would have depth 33 and is refused.
    std::expected<Value, JsonError> value(std::size_t depth) {
        if (depth >= MAX_DEPTH) return fail("nesting too deep");
        if (at_end()) return fail("unexpected end");
        const char c = s_[pos_];
        if (c == '"') {
            auto text = string();
            // The error is wrapped anew because `string` returns a different `expected` type from
            // this method.
            if (!text) return std::unexpected(text.error());
            return Value{std::move(*text)};
        }
        if (c == '-' || is_digit(c)) return number();
        if (c == '[') return array(depth);
        if (c == '{') return object(depth);
        // Words are matched as prefixes, without a look at the byte that follows. The caller
        // catches leftovers: a document "truex" yields `true` here and then fails in `document`
        // with "trailing data" at byte 4.
        for (const auto& [word, literal] : {std::pair<std::string_view, int>{"true", 1}, {"false", 0}, {"null", 2}}) {
            if (s_.substr(pos_, word.size()) == word) {
                pos_ += word.size();
                if (literal == 2) return Value{Null{}};
                return Value{literal == 1};
            }
        }
        return fail("unexpected character");
    }

    // Walks the grammar only to find where the number ends; nothing is converted, so no range or
    // precision is lost. The caller has seen '-' or a digit at `pos_`.
    std::expected<Value, JsonError> number() {
        const std::size_t start = pos_;
        if (s_[pos_] == '-') ++pos_;
        // A leading zero stands alone: for "01" the number ends after "0" and the caller then
        // fails on the "1".
        if (!at_end() && s_[pos_] == '0') {
            ++pos_;
        } else {
            if (at_end() || !is_digit(s_[pos_])) return fail("bad number");
            while (!at_end() && is_digit(s_[pos_])) ++pos_;
        }
        if (!at_end() && s_[pos_] == '.') {
            ++pos_;
            if (at_end() || !is_digit(s_[pos_])) return fail("bad fraction");
            while (!at_end() && is_digit(s_[pos_])) ++pos_;
        }
        if (!at_end() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (!at_end() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (at_end() || !is_digit(s_[pos_])) return fail("bad exponent");
            while (!at_end() && is_digit(s_[pos_])) ++pos_;
        }
        return Value{Number{std::string(s_.substr(start, pos_ - start))}};
    }

    // Four hexadecimal digits after "\u"; pos_ is at the first of them.
    std::expected<std::uint32_t, JsonError> hex4() {
        // Tested up front so that the loop may index four bytes without further checks.
        if (s_.size() - pos_ < 4) return fail("short \\u escape");
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hex_digit(s_[pos_ + i]);
            // `pos_` has not moved yet, so the error points to the first of the four digits,
            // whichever one was bad.
            if (d < 0) return fail("bad \\u escape");
            unit = unit * 16 + static_cast<std::uint32_t>(d);
        }
        pos_ += 4;
        return unit;
    }

    // Decodes the literal at `pos_` for both string values and object keys. Runs of plain bytes
    // are copied whole, escapes one by one, and the result is checked as UTF-8 once at the end.
    std::expected<std::string, JsonError> string() {
        ++pos_;  // the opening quotation mark
        std::string out;
        for (;;) {
            if (at_end()) return fail("unterminated string");
            // Unsigned, because where `char` is signed the bytes from 0x80 up would be negative
            // and pass for control characters below.
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                break;
            }
            if (c < 0x20) return fail_at("control character in string", pos_ + 1);
            if (c != '\\') {
                // Plain bytes up to the next one that needs a look.
                const std::size_t from = pos_;
                // Takes at least one byte, since `c` has just passed the same three tests, so the
                // outer loop always advances. The byte that stops the run is left for the outer
                // loop to judge.
                while (pos_ < s_.size()) {
                    const auto b = static_cast<unsigned char>(s_[pos_]);
                    if (b == '"' || b == '\\' || b < 0x20) break;
                    ++pos_;
                }
                out.append(s_.substr(from, pos_ - from));
                continue;
            }
            ++pos_;
            if (at_end()) return fail("unterminated escape");
            const char e = s_[pos_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    auto unit = hex4();
                    if (!unit) return std::unexpected(unit.error());
                    char32_t cp = *unit;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (s_.substr(pos_, 2) != "\\u") return fail("lone surrogate");
                        pos_ += 2;
                        auto low = hex4();
                        if (!low) return std::unexpected(low.error());
                        if (*low < 0xDC00 || *low > 0xDFFF) return fail("bad surrogate pair");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("bad code point");
                    }
                    tavrinel_unicode::utf::append_utf8(out, cp);
                    break;
                }
                default:
                    return fail("bad escape");
            }
        }
        // Raw bytes were copied unchecked, so this is where malformed input is caught. The
        // position reported is the one after the closing quotation mark.
        if (!tavrinel_unicode::utf::valid_utf8(out)) return fail("invalid UTF-8");
        return out;
    }

    // The empty array is settled before the loop, so within the loop a value must follow every
    // comma: "[1,]" fails in `value` with "unexpected character" at the bracket.
    std::expected<Value, JsonError> array(std::size_t depth) {
        ++pos_;
        Array items;
        skip_space();
        if (!at_end() && s_[pos_] == ']') {
            ++pos_;
            return Value{std::move(items)};
        }
        for (;;) {
            skip_space();
            auto item = value(depth + 1);
            if (!item) return item;
            items.push_back(std::move(*item));
            skip_space();
            if (!at_end() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (!at_end() && s_[pos_] == ']') {
                ++pos_;
                return Value{std::move(items)};
            }
            return fail("expected ',' or ']'");
        }
    }

    // As in `array`, only the first position may close the object: after a comma a key is
    // required, so `{"a":1,}` fails with "expected key".
    std::expected<Value, JsonError> object(std::size_t depth) {
        ++pos_;
        Object members;
        skip_space();
        if (at_end()) return fail("expected key");
        if (s_[pos_] == '}') {
            ++pos_;
            return Value{std::move(members)};
        }
        for (;;) {
            skip_space();
            if (at_end() || s_[pos_] != '"') return fail("expected key");
            auto key = string();
            if (!key) return std::unexpected(key.error());
            skip_space();
            if (at_end() || s_[pos_] != ':') return fail("expected ':'");
            ++pos_;
            skip_space();
            auto member = value(depth + 1);
            if (!member) return member;
            if (!members.try_emplace(std::move(*key), std::move(*member)).second) return fail("duplicate key");
            skip_space();
            if (!at_end() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (!at_end() && s_[pos_] == '}') {
                ++pos_;
                return Value{std::move(members)};
            }
            return fail("expected ',' or '}'");
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

// Null both for a value that is no object and for an absent key. The pointer refers into this
// value and is good only while the member stays in place. The map's transparent comparison lets
// the view be looked up without building a string.
const Value* Value::get(std::string_view key) const {
    const Object* members = as_object();
    if (!members) return nullptr;
    const auto it = members->find(key);
    return it == members->end() ? nullptr : &it->second;
}

// Works on the source text, so "-0", "1.0" and "1e3" give nothing even though they are whole
// numbers.
std::optional<std::uint64_t> Value::as_u64() const {
    const Number* n = std::get_if<Number>(&v);
    if (!n || n->text.empty()) return std::nullopt;
    std::uint64_t out = 0;
    for (const char c : n->text) {
        if (!is_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so `out * 10 + d` cannot wrap. With `out` at
        // 1844674407370955161 a final 5 passes and gives 2^64 - 1; for a final 6 the limit drops
        // to 1844674407370955160 and the number is refused.
        if (out > (UINT64_MAX - d) / 10) return std::nullopt;
        out = out * 10 + d;
    }
    return out;
}

std::string JsonError::display() const {
    return std::string("JSON: ") + message + " at byte " + std::to_string(position);
}

std::expected<Value, JsonError> parse(std::string_view bytes) {
    // Exactly MAX_DOCUMENT_BYTES is still accepted.
    if (bytes.size() > MAX_DOCUMENT_BYTES) return std::unexpected(JsonError{"document too large", 0});
    return Parser(bytes).document();
}

// Escapes only what JSON demands: the quotation mark, the backslash and the bytes below 0x20.
// Everything else, '/' and multibyte sequences included, is copied as it is; the text is not
// checked for UTF-8 here.
std::string quote(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (b < 0x20) {
                    out += "\\u00";
                    out += HEX[b >> 4];
                    out += HEX[b & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace tavrinel_net::json
