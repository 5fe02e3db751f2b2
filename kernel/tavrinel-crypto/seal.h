#pragma once
// Sealing and opening a whole payload in the key hierarchy's order: a random
// data key, the file keys derived from it, the password or recovery-code key
// that wraps it, the chunk stream, and the header MAC over all of it. The
// container the two parts travel in is the caller's.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-crypto/envelope.h"
#include "tavrinel-crypto/error.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/kdf.h"
#include "tavrinel-crypto/rng.h"
#include "tavrinel-crypto/stream.h"

namespace tavrinel_crypto::seal {

struct SealOptions {
    std::string_view inner_mime;
    std::string_view password;
    kdf::Argon2Params params = kdf::DEFAULT_PARAMS;
    std::uint32_t chunk_size = stream::DEFAULT_CHUNK_SIZE;
    std::string_view encryptor_id = "pw1";
};

struct Sealed {
    header::EncryptionHeader header;
    std::string header_xml;
    std::vector<std::uint8_t> stream;
};

// Refuses weak parameters and an empty password before it draws a key.
error::Result<Sealed> seal(std::span<const std::uint8_t> plain, const SealOptions& options, rng::RandomSource& random);

struct Opened {
    std::vector<std::uint8_t> plain;
    std::string encryptor_id;
};

// Unlocking checks the header MAC once; the stream is then opened in its own
// buffer.
error::Result<Opened> open(const header::EncryptionHeader& header, std::vector<std::uint8_t> stream,
                           envelope::Credential credential);
error::Result<Opened> open(std::span<const std::uint8_t> header_xml, std::vector<std::uint8_t> stream,
                           envelope::Credential credential);

}  // namespace tavrinel_crypto::seal
