// The "encryption.xml" reader on arbitrary bytes: whatever it accepts must
// write back to a text it reads as the same header with the same canonical
// bytes, so a MAC never depends on how the header was spelt.
#include <cstdlib>

#include "tavrinel-crypto/header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tavrinel_crypto::header::EncryptionHeader;
    auto header = EncryptionHeader::from_xml({data, size});
    if (!header) return 0;
    auto text = header->to_xml();
    auto again = EncryptionHeader::from_xml({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (!again || *again != *header || again->canonical_bytes() != header->canonical_bytes()) std::abort();
    return 0;
}
