// INDIRECT: a reference from its text, in A1 or R1C1 notation.
#include <charconv>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/functions/lookup/lookup.h"

namespace tavrinel_calc::functions::lookup {

namespace {

using value::ErrorKind;
using value::Value;

// One R or C part: "[n]" relative, digits absolute, anything else the current index.
bool coord(std::string_view& s, std::uint32_t current, std::uint32_t& out) {
    // The result for a part with no number: in "RC5" the row stays the current one.
    out = current;
    if (!s.empty() && s[0] == '[') {
        auto close = s.find(']');
        if (close == std::string_view::npos) return false;
        std::string_view num = s.substr(1, close - 1);
        // from_chars does not accept a leading plus sign.
        if (!num.empty() && num[0] == '+') num.remove_prefix(1);
        std::int64_t d = 0;
        auto r = std::from_chars(num.data(), num.data() + num.size(), d);
        if (num.empty() || r.ec != std::errc() || r.ptr != num.data() + num.size()) return false;
        // Summed in 64 bits so that a negative result shows: index 2 with "[-5]" gives -3 and
        // fails instead of wrapping.
        std::int64_t v = std::int64_t(current) + d;
        if (v < 0 || v > std::int64_t(UINT32_MAX)) return false;
        out = std::uint32_t(v);
        s.remove_prefix(close + 1);
        return true;
    }
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    // Nothing is consumed here; the caller checks what follows.
    if (n == 0) return true;
    std::uint32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + n, v);
    // Written numbers count from one and indexes from zero, so "3" gives 2. Zero and numbers too
    // large for 32 bits fail.
    if (r.ec != std::errc() || v < 1) return false;
    out = v - 1;
    s.remove_prefix(n);
    return true;
}

// Rewrites each corner as A1 text, where row and col are the zero-based position that relative
// parts count from. An empty string reports failure. From row 4 and column 2, "R[-1]C5" gives r =
// 3 and c = 4, hence "E4".
std::string r1c1_to_a1(std::string_view text, std::uint32_t row, std::uint32_t col) {
    std::string out;
    // The last "!" ends the sheet prefix, which is copied unchanged and so keeps its case.
    auto bang = text.rfind('!');
    if (bang != std::string_view::npos) {
        out.append(text.substr(0, bang + 1));
        text.remove_prefix(bang + 1);
    }
    bool first = true;
    while (true) {
        auto colon = text.find(':');
        std::string part = tavrinel_base::ascii::to_upper(text.substr(0, colon));
        std::string_view p = part;
        if (p.empty() || p[0] != 'R') return {};
        p.remove_prefix(1);
        std::uint32_t r = 0, c = 0;
        if (!coord(p, row, r) || p.empty() || p[0] != 'C') return {};
        p.remove_prefix(1);
        // Text left over after the column part makes the whole reference invalid.
        if (!coord(p, col, c) || !p.empty()) return {};
        if (!first) out.push_back(':');
        first = false;
        ast::append_col_name(out, c);
        // Widened before adding one, since r can be the largest 32-bit value.
        out.append(std::to_string(std::uint64_t(r) + 1));
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    return out;
}

}  // namespace

eval::Ev indirect(eval::Eval& ev, std::span<const ast::Expr> args) {
    TAVRINEL_LET(text, coerce::to_text(ev.scalar(args[0])));
    bool a1 = true;
    if (args.size() > 1 && !args[1].is<ast::Expr::Missing>()) {
        TAVRINEL_LET(b, coerce::to_bool(ev.scalar(args[1])));
        a1 = b;
    }
    std::string source = a1 ? std::string(text.view()) : r1c1_to_a1(text.view(), ev.row, ev.col);
    auto parsed = parser::parse_root(source, false);
    // Catches blank text and a failed R1C1 conversion as well as a parse error.
    if (!parsed || source.empty()) return eval::Ev(ErrorKind::Ref);
    const ast::Expr& e = *parsed;
    if (e.is<ast::Expr::Ref>()) return ev.eval(e);
    if (auto* b = e.as<ast::Expr::Binary>(); b && b->op == ast::BinOp::Range) return ev.eval(e);
    if (e.is<ast::Expr::Name>()) {
        // A name counts only when it leads to cells; one that yields a plain value falls through
        // to #REF!.
        eval::Ev r = ev.eval(e);
        if (r.is_areas()) return r;
    }
    return eval::Ev(ErrorKind::Ref);
}

}  // namespace tavrinel_calc::functions::lookup
