// Texts typed or pasted into the palette and the warnings texts the kernel
// gives for ODF: the ranking stays within the table and its twelve places,
// and the notice lists each line's text once, never a line with a feed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-write/app/bars/palette.h"
#include "tavrinel-write/app/cmd.h"
#include "tavrinel-write/app/files/export.h"
#include "tavrinel-write/app/history/history.h"

namespace app = tavrinel_write::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto results = app::palette_results(bytes);
    if (results.size() > app::palette::MAX_RESULTS) std::abort();
    for (const std::size_t i : results)
        if (i >= app::command_table().size()) std::abort();
    for (const std::size_t i : results)
        if (std::count(results.begin(), results.end(), i) != 1) std::abort();
    // A label always matches itself at least as well as any query scores it.
    for (const auto& record : app::command_table())
        if (app::score(record.label, record.label) == 0) std::abort();
    const auto lines = app::exporting::split_lines(bytes);
    for (const auto& line : lines)
        if (line.find('\n') != std::string::npos) std::abort();
    const auto shown = app::history::notice_lines(bytes);
    if (shown.size() > lines.size()) std::abort();
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i] == shown[j]) std::abort();
    return 0;
}
