#pragma once
// Lines of the shared text files ("settings.tsv", "custom.dic"): split at LF,
// a CR right before the LF belongs to the line end, the last line needs no LF.

#include <cstddef>
#include <string_view>

namespace tavrinel_core::lines {

// The line that begins at `start`; `start` moves past its LF.
inline std::string_view next_line(std::string_view text, std::size_t& start) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Only a carriage return right before a line feed belongs to the line end.
    if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    start = end + 1;
    return line;
}

}  // namespace tavrinel_core::lines
