// Damaged content and styles parts through the package reader: the bytes up
// to the first NUL are the content part, the rest the styles part.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../tests/read_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto package = read_support::fuzz_package(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)codec_odf::read::read_odt(package.data());
    return 0;
}
