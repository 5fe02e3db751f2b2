/*
 * Gathers the function tables of the separate families into one array indexed by id, and answers
 * lookups by id and name. The array is built and checked on the first call of `def`, and a bad
 * table throws there. Looking up an id or a shared name goes to `function_ids` and does not build
 * it.
 */
#include "tavrinel-calc/functions/registry.h"

#include <span>
#include <stdexcept>
#include <vector>

#include "tavrinel-calc/functions/database/database.h"
#include "tavrinel-calc/functions/engineering/engineering.h"
#include "tavrinel-calc/functions/finance/finance.h"
#include "tavrinel-calc/functions/info/info.h"
#include "tavrinel-calc/functions/logical/logical.h"
#include "tavrinel-calc/functions/lookup/lookup.h"
#include "tavrinel-calc/functions/math/math.h"
#include "tavrinel-calc/functions/stats/dist.h"
#include "tavrinel-calc/functions/stats/forecast.h"
#include "tavrinel-calc/functions/stats/regress.h"
#include "tavrinel-calc/functions/stats/stats.h"
#include "tavrinel-calc/functions/text/regex_functions.h"
#include "tavrinel-calc/functions/text/text.h"
#include "tavrinel-calc/functions/time/time.h"

namespace tavrinel_calc::functions {

namespace {

// Holds pointers into the `DEFS` arrays, which live as long as the program, so rows are not
// copied.
struct Registry {
    std::vector<const Def*> rows;

    Registry() : rows(FUNCTION_COUNT) {
        // Rows state their ids; the tables may come in any order.
        const std::span<const Def> tables[] = {
            math::DEFS,    stats::DEFS,       logical::DEFS, text::DEFS,    info::DEFS,  lookup::DEFS, time::DEFS,
            finance::DEFS, engineering::DEFS, dist::DEFS,    regress::DEFS, table::DEFS, misc::DEFS,   forecast::DEFS,
        };
        std::vector<bool> seen(FUNCTION_COUNT);
        for (auto t : tables)
            for (const Def& d : t) {
                // A programming error, caught by every test run.
                if (d.id >= FUNCTION_COUNT || seen[d.id] || d.name != function_ids::name(d.id))
                    throw std::logic_error(
                        "таблица функций: номер строки не совпадает с именем / function table: row id does not match "
                        "its name");
                seen[d.id] = true;
                rows[d.id] = &d;
            }
        // Together with the checks above, this leaves no null pointer in `rows`, which `def`
        // relies on when it dereferences.
        for (bool s : seen)
            if (!s) throw std::logic_error("таблица функций: у номера нет строки / function table: an id has no row");
    }
};

const Registry& registry() {
    static const Registry r;  // built once; concurrent first callers wait
    return r;
}

}  // namespace

bool has_body(const Def& d) {
    // One generic lambda serves every calling kind because each alternative of the variant has a
    // member called `body`.
    return std::visit([](const auto& imp) { return imp.body != nullptr; }, d.imp.v);
}

const Def& def(uint16_t id) {
    // An id outside the table makes `at` throw `std::out_of_range`.
    return *registry().rows.at(id);
}

std::optional<uint16_t> id_of(std::string_view name) {
    return function_ids::id_of(name);
}

const ast::SharedText& shared_name(uint16_t id) {
    return function_ids::shared_name(id);
}

}  // namespace tavrinel_calc::functions
