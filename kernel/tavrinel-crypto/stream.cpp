/*
 * Turns plain bytes into a run of AES-256-GCM records and back. Both directions build the nonce
 * and the additional data from StreamParams and hash the encrypted records in order; encrypt hands
 * totals and digest back in a summary, and decrypt compares its own with those in the data
 * section. Decrypt reuses the stream's buffer for its output, so writing must not get ahead of
 * reading.
 */
#include "tavrinel-crypto/stream.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/try.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-crypto/labels.h"
#include "tavrinel-crypto/secret.h"

namespace tavrinel_crypto::stream {

namespace {

using error::CryptoError;
namespace texts = error::texts;
using tavrinel_cipher::gcm::AuthResult;

constexpr std::uint32_t LAST_INDEX = UINT32_MAX;

}  // namespace

// Bytes 0 to 6 are the prefix, 7 to 10 the index with its high byte first, and 11 the last-record
// flag. For index 258 as the last record, bytes 7 to 11 are 0, 0, 1, 2, 1.
std::array<std::uint8_t, tavrinel_cipher::gcm::NONCE_SIZE> StreamParams::nonce(std::uint32_t index, bool last) const {
    std::array<std::uint8_t, tavrinel_cipher::gcm::NONCE_SIZE> out{};
    std::copy(nonce_prefix.begin(), nonce_prefix.end(), out.begin());
    for (int i = 0; i < 4; ++i) out[7 + i] = static_cast<std::uint8_t>(index >> (24 - 8 * i));
    out[11] = last ? 1 : 0;
    return out;
}

std::array<std::uint8_t, aad_size> StreamParams::aad() const {
    std::array<std::uint8_t, aad_size> out{};
    auto end = std::copy(labels::chunk.begin(), labels::chunk.end(), out.begin());
    std::copy(file_id.begin(), file_id.end(), end);
    return out;
}

error::Result<void> StreamParams::validate() const {
    // Both bounds are allowed values. encrypt divides by chunk_size, so it needs this check first.
    if (chunk_size < MIN_CHUNK_SIZE || chunk_size > MAX_CHUNK_SIZE)
        return std::unexpected(CryptoError::limits(texts::CHUNK_SIZE_RANGE));
    return {};
}

tavrinel_cipher::gcm::Aes256Gcm cipher(const keys::SecretKey& key) {
    return tavrinel_cipher::gcm::Aes256Gcm(key.bytes());
}

error::Result<StreamSummary> encrypt(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sink,
                                     const keys::SecretKey& content_key, const StreamParams& params) {
    TAVRINEL_TRY(params.validate());
    auto gcm = cipher(content_key);
    auto aad = params.aad();
    tavrinel_cipher::sha256::Sha256 digest;
    StreamSummary summary;
    // Rounds up without an empty record after an exact multiple: with chunks of 4194304, that many
    // bytes give 1 record and 4194305 give 2. Empty input still gets one record, which is just a
    // tag.
    std::size_t records = plain.empty() ? 1 : (plain.size() - 1) / params.chunk_size + 1;
    if (records - 1 > LAST_INDEX) return std::unexpected(CryptoError::limits(texts::TOO_MANY_CHUNKS));
    sink.reserve(sink.size() + plain.size() + records * TAG_SIZE);
    for (std::size_t i = 0; i < records; ++i) {
        auto chunk = plain.subspan(i * params.chunk_size,
                                   std::min<std::size_t>(params.chunk_size, plain.size() - i * params.chunk_size));
        std::size_t start = sink.size();
        sink.insert(sink.end(), chunk.begin(), chunk.end());
        auto nonce = params.nonce(static_cast<std::uint32_t>(i), i + 1 == records);
        auto tag = gcm.encrypt_in_place(nonce, aad, std::span(sink).subspan(start));
        sink.insert(sink.end(), tag.begin(), tag.end());
        digest.update(std::span(sink).subspan(start));
    }
    summary.package_sha256 = digest.finish();
    summary.plain_size = plain.size();
    summary.chunks = static_cast<std::uint32_t>(records);
    return summary;
}

error::Result<std::vector<std::uint8_t>> decrypt(std::vector<std::uint8_t> stream, const keys::SecretKey& content_key,
                                                 const header::DataSection& data) {
    StreamParams params{data.file_id, data.chunk_size, data.nonce_prefix};
    TAVRINEL_TRY(params.validate());
    auto gcm = cipher(content_key);
    auto aad = params.aad();
    tavrinel_cipher::sha256::Sha256 digest;
    // A failed opening leaves no decrypted document behind.
    auto fail = [&](CryptoError e) {
        secret::wipe(stream);
        return std::unexpected(std::move(e));
    };
    const std::size_t full = std::size_t{params.chunk_size} + TAG_SIZE;
    // Records are cut from the bytes as they stand: a record shorter than a
    // full one takes everything left, so nothing can follow the last record.
    auto record_size = [&](std::size_t offset) { return std::min(full, stream.size() - offset); };
    std::size_t offset = 0, written = 0;
    std::size_t size = record_size(0);
    if (size < TAG_SIZE) return fail(CryptoError::corrupted(texts::TRUNCATED_CHUNK));
    for (std::uint32_t index = 0;; ++index) {
        // A short record is the last one, and so is a full one with nothing behind it. With two
        // full records, ahead is full at the first and 0 at the second.
        std::size_t ahead = size == full ? record_size(offset + full) : 0;
        bool last = ahead == 0;
        auto record = std::span(stream).subspan(offset, size);
        // Hashing comes first because opening overwrites the encrypted bytes that the digest
        // covers.
        digest.update(record);
        auto body = record.first(size - TAG_SIZE);
        auto tag = record.last<TAG_SIZE>();
        // The nonce comes from the position in the stream. If the tail is cut off at a record
        // border, the new final record is opened with flag 1 though it was sealed with 0, and
        // fails.
        if (gcm.open_in_place(params.nonce(index, last), aad, body, tag) != AuthResult::Ok)
            return fail(CryptoError::corrupted(texts::CHUNK_FORGED));
        // Source and target are only index * TAG_SIZE bytes apart and can overlap, hence memmove.
        std::memmove(stream.data() + written, body.data(), body.size());
        written += body.size();
        if (last) {
            auto computed = digest.finish();
            if (std::uint64_t{index} + 1 != data.chunks || written != data.plain_size)
                return fail(CryptoError::corrupted(texts::SIZE_MISMATCH));
            if (!tavrinel_cipher::ct::eq(computed, data.package_sha256))
                return fail(CryptoError::corrupted(texts::HASH_MISMATCH));
            // The tags left behind the plain text are no secret.
            stream.resize(written);
            return stream;
        }
        // Checked before the increment, which would wrap the index to 0 and repeat nonces.
        if (index == LAST_INDEX) return fail(CryptoError::limits(texts::TOO_MANY_CHUNKS));
        // Without this, size - TAG_SIZE would wrap below zero in the next round.
        if (ahead < TAG_SIZE) return fail(CryptoError::corrupted(texts::TRUNCATED_CHUNK));
        offset += full;
        size = ahead;
    }
}

}  // namespace tavrinel_crypto::stream
