/*
 * Joins the function tables of the modules into one registry and answers lookups both ways: from a
 * name to its id, and from an id to its row or its shared name. The registry is built on the first
 * lookup and is constant afterwards, so the references handed out stay valid for the rest of the
 * run. An id is an index into the joined rows.
 */
#include "tavrinel-calc/functions.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavrinel-calc/functions/dist.h"
#include "tavrinel-calc/functions/engineering.h"
#include "tavrinel-calc/functions/finance.h"
#include "tavrinel-calc/functions/forecast.h"
#include "tavrinel-calc/functions/info.h"
#include "tavrinel-calc/functions/logical.h"
#include "tavrinel-calc/functions/lookup.h"
#include "tavrinel-calc/functions/math.h"
#include "tavrinel-calc/functions/misc.h"
#include "tavrinel-calc/functions/regress.h"
#include "tavrinel-calc/functions/stats.h"
#include "tavrinel-calc/functions/table.h"
#include "tavrinel-calc/functions/text.h"
#include "tavrinel-calc/functions/time.h"

namespace tavrinel_calc::functions {

namespace {

struct Registry {
    std::vector<Def> rows;
    std::vector<ast::SharedText> names;
    std::unordered_map<std::string_view, uint16_t> ids;

    Registry() {
        // The order of the tables fixes every id.
        const std::span<const Def> tables[] = {
            math::DEFS, stats::DEFS, logical::DEFS, text::DEFS, info::DEFS,
            lookup::DEFS, time::DEFS, finance::DEFS, engineering::DEFS, dist::DEFS,
            regress::DEFS, table::DEFS, misc::DEFS, forecast::DEFS,
        };
        rows.reserve(function_count);
        for (auto t : tables) rows.insert(rows.end(), t.begin(), t.end());
        names.reserve(rows.size());
        ids.reserve(rows.size());
        // names[i] and id i must describe the same row, so both are filled in one pass after the
        // last table is in. Were a name to occur twice, emplace would keep the lower id.
        for (size_t i = 0; i < rows.size(); ++i) {
            names.emplace_back(rows[i].name);
            ids.emplace(rows[i].name, uint16_t(i));
        }
    }
};

const Registry& registry() {
    static const Registry r;  // built once; concurrent first callers wait
    return r;
}

}  // namespace

// An id past the last row throws std::out_of_range.
const Def& def(uint16_t id) { return registry().rows.at(id); }

// The match is exact, letter case included; an unknown name gives nullopt.
std::optional<uint16_t> id_of(std::string_view name) {
    auto& ids = registry().ids;
    auto it = ids.find(name);
    if (it == ids.end()) return std::nullopt;
    return it->second;
}

const ast::SharedText& shared_name(uint16_t id) { return registry().names.at(id); }

}  // namespace tavrinel_calc::functions
