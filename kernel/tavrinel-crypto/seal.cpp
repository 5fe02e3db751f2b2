/*
 * Seals a plain payload into a header and an encrypted stream, and opens such a pair again.
 * Sealing fills one header in steps: random ids, derived keys, the wrapped key, stream totals, and
 * last the MAC and XML. Opening first unlocks the header for the keys, then decrypts the stream
 * against the header's data section.
 */
#include "tavrinel-crypto/seal.h"

#include "tavrinel-base/try.h"
#include "tavrinel-crypto/keys.h"
#include "tavrinel-crypto/stream.h"

namespace tavrinel_crypto::seal {

using error::CryptoError;

error::Result<Sealed> seal(std::span<const std::uint8_t> plain, const SealOptions& options, rng::RandomSource& random) {
    TAVRINEL_TRY(options.params.validate_for_write());
    if (options.password.empty()) return std::unexpected(CryptoError::of(CryptoError::Kind::EmptyPassword));

    Sealed out;
    header::EncryptionHeader& h = out.header;
    h.inner_mime = std::string(options.inner_mime);
    h.data.chunk_size = options.chunk_size;
    // The header reader refuses a chunk count that does not match the plain size, and one chunk is
    // the count for zero bytes, so the media type check can run before the real totals exist.
    h.data.chunks = 1;
    TAVRINEL_TRY(envelope::validate_mime_via_roundtrip(h));

    TAVRINEL_LET(data_key, keys::SecretKey::random(random));
    TAVRINEL_TRY(random.fill(h.data.file_id));
    TAVRINEL_TRY(random.fill(h.data.nonce_prefix));
    // Derivation and the wrapped entry both take the file id, so it has to be filled by now.
    TAVRINEL_LET(file_keys, keys::FileKeys::derive(std::move(data_key), h.data.file_id));
    TAVRINEL_LET(encryptor, envelope::new_password_encryptor(random, options.encryptor_id, options.password,
                                                             options.params, file_keys.data_key, h.data.file_id));
    h.key_encryptors.push_back(std::move(encryptor));

    stream::StreamParams stream_params{h.data.file_id, h.data.chunk_size, h.data.nonce_prefix};
    TAVRINEL_LET(summary, stream::encrypt(plain, out.stream, file_keys.content_key, stream_params));
    h.data.chunks = summary.chunks;
    h.data.plain_size = summary.plain_size;
    h.data.package_sha256 = summary.package_sha256;
    // The MAC covers the totals and the entry, so it comes after them and before the XML that
    // carries it.
    h.mac = envelope::header_mac(file_keys, h);
    out.header_xml = h.to_xml();
    return out;
}

error::Result<Opened> open(const header::EncryptionHeader& header, std::vector<std::uint8_t> stream,
                           envelope::Credential credential) {
    TAVRINEL_LET(unlocked, envelope::unlock(header, credential));
    TAVRINEL_LET(plain, stream::decrypt(std::move(stream), unlocked.keys.content_key, header.data));
    return Opened{std::move(plain), std::move(unlocked.encryptor_id)};
}

error::Result<Opened> open(std::span<const std::uint8_t> header_xml, std::vector<std::uint8_t> stream,
                           envelope::Credential credential) {
    TAVRINEL_LET(header, header::EncryptionHeader::from_xml(header_xml));
    return open(header, std::move(stream), credential);
}

}  // namespace tavrinel_crypto::seal
