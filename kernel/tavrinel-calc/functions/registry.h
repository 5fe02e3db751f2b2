#pragma once
// The table of built-in functions: names, argument counts and calling kinds.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/formula/function_ids.h"

namespace tavrinel_calc::value {
class Value;
}
namespace tavrinel_calc::eval {
class Eval;
class Ev;
}  // namespace tavrinel_calc::eval
namespace tavrinel_calc::date {
// Defined with the date serials: 0 the 1900 system, 1 the 1904 system.
enum class DateSystem : std::uint8_t;
}  // namespace tavrinel_calc::date

namespace tavrinel_calc::functions {

// Bodies that get their arguments as values (never references; arrays are
// lifted by the caller, one call per element combination).
using ValuesBody = value::Value (*)(std::span<const value::Value> args);
using DatedBody = value::Value (*)(date::DateSystem dates, std::span<const value::Value> args);
// Bodies that evaluate their own argument expressions.
using LazyBody = eval::Ev (*)(eval::Eval& ev, std::span<const ast::Expr> args);

// The calling kind together with the body. The alternative index is the kind
// number: 0 Values, 1 Dates, 2 Dated, 3 Lazy. A null body is a function whose
// body has not been written yet.
struct Imp {
    struct Values {
        ValuesBody body = nullptr;
    };
    struct Dates {
        ValuesBody body = nullptr;
        bool returns_date = false;
        // Bit i (mod 16) set: the argument at 0-based position i is a date serial.
        uint16_t date_args = 0;
    };
    struct Dated {
        DatedBody body = nullptr;
    };
    struct Lazy {
        LazyBody body = nullptr;
    };
    std::variant<Values, Dates, Dated, Lazy> v;
};

// One row of the function table.
struct Def {
    Imp imp;
    std::string_view name;
    uint8_t min = 0;
    // 255 stands for an open-ended list (at most 255 arguments).
    uint8_t max = 0;
    // Stored in snapshots: a row keeps its id for good.
    uint16_t id = 0;
};

// Whether the row's body is written. A call of a function without one (with
// an allowed number of arguments) answers #NAME?, as a function unknown to
// this version would, and the evaluator records its id in the workbook's
// `not_built`.
bool has_body(const Def& d);

// Ids are 16-bit; every valid id is below this. The formula language knows
// the names by id (formula/function_ids.h); each row states its id.
static constexpr uint16_t FUNCTION_COUNT = function_ids::COUNT;

// The row of an id below `FUNCTION_COUNT`.
const Def& def(uint16_t id);
// The id of a canonical (upper-case, unprefixed) name; exact, case-sensitive.
std::optional<uint16_t> id_of(std::string_view name);
// The row's name as a shared text, so that call nodes of built-in functions
// share one buffer per name.
const ast::SharedText& shared_name(uint16_t id);

}  // namespace tavrinel_calc::functions
