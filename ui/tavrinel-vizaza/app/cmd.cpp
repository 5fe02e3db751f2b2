/*
 * Resolves a command's name and equality by visiting whichever record the variant holds.
 */
#include "tavrinel-vizaza/app/cmd.h"

namespace tavrinel_vizaza::app {

std::string_view Cmd::name() const {
    return std::visit([](const auto& c) { return std::decay_t<decltype(c)>::NAME; },
                      static_cast<const cmd::Variant&>(*this));
}

bool Cmd::eq(const Cmd& a, const Cmd& b) {
    // Mismatched kinds leave here; past this point `std::get<T>(b)` cannot throw, since `b` holds
    // `T` too.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return T::same(x, std::get<T>(b));
        },
        static_cast<const cmd::Variant&>(a));
}

}  // namespace tavrinel_vizaza::app
