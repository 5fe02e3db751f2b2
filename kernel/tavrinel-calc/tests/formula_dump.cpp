/*
 * Renders expression trees and token lists as compact text in which the structure is explicit, so
 * that tests can compare against plain strings. The tree dump recurses through its operands,
 * directly or through the list helper, and names each operator instead of relying on precedence.
 * Both overloads share the helpers for sheets and coordinates and take number and error texts from
 * the library. The result is meant for comparison and does not parse back as a formula.
 */
#include "formula_dump.h"

#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::testing {

using ast::Expr;

namespace {

// Indexed by the numeric value of the operator, so the order must follow the enum. An operator
// added there needs its name at the same position here.
const char* binop_name[] = {"Add", "Sub", "Mul", "Div", "Pow", "Cat",   "Eq",
                            "Ne",  "Lt",  "Le",  "Gt",  "Ge",  "Range", "Isect"};

// Angle brackets keep a sheet apart from what follows it, and names appear raw, without quoting.
// An unqualified reference gives "" while a sheet with an empty name gives "<>", so the two can be
// told apart.
std::string sheet(const ast::SheetRef& s) {
    if (auto* n = std::get_if<ast::SheetRef::Named>(&s.v)) return "<" + std::string(n->name.view()) + ">";
    if (auto* sp = std::get_if<ast::SheetRef::Span>(&s.v))
        return "<" + std::string(sp->first.view()) + ":" + std::string(sp->last.view()) + ">";
    if (auto* x = std::get_if<ast::SheetRef::External>(&s.v))
        return "<[" + std::string(x->book.view()) + "]" + std::string(x->sheet.view()) + ">";
    return "";
}

// Calls dump for each item, and dump calls back here for nested arguments. The declaration in the
// header makes that possible. No items give an empty string.
std::string list(const std::vector<Expr>& items) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + dump(items[i]);
    return s;
}

// Stored rows count from 0 and shown rows from 1, so index 0 marked absolute gives "$1". The
// column helper passes its index on unchanged, because col_name does the conversion.
std::string coord_row(ast::Coord c) {
    return (c.absolute ? "$" : "") + std::to_string(c.index + 1);
}
std::string coord_col(ast::Coord c) {
    return (c.absolute ? "$" : "") + ast::col_name(c.index);
}

}  // namespace

// The case numbers are positions of the node kinds in Expr. Each branch dereferences as<>()
// unchecked, so number and type must agree, and a kind inserted in the middle would shift the ones
// after it.
std::string dump(const Expr& e) {
    switch (e.tag()) {
        case 0:
            return print::number(e.as<Expr::Number>()->value);
        case 1:
            // Inner quotes are not doubled here, unlike in the printer: the text a"b shows as
            // "a"b".
            return "\"" + std::string(e.as<Expr::Text>()->text.view()) + "\"";
        case 2:
            return e.as<Expr::Bool>()->value ? "TRUE" : "FALSE";
        case 3:
            return std::string(value::error_text(e.as<Expr::Error>()->kind));
        case 4:
            // Arrays borrow the printer's form, for example Array{1,,3}.
            return "Array" + print::print(e);
        case 5: {
            auto& r = e.as<Expr::Ref>()->ref;
            std::string s = sheet(r.sheet);
            // Each kind reads only the coordinates that it uses. $A$1:B$2 on Sheet1 becomes
            // Area(<Sheet1>$A$1:B$2).
            switch (r.kind) {
                case ast::RefKind::Cell:
                    return "Cell(" + s + coord_col(r.col1) + coord_row(r.row1) + ")";
                case ast::RefKind::Area:
                    return "Area(" + s + coord_col(r.col1) + coord_row(r.row1) + ":" + coord_col(r.col2) +
                           coord_row(r.row2) + ")";
                case ast::RefKind::Cols:
                    return "Cols(" + s + coord_col(r.col1) + ":" + coord_col(r.col2) + ")";
                case ast::RefKind::Rows:
                    return "Rows(" + s + coord_row(r.row1) + ":" + coord_row(r.row2) + ")";
            }
            return "?";
        }
        case 6: {
            auto* n = e.as<Expr::Name>();
            return "Name(" + sheet(n->sheet) + std::string(n->name.view()) + ")";
        }
        case 7:
            return "Table(" + std::string(e.as<Expr::TableRef>()->text.view()) + ")";
        case 8: {
            auto* c = e.as<Expr::Call>();
            // The id is optional. A call to FOO with argument 1 and no id shows as FOO?(1); with
            // an id, "#" and the number take the place of the "?".
            std::string id = c->func.id ? "#" + std::to_string(*c->func.id) : "?";
            return std::string(c->func.name.view()) + id + "(" + list(c->args) + ")";
        }
        case 9: {
            auto* a = e.as<Expr::Apply>();
            // The semicolon separates the callee from its arguments, which are joined with commas:
            // Apply(Name(fn);2).
            return "Apply(" + dump(*a->callee) + ";" + list(a->args) + ")";
        }
        case 10: {
            auto* u = e.as<Expr::Unary>();
            // Also indexed by the operator's value, so these names must keep the order of UnOp.
            const char* n[] = {"Neg", "Plus", "Pct"};
            return std::string(n[size_t(u->op)]) + "(" + dump(*u->operand) + ")";
        }
        case 11: {
            auto* b = e.as<Expr::Binary>();
            // Nesting shows the grouping: A1-B1-C1 taken from the left gives
            // Sub(Sub(Cell(A1),Cell(B1)),Cell(C1)).
            return std::string(binop_name[size_t(b->op)]) + "(" + dump(*b->left) + "," + dump(*b->right) + ")";
        }
        case 12:
            return "At(" + dump(*e.as<Expr::Implicit>()->operand) + ")";
        case 13:
            return "Spill(" + dump(*e.as<Expr::Spill>()->operand) + ")";
        case 14:
            return "Union(" + list(e.as<Expr::Union>()->items) + ")";
        case 15:
            // Written parentheses stay visible, so (A1) and A1 give different dumps.
            return "P(" + dump(*e.as<Expr::Paren>()->operand) + ")";
        default:
            return "_";
    }
}

std::string dump(const std::vector<lexer::Tok>& toks) {
    using K = lexer::TokKind;
    std::string s;
    for (auto& t : toks) {
        // Testing the string instead of an index works because each listed kind writes at least
        // one character.
        if (!s.empty()) s += ' ';
        switch (t.kind) {
            case K::Number:
                s += "Number(" + print::number(t.number) + ")";
                break;
            case K::Text:
                s += "Text(" + t.text + ")";
                break;
            case K::Bool:
                s += t.flag ? "Bool(TRUE)" : "Bool(FALSE)";
                break;
            case K::Error:
                s += "Error(" + std::string(value::error_text(t.error)) + ")";
                break;
            case K::Cell:
                // In a cell token b is the column and a the row. In Cols and Rows tokens a and b
                // are the two ends instead.
                s += "Cell(" + coord_col(t.b) + coord_row(t.a) + ")";
                break;
            case K::Cols:
                s += "Cols(" + coord_col(t.a) + ":" + coord_col(t.b) + ")";
                break;
            case K::Rows:
                s += "Rows(" + coord_row(t.a) + ":" + coord_row(t.b) + ")";
                break;
            case K::SheetPrefix:
                // The helper supplies the angle brackets, giving Sheet<Sheet1>.
                s += "Sheet" + sheet(t.sheet);
                break;
            case K::Name:
                s += "Name(" + t.text + ")";
                break;
            case K::Func:
                s += "Func(" + t.text + ")";
                break;
            case K::TableRef:
                s += "Table(" + t.text + ")";
                break;
            case K::Op:
                s += "Op(" + t.text + ")";
                break;
            case K::LParen:
                s += "LParen";
                break;
            case K::RParen:
                s += "RParen";
                break;
            case K::LBrace:
                s += "LBrace";
                break;
            case K::RBrace:
                s += "RBrace";
                break;
            case K::Comma:
                s += "Comma";
                break;
            case K::Semicolon:
                s += "Semicolon";
                break;
            case K::Space:
                s += "Space";
                break;
        }
    }
    return s;
}

}  // namespace tavrinel_calc::testing
