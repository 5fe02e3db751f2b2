// Damaged encrypted packages: detection and decryption with the seeds'
// password must fail cleanly or return no more than the cipher text holds.
#include "codec-ooxml/offcrypto.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace oc = codec_ooxml::offcrypto;
    const std::span<const uint8_t> file(data, size);
    const bool encrypted = oc::is_encrypted(file);
    auto plain = oc::decrypt(file, "pw");
    if (plain && (!encrypted || plain->size() > size)) std::abort();
    return 0;
}
