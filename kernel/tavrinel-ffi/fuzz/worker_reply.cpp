// A forged reply, decoded document or workbook is refused or re-encodes to
// the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-ffi/sandbox/protocol.h"

namespace {

template <class T>
void same_bytes(std::span<const std::uint8_t> data) {
    auto decoded = tavrinel_wire::decode<T>(data);
    if (!decoded) return;
    tavrinel_wire::Bytes again;
    decoded->put(again);
    if (!std::equal(again.begin(), again.end(), data.begin(), data.end())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinel_ffi::sandbox;
    if (size == 0) return 0;
    // The first byte chooses the record, so each reader sees every shape.
    auto rest = std::span(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            same_bytes<Reply>(rest);
            break;
        case 1:
            same_bytes<DecodedDoc>(rest);
            break;
        default:
            same_bytes<DecodedBook>(rest);
            break;
    }
    return 0;
}
