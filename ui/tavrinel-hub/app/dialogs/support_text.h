#pragma once
// What the support package dialog makes of text: the path field's refusals
// and the preview's display lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_hub::app {

// A full path is a few hundred bytes; a pasted megabyte would be shaped on every frame.
inline constexpr std::size_t MAX_PATH_BYTES = 32'768;

// Any character below U+0020 or in U+007F … U+009F.
bool has_control(std::string_view text);
// A file's lines as shown: split at line feeds (a carriage return before one
// dropped, no empty line after a final one), tabs as four spaces, each line
// cut every `columns` characters, an empty line kept as one.
std::vector<std::string> display_lines(std::string_view content, std::size_t columns);

}  // namespace tavrinel_hub::app
