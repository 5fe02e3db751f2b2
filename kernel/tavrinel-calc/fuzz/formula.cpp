// Formula text: whatever parses prints back to text that parses to the same
// tree, and survives the snapshot encoding. Snapshot bytes: decoding never
// crashes, and what decodes encodes to bytes that decode to the same tree.
// Those bytes may differ from the input: tags, codes and integers are read as
// varints, and a varint may be written longer than needed; the written form
// is the shortest and encodes back to itself (a single cell's second corner
// is read as its first, so that form alone may grow).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrinel_calc;
    if (size > 0 && data[0] == 0xFF) {
        auto e = tavrinel_wire::decode<ast::Expr>(std::span(data + 1, size - 1));
        if (!e) return 0;
        tavrinel_wire::Bytes bytes = tavrinel_wire::encode(*e);
        // A single cell's second corner is read as its first, whose varints
        // may be longer; every other encoding is the shortest.
        if (bytes.size() > 2 * (size - 1)) std::abort();
        auto again = tavrinel_wire::decode<ast::Expr>(bytes);
        if (!again || !(*again == *e) || tavrinel_wire::encode(*again) != bytes) std::abort();
        (void)print::print(*e);
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto e = parser::parse_root(text, size > 0 && data[0] == 'N');
    if (!e) return 0;
    std::string printed = print::print(*e);
    auto again = parser::parse_stored(printed, size > 0 && data[0] == 'N');
    if (!again || !(*again == *e) || print::print(*again) != printed) std::abort();
    auto back = tavrinel_wire::decode<ast::Expr>(tavrinel_wire::encode(*e));
    if (!back || !(*back == *e)) std::abort();
    return 0;
}
