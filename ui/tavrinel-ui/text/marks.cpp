/*
 * Looks up a character in the sorted MARKS table by binary search on its code.
 */
#include "tavrinel-ui/text/marks.h"

#include <algorithm>

namespace tavrinel_ui::text {

const Mark* mark_for(char32_t code) {
    const auto at = std::ranges::lower_bound(MARKS, code, {}, &Mark::code);
    return at != MARKS.end() && at->code == code ? &*at : nullptr;
}

}  // namespace tavrinel_ui::text
