// Damaged content and styles parts through the text reader: the bytes up to
// the first NUL are the content part, the rest the styles part.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../tests/read_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const read_support::Package empty(read_support::content(""), std::nullopt);
    static const auto zip = tavrinel_archive::zip::ZipArchive::open(empty.data());
    auto parts = read_support::fuzz_parts(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parts) return 0;
    // A small budget keeps each input quick; the limits are part of what runs.
    (void)read_support::drive_parts(*zip, parts->content, parts->styles ? &*parts->styles : nullptr, 20'000);
    return 0;
}
