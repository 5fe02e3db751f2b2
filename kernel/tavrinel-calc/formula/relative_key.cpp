#include "tavrinel-calc/formula/relative_key.h"

#include <array>
#include <cstring>
#include <vector>

namespace tavrinel_calc::ast {

namespace {

// What each byte is to the key: looked up once per byte.
enum Kind : std::uint8_t { kPlain, kLetter, kDigit, kOtherName, kDollar, kQuote, kBracket, kMarker };

constexpr std::array<std::uint8_t, 256> kinds() {
    std::array<std::uint8_t, 256> k{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) k[c] = kLetter;
        else if (c >= '0' && c <= '9') k[c] = kDigit;
        else if (c == '_' || c == '.' || c == '\\' || c == '?' || c >= 0x80) k[c] = kOtherName;
        else if (c == '$') k[c] = kDollar;
        else if (c == '"' || c == '\'') k[c] = kQuote;
        else if (c == '[') k[c] = kBracket;
        else if (c == 1) k[c] = kMarker;
    }
    return k;
}
constexpr std::array<std::uint8_t, 256> kKinds = kinds();

std::uint8_t kind(char c) { return kKinds[static_cast<unsigned char>(c)]; }
bool letter(char c) { return kind(c) == kLetter; }
bool digit(char c) { return kind(c) == kDigit; }
// Characters that may continue a name, so a reference-looking run next to
// one is part of that name.
bool name_char(char c) { return kind(c) >= kLetter && kind(c) <= kOtherName; }

// A cell reference as the key holds it: absolute parts as they stand,
// relative ones as offsets from the cell (modulo 2^32).
struct KeyedRef {
    std::size_t end = 0;
    bool col_abs = false;
    bool row_abs = false;
    std::uint32_t col = 0;
    std::uint32_t row = 0;
};

// In the key a reference is \x01, which no keyed text holds, then a fixed
// number of bytes, so that a key reads back one way only.
constexpr std::size_t kKeyedRefBytes = 10;

char* put_reference(char* out, const KeyedRef& r) {
    out[0] = '\x01';
    out[1] = char(r.col_abs | (r.row_abs << 1));
    std::memcpy(out + 2, &r.col, 4);
    std::memcpy(out + 6, &r.row, 4);
    return out + kKeyedRefBytes;
}

// Reads [$]letters[$]digits at i, entered at (row, col).
std::optional<KeyedRef> cell_ref(std::string_view t, std::size_t i, std::uint32_t row, std::uint32_t col) {
    std::size_t p = i;
    bool col_abs = p < t.size() && t[p] == '$';
    if (col_abs) ++p;
    std::size_t l0 = p;
    std::uint32_t c = 0;
    while (p < t.size() && letter(t[p]) && p - l0 < 3) {
        char ch = t[p] >= 'a' ? char(t[p] - 32) : t[p];
        c = c * 26 + std::uint32_t(ch - 'A' + 1);
        ++p;
    }
    if (p == l0) return std::nullopt;
    bool row_abs = p < t.size() && t[p] == '$';
    if (row_abs) ++p;
    std::size_t d0 = p;
    // A leading zero is left to the parser: the key would not tell "A01" from "A1".
    if (p >= t.size() || !digit(t[p]) || t[p] == '0') return std::nullopt;
    std::uint64_t r = 0;
    while (p < t.size() && digit(t[p]) && p - d0 < 8) r = r * 10 + std::uint64_t(t[p++] - '0');
    if (p < t.size() && name_char(t[p])) return std::nullopt;
    if (c == 0 || c > max_cols || r == 0 || r > max_rows) return std::nullopt;
    // A call, a sheet name or a table name, not a reference.
    std::size_t q = p;
    while (q < t.size() && t[q] == ' ') ++q;
    if (q < t.size() && (t[q] == '(' || t[q] == '!' || t[q] == '[')) return std::nullopt;
    return KeyedRef{p, col_abs, row_abs, col_abs ? c - 1 : std::uint32_t(c - 1 - col),
                    row_abs ? std::uint32_t(r - 1) : std::uint32_t(r - 1 - row)};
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
        if (c == '[') ++depth;
        else if (c == ']' && --depth == 0) break;
    }
    return p;
}

}  // namespace

bool relative_key(std::string_view text, std::uint32_t row, std::uint32_t col, RelativeKey& out) {
    // Offsets change the length of references, and the length limit counts
    // the text as written: long texts are keyed by themselves only.
    if (text.size() > 4096) return false;
    out.refs = 0;
    // The key is the text with its cell references rewritten, everything
    // else copied in runs. A reference takes at least two bytes of text.
    out.key.resize(text.size() / 2 * kKeyedRefBytes + text.size() % 2);
    char* w = out.key.data();
    std::size_t copied = 0, i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const std::uint8_t k = kind(c);
        if (k == kPlain) {
            ++i;
            continue;
        }
        if (k == kQuote) {
            i = quoted(text, i, c);
            continue;
        }
        if (k == kBracket) {
            i = bracketed(text, i);
            continue;
        }
        if (k == kMarker) return false;
        if ((k == kLetter || k == kDollar) && (i == 0 || !name_char(text[i - 1]))) {
            if (auto ref = cell_ref(text, i, row, col)) {
                std::memcpy(w, text.data() + copied, i - copied);
                w = put_reference(w + (i - copied), *ref);
                ++out.refs;
                i = copied = ref->end;
                continue;
            }
        } else if (k == kDollar) {
            ++i;
            continue;
        }
        // The rest of a name (or number) run.
        std::size_t p = i + 1;
        while (p < text.size() && name_char(text[p])) ++p;
        i = p;
    }
    std::memcpy(w, text.data() + copied, text.size() - copied);
    w += text.size() - copied;
    out.key.resize(std::size_t(w - out.key.data()));
    return true;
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
            if (ref.kind == RefKind::Cell) out.corners += 1;
            else if (ref.kind == RefKind::Area) out.corners += 2;
            else if (moving) out.unkeyed = true;
            out.relative |= moving;
        } else if (e.is<Expr::Name>()) {
            out.foreign = true;
        } else if (auto* c = e.as<Expr::Call>()) {
            std::string_view f = c->func.name.view();
            if (!c->func.id || f == "LAMBDA" || f == "LET" || f == "INDIRECT") out.foreign = true;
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
