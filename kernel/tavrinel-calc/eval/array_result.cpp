// Whether a formula's value may be an array: asked by the XLSX reader to
// decide how a formula cell is stored.

#include <algorithm>
#include <string_view>

#include "tavrinel-calc/formula/adjust.h"

namespace tavrinel_calc::ast {

namespace {

// Functions whose result is an array or a reference to several cells.
constexpr std::string_view ARRAY_RETURNING[] = {
    "INDEX",  "OFFSET",  "INDIRECT",  "CHOOSE",       "TRANSPOSE",  "MMULT",     "MINVERSE", "MUNIT",    "FREQUENCY",
    "LINEST", "LOGEST",  "TREND",     "GROWTH",       "SEQUENCE",   "RANDARRAY", "FILTER",   "SORT",     "SORTBY",
    "UNIQUE", "XLOOKUP", "TEXTSPLIT", "TOCOL",        "TOROW",      "VSTACK",    "HSTACK",   "WRAPROWS", "WRAPCOLS",
    "TAKE",   "DROP",    "EXPAND",    "CHOOSECOLS",   "CHOOSEROWS", "MAKEARRAY", "MAP",      "SCAN",     "BYROW",
    "BYCOL",  "LET",     "LAMBDA",    "REGEXEXTRACT", "ROW",        "COLUMN",    "GROUPBY",  "PIVOTBY",  "TRIMRANGE",
};

// Functions that reduce any arguments to one value.
constexpr std::string_view AGGREGATING[] = {
    "SUM",     "AVERAGE", "AVERAGEA",  "COUNT",      "COUNTA", "COUNTBLANK", "MAX",       "MAXA",
    "MIN",     "MINA",    "PRODUCT",   "SUMPRODUCT", "SUMSQ",  "MEDIAN",     "STDEV",     "STDEV.S",
    "STDEV.P", "STDEVA",  "STDEVP",    "STDEVPA",    "VAR",    "VAR.S",      "VAR.P",     "VARA",
    "VARP",    "VARPA",   "AND",       "OR",         "XOR",    "CONCAT",     "TEXTJOIN",  "NPV",
    "IRR",     "ROWS",    "COLUMNS",   "AREAS",      "ISREF",  "SUBTOTAL",   "AGGREGATE", "AVEDEV",
    "DEVSQ",   "GEOMEAN", "HARMEAN",   "KURT",       "SKEW",   "CORREL",     "COVAR",     "PEARSON",
    "RSQ",     "SLOPE",   "INTERCEPT", "STEYX",      "MIRR",   "XNPV",       "XIRR",
};

// The zero-based argument positions where a function expects a single value, so that an array
// there makes the result an array. Its other arguments may be ranges without that effect.
struct ValueArgs {
    std::string_view name;
    uint32_t first;
    uint32_t step;  // 0: the one position only
};

constexpr ValueArgs VALUE_ARG_TABLE[] = {
    {"MATCH", 0, 0},      {"XMATCH", 0, 0},  {"LOOKUP", 0, 0},    {"VLOOKUP", 0, 0},  {"HLOOKUP", 0, 0},
    {"SUMIF", 1, 0},      {"COUNTIF", 1, 0}, {"AVERAGEIF", 1, 0}, {"COUNTIFS", 1, 2}, {"SUMIFS", 2, 2},
    {"AVERAGEIFS", 2, 2}, {"MAXIFS", 2, 2},  {"MINIFS", 2, 2},
};

template <size_t N>
bool listed(const std::string_view (&list)[N], std::string_view name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

}  // namespace

// Returns nullopt for a function that is not in the table, which differs from an empty list:
// SUMIFS with two arguments is listed but has no value position yet.
std::optional<std::vector<uint32_t>> value_args(std::string_view name, size_t count) {
    for (auto& row : VALUE_ARG_TABLE) {
        if (row.name != name) continue;
        std::vector<uint32_t> positions;
        if (row.step == 0) {
            // Pushed without looking at count, so the caller must check the position against the
            // real number of arguments.
            positions.push_back(row.first);
        } else {
            // SUMIFS with five arguments starts at 2 and steps by 2, giving positions 2 and 4, its
            // criteria.
            for (size_t p = row.first; p < count; p += row.step) positions.push_back(uint32_t(p));
        }
        return positions;
    }
    return std::nullopt;
}

// Decides from the shape of the tree alone, without evaluating anything, so true means that an
// array is possible and not that one will result.
bool may_return_array(const Expr& e) {
    switch (e.tag()) {
        case 4:
        case 6:
        case 7:
        case 9:
        case 13:
        case 14:
            return true;
        case 5:
            // A reference to one cell yields one value; the other kinds count as arrays.
            return e.as<Expr::Ref>()->ref.kind != RefKind::Cell;
        case 10:
            return may_return_array(*e.as<Expr::Unary>()->operand);
        case 15:
            return may_return_array(*e.as<Expr::Paren>()->operand);
        case 11: {
            // Down the flat chain of the left spine in a loop.
            const Expr* p = &e;
            // In a+b+c+d the left operand holds the rest of the chain, so the loop steps left and
            // recurses only into right operands. Recursing left as well would use a stack frame
            // per operator in a long sum.
            for (auto* b = p->as<Expr::Binary>(); b; b = p->as<Expr::Binary>()) {
                if (b->op == BinOp::Range || b->op == BinOp::Isect) return true;
                if (may_return_array(*b->right)) return true;
                p = b->left.get();
            }
            // p is now the leftmost operand, the first node that is not a binary operator.
            return may_return_array(*p);
        }
        case 8: {
            auto* c = e.as<Expr::Call>();
            // A call without a function id tells nothing about its result, so the answer is the
            // cautious one.
            if (!c->func.id) return true;
            std::string_view name = c->func.name.view();
            if (listed(ARRAY_RETURNING, name)) return true;
            // Must come before the argument scan below, which would answer true for SUM(A1:A3)
            // because of its range.
            if (listed(AGGREGATING, name)) return false;
            if (auto positions = value_args(name, c->args.size())) {
                // VLOOKUP(A1,B1:C9,2) checks only position 0, a single cell, so the table range
                // does not make it an array.
                for (uint32_t p : *positions)
                    if (p < c->args.size() && may_return_array(c->args[p])) return true;
                return false;
            }
            // For the remaining functions one array argument is enough: ABS(A1:A3) may give three
            // values.
            for (auto& a : c->args)
                if (may_return_array(a)) return true;
            return false;
        }
        default:
            return false;
    }
}

}  // namespace tavrinel_calc::ast
