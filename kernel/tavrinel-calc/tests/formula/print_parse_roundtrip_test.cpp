// Random trees: printing then parsing gives the tree back, and every pair of
// parentheses the printer adds is needed.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "formula_dump.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/lexer.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-calc/functions/registry.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::ast {
namespace TAVRINEL_FILE_LOCAL {

using lexer::TokKind;

// How tightly the top node of a tree binds; higher is tighter. valid() uses it to tell which right
// operands of an intersection the printer puts in parentheses.
int precedence(const Expr& e) {
    // Indexed by the value of the operator, so the entries have to follow the order of BinOp, and
    // a new operator needs an entry here or the read goes past the end.
    static constexpr int binop_prec[] = {3, 3, 4, 4, 5, 2, 1, 1, 1, 1, 1, 1, 10, 9};
    if (auto* b = e.as<Expr::Binary>()) return binop_prec[size_t(b->op)];
    // Percent is looser than a sign but tighter than "^", in line with the parser: -A1% is the
    // percent of a negation, and 2^3% raises 2 to 3%.
    if (auto* u = e.as<Expr::Unary>()) return u->op == UnOp::Percent ? 6 : 7;
    if (e.is<Expr::Implicit>()) return 7;
    return 100;
}

// Finds the kind of the first or last token by printing the tree and reading the text back, so
// parentheses added by the printer are seen as well. Gives nothing if the lexer refuses the text
// or finds no tokens.
std::optional<TokKind> edge_token(const Expr& e, bool last) {
    auto t = lexer::tokenize(print::print(e));
    if (!t || t->empty()) return std::nullopt;
    return last ? t->back().kind : t->front().kind;
}

// Removes every parenthesis node.
Expr strip(const Expr& e);
// Calls strip for each element, and strip calls it back for argument lists, which is why strip is
// declared ahead of it.
std::vector<Expr> strip_list(const std::vector<Expr>& v) {
    std::vector<Expr> out;
    for (auto& x : v) out.push_back(strip(x));
    return out;
}
// Rebuilds the tree instead of changing it. Two trees that differ only in their Paren nodes become
// equal, which is how the tests compare a tree with its parsed text.
Expr strip(const Expr& e) {
    // The numbers are positions of the alternatives in Expr. If the order there changes, they have
    // to follow, or as<> is asked for a kind the node does not have.
    switch (e.tag()) {
        case 8:
            return Expr::Call{e.as<Expr::Call>()->func, strip_list(e.as<Expr::Call>()->args)};
        case 9:
            return Expr::Apply{Box(strip(*e.as<Expr::Apply>()->callee)), strip_list(e.as<Expr::Apply>()->args)};
        case 10:
            return Expr::Unary{e.as<Expr::Unary>()->op, Box(strip(*e.as<Expr::Unary>()->operand))};
        case 11: {
            auto* b = e.as<Expr::Binary>();
            return Expr::Binary{b->op, Box(strip(*b->left)), Box(strip(*b->right))};
        }
        case 12:
            return Expr::Implicit{Box(strip(*e.as<Expr::Implicit>()->operand))};
        case 13:
            return Expr::Spill{Box(strip(*e.as<Expr::Spill>()->operand))};
        case 14:
            return Expr::Union{strip_list(e.as<Expr::Union>()->items)};
        case 15:
            // Returns the stripped operand itself, so parentheses directly inside one another
            // vanish together.
            return strip(*e.as<Expr::Paren>()->operand);
        default:
            return e;
    }
}

// Builds random trees that the parser could also have produced. Calls use up random numbers in
// sequence, so adding or moving a draw changes every tree that follows for the same seed.
class Generator {
  public:
    // Without parentheses, node() also leaves out unions and applications, as they are the last
    // three of its cases.
    Generator(uint64_t seed, bool with_parens) : rng_(seed), parens_(with_parens) {}

    // Draws again until the node is acceptable. Children come from this method too and have passed
    // already, so valid() needs to look at the top node only.
    Expr tree(int depth) {
        for (;;) {
            Expr e = node(depth);
            if (valid(e)) return e;
        }
    }

  private:
    std::mt19937_64 rng_;
    bool parens_;

    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap to the largest size_t.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool chance(int percent) { return int(pick(100)) < percent; }
    template <class T, size_t N>
    const T& one_of(const T (&a)[N]) {
        return a[pick(N)];
    }

    // Not negative, though zero can come up. A minus sign in a formula parses as a Unary node, so
    // a negative number as a leaf could not come back as the same tree.
    double positive_number() {
        switch (pick(5)) {
            case 0:
                return double(pick(1000));
            case 1:
                return double(pick(100000)) / 8;
            case 2:
                return std::pow(10.0, int(pick(60)) - 30);
            case 3:
                return 0.1 * double(pick(100));
            default: {
                // Any positive finite double.
                uint64_t bits = rng_() & 0x7FFF'FFFF'FFFF'FFFFull;
                // The mask has cleared the sign bit. Infinities, NaNs and zero can still appear
                // and are replaced by 1.5; very small subnormal numbers stay in.
                double d = std::bit_cast<double>(bits);
                return std::isfinite(d) && d != 0 ? d : 1.5;
            }
        }
    }

    std::string some_text() {
        // Quotes have to be doubled when printed, and the pieces that look like tokens must remain
        // plain text inside a string.
        static const char* pieces[] = {"a", "\"", "Цена", " ", "''", "x\"y", "", "#N/A", "(", ",", "ß", "漢"};
        std::string s;
        for (size_t n = pick(4); n > 0; --n) s += one_of(pieces);
        return s;
    }

    SheetRef sheet() {
        // Several of these read as something else without quotes, such as a cell, a logical or a
        // number.
        static const char* named[] = {"Sheet1", "My sheet", "It's", "Данные",  "A1",
                                      "TRUE",   "r2c3",     "2024", "Q1.2024", ""};
        static const char* books[] = {"1", "12", "Budget.xlsx", "it's.xlsx", ""};
        // Three of the eight outcomes give a qualifier; the other five mean the formula's own
        // sheet.
        switch (pick(8)) {
            case 0:
                return SheetRef{SheetRef::Named{SharedText(one_of(named))}};
            case 1:
                return SheetRef{SheetRef::Span{SharedText(one_of(named)), SharedText(one_of(named))}};
            case 2:
                return SheetRef{SheetRef::External{SharedText(one_of(books)), SharedText(one_of(named))}};
            default:
                return SheetRef{};
        }
    }

    Coord coord(uint32_t limit) {
        // One in five falls on the last three rows or columns, limit - 3 to limit - 1 counted from
        // zero, and the rest on the first thirty.
        uint32_t i = chance(20) ? limit - 1 - uint32_t(pick(3)) : uint32_t(pick(30));
        return Coord{i, chance(30)};
    }

    Reference reference() {
        Reference r;
        r.sheet = sheet();
        switch (pick(4)) {
            case 0:
                // This replaces the whole of r, so the sheet drawn above is handed in to survive.
                r = cell_ref(coord(MAX_ROWS), coord(MAX_COLS), r.sheet);
                break;
            case 1:
                r.kind = RefKind::Area;
                // The corners are drawn independently and may be reversed. That is fine, because
                // the parser keeps B2:A1 as written.
                r.row1 = coord(MAX_ROWS), r.col1 = coord(MAX_COLS), r.row2 = coord(MAX_ROWS), r.col2 = coord(MAX_COLS);
                break;
            case 2:
                r.kind = RefKind::Cols;
                // Whole columns carry the full span of rows with the flag set. The parser has to
                // fill in the same values, or the trees would not compare equal.
                r.row1 = {0, true}, r.row2 = {MAX_ROWS - 1, true};
                r.col1 = coord(MAX_COLS), r.col2 = coord(MAX_COLS);
                break;
            default:
                r.kind = RefKind::Rows;
                r.col1 = {0, true}, r.col2 = {MAX_COLS - 1, true};
                r.row1 = coord(MAX_ROWS), r.row2 = coord(MAX_ROWS);
                break;
        }
        return r;
    }

    Expr array() {
        size_t rows = 1 + pick(3), cols = 1 + pick(3);
        std::vector<value::Value> v;
        for (size_t i = 0; i < rows * cols; ++i) {
            switch (pick(4)) {
                case 0:
                    // Negative numbers are allowed here, unlike in leaf(), because the parser
                    // folds a sign into an array constant: {- 1} holds -1.
                    v.emplace_back(chance(50) ? positive_number() : -positive_number());
                    break;
                case 1:
                    v.push_back(value::Value::text(some_text()));
                    break;
                case 2:
                    v.push_back(value::Value::boolean(chance(50)));
                    break;
                default:
                    // Draws the values 1 to 14; 0 is left out.
                    v.emplace_back(value::ErrorKind(1 + pick(14)));
                    break;
            }
        }
        return Expr::Array{std::make_shared<const value::Array>(std::move(v), rows, cols)};
    }

    Expr leaf() {
        // A1, true and _xlpm.y would not come back as these names if printed bare. The printer
        // needs another spelling for them, such as _xlpm.A1, which the parser reads as the name
        // A1.
        static const char* names[] = {"total_7", "Цена", "Δx", "x.y", "\\path", "abcd",    "_tmp", "name1?",
                                      "Rate",    "pay",  "B",  "A1",  "true",   "_xlpm.y", "1x"};
        static const char* tables[] = {"Table1[Amount]", "[@Amount]", "T[[#Headers],[A b]]"};
        switch (pick(9)) {
            case 0:
                return number(positive_number());
            case 1:
                return text(some_text());
            case 2:
                return boolean(chance(50));
            case 3:
                return error(value::ErrorKind(1 + pick(14)));
            case 4:
                return array();
            case 5: {
                SheetRef s = chance(70) ? SheetRef{} : sheet();
                return Expr::Name{s, SharedText(one_of(names))};
            }
            case 6:
                return Expr::TableRef{SharedText(one_of(tables))};
            default:
                return ref(reference());
        }
    }

    std::vector<Expr> args(int depth, bool allow_missing) {
        std::vector<Expr> a;
        size_t n = pick(4);
        // A missing argument needs at least one neighbour: F( ) reads as a call without arguments,
        // so a single missing one could not be told from none.
        for (size_t i = 0; i < n; ++i) a.push_back(allow_missing && n >= 2 && chance(15) ? missing() : tree(depth - 1));
        return a;
    }

    Func func() {
        // Qualifiers are part of the name here, and there is no id. That includes Sheet1!SUM,
        // since a qualified name does not call the built-in. The letters are upper case because
        // the parser turns function names into that.
        static const char* unknown[] = {"MYFN",     "A1",         "F.X", "Ё",     "'My sheet'!MYFN",
                                        "[1]!MYFN", "Sheet1!SUM", "?X",  "[1]!?X"};
        if (chance(60)) {
            auto id = uint16_t(pick(functions::FUNCTION_COUNT));
            return Func{functions::shared_name(id), id};
        }
        return Func{SharedText(one_of(unknown)), std::nullopt};
    }

    Expr node(int depth) {
        // The depth shrinks by one with each level of sub() and args(), so the recursion ends here
        // at the latest.
        if (depth <= 0 || chance(25)) return leaf();
        auto sub = [&] { return Box(tree(depth - 1)); };
        // The cases that need parentheses have to keep the numbers 7 to 9, or a generator without
        // them would start to produce them.
        size_t kinds = parens_ ? 10 : 7;
        switch (pick(kinds)) {
            case 0:
                return Expr::Call{func(), args(depth, true)};
            case 1:
                return Expr::Unary{UnOp(pick(3)), sub()};
            case 2:
                return Expr::Implicit{sub()};
            case 3:
                return Expr::Spill{sub()};
            case 4:
            case 5:
            // Three case labels lead here, so binary operators come up three times as often as any
            // other single kind.
            case 6: {
                Box l = sub();
                return Expr::Binary{BinOp(pick(14)), std::move(l), sub()};
            }
            case 7:
                return Expr::Paren{sub()};
            case 8: {
                std::vector<Expr> items;
                for (size_t n = 2 + pick(2); n > 0; --n) items.push_back(tree(depth - 1));
                // parse() accepts a union only inside parentheses; a bare A1,B1 is trailing input.
                return Expr::Paren{Box(Expr::Union{std::move(items)})};
            }
            default:
                return Expr::Apply{sub(), args(depth, true)};
        }
    }

    // Shapes the parser never builds: an intersection whose right operand does
    // not start with a reference, and a range of two cells it would merge into
    // one area.
    bool valid(const Expr& e) {
        auto* b = e.as<Expr::Binary>();
        if (!b) return true;
        const Expr& l = *b->left;
        const Expr& r = *b->right;
        if (b->op == BinOp::Isect) {
            // Right operands that bind no tighter than the intersection are printed in
            // parentheses, so their text starts with "(" and is read as a reference.
            if (precedence(r) <= 9) return true;
            auto first = edge_token(r, false);
            // After a blank, just these tokens continue an intersection. A1 followed by a number,
            // as in A1 1, is trailing input instead.
            return first && (*first == TokKind::Cell || *first == TokKind::Cols || *first == TokKind::Rows ||
                             *first == TokKind::SheetPrefix || *first == TokKind::Name || *first == TokKind::Func ||
                             *first == TokKind::TableRef || *first == TokKind::LParen);
        }
        if (b->op != BinOp::Range) return true;
        auto* lr = l.as<Expr::Ref>();
        auto* rr = r.as<Expr::Ref>();
        // The parser merges Sheet1!A1:B2 and Sheet1!A1:Sheet1!B2 into an Area, so those are
        // rejected. A1:Sheet1!B2 stays a Range and is allowed.
        if (lr && rr && lr->ref.kind == RefKind::Cell && rr->ref.kind == RefKind::Cell &&
            (rr->ref.sheet.is_own() || rr->ref.sheet == lr->ref.sheet))
            return false;
        return true;
    }
};

TEST(RoundTrip, PrintThenParseGivesTheTree) {
    Generator gen(20261217, true);
    for (int i = 0; i < 3000; ++i) {
        Expr t = gen.tree(6);
        std::string s = print::print(t);
        auto p = parser::parse(s);
        ASSERT_TRUE(p) << s << ": " << p.error().message << " at " << p.error().pos << "\n" << testing::dump(t);
        // Both sides are stripped: the printer adds parentheses that t lacks, and t has some of
        // its own.
        ASSERT_EQ(strip(*p), strip(t)) << s << "\n" << testing::dump(*p) << "\n" << testing::dump(t);
        // Printing has to settle at once: the parsed tree, with its added parentheses, must print
        // to the same text and not gain more.
        ASSERT_EQ(print::print(*p), s);
        auto again = parser::parse(print::print(*p));
        ASSERT_TRUE(again);
        // Compared without stripping, since by now the parentheses are in the tree and must be
        // kept.
        ASSERT_EQ(*again, *p) << s;
        auto back = tavrinel_wire::decode<Expr>(tavrinel_wire::encode(*p));
        ASSERT_TRUE(back) << s;
        ASSERT_EQ(*back, *p) << s;
    }
}

// Index of the ")" that closes the group opened at token `open`.
size_t matching(const std::vector<lexer::Tok>& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        // A Func token includes its "(", so it counts as an opening. In SUM((1)) the tokens are
        // Func, LParen, Number and two RParens; starting at index 1, depth reaches 0 at index 3.
        if (t[i].kind == TokKind::LParen || t[i].kind == TokKind::Func) ++depth;
        if (t[i].kind == TokKind::RParen && --depth == 0) return i;
    }
    // The size of the list means that the group is not closed; the caller checks for it.
    return t.size();
}

TEST(RoundTrip, EveryAddedParenthesisIsNeeded) {
    // The trees hold no Paren nodes, so an LParen token found in the text was put there by the
    // printer.
    Generator gen(7, false);
    int removed = 0;
    for (int i = 0; i < 3000; ++i) {
        Expr t = gen.tree(5);
        std::string s = print::print(t);
        auto p = parser::parse(s);
        ASSERT_TRUE(p) << s;
        ASSERT_EQ(strip(*p), t) << s;
        auto toks = lexer::tokenize(s);
        ASSERT_TRUE(toks);
        for (size_t k = 0; k < toks->size(); ++k) {
            if ((*toks)[k].kind != TokKind::LParen) continue;
            size_t close = matching(*toks, k);
            ASSERT_LT(close, toks->size()) << s;
            std::string without = s;
            // The closing one goes first, because removing the opening one would shift the offset
            // of everything after it.
            without.erase((*toks)[close].pos, 1);
            without.erase((*toks)[k].pos, 1);
            auto q = parser::parse(without);
            // A pair was needed if the text no longer parses without it or parses to a different
            // tree.
            EXPECT_TRUE(!q || strip(*q) != t) << s << " reads the same as " << without;
            ++removed;
        }
    }
    // Guards against a run that passes because hardly any parentheses were tried.
    EXPECT_GT(removed, 1000);
}

// A shared formula's members print from the master's text with only their
// references moved: the same text as moving the tree and printing it,
// including copies whose references leave the sheet.
TEST(RoundTrip, CopiesPrintAsTheMovedTree) {
    Generator gen(20261220, true);
    // A generator of its own, so changes to the moves do not change the trees.
    std::mt19937_64 rng(7);
    // 1048575 and 16383 are the distances from the first row or column to the last, and 5000000
    // leaves the sheet from anywhere. Rows and columns draw from the same list.
    const std::int64_t shifts[] = {0, 1, -1, 7, -3, 1000, 1048575, -1048575, 16383, -16383, 5000000};
    for (int i = 0; i < 3000; ++i) {
        Expr t = gen.tree(6);
        // Built once and asked for four copies, so an answer must not depend on the ones given
        // before.
        const print::ShiftedText copies(t);
        for (int k = 0; k < 4; ++k) {
            const std::int64_t rows = shifts[rng() % std::size(shifts)], cols = shifts[rng() % std::size(shifts)];
            ASSERT_EQ(copies.at(rows, cols), print::print(shift(t, rows, cols)))
                << print::print(t) << " moved " << rows << ", " << cols;
        }
    }
}

// The printer's insertions (a space before ":", a qualifier before an error)
// come before references, which the copies then find further along.
TEST(RoundTrip, CopiesKeepTheInsertions) {
    // In x:A1 :B1 the blank keeps A1 and B1 from merging into one area. It shifts the text behind
    // it by one byte, so the copies would replace the wrong characters if they ignored it.
    const char* texts[] = {"x:A1 :B1",       "x :Sheet1!A1 :B1", "x:A1 :B1:C1",       "A1 ''!#N/A:B1",
                           "A1 ''!#REF!+C3", "1 :$2:$3+D4",      "(A1 ''!#N/A)%*B$2", "SUM(A1:B2 C1:D4)"};
    // The first pair leaves the text as it is; {-1, 0} pushes relative references in row 1 off the
    // top, and {1048575, 0} pushes those below row 1 off the bottom.
    const std::pair<std::int64_t, std::int64_t> moves[] = {{0, 0}, {1, 1}, {3, 0}, {0, 2}, {-1, 0}, {1048575, 0}};
    for (const char* text : texts) {
        auto t = parser::parse(text);
        ASSERT_TRUE(t) << text;
        const print::ShiftedText copies(*t);
        for (auto [rows, cols] : moves)
            EXPECT_EQ(copies.at(rows, cols), print::print(shift(*t, rows, cols)))
                << text << " moved " << rows << ", " << cols;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::ast
