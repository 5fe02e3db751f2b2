#pragma once
// "package.bin": the inner package as AES-256-GCM chunk records. Each
// record's nonce carries its index and whether it is the last, so records
// cannot be reordered, dropped or cut off at the end unnoticed.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tavrinel-cipher/ciphers/gcm.h"
#include "tavrinel-crypto/error.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/keys.h"

namespace tavrinel_crypto::stream {

static constexpr std::uint32_t MIN_CHUNK_SIZE = 4096;
// Bounds the two record buffers a reader holds.
static constexpr std::uint32_t MAX_CHUNK_SIZE = 67108864;
// What the word processor seals with.
static constexpr std::uint32_t DEFAULT_CHUNK_SIZE = 4194304;
static constexpr std::size_t TAG_SIZE = tavrinel_cipher::gcm::TAG_SIZE;
static constexpr std::size_t aad_size = 37;

struct StreamParams {
    keys::FileId file_id{};
    std::uint32_t chunk_size = DEFAULT_CHUNK_SIZE;
    header::NoncePrefix nonce_prefix{};

    std::array<std::uint8_t, tavrinel_cipher::gcm::NONCE_SIZE> nonce(std::uint32_t index, bool last) const;
    std::array<std::uint8_t, aad_size> aad() const;
    error::Result<void> validate() const;
};

struct StreamSummary {
    header::Digest package_sha256{};
    std::uint64_t plain_size = 0;
    std::uint32_t chunks = 0;
};

tavrinel_cipher::gcm::Aes256Gcm cipher(const keys::SecretKey& key);

// Appends the records of the plain bytes to the sink.
error::Result<StreamSummary> encrypt(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sink,
                                     const keys::SecretKey& content_key, const StreamParams& params);

// The plain bytes of a whole stream, checked record by record and then
// against the data section's count, size and digest. Each record is opened
// where it stands and its plain text moved up behind the previous one, so
// the stream's own buffer becomes the output.
error::Result<std::vector<std::uint8_t>> decrypt(std::vector<std::uint8_t> stream, const keys::SecretKey& content_key,
                                                 const header::DataSection& data);

}  // namespace tavrinel_crypto::stream
