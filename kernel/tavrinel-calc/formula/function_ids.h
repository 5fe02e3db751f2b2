#pragma once
// The built-in functions' names by id, as the formula language knows them: a
// call of one of these names carries its id. The function table
// (functions/registry.h) holds one row per id, under the same name.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc::function_ids {

// Every valid id is below this.
inline constexpr std::uint16_t COUNT = 497;

// The id of a canonical (upper-case, unprefixed) name; exact, case-sensitive.
std::optional<std::uint16_t> id_of(std::string_view name);
// The name of an id below COUNT; empty for any other.
std::string_view name(std::uint16_t id);
// The name as a shared text, so that call nodes of built-in functions share
// one buffer per name.
const ast::SharedText& shared_name(std::uint16_t id);

}  // namespace tavrinel_calc::function_ids
