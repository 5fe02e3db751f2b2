/*
 * Each maker wraps the body in its own `Imp` alternative, so the choice of maker fixes the calling
 * kind. Leaving out the body stores null, which `has_body` reports as false.
 */
#pragma once
// Makers of function-table rows, one per calling kind; each row states its id.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions {

constexpr Def values_row(uint16_t id, std::string_view name, uint8_t min, uint8_t max, ValuesBody body = nullptr) {
    return Def{Imp{Imp::Values{body}}, name, min, max, id};
}
// `date_args` comes before `returns_date` here but after it in `Imp::Dates`.
constexpr Def dates_row(uint16_t id, std::string_view name, uint8_t min, uint8_t max, uint16_t date_args,
                        bool returns_date, ValuesBody body = nullptr) {
    return Def{Imp{Imp::Dates{body, returns_date, date_args}}, name, min, max, id};
}
constexpr Def dated_row(uint16_t id, std::string_view name, uint8_t min, uint8_t max, DatedBody body = nullptr) {
    return Def{Imp{Imp::Dated{body}}, name, min, max, id};
}
constexpr Def lazy_row(uint16_t id, std::string_view name, uint8_t min, uint8_t max, LazyBody body = nullptr) {
    return Def{Imp{Imp::Lazy{body}}, name, min, max, id};
}

}  // namespace tavrinel_calc::functions
