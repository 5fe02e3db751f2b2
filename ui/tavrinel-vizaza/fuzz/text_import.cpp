// Detection and decoding over any bytes: every encoding gives valid UTF-8,
// valid UTF-8 without a mark comes back as it was, the separator is one of
// the three, a mixed-encoding notice is valid UTF-8 and given only for lines
// that disagree, and an accepted point decimal holds only digits, minus
// signs, one point and white space.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/text_import.h"

namespace ti = tavrinel_vizaza::text_import;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ti::Detection found = ti::examine(bytes);
    const ti::Encoding guessed = ti::detect(bytes);
    if (static_cast<unsigned>(guessed) > 4 || guessed != found.encoding) std::abort();
    const auto& lines = found.lines;
    if (lines.utf8_lines.size() > ti::MAX_NOTICE_LINES || lines.other_lines.size() > ti::MAX_NOTICE_LINES ||
        lines.utf8_lines.size() > lines.utf8_count || lines.other_lines.size() > lines.other_count)
        std::abort();
    // Valid UTF-8 throughout has no line UTF-8 cannot read.
    if (tavrinel_unicode::utf::valid_utf8(bytes) && lines.other_count != 0) std::abort();
    for (unsigned code = 0; code <= 4; ++code) {
        const auto text = ti::decode(bytes, static_cast<ti::Encoding>(code));
        if (!tavrinel_unicode::utf::valid_utf8(text)) std::abort();
        const char32_t sep = ti::detect_separator(text);
        if (sep != U';' && sep != U',' && sep != U'\t') std::abort();
        const std::string notice = ti::mixed_notice(lines, static_cast<ti::Encoding>(code));
        if (!tavrinel_unicode::utf::valid_utf8(notice) || (!notice.empty() && !lines.mixed())) std::abort();
    }
    if (tavrinel_unicode::utf::valid_utf8(bytes) && !bytes.starts_with("\xEF\xBB\xBF") &&
        ti::decode(bytes, ti::Encoding::Utf8) != bytes)
        std::abort();
    if (ti::is_point_decimal(bytes)) {
        std::size_t points = 0;
        for (char c : bytes) {
            points += c == '.';
            if (static_cast<unsigned char>(c) >= 0x80) continue;  // white space beyond ASCII
            if (c != '.' && c != '-' && (c < '0' || c > '9') && c != ' ' && (c < '\t' || c > '\r')) std::abort();
        }
        if (points != 1) std::abort();
    }
    return 0;
}
