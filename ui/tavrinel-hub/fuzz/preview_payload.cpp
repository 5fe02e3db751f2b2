// Any bytes as a preview payload: what decodes is written again and decodes
// to the same preview; the rest is refused without a fault.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace pw = tavrinel_hub::preview_worker;
    auto got = pw::decode_preview(std::span<const std::uint8_t>(data, size));
    if (!got) return 0;
    auto frame = pw::encode_reply({1, 0, tavrinel_hub::content_worker::FileVersion{}, *got});
    if (!frame) std::abort();
    std::span<const std::uint8_t> payload(frame->data() + tavrinel_hub::content_worker::REPLY_HEAD_BYTES,
                                          frame->size() - tavrinel_hub::content_worker::REPLY_HEAD_BYTES);
    if (payload.size() != size || !std::equal(payload.begin(), payload.end(), data)) std::abort();
    return 0;
}
