// Texts as the kernel hands them to the writer: lossy decoding, fixed
// fields, the bookmark list, laid-out lines joined into paragraphs and what
// a screen reader says of them. The first byte picks the story kinds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/bridge/bridge.h"
#include "tavrinel-write/bridge/queries.h"

namespace kernel = tavrinel_write::kernel;
namespace utf = tavrinel_unicode::utf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = kernel::lossy(std::span<const char>(bytes.data(), bytes.size()));
    // Always UTF-8, and what already was comes back unchanged.
    if (!utf::valid_utf8(text)) std::abort();
    if (utf::valid_utf8(bytes) && text != bytes) std::abort();
    const std::string field = kernel::fixed_field(std::span<const char>(bytes.data(), bytes.size()));
    if (field.find('\0') != std::string::npos || !utf::valid_utf8(field)) std::abort();
    for (const std::string& name : kernel::split_names(text))
        if (name.empty() || name.find('\n') != std::string::npos || name.ends_with('\r')) std::abort();

    // Each line of the input is a laid-out line; a tab starts the next paragraph.
    std::vector<kernel::LaidLine> lines;
    std::uint32_t paragraph = 0;
    const std::uint8_t stories = size ? data[0] : 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n') continue;
        std::string_view row(text.data() + start, i - start);
        if (row.starts_with('\t')) ++paragraph;
        const auto story = static_cast<kernel::Story>((stories >> (lines.size() % 4)) % 5);
        lines.push_back({std::string(row), paragraph, story, std::int64_t(lines.size()) * 7, 0, 12700, 12700, false});
        start = i + 1;
    }
    for (const auto& p : kernel::join_lines(lines)) {
        if (kernel::blank(p.text) || !utf::valid_utf8(p.text) || p.width < 0 || p.height < 0) std::abort();
        const std::string spoken = p.spoken();
        if (!utf::valid_utf8(spoken) || spoken.find("  ") != std::string::npos) std::abort();
    }
    return 0;
}
