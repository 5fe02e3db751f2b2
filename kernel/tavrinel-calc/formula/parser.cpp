/*
 * Turns formula text into a syntax tree by precedence climbing over a flat token list. parse_root
 * drops one leading "=", checks the length, lexes into a per-thread buffer and runs a Parser over
 * it. There, prefix reads one operand, and expr_guarded keeps wrapping it in postfix, call and
 * binary nodes while the operators bind tightly enough, recursing through expr for right operands.
 * The steps share the token index, the nesting count and the error slot, so a failure has to
 * travel straight up as false.
 */
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-base/ascii.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "tavrinel-calc/formula/function_ids.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-calc/formula/text_pool.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::parser {

using ast::BinOp;
using ast::Box;
using ast::Expr;
using ast::SharedText;
using lexer::Lexeme;
using lexer::TokKind;

// The result is a view into the caller's bytes, so it lives no longer than they do. One prefix is
// removed at most: "_xlpm.x" gives "x", while a bare "_xlpm." comes back whole, so the name never
// becomes empty here.
std::string_view strip_param_prefix(std::string_view name) {
    static constexpr std::string_view prefix = "_xlpm.";
    if (name.size() <= prefix.size() || !tavrinel_base::ascii::starts_with_fold(name, prefix)) return name;
    return name.substr(prefix.size());
}

namespace {

// Binding powers of an infix operator. It continues an expression while `left` is at least the
// caller's `min`, and its right operand is read with `min` set to `right`. Since `right` is `left`
// + 1 throughout, equal operators group to the left: in 2^3^2 the operand after the first "^" is
// read at 6, the second "^" has only 5, and the result is (2^3)^2.
struct BinInfo {
    BinOp op;
    int left;
    int right;
};

// Gives nothing for "#", "%" and "@": the first two are postfix and handled in expr_guarded, the
// last is a prefix handled in prefix().
std::optional<BinInfo> binary_op(std::string_view t) {
    if (t.size() == 1) {
        switch (t[0]) {
            case '=':
                return BinInfo{BinOp::Eq, 1, 2};
            case '<':
                return BinInfo{BinOp::Lt, 1, 2};
            case '>':
                return BinInfo{BinOp::Gt, 1, 2};
            case '&':
                return BinInfo{BinOp::Concat, 2, 3};
            case '+':
                return BinInfo{BinOp::Add, 3, 4};
            case '-':
                return BinInfo{BinOp::Sub, 3, 4};
            case '*':
                return BinInfo{BinOp::Mul, 4, 5};
            case '/':
                return BinInfo{BinOp::Div, 4, 5};
            case '^':
                return BinInfo{BinOp::Pow, 5, 6};
            case ':':
                return BinInfo{BinOp::Range, 10, 11};
            default:
                return std::nullopt;
        }
    }
    if (t == "<>") return BinInfo{BinOp::Ne, 1, 2};
    if (t == "<=") return BinInfo{BinOp::Le, 1, 2};
    if (t == ">=") return BinInfo{BinOp::Ge, 1, 2};
    return std::nullopt;
}

// These share one scale with the table above, so changing a number here can regroup formulas.
// Percent at 6 beats "^" at 5, so 2^50% is 2^(50%). Prefix signs at 7 beat both, so -2^2 is
// (-2)^2. Intersection at 9 sits just under ":" at 10, so a range is complete before it is
// intersected.
constexpr int ISECT_LEFT = 9;
constexpr int ISECT_RIGHT = 10;
constexpr int PERCENT_LEVEL = 6;
constexpr int PREFIX_LEVEL = 7;

// Tells a space that means intersection from one that is mere layout. Literals are left out, so "1
// 2" does not join and ends as trailing input.
bool starts_intersection_operand(TokKind k) {
    switch (k) {
        case TokKind::Cell:
        case TokKind::Cols:
        case TokKind::Rows:
        case TokKind::SheetPrefix:
        case TokKind::Name:
        case TokKind::Func:
        case TokKind::TableRef:
        case TokKind::LParen:
            return true;
        default:
            return false;
    }
}

// The canonical name of a called word, and its id when it is a built-in function.
ast::Func function_of(std::string_view word) {
    // Built-in names are short ASCII words without a prefix; they are
    // upper-cased on the stack and need no text of their own.
    static constexpr size_t short_word = 32;
    // `word` must not be empty, as its first character is read here. A leading underscore may
    // start a storage prefix, which only canonical_function strips, so such words take the slower
    // path.
    if (word.size() <= short_word && word[0] != '_') {
        char upper[short_word];
        bool ascii = true;
        for (size_t i = 0; i < word.size(); ++i) {
            char c = word[i];
            ascii &= static_cast<unsigned char>(c) < 0x80;
            upper[i] = tavrinel_base::ascii::upper(c);
        }
        // One byte of 0x80 or above discards the stack copy, because ASCII upper-casing would
        // leave such letters unchanged.
        if (ascii) {
            std::string_view name(upper, word.size());
            if (auto id = function_ids::id_of(name)) return ast::Func{function_ids::shared_name(*id), id};
            // An unknown function is no syntax error: the call keeps its upper-cased name and
            // carries no id.
            return ast::Func{SharedText(name), std::nullopt};
        }
    }
    std::string name = lexer::canonical_function(word);
    auto id = function_ids::id_of(name);
    // The lookup is finished before `name` is moved from, and the move happens only when no
    // built-in matched.
    return ast::Func{id ? function_ids::shared_name(*id) : SharedText(std::move(name)), id};
}

// Every step builds its node in the slot the caller hands it (a list element
// or a freshly allocated box), so a subtree is never moved on its way up; a
// step that fails leaves its error in the parser and returns false. `depth`
// receives the subtree's depth in snapshot levels.
class Parser {
  public:
    Parser(const std::vector<Lexeme>& toks, std::string_view text) : t_(toks), s_(text) {}

    std::expected<Expr, ParseError> root(bool names);

  private:
    using Slot = std::unique_ptr<Expr>;

    // A span, not the vector: its size is read at every step, without a division.
    std::span<const Lexeme> t_;
    // The text the token offsets index, already without its leading "=".
    std::string_view s_;
    // The next unread token; steps move it back only to make an error point at the token that
    // caused it.
    size_t i_ = 0;
    // Counts the expr calls in progress on the way down, before any node exists, whereas the
    // `depth` results measure finished subtrees on the way up. Both are needed: one bounds the
    // stack, the other the tree.
    uint32_t nest_ = 0;
    // Meaningful only after a step has returned false.
    ParseError error_;

    bool at_end() const { return i_ >= t_.size(); }
    const Lexeme& peek() const { return t_[i_]; }
    std::string_view source(const Lexeme& t) const { return lexer::source_of(t, s_); }
    bool is_op(const Lexeme& t, std::string_view op) const { return t.kind == TokKind::Op && source(t) == op; }
    bool peek_is(TokKind k) const { return i_ < t_.size() && t_[i_].kind == k; }
    void skip_spaces() {
        while (i_ < t_.size() && t_[i_].kind == TokKind::Space) ++i_;
    }
    // The offset of the next token, or just after the last one at the end.
    uint32_t here() const {
        if (i_ < t_.size()) return t_[i_].pos;
        return t_.empty() ? 0 : t_.back().pos + 1;
    }
    bool fail(std::string_view m) { return fail_at(here(), m); }
    bool fail_at(uint32_t pos, std::string_view m) {
        error_ = ParseError{pos, m};
        return false;
    }
    // A node `levels` above its deepest operand, refused beyond the limit.
    bool above(uint32_t child_depth, uint32_t levels, uint32_t pos, uint32_t& depth) {
        depth = child_depth + levels;
        // A depth of exactly 400 passes and 401 is refused.
        if (depth > MAX_NESTING) return fail_at(pos, msg::TOO_DEEP);
        return true;
    }
    // `out`, moved to the heap as the operand of the node about to replace it.
    static Box boxed(Expr& out) { return Box(std::make_unique<Expr>(std::move(out))); }

    // Reads as much as binds at `min` or tighter and leaves i_ at the first token it cannot use.
    // Judging that token is up to the caller, which is how commas and closing brackets end an
    // operand without being known here.
    bool expr(int min, Expr& out, uint32_t& depth);
    bool expr_guarded(int min, Expr& out, uint32_t& depth);
    bool binary(const BinInfo& info, uint32_t pos, Expr& out, uint32_t& depth);
    bool prefix(Expr& out, uint32_t& depth);
    bool operand(int min, Slot& slot, uint32_t& depth);
    void cell_or_area(const Lexeme& c, Expr& out);
    bool sheet_item(const Lexeme& prefix_tok, Expr& out, uint32_t& depth);
    bool paren(uint32_t open_pos, Expr& out, uint32_t& depth);
    bool array_constant(uint32_t open_pos, Expr& out, uint32_t& depth);
    bool args(uint32_t items_hint, std::vector<Expr>& list, uint32_t& deepest);
    bool union_items(std::vector<Expr>& items, uint32_t& deepest);
};

std::expected<Expr, ParseError> Parser::root(bool names) {
    skip_spaces();
    if (at_end()) return std::unexpected(ParseError{here(), msg::EMPTY_FORMULA});
    Expr result;
    uint32_t depth = 0;
    if (!expr(0, result, depth)) return std::unexpected(error_);
    skip_spaces();
    // Only names and print areas get a union without parentheses. Otherwise the comma stays unread
    // and the check below reports it as trailing input.
    if (names && peek_is(TokKind::Comma)) {
        uint32_t pos = here();
        std::vector<Expr> items;
        items.push_back(std::move(result));
        uint32_t deepest = depth;
        if (!union_items(items, deepest)) return std::unexpected(error_);
        if (!above(deepest, 1, pos, depth)) return std::unexpected(error_);
        // `result` was moved into `items` above, so replacing its node loses nothing.
        result.node.emplace<Expr::Union>(Expr::Union{std::move(items)});
    }
    if (!at_end()) return std::unexpected(ParseError{here(), msg::TRAILING_INPUT});
    return result;
}

// Further comma-separated items after those in `items`; `deepest` grows to
// the deepest item's depth.
bool Parser::union_items(std::vector<Expr>& items, uint32_t& deepest) {
    while (peek_is(TokKind::Comma)) {
        ++i_;
        uint32_t d = 0;
        // The item is parsed directly in its list element. The nested parse never touches `items`,
        // so the reference stays valid until the next emplace_back.
        if (!expr(0, items.emplace_back(), d)) return false;
        deepest = std::max(deepest, d);
        skip_spaces();
    }
    return true;
}

// The 403rd call in progress is refused. That early return leaves the count raised, which does no
// harm because a failure ends the whole parse.
bool Parser::expr(int min, Expr& out, uint32_t& depth) {
    // Every nested call becomes at least one level of the tree, so this bounds
    // the recursion; the slack of two covers a merged "A1 : B2" at the limit.
    if (++nest_ > MAX_NESTING + 2) return fail(msg::TOO_DEEP);
    bool ok = expr_guarded(min, out, depth);
    --nest_;
    return ok;
}

// A fresh box in `slot` holding the operand read at binding power `min`.
bool Parser::operand(int min, Slot& slot, uint32_t& depth) {
    slot = std::make_unique<Expr>();
    return expr(min, *slot, depth);
}

// Traced on 1+2*3 with `min` 0: prefix reads 1, "+" has left power 3 and reads its right side at
// 4, where "*" with 4 still qualifies, so 2*3 is built first and then added to 1.
bool Parser::expr_guarded(int min, Expr& out, uint32_t& depth) {
    if (!prefix(out, depth)) return false;
    for (;;) {
        if (peek_is(TokKind::Space)) {
            size_t after = i_;
            while (after < t_.size() && t_[after].kind == TokKind::Space) ++after;
            if (after < t_.size() && starts_intersection_operand(t_[after].kind)) {
                // i_ still points at the space, so the outer loop sees it again and builds the
                // intersection there. In A1:INDEX(B1:B9,1) C1 the right side of ":" is read at 11,
                // stops at the space, and the whole range is then intersected with C1.
                if (min > ISECT_LEFT) break;
                i_ = after;
                // There is no operator token to blame if the tree gets too deep, so the position
                // is that of the right operand.
                if (!binary(BinInfo{BinOp::Isect, ISECT_LEFT, ISECT_RIGHT}, t_[after].pos, out, depth)) return false;
                continue;
            }
            i_ = after;
        }
        if (at_end()) break;
        const Lexeme& tok = peek();
        // No comparison with `min`: "#" binds tighter than everything else, so -A1# negates the
        // spilled range.
        if (is_op(tok, "#")) {
            ++i_;
            if (!above(depth, 1, tok.pos, depth)) return false;
            // boxed(out) runs while the argument is being built, before emplace destroys the old
            // node. Letting emplace construct from `out` directly would read a destroyed value.
            out.node.emplace<Expr::Spill>(Expr::Spill{boxed(out)});
            continue;
        }
        if (is_op(tok, "%")) {
            if (min > PERCENT_LEVEL) break;
            ++i_;
            if (!above(depth, 1, tok.pos, depth)) return false;
            out.node.emplace<Expr::Unary>(Expr::Unary{ast::UnOp::Percent, boxed(out)});
            continue;
        }
        // Calls a computed function, as in LAMBDA(x,x+1)(2). The parenthesis must follow without a
        // space, since the space branch above would already have taken it as an intersection.
        // After other operands, as in 5(2), the loop simply stops.
        if (tok.kind == TokKind::LParen && (out.is<Expr::Call>() || out.is<Expr::Apply>() || out.is<Expr::Paren>())) {
            uint32_t pos = tok.pos;
            ++i_;
            std::vector<Expr> list;
            uint32_t deepest = 0;
            if (!args(tok.items, list, deepest)) return false;
            if (!above(std::max(depth, deepest), 1, pos, depth)) return false;
            out.node.emplace<Expr::Apply>(Expr::Apply{boxed(out), std::move(list)});
            continue;
        }
        if (tok.kind != TokKind::Op) break;
        auto info = binary_op(source(tok));
        if (!info || info->left < min) break;
        uint32_t pos = tok.pos;
        ++i_;
        if (!binary(*info, pos, out, depth)) return false;
    }
    return true;
}

// The right operand of `info` and the node joining it to `out`.
bool Parser::binary(const BinInfo& info, uint32_t pos, Expr& out, uint32_t& depth) {
    Slot right;
    uint32_t right_depth = 0;
    if (!operand(info.right, right, right_depth)) return false;
    // Two single cells become one Area reference instead of a Range node, and `depth` stays that
    // of the left cell. This catches forms cell_or_area does not, such as "A1 : B2" or
    // Sheet1!A1:Sheet1!B2. A right cell on a different sheet keeps the Range node.
    if (info.op == BinOp::Range) {
        auto* lr = out.as<Expr::Ref>();
        auto* rr = right->as<Expr::Ref>();
        if (lr && rr && lr->ref.kind == ast::RefKind::Cell && rr->ref.kind == ast::RefKind::Cell &&
            (rr->ref.sheet.is_own() || rr->ref.sheet == lr->ref.sheet)) {
            lr->ref.row2 = rr->ref.row1;
            lr->ref.col2 = rr->ref.col1;
            lr->ref.kind = ast::RefKind::Area;
            return true;
        }
    }
    // A left operand that continues a flat chain (A1+A2+...) is no level of nesting.
    auto* chain = out.as<Expr::Binary>();
    // In A1+A2+A3 the first "+" gives depth 1 and the second keeps it at 1, so long sums do not
    // hit the limit. A parenthesised left side is a Paren node, not a Binary, and does count.
    uint32_t left = chain && ast::precedence(chain->op) >= ast::precedence(info.op) ? depth : depth + 1;
    depth = std::max(left, right_depth + 1);
    if (depth > MAX_NESTING) return fail_at(pos, msg::TOO_DEEP);
    out.node.emplace<Expr::Binary>(Expr::Binary{info.op, boxed(out), Box(std::move(right))});
    return true;
}

// Expects i_ just past the first cell. An unspaced A1:B2 is joined here by looking two tokens
// ahead, without recursion or a second node. The corners are kept in the order written.
void Parser::cell_or_area(const Lexeme& c, Expr& out) {
    ast::Reference ref = ast::cell_ref(c.a, c.b);
    if (i_ + 1 < t_.size() && is_op(t_[i_], ":") && t_[i_ + 1].kind == TokKind::Cell) {
        const Lexeme& c2 = t_[i_ + 1];
        ref.row2 = c2.a;
        ref.col2 = c2.b;
        ref.kind = ast::RefKind::Area;
        i_ += 2;
    }
    out.node.emplace<Expr::Ref>(Expr::Ref{std::move(ref)});
}

bool Parser::prefix(Expr& out, uint32_t& depth) {
    skip_spaces();
    if (at_end()) return fail(msg::EXPECTED_VALUE);
    const Lexeme& tok = t_[i_++];
    depth = 0;
    switch (tok.kind) {
        case TokKind::Number:
            out.node.emplace<Expr::Number>(Expr::Number{tok.number});
            return true;
        case TokKind::Text: {
            // The token includes its quotes, hence one byte off each end. Only text with doubled
            // quotes needs a rebuilt string.
            std::string_view body = source(tok).substr(1, tok.len - 2);
            SharedText t = tok.flag ? text_pool::shared(lexer::text_of(tok, s_)) : text_pool::shared(body);
            out.node.emplace<Expr::Text>(Expr::Text{std::move(t)});
            return true;
        }
        case TokKind::Bool:
            out.node.emplace<Expr::Bool>(Expr::Bool{tok.flag != 0});
            return true;
        case TokKind::Error:
            out.node.emplace<Expr::Error>(Expr::Error{static_cast<value::ErrorKind>(tok.flag)});
            return true;
        case TokKind::Cell:
            cell_or_area(tok, out);
            return true;
        case TokKind::Cols:
            // A column reference spans the full height, zero-based rows 0 to MAX_ROWS - 1; Rows
            // below does the same across the columns.
            out.node.emplace<Expr::Ref>(
                Expr::Ref{ast::Reference{{}, {0, true}, tok.a, {ast::MAX_ROWS - 1, true}, tok.b, ast::RefKind::Cols}});
            return true;
        case TokKind::Rows:
            out.node.emplace<Expr::Ref>(
                Expr::Ref{ast::Reference{{}, tok.a, {0, true}, tok.b, {ast::MAX_COLS - 1, true}, ast::RefKind::Rows}});
            return true;
        case TokKind::SheetPrefix:
            return sheet_item(tok, out, depth);
        case TokKind::Name:
            out.node.emplace<Expr::Name>(Expr::Name{{}, text_pool::shared(strip_param_prefix(source(tok)))});
            return true;
        case TokKind::TableRef:
            out.node.emplace<Expr::TableRef>(Expr::TableRef{text_pool::shared(source(tok))});
            return true;
        case TokKind::Func: {
            std::vector<Expr> list;
            uint32_t deepest = 0;
            // The Func token stands for the name and its opening parenthesis, so args begins at
            // the first argument.
            if (!args(tok.items, list, deepest)) return false;
            if (!above(deepest, 1, tok.pos, depth)) return false;
            out.node.emplace<Expr::Call>(Expr::Call{function_of(source(tok)), std::move(list)});
            return true;
        }
        case TokKind::Op:
            if (is_op(tok, "-") || is_op(tok, "+") || is_op(tok, "@")) {
                Slot x;
                uint32_t d = 0;
                // Read at 7, the operand leaves a following "%" to the outer loop: -5% becomes
                // (-5)%.
                if (!operand(PREFIX_LEVEL, x, d)) return false;
                if (!above(d, 1, tok.pos, depth)) return false;
                if (is_op(tok, "@")) {
                    out.node.emplace<Expr::Implicit>(Expr::Implicit{Box(std::move(x))});
                    return true;
                }
                auto op = is_op(tok, "-") ? ast::UnOp::Neg : ast::UnOp::Plus;
                out.node.emplace<Expr::Unary>(Expr::Unary{op, Box(std::move(x))});
                return true;
            }
            break;
        case TokKind::LParen:
            return paren(tok.pos, out, depth);
        case TokKind::LBrace:
            return array_constant(tok.pos, out, depth);
        default:
            break;
    }
    // Steps back so that the error points at the unexpected token and not at the one after it.
    --i_;
    return fail(msg::UNEXPECTED_TOKEN);
}

bool Parser::sheet_item(const Lexeme& p, Expr& out, uint32_t& depth) {
    if (at_end()) return fail(msg::EXPECTED_REF_AFTER_SHEET);
    const Lexeme& tok = t_[i_];
    switch (tok.kind) {
        case TokKind::Cell:
        case TokKind::Cols:
        case TokKind::Rows:
            // prefix reads the same token again, since i_ has not moved. For these three kinds it
            // produces a Ref, so the pointer below cannot be null.
            if (!prefix(out, depth)) return false;
            out.as<Expr::Ref>()->ref.sheet = lexer::sheet_of(p, s_);
            return true;
        case TokKind::Name:
            ++i_;
            out.node.emplace<Expr::Name>(
                Expr::Name{lexer::sheet_of(p, s_), text_pool::shared(strip_param_prefix(source(tok)))});
            return true;
        case TokKind::Func: {
            ++i_;
            std::vector<Expr> list;
            uint32_t deepest = 0;
            if (!args(tok.items, list, deepest)) return false;
            if (!above(deepest, 1, tok.pos, depth)) return false;
            // A sheet-qualified call keeps the qualifier as part of its name and gets no id, even
            // if the bare name is a built-in.
            std::string name = print::sheet_prefix(lexer::sheet_of(p, s_));
            name += lexer::canonical_function(source(tok));
            out.node.emplace<Expr::Call>(
                Expr::Call{ast::Func{SharedText(std::move(name)), std::nullopt}, std::move(list)});
            return true;
        }
        case TokKind::Error:
            ++i_;
            // The sheet is dropped: an error value after a prefix is the same as one without it.
            out.node.emplace<Expr::Error>(Expr::Error{static_cast<value::ErrorKind>(tok.flag)});
            return true;
        default:
            return fail(msg::EXPECTED_REF_AFTER_SHEET);
    }
}

bool Parser::paren(uint32_t open_pos, Expr& out, uint32_t& depth) {
    Slot inner;
    uint32_t d = 0;
    if (!operand(0, inner, d)) return false;
    skip_spaces();
    // Inside parentheses a comma means union, so SUM((A1,B1),C1) has two arguments. For (A1,B1)
    // the union makes `d` 1 and the parentheses make the final depth 2.
    if (peek_is(TokKind::Comma)) {
        uint32_t pos = here();
        std::vector<Expr> items;
        items.push_back(std::move(*inner));
        uint32_t deepest = d;
        if (!union_items(items, deepest)) return false;
        if (!above(deepest, 1, pos, d)) return false;
        inner->node.emplace<Expr::Union>(Expr::Union{std::move(items)});
    }
    if (!peek_is(TokKind::RParen)) return fail(msg::EXPECTED_RPAREN);
    ++i_;
    if (!above(d, 1, open_pos, depth)) return false;
    out.node.emplace<Expr::Paren>(Expr::Paren{Box(std::move(inner))});
    return true;
}

bool Parser::args(uint32_t items_hint, std::vector<Expr>& list, uint32_t& deepest) {
    // Most calls have a handful of arguments: one allocation, not a series of regrowths.
    static constexpr uint32_t max_reserved = 256;
    skip_spaces();
    // Checked before any element is added, so F() has no arguments, while F(,) has two empty ones.
    if (peek_is(TokKind::RParen)) {
        ++i_;
        return true;
    }
    list.reserve(std::min(items_hint, max_reserved));
    for (;;) {
        skip_spaces();
        Expr& slot = list.emplace_back();
        // An omitted argument stays a default-constructed Expr, which keeps the later ones in
        // position: F(1,) yields two elements.
        if (!peek_is(TokKind::Comma) && !peek_is(TokKind::RParen)) {
            uint32_t d = 0;
            if (!expr(0, slot, d)) return false;
            deepest = std::max(deepest, d);
        }
        skip_spaces();
        if (at_end()) return fail(msg::EXPECTED_COMMA_OR_RPAREN);
        TokKind k = peek().kind;
        if (k == TokKind::Comma) {
            ++i_;
            continue;
        }
        if (k == TokKind::RParen) {
            ++i_;
            return true;
        }
        return fail(msg::EXPECTED_COMMA_OR_RPAREN);
    }
}

// Collects values row by row into one flat list. {1,2;3,4} gives four values, `rows` 2 and row
// lengths 2 and 2.
bool Parser::array_constant(uint32_t open_pos, Expr& out, uint32_t& depth) {
    std::vector<value::Value> values;
    size_t cols = 0, rows = 1, in_row = 0;
    std::vector<size_t> row_lengths;
    for (;;) {
        skip_spaces();
        char sign = 0;
        if (!at_end() && (is_op(peek(), "+") || is_op(peek(), "-"))) {
            sign = source(peek())[0];
            ++i_;
            skip_spaces();
        }
        if (at_end()) return fail(msg::ARRAY_CONSTANTS);
        const Lexeme& tok = peek();
        switch (tok.kind) {
            case TokKind::Number:
                values.emplace_back(sign == '-' ? -tok.number : tok.number);
                break;
            case TokKind::Text:
                // A minus applies to numbers alone, while a plus is accepted before any constant
                // and ignored.
                if (sign == '-') return fail(msg::ARRAY_CONSTANTS);
                values.push_back(value::Value::text(std::string_view(lexer::text_of(tok, s_))));
                break;
            case TokKind::Bool:
                if (sign == '-') return fail(msg::ARRAY_CONSTANTS);
                values.push_back(value::Value::boolean(tok.flag != 0));
                break;
            case TokKind::Error:
                if (sign == '-') return fail(msg::ARRAY_CONSTANTS);
                values.emplace_back(static_cast<value::ErrorKind>(tok.flag));
                break;
            default:
                return fail(msg::ARRAY_CONSTANTS);
        }
        ++i_;
        ++in_row;
        skip_spaces();
        if (at_end()) return fail(msg::EXPECTED_ARRAY_SEPARATOR);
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
        // Undoes the step past the separator so that the error lands on the wrong token.
        --i_;
        return fail(msg::EXPECTED_ARRAY_SEPARATOR);
    }
    // Safe to index: the loop ends only at "}", which has just recorded a row, and {} has already
    // failed for want of a value.
    cols = row_lengths[0];
    for (size_t n : row_lengths)
        if (n != cols) return fail(msg::RAGGED_ARRAY);
    // An array constant counts as two levels whatever its size.
    if (!above(0, 2, open_pos, depth)) return false;
    auto array = std::make_shared<const value::Array>(std::move(values), rows, cols);
    out.node.emplace<Expr::Array>(Expr::Array{std::move(array)});
    return true;
}

}  // namespace

namespace {

// The byte offset at which `text` passes `cap` UTF-16 units, if it does.
std::optional<size_t> past_length_cap(std::string_view text, size_t cap) {
    // A UTF-8 character never has fewer bytes than UTF-16 units, so text within the cap in bytes
    // needs no scan.
    if (text.size() <= cap) return std::nullopt;
    size_t units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Continuation bytes add nothing. A four-byte character counts as two units, a surrogate
        // pair, and shorter ones as one. This runs before the lexer, so malformed bytes may still
        // be present and are merely counted.
        if ((c & 0xC0) == 0x80) continue;
        units += (c & 0xF8) == 0xF0 ? 2 : 1;
        if (units > cap) return i;
    }
    return std::nullopt;
}

}  // namespace

std::expected<Expr, ParseError> parse_root(std::string_view text, bool names, Origin origin) {
    bool eq = !text.empty() && text[0] == '=';
    if (eq) text.remove_prefix(1);
    const bool stored = origin == Origin::Stored;
    if (auto at = past_length_cap(text, stored ? MAX_STORED_FORMULA_LENGTH : MAX_FORMULA_LENGTH))
        return std::unexpected(ParseError{uint32_t(*at + (eq ? 1 : 0)), stored ? msg::STORED_TOO_LONG : msg::TOO_LONG});
    // Reused to keep its capacity between formulas. The Parser holds only a span over it, so
    // nothing on this thread may refill it before root returns.
    thread_local std::vector<Lexeme> tokens;
    // Every error position counts the "=", so callers can point into the text they passed.
    auto shifted = [eq](ParseError e) {
        // The text was cut by one byte before lexing: in "=1+" the missing value is found at
        // offset 2 and reported as 3.
        if (eq) ++e.pos;
        return std::unexpected(e);
    };
    if (auto r = lexer::lex_into(text, tokens); !r) return shifted(r.error());
    auto tree = Parser(tokens, text).root(names);
    if (!tree) return shifted(tree.error());
    return tree;
}

}  // namespace tavrinel_calc::parser
