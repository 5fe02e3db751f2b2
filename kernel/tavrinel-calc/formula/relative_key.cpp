#include "tavrinel-calc/formula/relative_key.h"

#include <array>
#include <cstring>
#include <vector>

#include "tavrinel-calc/formula/adjust.h"

namespace tavrinel_calc::ast {

namespace {

// What each byte is to the key: looked up once per byte.
enum Kind : std::uint8_t { PLAIN, LETTER, DIGIT, OTHER_NAME, DOLLAR, QUOTE, BRACKET, MARKER };

constexpr std::array<std::uint8_t, 256> kinds() {
    std::array<std::uint8_t, 256> k{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            k[c] = LETTER;
        else if (c >= '0' && c <= '9')
            k[c] = DIGIT;
        else if (c == '_' || c == '.' || c == '\\' || c == '?' || c >= 0x80)
            k[c] = OTHER_NAME;
        else if (c == '$')
            k[c] = DOLLAR;
        else if (c == '"' || c == '\'')
            k[c] = QUOTE;
        else if (c == '[')
            k[c] = BRACKET;
        else if (c == 1)
            k[c] = MARKER;
    }
    return k;
}
constexpr std::array<std::uint8_t, 256> KINDS = kinds();

std::uint8_t kind(char c) {
    return KINDS[static_cast<unsigned char>(c)];
}
bool letter(char c) {
    return kind(c) == LETTER;
}
bool digit(char c) {
    return kind(c) == DIGIT;
}
// Characters that may continue a name, so a reference-looking run next to
// one is part of that name.
bool name_char(char c) {
    return kind(c) >= LETTER && kind(c) <= OTHER_NAME;
}

// A cell reference as the key holds it: absolute parts as they stand,
// relative ones as offsets from the cell (modulo 2^32).
struct KeyedRef {
    std::size_t length = 0;
    bool col_abs = false;
    bool row_abs = false;
    std::uint32_t col = 0;
    std::uint32_t row = 0;
};

// In the key a reference is \x01, which no keyed text holds, then a fixed
// number of bytes, so that a key reads back one way only.
constexpr std::size_t KEYED_REF_BYTES = 10;

char* put_reference(char* out, const KeyedRef& r) {
    out[0] = '\x01';
    out[1] = char(r.col_abs | (r.row_abs << 1));
    std::memcpy(out + 2, &r.col, 4);
    std::memcpy(out + 6, &r.row, 4);
    return out + KEYED_REF_BYTES;
}

// Reads [$]letters[$]digits at `at` (before `end`), entered at (row, col).
std::optional<KeyedRef> cell_ref(const char* at, const char* end, std::uint32_t row, std::uint32_t col) {
    const char* p = at;
    const bool col_abs = *p == '$';
    p += col_abs;
    const char* letters = p;
    std::uint32_t c = 0;
    while (p < end && p - letters < 3 && letter(*p)) c = c * 26 + std::uint32_t((*p++ | 0x20) - 'a' + 1);
    if (p == letters || p >= end) return std::nullopt;
    const bool row_abs = *p == '$';
    p += row_abs;
    // A leading zero is left to the parser: the key would not tell "A01" from "A1".
    if (p >= end || !digit(*p) || *p == '0') return std::nullopt;
    const char* digits = p;
    std::uint32_t r = 0;
    while (p < end && p - digits < 8 && digit(*p)) r = r * 10 + std::uint32_t(*p++ - '0');
    if (p < end && name_char(*p)) return std::nullopt;
    if (c == 0 || c > MAX_COLS || r == 0 || r > MAX_ROWS) return std::nullopt;
    // A call, a sheet name or a table name, not a reference.
    const char* q = p;
    while (q < end && *q == ' ') ++q;
    if (q < end && (*q == '(' || *q == '!' || *q == '[')) return std::nullopt;
    return KeyedRef{std::size_t(p - at), col_abs, row_abs, col_abs ? c - 1 : c - 1 - col,
                    row_abs ? r - 1 : r - 1 - row};
}

// Short runs are the rule between references: copied byte by byte.
char* copy_run(char* out, const char* from, std::size_t n) {
    if (n > 16) return static_cast<char*>(std::memcpy(out, from, n)) + n;
    for (std::size_t k = 0; k < n; ++k) out[k] = from[k];
    return out + n;
}

// The end of a quoted run (text, sheet name) starting at i, doubled quotes included.
std::size_t quoted(std::string_view t, std::size_t i, char q) {
    std::size_t p = i + 1;
    while (p < t.size()) {
        if (t[p] == q) {
            if (p + 1 < t.size() && t[p + 1] == q) {
                p += 2;
                continue;
            }
            return p + 1;
        }
        ++p;
    }
    return p;
}

// The end of a bracketed run (table or book part) starting at i, nested brackets included.
std::size_t bracketed(std::string_view t, std::size_t i) {
    std::size_t p = i, depth = 0;
    while (p < t.size()) {
        char c = t[p++];
        if (c == '[')
            ++depth;
        else if (c == ']' && --depth == 0)
            break;
    }
    return p;
}

}  // namespace

namespace {

// Writes the key of `text` to `w`; none when the text holds the marker.
std::optional<std::size_t> write_key(std::string_view text, std::uint32_t row, std::uint32_t col, char* const start,
                                     std::uint32_t& refs) {
    char* w = start;
    std::size_t copied = 0, i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const std::uint8_t k = kind(c);
        if (k == PLAIN) {
            ++i;
            continue;
        }
        if (k == QUOTE) {
            i = quoted(text, i, c);
            continue;
        }
        if (k == BRACKET) {
            i = bracketed(text, i);
            continue;
        }
        if (k == MARKER) return std::nullopt;
        if ((k == LETTER || k == DOLLAR) && (i == 0 || !name_char(text[i - 1]))) {
            if (auto ref = cell_ref(text.data() + i, text.data() + text.size(), row, col)) {
                w = put_reference(copy_run(w, text.data() + copied, i - copied), *ref);
                ++refs;
                i = copied = i + ref->length;
                continue;
            }
        } else if (k == DOLLAR) {
            ++i;
            continue;
        }
        // The rest of a name (or number) run.
        std::size_t p = i + 1;
        while (p < text.size() && name_char(text[p])) ++p;
        i = p;
    }
    w = copy_run(w, text.data() + copied, text.size() - copied);
    return std::size_t(w - start);
}

}  // namespace

bool relative_key(std::string_view text, std::uint32_t row, std::uint32_t col, RelativeKey& out) {
    // Offsets change the length of references, and the length limit counts
    // the text as written: long texts are keyed by themselves only.
    if (text.size() > 4096) return false;
    out.refs = 0;
    // The key is the text with its cell references rewritten, everything
    // else copied in runs. A reference takes at least two bytes of text.
    bool keyed = true;
    out.key.resize_and_overwrite(text.size() / 2 * KEYED_REF_BYTES + text.size() % 2, [&](char* buf, std::size_t) {
        auto n = write_key(text, row, col, buf, out.refs);
        keyed = n.has_value();
        return n.value_or(0);
    });
    return keyed;
}

RefCensus ref_census(const Expr& root) {
    RefCensus out;
    std::vector<const Expr*> work{&root};
    while (!work.empty()) {
        const Expr& e = *work.back();
        work.pop_back();
        if (auto* r = e.as<Expr::Ref>()) {
            const Reference& ref = r->ref;
            bool moving = !ref.row1.absolute || !ref.row2.absolute || !ref.col1.absolute || !ref.col2.absolute;
            if (ref.kind == RefKind::Cell)
                out.corners += 1;
            else if (ref.kind == RefKind::Area)
                out.corners += 2;
            else if (moving)
                out.unkeyed = true;
            out.relative |= moving;
        } else if (e.is<Expr::Name>()) {
            out.foreign = true;
        } else if (auto* c = e.as<Expr::Call>()) {
            if (evaluates_trees(c->func)) out.foreign = true;
            for (const Expr& a : c->args) work.push_back(&a);
        } else if (auto* ap = e.as<Expr::Apply>()) {
            out.foreign = true;
            work.push_back(ap->callee.get());
            for (const Expr& a : ap->args) work.push_back(&a);
        } else if (auto* u = e.as<Expr::Unary>()) {
            work.push_back(u->operand.get());
        } else if (auto* b = e.as<Expr::Binary>()) {
            work.push_back(b->left.get());
            work.push_back(b->right.get());
        } else if (auto* im = e.as<Expr::Implicit>()) {
            work.push_back(im->operand.get());
        } else if (auto* sp = e.as<Expr::Spill>()) {
            work.push_back(sp->operand.get());
        } else if (auto* p = e.as<Expr::Paren>()) {
            work.push_back(p->operand.get());
        } else if (auto* un = e.as<Expr::Union>()) {
            for (const Expr& a : un->items) work.push_back(&a);
        }
    }
    return out;
}

}  // namespace tavrinel_calc::ast
