#pragma once
// Shorthands for writing rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions {

constexpr Def V(std::string_view name, uint8_t min, uint8_t max, ValuesBody body = nullptr) {
    return Def{Imp{Imp::Values{body}}, name, min, max};
}
constexpr Def D(std::string_view name, uint8_t min, uint8_t max, uint16_t date_args, bool returns_date,
                ValuesBody body = nullptr) {
    return Def{Imp{Imp::Dates{body, returns_date, date_args}}, name, min, max};
}
constexpr Def T(std::string_view name, uint8_t min, uint8_t max, DatedBody body = nullptr) {
    return Def{Imp{Imp::Dated{body}}, name, min, max};
}
constexpr Def L(std::string_view name, uint8_t min, uint8_t max, LazyBody body = nullptr) {
    return Def{Imp{Imp::Lazy{body}}, name, min, max};
}

}  // namespace tavrinel_calc::functions
