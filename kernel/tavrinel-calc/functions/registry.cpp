#include "tavrinel-calc/functions/registry.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-calc/functions/stats/dist.h"
#include "tavrinel-calc/functions/engineering/engineering.h"
#include "tavrinel-calc/functions/finance/finance.h"
#include "tavrinel-calc/functions/stats/forecast.h"
#include "tavrinel-calc/functions/info/info.h"
#include "tavrinel-calc/functions/logical/logical.h"
#include "tavrinel-calc/functions/lookup/lookup.h"
#include "tavrinel-calc/functions/math/math.h"
#include "tavrinel-calc/functions/text/regex_functions.h"
#include "tavrinel-calc/functions/stats/regress.h"
#include "tavrinel-calc/functions/stats/stats.h"
#include "tavrinel-calc/functions/database/database.h"
#include "tavrinel-calc/functions/text/text.h"
#include "tavrinel-calc/functions/time/time.h"

namespace tavrinel_calc::functions {

namespace {

// Names are looked up once per parsed call: an open-addressed table of ids,
// twice the table's size and more, keeps probes short.
static constexpr size_t id_slots = 1024;
static constexpr uint16_t no_id = 0xFFFF;
static_assert(id_slots >= 2 * function_count && (id_slots & (id_slots - 1)) == 0);

size_t name_hash(std::string_view name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h & (id_slots - 1);
}

struct Registry {
    std::vector<Def> rows;
    std::vector<ast::SharedText> names;
    std::array<uint16_t, id_slots> ids;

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
        ids.fill(no_id);
        for (size_t i = 0; i < rows.size(); ++i) {
            names.emplace_back(rows[i].name);
            // The first row of a name keeps it.
            if (!find(rows[i].name)) ids[free_slot(rows[i].name)] = uint16_t(i);
        }
    }

    size_t free_slot(std::string_view name) const {
        size_t k = name_hash(name);
        while (ids[k] != no_id) k = (k + 1) & (id_slots - 1);
        return k;
    }

    std::optional<uint16_t> find(std::string_view name) const {
        for (size_t k = name_hash(name); ids[k] != no_id; k = (k + 1) & (id_slots - 1))
            if (rows[ids[k]].name == name) return ids[k];
        return std::nullopt;
    }
};

const Registry& registry() {
    static const Registry r;  // built once; concurrent first callers wait
    return r;
}

}  // namespace

bool has_body(const Def& d) {
    return std::visit([](const auto& imp) { return imp.body != nullptr; }, d.imp.v);
}

const Def& def(uint16_t id) { return registry().rows.at(id); }

std::optional<uint16_t> id_of(std::string_view name) { return registry().find(name); }

const ast::SharedText& shared_name(uint16_t id) { return registry().names.at(id); }

}  // namespace tavrinel_calc::functions
