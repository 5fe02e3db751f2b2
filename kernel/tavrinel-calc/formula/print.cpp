#include "tavrinel-calc/formula/print.h"
#include "tavrinel-base/ascii.h"

#include <charconv>
#include <cmath>

#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/lexer.h"
#include "tavrinel-calc/value.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::print {

using ast::BinOp;
using ast::Expr;
using ast::SheetRef;
using ast::UnOp;

void append_number(std::string& out, double x) {
    if (std::isnan(x)) return out.append("NaN"), void();
    if (std::isinf(x)) return out.append(x < 0 ? "-inf" : "inf"), void();
    if (x == 0) return out.push_back('0');
    char buf[400];
    double m = std::fabs(x);
    if (m >= 1e-9 && m < 1e21) {
        auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
        out.append(buf, r.ptr);
        return;
    }
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    for (char* p = buf; p != r.ptr; ++p) out.push_back(*p == 'e' ? 'E' : *p);
}

std::string number(double x) {
    std::string s;
    append_number(s, x);
    return s;
}

namespace {

bool ascii_letter(char32_t c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// "R", "R" digits, or "R" [digits] "C" [digits], any case.
bool r1c1_shape(std::string_view s) {
    if (s.empty() || (s[0] | 0x20) != 'r') return false;
    size_t i = 1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == s.size()) return true;
    if ((s[i] | 0x20) != 'c') return false;
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i == s.size();
}

void append_doubled(std::string& out, std::string_view s, char q) {
    for (char c : s) {
        out.push_back(c);
        if (c == q) out.push_back(q);
    }
}

}  // namespace

bool sheet_needs_quotes(std::string_view name) {
    using namespace tavrinel_unicode;
    if (name.empty()) return true;
    size_t pos = 0;
    bool first = true;
    while (pos < name.size()) {
        char32_t c = static_cast<unsigned char>(name[pos]) < 0x80 ? char32_t(name[pos++]) : utf::next_utf8(name, pos);
        bool letter = ascii_letter(c) || c == '_' || c == '\\' || (c >= 0x80 && props::is_alphabetic(c));
        if (first) {
            if (!letter) return true;
            first = false;
            continue;
        }
        // Past the first character: digits, marks and what else reads back unquoted.
        bool ok = letter || (c >= '0' && c <= '9') || c == '.' || (c >= 0x80 && lexer::is_sheet_word_char(c));
        if (!ok) return true;
    }
    if (ast::parse_cell(name)) return true;
    if (tavrinel_base::ascii::equal_fold(name, "TRUE") || tavrinel_base::ascii::equal_fold(name, "FALSE")) return true;
    return r1c1_shape(name);
}

void append_sheet_prefix(std::string& out, const SheetRef& s) {
    if (auto* n = std::get_if<SheetRef::Named>(&s.v)) {
        if (sheet_needs_quotes(n->name.view())) {
            out.push_back('\'');
            append_doubled(out, n->name.view(), '\'');
            out.append("'!");
        } else {
            out.append(n->name.view());
            out.push_back('!');
        }
    } else if (auto* sp = std::get_if<SheetRef::Span>(&s.v)) {
        if (sheet_needs_quotes(sp->first.view()) || sheet_needs_quotes(sp->last.view())) {
            out.push_back('\'');
            append_doubled(out, sp->first.view(), '\'');
            out.push_back(':');
            append_doubled(out, sp->last.view(), '\'');
            out.append("'!");
        } else {
            out.append(sp->first.view());
            out.push_back(':');
            out.append(sp->last.view());
            out.push_back('!');
        }
    } else if (auto* x = std::get_if<SheetRef::External>(&s.v)) {
        std::string_view book = x->book.view(), sheet = x->sheet.view();
        // The reader takes "[" before anything but one or more digits as the
        // start of a table reference, so every other book, the empty one
        // included, is written inside apostrophes.
        bool digits = !book.empty();
        for (char c : book) digits &= (c >= '0' && c <= '9');
        if (sheet.empty() && digits) {
            out.push_back('[');
            out.append(book);
            out.append("]!");
        } else if (digits && !sheet.empty() && !sheet_needs_quotes(sheet)) {
            out.push_back('[');
            out.append(book);
            out.push_back(']');
            out.append(sheet);
            out.push_back('!');
        } else {
            out.append("'[");
            append_doubled(out, book, '\'');
            out.push_back(']');
            append_doubled(out, sheet, '\'');
            out.append("'!");
        }
    }
}

std::string sheet_prefix(const SheetRef& s) {
    std::string out;
    append_sheet_prefix(out, s);
    return out;
}

namespace {

void append_col(std::string& out, ast::Coord c) {
    if (c.absolute) out.push_back('$');
    ast::append_col_name(out, c.index);
}

void append_row(std::string& out, ast::Coord r) {
    if (r.absolute) out.push_back('$');
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, uint64_t(r.index) + 1);
    out.append(buf, res.ptr);
}

}  // namespace

void append_reference(std::string& out, const ast::Reference& r) {
    append_sheet_prefix(out, r.sheet);
    switch (r.kind) {
        case ast::RefKind::Cell:
            append_col(out, r.col1), append_row(out, r.row1);
            break;
        case ast::RefKind::Area:
            append_col(out, r.col1), append_row(out, r.row1);
            out.push_back(':');
            append_col(out, r.col2), append_row(out, r.row2);
            break;
        case ast::RefKind::Cols:
            append_col(out, r.col1);
            out.push_back(':');
            append_col(out, r.col2);
            break;
        case ast::RefKind::Rows:
            append_row(out, r.row1);
            out.push_back(':');
            append_row(out, r.row2);
            break;
    }
}

std::string reference(const ast::Reference& r) {
    std::string out;
    append_reference(out, r);
    return out;
}

namespace {

constexpr std::string_view BINOP_TEXT[] = {"+", "-", "*", "/", "^", "&", "=", "<>", "<", "<=", ">", ">=", ":", " "};

constexpr int NO_PREC = 100;     // never parenthesised as an operand
constexpr int PREFIX_LEVEL = 7;  // the operand of prefix "-", "+" and "@"

int precedence(const Expr& e) {
    if (auto* i = e.as<Expr::Implicit>(); i && i->silent) return precedence(*i->operand);
    if (auto* b = e.as<Expr::Binary>()) return ast::precedence(b->op);
    if (auto* u = e.as<Expr::Unary>()) return u->op == UnOp::Percent ? 6 : 7;
    if (e.is<Expr::Implicit>()) return 7;
    return NO_PREC;
}

bool prefix_op(const Expr& e) {
    if (auto* i = e.as<Expr::Implicit>(); i && i->silent) return prefix_op(*i->operand);
    auto* u = e.as<Expr::Unary>();
    return e.is<Expr::Implicit>() || (u && u->op != UnOp::Percent);
}

bool percent_op(const Expr& e) {
    if (auto* i = e.as<Expr::Implicit>(); i && i->silent) return percent_op(*i->operand);
    auto* u = e.as<Expr::Unary>();
    return u && u->op == UnOp::Percent;
}

// Where a node is printed, as the parser will read it back: `min` is the
// binding power the parser reads it with, `tight` whether the text after it
// starts with ":", an intersection space or "#", which the operand of a prefix
// operator would take in.
struct Place {
    int min = 0;
    bool tight = false;
};

// Whether a child needs parentheses: a binary node whose operator binds less
// than `bind`, a prefix operator followed by a tight operator, a percent read
// where "%" does not apply.
bool needs_parens(const Expr& child, int bind, Place at) {
    if (child.is<Expr::Binary>()) return precedence(child) < bind;
    if (prefix_op(child)) return at.tight;
    if (percent_op(child)) return at.min > 6;
    return false;
}

void append_value(std::string& out, const value::Value& v) {
    using K = value::Value::Kind;
    switch (v.kind()) {
        case K::Number:
            append_number(out, v.number());
            break;
        case K::Text:
            out.push_back('"');
            append_doubled(out, v.text_view(), '"');
            out.push_back('"');
            break;
        case K::Bool:
            out.append(v.boolean() ? "TRUE" : "FALSE");
            break;
        case K::Error:
            out.append(value::error_text(v.error()));
            break;
        default:
            break;
    }
}

void write(std::string& out, const Expr& e, Place at);

// Whether a name written bare would read back as something else: a cell, a
// logical, a number, a name that loses a "_xlpm." prefix. The reader strips
// one "_xlpm." from every name, so writing it in front keeps such a name.
bool starts_name(std::string_view s) {
    if (s.empty()) return false;
    size_t pos = 0;
    char32_t first =
        static_cast<unsigned char>(s[0]) < 0x80 ? char32_t(s[pos++]) : tavrinel_unicode::utf::next_utf8(s, pos);
    return lexer::is_name_start(first);
}

// A function's name as stored, its qualifier included. A name that does not
// start like a word (as "_xlfn.?X" leaves it) gets back a prefix the reader
// strips; the qualifier ends at the last "!", which no function name holds.
[[gnu::noinline]] void append_function_name(std::string& out, std::string_view name) {
    size_t bang = name.rfind('!');
    size_t fn = bang == std::string_view::npos ? 0 : bang + 1;
    out.append(name.substr(0, fn));
    if (fn < name.size() && !starts_name(name.substr(fn))) out.append("_xlfn.");
    out.append(name.substr(fn));
}

[[gnu::noinline]] bool needs_param_prefix(std::string_view name) {
    if (name.empty()) return false;
    if (!starts_name(name)) return true;
    static constexpr std::string_view prefix = "_xlpm.";
    if (name.size() > prefix.size() && tavrinel_base::ascii::equal_fold(name.substr(0, prefix.size()), "_XLPM."))
        return true;
    return tavrinel_base::ascii::equal_fold(name, "TRUE") || tavrinel_base::ascii::equal_fold(name, "FALSE") ||
           ast::parse_cell(name);
}

// The leaf whose text ends the printed form of `e`, unless parentheses close it.
const Expr& last_leaf(const Expr& e) {
    const Expr* p = &e;
    for (;;) {
        if (auto* b = p->as<Expr::Binary>()) {
            p = b->right.get();
        } else if (auto* i = p->as<Expr::Implicit>()) {
            p = i->operand.get();
        } else if (auto* u = p->as<Expr::Unary>(); u && u->op != UnOp::Percent) {
            p = u->operand.get();
        } else {
            return *p;
        }
    }
}

// Where ShiftedText collects the references' places while it prints; the
// printer's two insertions move the places after them.
struct RefSlot {
    std::size_t from, to;
    const ast::Reference* ref;
};
thread_local std::vector<RefSlot>* ref_slots = nullptr;

void insert_text(std::string& out, std::size_t at, std::string_view text) {
    out.insert(at, text);
    if (ref_slots)
        for (RefSlot& s : *ref_slots)
            if (s.from >= at) s.from += text.size(), s.to += text.size();
}

// The leaf whose text starts the printed form of `e`, unless a parenthesis opens it.
const Expr& first_leaf(const Expr& e) {
    const Expr* p = &e;
    for (;;) {
        if (auto* b = p->as<Expr::Binary>()) {
            p = b->left.get();
        } else if (auto* s = p->as<Expr::Spill>()) {
            p = s->operand.get();
        } else if (auto* u = p->as<Expr::Unary>(); u && u->op == UnOp::Percent) {
            p = u->operand.get();
        } else {
            return *p;
        }
    }
}

// An optional "$" and one to three letters naming a column up to XFD.
bool column_word(std::string_view w) {
    if (!w.empty() && w[0] == '$') w.remove_prefix(1);
    if (w.empty() || w.size() > 3) return false;
    uint32_t n = 0;
    for (char c : w) {
        if (!ascii_letter(static_cast<unsigned char>(c))) return false;
        n = n * 26 + uint32_t((c | 0x20) - 'a' + 1);
    }
    return n <= ast::MAX_COLS;
}

// The run of word characters (with "$" when `dollar`) at the start of `s`.
std::string_view word_run(std::string_view s, bool dollar) {
    size_t i = 0;
    while (i < s.size()) {
        size_t next = i;
        char32_t c =
            static_cast<unsigned char>(s[i]) < 0x80 ? char32_t(s[next++]) : tavrinel_unicode::utf::next_utf8(s, next);
        if (!(dollar ? lexer::is_word_char(c) : lexer::is_sheet_word_char(c))) break;
        i = next;
    }
    return s.substr(0, i);
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the row number (an optional "$" and one to seven digits
// naming a row up to 1048576) at the start of `s`, or 0.
size_t row_part(std::string_view s) {
    size_t i = !s.empty() && s[0] == '$' ? 1 : 0;
    size_t first = i;
    uint32_t v = 0;
    while (i < s.size() && digit(s[i]) && i - first < 7) v = v * 10 + uint32_t(s[i++] - '0');
    if (i == first || (i < s.size() && digit(s[i])) || v < 1 || v > ast::MAX_ROWS) return 0;
    return i;
}

// Whether "left:right", written without a space, would be read as one token
// across the colon: a row range (40:2), a column range (B:C from two names),
// a sheet span (x:Data!A1), or the second cell taken into an area with the
// cell after it (A1:B1:C1 grouped to the right). A space before the colon
// keeps them apart, and the parser skips it.
[[gnu::noinline]] bool colon_fuses(const Expr& left, std::string_view printed_left, std::string_view right) {
    if (right.empty()) return false;
    const Expr& leaf = last_leaf(left);
    if (auto* n = leaf.as<Expr::Number>()) {
        std::string t = number(n->value);
        if (row_part(t) != t.size() || !printed_left.ends_with(t)) return false;
        size_t end = row_part(right);
        if (end == 0) return false;
        if (end == right.size()) return true;
        size_t next = end;
        char32_t c = static_cast<unsigned char>(right[end]) < 0x80 ? char32_t(right[next])
                                                                   : tavrinel_unicode::utf::next_utf8(right, next);
        return c != '(' && !lexer::is_sheet_word_char(c);
    }
    std::string_view word;
    if (auto* nm = leaf.as<Expr::Name>())
        word = nm->name.view();
    else if (auto* b = leaf.as<Expr::Bool>())
        word = b->value ? "TRUE" : "FALSE";
    if (!word.empty()) {
        if (!printed_left.ends_with(word)) return false;
        std::string_view sheet = word_run(right, false);
        if (!sheet.empty() && sheet.size() < right.size() && right[sheet.size()] == '!') return true;
        std::string_view col = word_run(right, true);
        bool call = col.size() < right.size() && right[col.size()] == '(';
        return column_word(word) && column_word(col) && !call;
    }
    auto* r = leaf.as<Expr::Ref>();
    if (r && r->ref.kind == ast::RefKind::Cell && !printed_left.empty() && digit(printed_left.back())) {
        std::string_view cell = word_run(right, true);
        bool after = cell.size() < right.size() && (right[cell.size()] == '(' || right[cell.size()] == '!');
        return !after && ast::parse_cell(cell).has_value();
    }
    return false;
}

void write_child(std::string& out, const Expr& e, bool parens, Place at) {
    if (parens) out.push_back('(');
    write(out, e, parens ? Place{} : at);
    if (parens) out.push_back(')');
}

void write_list(std::string& out, const std::vector<Expr>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(',');
        write(out, items[i], Place{});
    }
}

// A binary node, with the flat chain down its left spine written in a loop
// from the bottom up: the text of every node of the chain starts where the
// bottom operand starts.
void write_chain(std::string& out, const Expr& e, Place at) {
    struct Step {
        const Expr::Binary* b;
        Place at;
    };
    std::vector<Step> spine;
    const Expr* p = &e;
    for (Place here = at;;) {
        auto* b = p->as<Expr::Binary>();
        spine.push_back({b, here});
        if (!ast::continues_chain(*b)) break;
        here = Place{here.min, b->op == BinOp::Range || b->op == BinOp::Isect};
        p = b->left.get();
    }
    size_t start = out.size();
    {
        const Step& s = spine.back();
        const Expr& l = *s.b->left;
        Place left{s.at.min, s.b->op == BinOp::Range || s.b->op == BinOp::Isect};
        write_child(out, l, needs_parens(l, ast::precedence(s.b->op), left), left);
    }
    for (size_t i = spine.size(); i-- > 0;) {
        const Expr::Binary* b = spine[i].b;
        int prec = ast::precedence(b->op);
        const Expr& l = *b->left;
        const Expr& r = *b->right;
        size_t op_at = out.size();
        out.append(BINOP_TEXT[size_t(b->op)]);
        // The operand after an intersection space must start with a reference.
        Place right{prec + 1, spine[i].at.tight};
        bool rp = needs_parens(r, prec + 1, right) || (b->op == BinOp::Isect && prefix_op(r));
        write_child(out, r, rp, right);
        // An error after an intersection space is read only behind a sheet
        // qualifier, which the reader then drops (A1 Sheet1!#REF!); an
        // empty sheet name stands for it, as no sheet has that name.
        if (b->op == BinOp::Isect && op_at + 1 < out.size() && out[op_at + 1] == '#' && first_leaf(r).is<Expr::Error>())
            insert_text(out, op_at + 1, "''!");
        if (b->op == BinOp::Range) {
            std::string_view text(out);
            if (colon_fuses(l, text.substr(start, op_at - start), text.substr(op_at + 1))) insert_text(out, op_at, " ");
        }
    }
}

void write(std::string& out, const Expr& e, Place at) {
    switch (e.tag()) {
        case 0:
            append_number(out, e.as<Expr::Number>()->value);
            break;
        case 1:
            out.push_back('"');
            append_doubled(out, e.as<Expr::Text>()->text.view(), '"');
            out.push_back('"');
            break;
        case 2:
            out.append(e.as<Expr::Bool>()->value ? "TRUE" : "FALSE");
            break;
        case 3:
            out.append(value::error_text(e.as<Expr::Error>()->kind));
            break;
        case 4: {
            out.push_back('{');
            if (auto& a = e.as<Expr::Array>()->array) {
                for (size_t r = 0; r < a->rows; ++r) {
                    if (r) out.push_back(';');
                    for (size_t c = 0; c < a->cols; ++c) {
                        if (c) out.push_back(',');
                        append_value(out, a->at(r, c));
                    }
                }
            }
            out.push_back('}');
            break;
        }
        case 5: {
            const ast::Reference& r = e.as<Expr::Ref>()->ref;
            const std::size_t from = out.size();
            append_reference(out, r);
            if (ref_slots) ref_slots->push_back({from, out.size(), &r});
            break;
        }
        case 6: {
            auto* n = e.as<Expr::Name>();
            append_sheet_prefix(out, n->sheet);
            if (needs_param_prefix(n->name.view())) out.append("_xlpm.");
            out.append(n->name.view());
            break;
        }
        case 7:
            out.append(e.as<Expr::TableRef>()->text.view());
            break;
        case 8: {
            auto* c = e.as<Expr::Call>();
            append_function_name(out, c->func.name.view());
            out.push_back('(');
            write_list(out, c->args);
            out.push_back(')');
            break;
        }
        case 9: {
            auto* a = e.as<Expr::Apply>();
            const Expr& callee = *a->callee;
            write_child(out, callee, !(callee.is<Expr::Call>() || callee.is<Expr::Apply>() || callee.is<Expr::Paren>()),
                        at);
            out.push_back('(');
            write_list(out, a->args);
            out.push_back(')');
            break;
        }
        case 10: {
            auto* u = e.as<Expr::Unary>();
            const Expr& x = *u->operand;
            if (u->op == UnOp::Percent) {
                Place inner{at.min, false};
                write_child(out, x, needs_parens(x, PREFIX_LEVEL, inner), inner);
                out.push_back('%');
            } else {
                out.push_back(u->op == UnOp::Neg ? '-' : '+');
                Place inner{PREFIX_LEVEL, at.tight};
                write_child(out, x, needs_parens(x, PREFIX_LEVEL, inner), inner);
            }
            break;
        }
        case 11:
            write_chain(out, e, at);
            break;
        case 12: {
            const Expr& x = *e.as<Expr::Implicit>()->operand;
            if (e.as<Expr::Implicit>()->silent) {
                write(out, x, at);
                break;
            }
            out.push_back('@');
            Place inner{PREFIX_LEVEL, at.tight};
            write_child(out, x, needs_parens(x, PREFIX_LEVEL, inner), inner);
            break;
        }
        case 13: {
            const Expr& x = *e.as<Expr::Spill>()->operand;
            Place inner{at.min, true};
            write_child(out, x, x.is<Expr::Binary>() || needs_parens(x, 0, inner), inner);
            out.push_back('#');
            break;
        }
        case 14:
            write_list(out, e.as<Expr::Union>()->items);
            break;
        case 15:
            out.push_back('(');
            write(out, *e.as<Expr::Paren>()->operand, Place{});
            out.push_back(')');
            break;
        default:
            break;  // Missing prints nothing
    }
}

}  // namespace

void write_expr(std::string& out, const Expr& e) {
    write(out, e, Place{});
}

std::string print(const Expr& e) {
    std::string out;
    write(out, e, Place{});
    return out;
}

ShiftedText::ShiftedText(const Expr& e) : expr_(e) {
    std::vector<RefSlot> found;
    ref_slots = &found;
    write(text_, e, Place{});
    ref_slots = nullptr;
    slots_.reserve(found.size());
    for (const RefSlot& s : found) slots_.push_back({s.from, s.to, s.ref});
}

// The printer's choices look at a reference's kind, its "$" marks and
// whether its text ends in a digit, never at its numbers, and a moved
// reference keeps all three; only one moved off the sheet (#REF!, another
// kind of node) needs the tree.
std::string ShiftedText::at(std::int64_t rows, std::int64_t cols) const {
    std::string out;
    out.reserve(text_.size() + 8 * slots_.size());
    std::size_t done = 0;
    for (const Slot& s : slots_) {
        auto moved = ast::shifted(*s.ref, rows, cols);
        if (!moved) return print(ast::shift(expr_, rows, cols));
        out.append(text_, done, s.from - done);
        append_reference(out, *moved);
        done = s.to;
    }
    out.append(text_, done);
    return out;
}

}  // namespace tavrinel_calc::print
