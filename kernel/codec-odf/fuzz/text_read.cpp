// Damaged content and styles parts through the package reader: the bytes up
// to the first NUL are the content part, the rest the styles part.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../tests/read_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t split = bytes.find('\0');
    std::optional<std::string> styles;
    if (split != std::string_view::npos) styles = std::string(bytes.substr(split + 1));
    read_support::Package package(std::string(bytes.substr(0, split)), styles);
    (void)codec_odf::read::read_odt(package.data());
    return 0;
}
