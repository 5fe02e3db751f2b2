#include "codec-ooxml/html/html.h"

namespace codec_ooxml::html {

std::vector<tavrinel_text_model::Block> chunk_blocks(std::span<const uint8_t>, std::string_view) {
    return {};
}

}  // namespace codec_ooxml::html
