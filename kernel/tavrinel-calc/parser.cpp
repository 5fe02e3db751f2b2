/*
 * Builds an expression tree from formula text by precedence climbing. The text is tokenized first;
 * then one routine reads an operand and keeps folding in the operators that follow, as long as
 * they bind at least as tightly as its caller asks, and it calls itself for right operands,
 * arguments and parentheses. Subtrees travel with their depth, and a node that would exceed the
 * nesting limit is refused. All parsing methods share one token index, and the first error ends
 * the parse.
 */
#include "tavrinel-calc/parser.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "tavrinel-calc/functions.h"
#include "tavrinel-calc/print.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::parser {

using ast::BinOp;
using ast::Box;
using ast::Expr;
using ast::SharedText;
using lexer::Tok;
using lexer::TokKind;

// Returns a view into `name`, so the result lives no longer than the text passed in. "_XLPM.x"
// gives "x", while a bare "_xlpm." comes back unchanged instead of as an empty name.
std::string_view strip_param_prefix(std::string_view name) {
    static constexpr std::string_view prefix = "_xlpm.";
    if (name.size() <= prefix.size()) return name;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
        if (c != prefix[i]) return name;
    }
    return name.substr(prefix.size());
}

namespace {

// A parsed subtree with its depth in snapshot levels.
struct Node {
    Expr e;
    // Plain operands have depth 0 and a wrapping node adds one. Array constants start at 2.
    uint32_t depth = 0;
};

using Result = std::expected<Node, ParseError>;

// `left` is compared with the caller's minimum, and `right` becomes the minimum for the right
// operand. Since right is left plus one, equal operators group to the left: in "1-2-3" the operand
// after the first '-' is read with minimum 4, stops at the second '-' with level 3, and gives
// (1-2)-3.
struct BinInfo {
    BinOp op;
    int left;
    int right;
};

// Higher levels bind tighter. '^' groups to the left like the rest, so "2^3^2" is (2^3)^2.
// Operators handled elsewhere, such as '@' and '#', give nothing.
std::optional<BinInfo> binary_op(std::string_view t) {
    if (t.size() == 1) {
        switch (t[0]) {
            case '=': return BinInfo{BinOp::Eq, 1, 2};
            case '<': return BinInfo{BinOp::Lt, 1, 2};
            case '>': return BinInfo{BinOp::Gt, 1, 2};
            case '&': return BinInfo{BinOp::Concat, 2, 3};
            case '+': return BinInfo{BinOp::Add, 3, 4};
            case '-': return BinInfo{BinOp::Sub, 3, 4};
            case '*': return BinInfo{BinOp::Mul, 4, 5};
            case '/': return BinInfo{BinOp::Div, 4, 5};
            case '^': return BinInfo{BinOp::Pow, 5, 6};
            case ':': return BinInfo{BinOp::Range, 10, 11};
            default: return std::nullopt;
        }
    }
    if (t == "<>") return BinInfo{BinOp::Ne, 1, 2};
    if (t == "<=") return BinInfo{BinOp::Le, 1, 2};
    if (t == ">=") return BinInfo{BinOp::Ge, 1, 2};
    return std::nullopt;
}

// Intersection sits just under ':' at 10, so "A1 B1:B3" intersects A1 with the whole range B1:B3.
constexpr int isect_left = 9;
constexpr int isect_right = 10;
constexpr int percent_level = 6;
// Above '^' and '%', so a sign takes its operand first: "-2^2" is (-2)^2 and "-2%" is (-2)%. It is
// below ':', so "-A1:B2" negates the whole range.
constexpr int prefix_level = 7;

// A space is an operator only before a token that can begin a reference. Numbers, texts and
// operators are absent, so the space in "A1 + 2" is mere layout.
bool starts_intersection_operand(TokKind k) {
    switch (k) {
        case TokKind::Cell: case TokKind::Cols: case TokKind::Rows: case TokKind::SheetPrefix:
        case TokKind::Name: case TokKind::Func: case TokKind::TableRef: case TokKind::LParen:
            return true;
        default:
            return false;
    }
}

class Parser {
public:
    // Keeps a reference to the tokens, which must stay unchanged until root() returns.
    explicit Parser(const std::vector<Tok>& toks) : t_(toks) {}

    std::expected<Expr, ParseError> root(bool names);

private:
    const std::vector<Tok>& t_;
    size_t i_ = 0;
    // Number of expr() calls now active. It limits the recursion while descending, before any node
    // exists whose depth could be checked.
    uint32_t nest_ = 0;

    bool at_end() const { return i_ >= t_.size(); }
    // No bounds check: callers must rule out at_end() first.
    const Tok& peek() const { return t_[i_]; }
    bool peek_is(TokKind k) const { return i_ < t_.size() && t_[i_].kind == k; }
    void skip_spaces() {
        while (i_ < t_.size() && t_[i_].kind == TokKind::Space) ++i_;
    }
    // The offset of the next token, or just after the last one at the end.
    uint32_t here() const {
        if (i_ < t_.size()) return t_[i_].pos;
        return t_.empty() ? 0 : t_.back().pos + 1;
    }
    std::unexpected<ParseError> fail(std::string_view m) const { return fail_at(here(), m); }
    static std::unexpected<ParseError> fail_at(uint32_t pos, std::string_view m) {
        return std::unexpected(ParseError{pos, m});
    }
    // A node one level above its deepest operand, refused beyond the limit.
    std::expected<uint32_t, ParseError> above(uint32_t child_depth, uint32_t levels, uint32_t pos) const {
        uint32_t d = child_depth + levels;
        if (d > max_nesting) return fail_at(pos, msg::too_deep);
        return d;
    }

    Result expr(int min);
    Result expr_guarded(int min);
    Result prefix();
    Result cell_or_area();
    Result sheet_item(const Tok& prefix_tok);
    Result paren(uint32_t open_pos);
    Result array_constant(uint32_t open_pos);
    std::expected<std::pair<std::vector<Expr>, uint32_t>, ParseError> args();
    std::expected<std::pair<std::vector<Expr>, uint32_t>, ParseError> union_items(Node first);
};

// Parses one complete expression and requires that no tokens remain. With `names` set, a comma at
// the top level joins the items into a union; otherwise it is reported as trailing input.
std::expected<Expr, ParseError> Parser::root(bool names) {
    skip_spaces();
    if (at_end()) return fail(msg::empty_formula);
    auto first = expr(0);
    if (!first) return std::unexpected(first.error());
    skip_spaces();
    Expr result = std::move(first->e);
    if (names && peek_is(TokKind::Comma)) {
        uint32_t pos = here();
        auto items = union_items(Node{std::move(result), first->depth});
        if (!items) return std::unexpected(items.error());
        // The depth value itself is not needed any more, but the union still has to pass the
        // nesting limit.
        if (auto d = above(items->second, 1, pos); !d) return std::unexpected(d.error());
        result = Expr::Union{std::move(items->first)};
    }
    // Catches text that no operator connects: in "1 2" the space is no intersection because a
    // number follows, so the loop stops at the 2 and the error points there.
    if (!at_end()) return fail(msg::trailing_input);
    return result;
}

// Further comma-separated items after `first`; the deepest item's depth.
std::expected<std::pair<std::vector<Expr>, uint32_t>, ParseError> Parser::union_items(Node first) {
    // Called with the index on the first comma. Unlike args(), an item may not be empty: in
    // "A1,,B1" the second comma is reported as an unexpected token.
    std::vector<Expr> items;
    uint32_t deepest = first.depth;
    items.push_back(std::move(first.e));
    while (peek_is(TokKind::Comma)) {
        ++i_;
        auto item = expr(0);
        if (!item) return std::unexpected(item.error());
        deepest = std::max(deepest, item->depth);
        items.push_back(std::move(item->e));
        skip_spaces();
    }
    return std::pair{std::move(items), deepest};
}

Result Parser::expr(int min) {
    // Every nested call becomes at least one level of the tree, so this bounds
    // the recursion; the slack of two covers a merged "A1 : B2" at the limit.
    if (++nest_ > max_nesting + 2) return fail(msg::too_deep);
    auto r = expr_guarded(min);
    --nest_;
    return r;
}

// `l` holds the tree built so far and grows leftwards with each turn. Breaking out leaves the
// current token unread, so the caller that asked for a higher minimum can take the operator
// itself.
Result Parser::expr_guarded(int min) {
    auto left = prefix();
    if (!left) return left;
    Node l = std::move(*left);
    for (;;) {
        if (peek_is(TokKind::Space)) {
            // Looks past the spaces without moving i_. If the intersection binds too loosely for
            // this level, the spaces must still be there for the outer loop, or the operator would
            // vanish.
            size_t after = i_;
            while (after < t_.size() && t_[after].kind == TokKind::Space) ++after;
            if (after < t_.size() && starts_intersection_operand(t_[after].kind)) {
                if (min > isect_left) break;
                i_ = after;
                uint32_t pos = t_[after].pos;
                auto r = expr(isect_right);
                if (!r) return r;
                auto d = above(std::max(l.depth, r->depth), 1, pos);
                if (!d) return std::unexpected(d.error());
                l = Node{Expr::Binary{BinOp::Isect, Box(std::move(l.e)), Box(std::move(r->e))}, *d};
                continue;
            }
            // These spaces have no meaning, so they are skipped and the token after them is judged
            // as usual.
            i_ = after;
        }
        if (at_end()) break;
        const Tok& tok = peek();
        // There is no test against min, so a spill mark attaches to the nearest operand however
        // tightly the caller binds.
        if (tok.kind == TokKind::Op && tok.text == "#") {
            ++i_;
            auto d = above(l.depth, 1, tok.pos);
            if (!d) return std::unexpected(d.error());
            l = Node{Expr::Spill{Box(std::move(l.e))}, *d};
            continue;
        }
        if (tok.kind == TokKind::Op && tok.text == "%") {
            if (min > percent_level) break;
            ++i_;
            auto d = above(l.depth, 1, tok.pos);
            if (!d) return std::unexpected(d.error());
            l = Node{Expr::Unary{ast::UnOp::Percent, Box(std::move(l.e))}, *d};
            continue;
        }
        // A second argument list calls the result of the first, as in LAMBDA(x,x+1)(5). The index
        // moves past the '(' because args() expects to start behind it. With a space before the
        // '(' the intersection branch above has already claimed it.
        if (tok.kind == TokKind::LParen &&
            (l.e.is<Expr::Call>() || l.e.is<Expr::Apply>() || l.e.is<Expr::Paren>())) {
            uint32_t pos = tok.pos;
            ++i_;
            auto a = args();
            if (!a) return std::unexpected(a.error());
            auto d = above(std::max(l.depth, a->second), 1, pos);
            if (!d) return std::unexpected(d.error());
            l = Node{Expr::Apply{Box(std::move(l.e)), std::move(a->first)}, *d};
            continue;
        }
        if (tok.kind != TokKind::Op) break;
        auto info = binary_op(tok.text);
        // An operator below the minimum belongs to an outer call and stays unread.
        if (!info || info->left < min) break;
        uint32_t pos = tok.pos;
        ++i_;
        auto r = expr(info->right);
        if (!r) return r;
        if (info->op == BinOp::Range) {
            auto* lr = l.e.as<Expr::Ref>();
            auto* rr = r->e.as<Expr::Ref>();
            // Joins two single cells into one area, which covers "A1 : B2" with spaces and
            // "S!A1:S!B2" with the sheet repeated. A right side without its own sheet takes the
            // left one. With differing sheets, or when one side is already an area as in
            // "A1:B2:C3", an ordinary range node is built instead.
            if (lr && rr && lr->ref.kind == ast::RefKind::Cell && rr->ref.kind == ast::RefKind::Cell &&
                (rr->ref.sheet.is_own() || rr->ref.sheet == lr->ref.sheet)) {
                lr->ref.row2 = rr->ref.row1;
                lr->ref.col2 = rr->ref.col1;
                lr->ref.kind = ast::RefKind::Area;
                // The merged area is still a single operand, so l.depth stays as it was.
                continue;
            }
        }
        auto d = above(std::max(l.depth, r->depth), 1, pos);
        if (!d) return std::unexpected(d.error());
        l = Node{Expr::Binary{info->op, Box(std::move(l.e)), Box(std::move(r->e))}, *d};
    }
    return l;
}

// Relies on prefix() having stepped past the Cell token, which is why that token is at i_ - 1.
// Only a colon and cell directly adjacent are taken here; a form with spaces is merged in
// expr_guarded(). The corners keep the order in which they were written.
Result Parser::cell_or_area() {
    const Tok& c = t_[i_ - 1];
    ast::Reference ref = ast::cell_ref(c.a, c.b);
    if (i_ + 1 < t_.size() && t_[i_].kind == TokKind::Op && t_[i_].text == ":" &&
        t_[i_ + 1].kind == TokKind::Cell) {
        const Tok& c2 = t_[i_ + 1];
        ref.row2 = c2.a;
        ref.col2 = c2.b;
        ref.kind = ast::RefKind::Area;
        i_ += 2;
    }
    return Node{Expr::Ref{std::move(ref)}, 0};
}

// Reads one operand together with any sign or '@' in front of it. The token is consumed first and
// put back on failure, so that the error points at it.
Result Parser::prefix() {
    skip_spaces();
    if (at_end()) return fail(msg::expected_value);
    const Tok& tok = t_[i_++];
    switch (tok.kind) {
        case TokKind::Number: return Node{Expr::Number{tok.number}, 0};
        case TokKind::Text: return Node{Expr::Text{SharedText(tok.text)}, 0};
        case TokKind::Bool: return Node{Expr::Bool{tok.flag}, 0};
        case TokKind::Error: return Node{Expr::Error{tok.error}, 0};
        case TokKind::Cell: return cell_or_area();
        case TokKind::Cols:
            // Whole columns are stored as a rectangle from the first row to the last, with both
            // row ends absolute. Rows does the same with the columns.
            return Node{Expr::Ref{ast::Reference{{}, {0, true}, tok.a, {ast::max_rows - 1, true}, tok.b,
                                                 ast::RefKind::Cols}},
                        0};
        case TokKind::Rows:
            return Node{Expr::Ref{ast::Reference{{}, tok.a, {0, true}, tok.b, {ast::max_cols - 1, true},
                                                 ast::RefKind::Rows}},
                        0};
        case TokKind::SheetPrefix: return sheet_item(tok);
        case TokKind::Name:
            return Node{Expr::Name{{}, SharedText(strip_param_prefix(tok.text))}, 0};
        case TokKind::TableRef: return Node{Expr::TableRef{SharedText(tok.text)}, 0};
        case TokKind::Func: {
            auto a = args();
            if (!a) return std::unexpected(a.error());
            auto d = above(a->second, 1, tok.pos);
            if (!d) return std::unexpected(d.error());
            // A known function gets its id and the shared spelling of its name. An unknown one is
            // no error: it keeps its own text and an empty id.
            auto id = functions::id_of(tok.text);
            SharedText name = id ? functions::shared_name(*id) : SharedText(tok.text);
            return Node{Expr::Call{ast::Func{std::move(name), id}, std::move(a->first)}, *d};
        }
        case TokKind::Op:
            if (tok.text == "-" || tok.text == "+" || tok.text == "@") {
                // The operand is read by expr(), so signs can follow one another, as in "--1", and
                // each adds one level of depth.
                auto x = expr(prefix_level);
                if (!x) return x;
                auto d = above(x->depth, 1, tok.pos);
                if (!d) return std::unexpected(d.error());
                if (tok.text == "@") return Node{Expr::Implicit{Box(std::move(x->e))}, *d};
                auto op = tok.text == "-" ? ast::UnOp::Neg : ast::UnOp::Plus;
                return Node{Expr::Unary{op, Box(std::move(x->e))}, *d};
            }
            break;
        case TokKind::LParen: return paren(tok.pos);
        case TokKind::LBrace: return array_constant(tok.pos);
        default: break;
    }
    --i_;
    return fail(msg::unexpected_token);
}

// Reads what follows a sheet prefix, with the index on that token. Spaces are not skipped, so a
// gap after the '!' is an error.
Result Parser::sheet_item(const Tok& p) {
    if (at_end()) return fail(msg::expected_ref_after_sheet);
    const Tok& tok = t_[i_];
    switch (tok.kind) {
        case TokKind::Cell:
        case TokKind::Cols:
        case TokKind::Rows: {
            auto r = prefix();
            if (!r) return r;
            // prefix() returns a Ref for these three kinds, so the pointer cannot be null. Setting
            // the sheet afterwards covers both corners of an area, because a reference holds one
            // sheet.
            r->e.as<Expr::Ref>()->ref.sheet = p.sheet;
            return r;
        }
        case TokKind::Name:
            ++i_;
            return Node{Expr::Name{p.sheet, SharedText(strip_param_prefix(tok.text))}, 0};
        case TokKind::Func: {
            ++i_;
            auto a = args();
            if (!a) return std::unexpected(a.error());
            auto d = above(a->second, 1, tok.pos);
            if (!d) return std::unexpected(d.error());
            // A function behind a sheet is stored under its full text, prefix included, and always
            // without an id, even if the bare name is a known function.
            std::string name = print::sheet_prefix(p.sheet);
            name += tok.text;
            return Node{Expr::Call{ast::Func{SharedText(std::move(name)), std::nullopt}, std::move(a->first)}, *d};
        }
        case TokKind::Error:
            ++i_;
            // The sheet is dropped here: "S!#REF!" gives the plain error value.
            return Node{Expr::Error{tok.error}, 0};
        default: return fail(msg::expected_ref_after_sheet);
    }
}

// Called after the '('. The parentheses stay in the tree as a node, and expr_guarded() depends on
// that to recognise a call on a parenthesised expression. In "(A1,B1)" the union has depth 1 and
// the Paren around it depth 2.
Result Parser::paren(uint32_t open_pos) {
    auto inner = expr(0);
    if (!inner) return inner;
    skip_spaces();
    Node e = std::move(*inner);
    if (peek_is(TokKind::Comma)) {
        uint32_t pos = here();
        auto items = union_items(std::move(e));
        if (!items) return std::unexpected(items.error());
        auto d = above(items->second, 1, pos);
        if (!d) return std::unexpected(d.error());
        e = Node{Expr::Union{std::move(items->first)}, *d};
    }
    if (!peek_is(TokKind::RParen)) return fail(msg::expected_rparen);
    ++i_;
    auto d = above(e.depth, 1, open_pos);
    if (!d) return std::unexpected(d.error());
    return Node{Expr::Paren{Box(std::move(e.e))}, *d};
}

// Starts behind the '(' and consumes the matching ')'. Returns the arguments with the depth of the
// deepest one, or 0 if there are none.
std::expected<std::pair<std::vector<Expr>, uint32_t>, ParseError> Parser::args() {
    std::vector<Expr> list;
    uint32_t deepest = 0;
    skip_spaces();
    // Handled on its own so that "F()" has no arguments; the loop below would record one missing
    // argument.
    if (peek_is(TokKind::RParen)) {
        ++i_;
        return std::pair{std::move(list), deepest};
    }
    for (;;) {
        skip_spaces();
        // An empty place counts as an argument: "F(1,)" gives two, the second Missing, and "F(,)"
        // gives two Missing ones. The separator stays unread for the check further down.
        if (peek_is(TokKind::Comma) || peek_is(TokKind::RParen)) {
            list.emplace_back(Expr::Missing{});
        } else {
            auto a = expr(0);
            if (!a) return std::unexpected(a.error());
            deepest = std::max(deepest, a->depth);
            list.push_back(std::move(a->e));
        }
        skip_spaces();
        if (at_end()) return fail(msg::expected_comma_or_rparen);
        TokKind k = peek().kind;
        if (k == TokKind::Comma) {
            ++i_;
            continue;
        }
        if (k == TokKind::RParen) {
            ++i_;
            return std::pair{std::move(list), deepest};
        }
        return fail(msg::expected_comma_or_rparen);
    }
}

// Collects constants row by row into one flat list: "{1,2;3,4}" gives 1, 2, 3, 4 with row lengths
// 2 and 2. An empty "{}" is refused, since a constant is required first.
Result Parser::array_constant(uint32_t open_pos) {
    std::vector<value::Value> values;
    size_t cols = 0, rows = 1, in_row = 0;
    std::vector<size_t> row_lengths;
    for (;;) {
        skip_spaces();
        char sign = 0;
        // A sign is allowed because negative numbers arrive as two tokens. '+' is accepted and
        // ignored before any constant, while '-' is valid only before a number.
        if (!at_end() && peek().kind == TokKind::Op && (peek().text == "+" || peek().text == "-")) {
            sign = peek().text[0];
            ++i_;
            skip_spaces();
        }
        if (at_end()) return fail(msg::array_constants);
        const Tok& tok = peek();
        switch (tok.kind) {
            case TokKind::Number:
                values.emplace_back(sign == '-' ? -tok.number : tok.number);
                break;
            case TokKind::Text:
                if (sign == '-') return fail(msg::array_constants);
                values.push_back(value::Value::text(std::string_view(tok.text)));
                break;
            case TokKind::Bool:
                if (sign == '-') return fail(msg::array_constants);
                values.push_back(value::Value::boolean(tok.flag));
                break;
            case TokKind::Error:
                if (sign == '-') return fail(msg::array_constants);
                values.emplace_back(tok.error);
                break;
            default: return fail(msg::array_constants);
        }
        ++i_;
        ++in_row;
        skip_spaces();
        if (at_end()) return fail(msg::expected_array_separator);
        TokKind k = peek().kind;
        ++i_;
        if (k == TokKind::Comma) continue;
        if (k == TokKind::Semicolon || k == TokKind::RBrace) {
            row_lengths.push_back(in_row);
            in_row = 0;
            if (k == TokKind::RBrace) break;
            ++rows;
            continue;
        }
        // The index was moved on before the token was classified; stepping back makes the error
        // point at the wrong separator.
        --i_;
        return fail(msg::expected_array_separator);
    }
    // The loop is left only through '}', which records a row first, so there is at least one
    // entry. All rows must be as long as the first, because the array stores just one column
    // count.
    cols = row_lengths[0];
    for (size_t n : row_lengths)
        if (n != cols) return fail(msg::ragged_array);
    // An array constant counts as two levels although it contains no nested expressions.
    auto d = above(0, 2, open_pos);
    if (!d) return std::unexpected(d.error());
    auto array = std::make_shared<const value::Array>(std::move(values), rows, cols);
    return Node{Expr::Array{std::move(array)}, *d};
}

}  // namespace

std::expected<Expr, ParseError> parse_root(std::string_view text, bool names) {
    bool eq = !text.empty() && text[0] == '=';
    if (eq) text.remove_prefix(1);
    // One buffer per thread is reused, so its capacity carries over between formulas. It must be
    // cleared because tokenize_into() appends. The parser reads straight from it, so nothing
    // reached from root() may call parse_root() again on the same thread.
    thread_local std::vector<Tok> tokens;
    tokens.clear();
    if (auto r = lexer::tokenize_into(text, tokens); !r) {
        ParseError e = r.error();
        if (eq) ++e.pos;
        return std::unexpected(e);
    }
    return Parser(tokens).root(names);
}

}  // namespace tavrinel_calc::parser
