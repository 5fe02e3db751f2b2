// The row parser and the job's two ends over any bytes. The first byte picks
// the options, the rest is the file: the job's reply decodes to the rows
// parsed here, every field is valid UTF-8, and the same bytes as a request
// or as a reply end with rows or a message.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/import/rows.h"

namespace imp = tavrinel_vizaza::app::import;
namespace ti = tavrinel_vizaza::text_import;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> all(data, size);
    (void)imp::csv_job(all);
    (void)imp::decode_reply(all);
    if (size == 0) return 0;
    constexpr char32_t SEPARATORS[] = {U';', U',', U'\t', U' ', U'"', U'§', U'\n', U'\r'};
    ti::Options o;
    o.encoding = static_cast<ti::Encoding>(data[0] % 5);
    o.separator = SEPARATORS[(data[0] >> 3) % 8];
    o.point_decimal = (data[0] & 0x40) != 0;
    o.skip_rows = (data[0] & 0x80) != 0 ? 1 : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    auto rows = imp::parse(bytes, o);
    auto replied = imp::csv_job(imp::csv_request(bytes, o));
    if (rows.has_value() != replied.has_value()) std::abort();
    if (!rows) return 0;
    auto back = imp::decode_reply(*replied);
    if (!back || *back != *rows) std::abort();
    for (const auto& row : *rows) {
        if (row.empty()) std::abort();
        for (const auto& field : row)
            if (!tavrinel_unicode::utf::valid_utf8(field)) std::abort();
    }
    return 0;
}
