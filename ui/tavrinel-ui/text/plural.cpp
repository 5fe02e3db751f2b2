/*
 * Chooses a noun form by the count's last digits and joins both into text.
 */
#include "tavrinel-ui/text/plural.h"

namespace tavrinel_ui::text::plural {

std::string_view form(std::uint64_t n, const Forms& forms) {
    const std::uint64_t tens = n % 100, units = n % 10;
    // Tested before the units: 12 ends in 2 but takes many, while 22 takes few.
    if (tens >= 11 && tens <= 14) return forms.many;
    if (units == 1) return forms.one;
    if (units >= 2 && units <= 4) return forms.few;
    return forms.many;
}

std::string counted(std::uint64_t n, const Forms& forms) {
    return std::to_string(n) + " " + std::string(form(n, forms));
}

}  // namespace tavrinel_ui::text::plural
