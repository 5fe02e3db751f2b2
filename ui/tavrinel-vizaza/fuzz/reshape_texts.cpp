// Flash fill's learning, clean data's rules and the cell splitter over any
// bytes (ill-formed UTF-8 and lone surrogates included): no crash, a learned
// program reproduces every example, tidied text is left alone when tidied
// again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/clean_data.h"
#include "tavrinel-vizaza/model/flash_fill.h"
#include "tavrinel-vizaza/model/tool_helpers.h"

namespace ff = tavrinel_vizaza::flash_fill;
namespace cd = tavrinel_vizaza::clean_data;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Longer inputs only slow the search down, which has its own budget.
    if (size > 4096) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Lines "source\ttyped", at most four examples.
    std::vector<ff::Example> examples;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size() && examples.size() < 4; ++i)
        if (i == text.size() || text[i] == '\n') {
            const std::string_view line = text.substr(start, i - start);
            start = i + 1;
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            examples.push_back({ff::Row::from({std::string(line.substr(0, tab))}), std::string(line.substr(tab + 1))});
        }
    const bool valid = tavrinel_unicode::utf::valid_utf8(text);
    if (const auto program = ff::learn(examples)) {
        for (const ff::Example& e : examples) {
            const auto out = ff::run(e.row, *program);
            if (!out) std::abort();
            // Ill-formed bytes are learned as U+FFFD, so only well-formed examples come back byte for byte.
            if (valid && *out != e.result) std::abort();
        }
    }
    // Spaces and non-printing characters removed once leave nothing to remove.
    const cd::CleanOptions tidy{true, true, false, false};
    if (const auto once = cd::clean_input(text, tidy)) {
        if (!once->starts_with('\'')) std::abort();
        if (cd::clean_input(once->substr(1), tidy)) std::abort();
    }
    (void)cd::text_number(text);
    (void)cd::text_date(text);
    tavrinel_vizaza::text_columns::Split how{.delimiters = U";,"};
    (void)tavrinel_vizaza::text_columns::split_cell(text, text, how);
    how.merge_delimiters = true;
    (void)tavrinel_vizaza::text_columns::split_cell(text, text, how);
    return 0;
}
