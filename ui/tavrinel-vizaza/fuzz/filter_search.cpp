// Search texts, criteria patterns and cell texts over any bytes: no crash,
// a pattern of one "*" matches every text, a text matches itself with its
// wildcards made literal, and the value tree keeps only searched values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/filters/filter_tree.h"
#include "tavrinel-vizaza/app/filters/filters.h"

namespace app = tavrinel_vizaza::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\n');
    const std::string_view pattern = bytes.substr(0, cut);
    const std::string_view text = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    if (!app::adv_filter::wild_match("*", text)) std::abort();
    std::string literal;
    for (const char c : text) {
        if (c == '*' || c == '?' || c == '~') literal += '~';
        literal += c;
    }
    if (!app::adv_filter::wild_match(literal, text)) std::abort();
    (void)app::adv_filter::wild_match(pattern, text);

    const app::FilterValues values{{std::string(text), 1}, {"", 2}};
    const app::FilterDates dates{{std::string(text), {2024, 3, 15}}};
    for (const app::TreeRow& row : app::filter_tree::tree_rows(values, dates, pattern, {202400, 202403}))
        for (const std::string& v : row.values())
            if (!app::filter_tree::matches(v, dates, pattern)) std::abort();
    (void)app::filter_tree::compress(dates, {std::string(text)});
    return 0;
}
