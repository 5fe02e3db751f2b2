// The repair's span index on any bytes: a result's spans nest inside the text
// in start-tag order and match the tree one for one; a refusal is a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-calc-xlsx/repair/spans.h"

namespace repair = tavrinel_calc_xlsx::repair;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto r = repair::xml(text);
    if (!r) {
        check(!r.error().empty());
        return 0;
    }
    check(r->text == text);
    check(repair::nodes(r->root).size() == r->spans.size());
    std::size_t last_start = 0;
    for (std::size_t i = 0; i < r->spans.size(); ++i) {
        const auto& s = r->spans[i];
        check(s.start < s.inner_start && s.inner_start <= s.inner_end && s.inner_end <= s.end && s.end <= size);
        check(i == 0 || s.start > last_start);
        last_start = s.start;
        check(text[s.start] == '<' && text[s.end - 1] == '>');
        if (s.parent) {
            const auto& p = r->spans[*s.parent];
            check(*s.parent < i && p.inner_start <= s.start && s.end <= p.inner_end);
        } else {
            check(i == 0);
        }
    }
    return 0;
}
