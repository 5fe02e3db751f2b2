#pragma once
// A count with its noun in the Russian form the number asks for.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrinel_ui::text::plural {

// The noun's forms after 1 (also 21, 101…), after 2–4 (also 22–24…) and
// after the rest (5–20, 11–14 whatever the tens).
struct Forms {
    std::string_view one, few, many;
};

std::string_view form(std::uint64_t n, const Forms& forms);

// "1 шаг", "2 шага", "5 шагов".
std::string counted(std::uint64_t n, const Forms& forms);

}  // namespace tavrinel_ui::text::plural
