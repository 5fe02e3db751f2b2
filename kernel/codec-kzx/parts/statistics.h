// Counts written into the metadata part on every save (never read back).
#pragma once

#include "tavrinel-text-model/document.h"

#include <cstdint>

namespace codec_kzx::statistics {

struct Counts {
    std::uint64_t words = 0;
    std::uint64_t characters = 0;
    std::uint64_t paragraphs = 0;
    std::uint64_t tables = 0;
};

// Over the bodies of all sections, tables entered at any depth.
Counts count(const tavrinel_text_model::Document& doc);

}  // namespace codec_kzx::statistics
