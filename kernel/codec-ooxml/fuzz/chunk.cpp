// Arbitrary bytes as an alternative-format chunk: the first byte picks the
// part name, so HTML and MHT paths both run. The import must end cleanly and
// give only paragraphs of text and breaks, and tables whose rows have cells.
#include "codec-ooxml/html/html.h"

#include <cstdlib>
#include <span>
#include <string_view>

namespace {

using namespace tavrinel_text_model;

void check(const std::vector<Block>& blocks) {
    for (const Block& b : blocks) {
        if (const auto* p = b.paragraph()) {
            for (const Inline& i : p->inlines)
                if (!i.as<Inline::Text>() && !i.as<Inline::Break>()) std::abort();
        } else if (const auto* t = b.table()) {
            if (t->rows.empty()) std::abort();
            for (const TableRow& r : t->rows) {
                if (r.cells.empty()) std::abort();
                for (const TableCell& c : r.cells) check(c.blocks);
            }
        } else {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::string_view NAMES[] = {"word/chunk.html", "word/chunk.mht", "word/afchunk.MHTML", "word/chunk.bin"};
    const std::string_view name = size ? NAMES[data[0] % 4] : NAMES[0];
    const std::span<const uint8_t> bytes =
        size ? std::span<const uint8_t>(data + 1, size - 1) : std::span<const uint8_t>();
    check(codec_ooxml::html::chunk_blocks(bytes, name));
    return 0;
}
