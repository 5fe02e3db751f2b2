#include "codec-kzx/package/sealed.h"

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/write.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-crypto/envelope.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/secret.h"
#include "tavrinel-crypto/stream.h"

namespace codec_kzx {

namespace {

using tavrinel_archive::zip::ZipArchive;
using tavrinel_crypto::error::CryptoError;
namespace envelope = tavrinel_crypto::envelope;
namespace header = tavrinel_crypto::header;
namespace keys = tavrinel_crypto::keys;
namespace stream = tavrinel_crypto::stream;

std::unexpected<KzxError> sealing_failed(const CryptoError& e) {
    return std::unexpected(KzxError{KzxError::Kind::Seal, e.display()});
}
std::unexpected<KzxError> opening_failed(const CryptoError& e) {
    return std::unexpected(KzxError{KzxError::Kind::Crypto, e.display()});
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The parts of a new header that do not depend on the keys.
header::EncryptionHeader preliminary_header() {
    header::EncryptionHeader h;
    h.inner_mime = std::string(write_mime);
    h.data.chunk_size = stream::default_chunk_size;
    h.data.chunks = 1;
    return h;
}

std::expected<header::EncryptionHeader, CryptoError> sealed_header(std::span<const std::uint8_t> package,
                                                                  std::string_view password,
                                                                  const tavrinel_crypto::kdf::Argon2Params& params,
                                                                  tavrinel_crypto::rng::RandomSource& random,
                                                                  Bytes& stream_out) {
    auto h = preliminary_header();
    if (auto valid = envelope::validate_mime_via_roundtrip(h); !valid) return std::unexpected(valid.error());
    auto data_key = keys::SecretKey::random(random);
    if (!data_key) return std::unexpected(data_key.error());
    if (auto r = random.fill(h.data.file_id); !r) return std::unexpected(r.error());
    if (auto r = random.fill(h.data.nonce_prefix); !r) return std::unexpected(r.error());
    auto file_keys = keys::FileKeys::derive(std::move(*data_key), h.data.file_id);
    if (!file_keys) return std::unexpected(file_keys.error());
    auto encryptor = envelope::new_password_encryptor(random, "pw1", password, params, file_keys->data_key,
                                                      h.data.file_id);
    if (!encryptor) return std::unexpected(encryptor.error());
    h.key_encryptors.push_back(std::move(*encryptor));
    stream::StreamParams stream_params{h.data.file_id, h.data.chunk_size, h.data.nonce_prefix};
    auto summary = stream::encrypt(package, stream_out, file_keys->content_key, stream_params);
    if (!summary) return std::unexpected(summary.error());
    h.data.chunks = summary->chunks;
    h.data.plain_size = summary->plain_size;
    h.data.package_sha256 = summary->package_sha256;
    h.mac = envelope::header_mac(*file_keys, h);
    return h;
}

std::expected<Bytes, KzxError> entry(const ZipArchive& archive, std::string_view name, std::uint64_t cap) {
    const auto* found = archive.find(name);
    if (!found) return std::unexpected(KzxError::missing(name));
    auto bytes = archive.extract(*found, cap, true);
    if (!bytes) return std::unexpected(KzxError::zip(bytes.error().display()));
    return std::move(*bytes);
}

}  // namespace

bool is_encrypted(std::span<const std::uint8_t> bytes) {
    auto archive = ZipArchive::open(bytes);
    if (!archive) return false;
    auto type = mimetype(*archive);
    return type && *type == encrypted_mime;
}

std::expected<Bytes, KzxError> seal_package(std::span<const std::uint8_t> package, std::string_view password,
                                            std::optional<tavrinel_crypto::kdf::Argon2Params> params,
                                            tavrinel_crypto::rng::RandomSource* random) {
    auto chosen = params.value_or(tavrinel_crypto::kdf::default_params);
    if (auto valid = chosen.validate_for_write(); !valid) return sealing_failed(valid.error());
    if (password.empty()) return sealing_failed(CryptoError::of(CryptoError::Kind::EmptyPassword));
    tavrinel_crypto::rng::OsRandom os;
    Bytes stream_bytes;
    auto h = sealed_header(package, password, chosen, random ? *random : os, stream_bytes);
    if (!h) return sealing_failed(h.error());

    tavrinel_archive::zip::ZipWriter zip;
    auto header_text = h->to_xml();
    // Headers and directory of three entries fit in the rest.
    zip.reserve(stream_bytes.size() + header_text.size() + 1024);
    auto add = [&](std::string_view name, std::span<const std::uint8_t> bytes, bool deflate) {
        return add_entry(zip, name, bytes, deflate);
    };
    if (auto r = add("mimetype", bytes_of(encrypted_mime), false); !r) return std::unexpected(r.error());
    if (auto r = add("encryption.xml", bytes_of(header_text), true); !r) return std::unexpected(r.error());
    if (auto r = add("package.bin", stream_bytes, false); !r) return std::unexpected(r.error());
    return std::move(zip).finish();
}

std::expected<Bytes, KzxError> write_kzx_encrypted(const tavrinel_text_model::Document& document,
                                                   const WriteOptions& options, std::string_view password,
                                                   std::optional<tavrinel_crypto::kdf::Argon2Params> params,
                                                   tavrinel_crypto::rng::RandomSource* random) {
    auto out = checked_parts(document, options);
    if (!out) return std::unexpected(out.error());
    auto plain = package(std::move(*out), options);
    if (!plain) return plain;
    auto sealed = seal_package(*plain, password, params, random);
    tavrinel_crypto::secret::wipe(*plain);
    return sealed;
}

std::expected<ReadResult, KzxError> read_kzx_session_with_password(std::span<const std::uint8_t> bytes,
                                                                   std::string_view password, Source source) {
    if (!is_encrypted(bytes)) return read_kzx_session(bytes, source);
    auto archive = ZipArchive::open(bytes);
    if (!archive) return std::unexpected(KzxError::zip(archive.error().display()));
    const auto* header_entry = archive->find("encryption.xml");
    if (!header_entry) return std::unexpected(KzxError::missing("encryption.xml"));
    // One byte over the header cap is enough to refuse it, so a deflate bomb
    // in the header's place costs nothing.
    auto header_bytes = archive->extract(*header_entry, header::max_header_bytes + 1, true);
    if (!header_bytes) {
        if (header_bytes.error().kind == tavrinel_archive::zip::ZipError::Kind::EntryTooLarge)
            return opening_failed(CryptoError::of(CryptoError::Kind::HeaderTooLarge));
        return std::unexpected(KzxError::zip(header_bytes.error().display()));
    }
    auto h = header::EncryptionHeader::from_xml(*header_bytes);
    if (!h) return opening_failed(h.error());
    auto stream_bytes = entry(*archive, "package.bin", max_part_bytes);
    if (!stream_bytes) return std::unexpected(stream_bytes.error());
    auto unlocked = envelope::unlock(*h, envelope::Credential::password(password));
    if (!unlocked) return opening_failed(unlocked.error());
    if (auto verified = envelope::verify_header(unlocked->keys, *h); !verified) return opening_failed(verified.error());
    auto plain = stream::decrypt(std::move(*stream_bytes), unlocked->keys.content_key, h->data);
    if (!plain) return opening_failed(plain.error());
    auto result = read_kzx_session(*plain, source);
    tavrinel_crypto::secret::wipe(*plain);
    return result;
}

}  // namespace codec_kzx
