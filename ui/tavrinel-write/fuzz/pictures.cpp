// Picture files as the word processor sniffs them before inserting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-write/app/document/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto kind = tavrinel_write::app::pictures::sniff(std::span<const std::uint8_t>(data, size));
    if (kind && kind->media_type.empty()) std::abort();
    if (kind) {
        // The inserted size of whatever was read never overflows.
        tavrinel_write::kernel::SectionSetup section;
        section.page_width = 7560000;
        const auto s = tavrinel_write::app::pictures::insert_size(kind->width, kind->height, section);
        if (s.width < 0 || s.height < 0) std::abort();
    }
    return 0;
}
