#include "tavrinel-calc/formula/relative_key.h"

#include <charconv>
#include <vector>

namespace tavrinel_calc::ast {

namespace {

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
// Characters that may continue a name, so a reference-looking run next to
// one is part of that name.
bool name_char(char c) {
    return letter(c) || digit(c) || c == '_' || c == '.' || c == '\\' || c == '?' || static_cast<unsigned char>(c) >= 0x80;
}

void put_number(std::string& out, std::int64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Reads [$]letters[$]digits at i; on success appends its offset form to out
// and returns the position after it.
std::optional<std::size_t> cell_ref(std::string_view t, std::size_t i, std::uint32_t row, std::uint32_t col,
                                    std::string& out) {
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
    out += '\x01';
    if (col_abs) out += '$', put_number(out, c - 1);
    else put_number(out, std::int64_t(c - 1) - std::int64_t(col));
    out += ',';
    if (row_abs) out += '$', put_number(out, std::int64_t(r - 1));
    else put_number(out, std::int64_t(r - 1) - std::int64_t(row));
    out += '\x01';
    return p;
}

// Copies a quoted run (text, sheet name) with its doubled quotes.
std::size_t quoted(std::string_view t, std::size_t i, char q, std::string& out) {
    std::size_t p = i + 1;
    while (p < t.size()) {
        if (t[p] == q) {
            if (p + 1 < t.size() && t[p + 1] == q) {
                p += 2;
                continue;
            }
            ++p;
            break;
        }
        ++p;
    }
    out.append(t.substr(i, p - i));
    return p;
}

// Copies a bracketed run (table or book part), nested brackets included.
std::size_t bracketed(std::string_view t, std::size_t i, std::string& out) {
    std::size_t p = i, depth = 0;
    while (p < t.size()) {
        char c = t[p++];
        if (c == '[') ++depth;
        else if (c == ']' && --depth == 0) break;
    }
    out.append(t.substr(i, p - i));
    return p;
}

}  // namespace

std::optional<RelativeKey> relative_key(std::string_view text, std::uint32_t row, std::uint32_t col) {
    // Offsets change the length of references, and the length limit counts
    // the text as written: long texts are keyed by themselves only.
    if (text.size() > 4096) return std::nullopt;
    RelativeKey k;
    k.key.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            i = quoted(text, i, c, k.key);
        } else if (c == '[') {
            i = bracketed(text, i, k.key);
        } else if (c == '\x01') {
            return std::nullopt;
        } else if ((letter(c) || c == '$') && (i == 0 || !name_char(text[i - 1]))) {
            if (auto end = cell_ref(text, i, row, col, k.key)) {
                ++k.refs;
                i = *end;
                continue;
            }
            std::size_t p = i + 1;
            while (p < text.size() && name_char(text[p])) ++p;
            k.key.append(text.substr(i, p - i));
            i = p;
        } else if (name_char(c)) {
            std::size_t p = i + 1;
            while (p < text.size() && name_char(text[p])) ++p;
            k.key.append(text.substr(i, p - i));
            i = p;
        } else {
            k.key += c;
            ++i;
        }
    }
    return k;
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
