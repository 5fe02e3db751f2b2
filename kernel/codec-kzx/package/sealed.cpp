/*
 * Wraps a finished plain package in an encrypted outer ZIP and undoes that on reading. Writing
 * builds the complete inner package first, seals it as one block of bytes and stores the result
 * beside its header. Reading checks the outer media type, parses the header, decrypts the payload
 * and hands the inner bytes to the plain reader. The decrypted or not yet encrypted package
 * buffers held here are wiped before the functions return their results.
 */
#include "codec-kzx/package/sealed.h"

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/write.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-base/try.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/seal.h"
#include "tavrinel-crypto/secret.h"

namespace codec_kzx {

namespace {

using tavrinel_archive::zip::ZipArchive;
using tavrinel_crypto::error::CryptoError;
namespace header = tavrinel_crypto::header;
namespace seal = tavrinel_crypto::seal;

// Failures while sealing and while opening carry different error kinds, so a caller can tell a
// failed save from a failed open.
std::unexpected<KzxError> sealing_failed(const CryptoError& e) {
    return std::unexpected(KzxError::crypto(KzxError::Kind::Seal, e));
}
std::unexpected<KzxError> opening_failed(const CryptoError& e) {
    return std::unexpected(KzxError::crypto(KzxError::Kind::Crypto, e));
}

Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Here an absent entry is an error, unlike fetch in the plain reader, and the caller supplies the
// cap.
std::expected<Bytes, KzxError> entry(const ZipArchive& archive, std::string_view name, std::uint64_t cap) {
    const auto* found = archive.find(name);
    if (!found) return std::unexpected(KzxError::missing(name));
    auto bytes = archive.extract(*found, cap, true);
    if (!bytes) return std::unexpected(KzxError::zip(bytes.error()));
    return std::move(*bytes);
}

}  // namespace

bool is_encrypted(std::span<const std::uint8_t> bytes) {
    auto archive = ZipArchive::open(bytes);
    // Bytes that are not a readable ZIP count as not encrypted; the caller then goes on to the
    // plain reader, which reports the ZIP error itself.
    if (!archive) return false;
    auto type = mimetype(*archive);
    return type && *type == ENCRYPTED_MIME;
}

std::expected<Bytes, KzxError> seal_package(std::span<const std::uint8_t> package, std::string_view password,
                                            std::optional<tavrinel_crypto::kdf::Argon2Params> params,
                                            tavrinel_crypto::rng::RandomSource* random) {
    tavrinel_crypto::rng::OsRandom os;
    // The type given here is that of the inner package; ENCRYPTED_MIME goes only into the outer
    // "mimetype" entry. Absent parameters mean the library's defaults.
    seal::SealOptions options{WRITE_MIME, password, params.value_or(tavrinel_crypto::kdf::DEFAULT_PARAMS)};
    auto sealed = seal::seal(package, options, random ? *random : os);
    if (!sealed) return sealing_failed(sealed.error());

    tavrinel_archive::zip::ZipWriter zip;
    // Headers and directory of three entries fit in the rest.
    zip.reserve(sealed->stream.size() + sealed->header_xml.size() + 1024);
    auto add = [&](std::string_view name, std::span<const std::uint8_t> bytes, bool deflate) {
        return add_entry(zip, name, bytes, deflate);
    };
    TAVRINEL_TRY(add("mimetype", bytes_of(ENCRYPTED_MIME), false));
    TAVRINEL_TRY(add("encryption.xml", bytes_of(sealed->header_xml), true));
    // Stored, because encrypted bytes do not shrink when deflated.
    TAVRINEL_TRY(add("package.bin", sealed->stream, false));
    return std::move(zip).finish();
}

std::expected<Bytes, KzxError> write_kzx_encrypted(const tavrinel_text_model::Document& document,
                                                   const WriteOptions& options, std::string_view password,
                                                   std::optional<tavrinel_crypto::kdf::Argon2Params> params,
                                                   tavrinel_crypto::rng::RandomSource* random) {
    TAVRINEL_LET(out, checked_parts(document, options));
    auto plain = package(std::move(out), options);
    if (!plain) return plain;
    auto sealed = seal_package(*plain, password, params, random);
    // Runs before the result is looked at, so the plain bytes are cleared whether sealing
    // succeeded or failed.
    tavrinel_crypto::secret::wipe(*plain);
    return sealed;
}

std::expected<ReadResult, KzxError> read_kzx_session_with_password(std::span<const std::uint8_t> bytes,
                                                                   std::string_view password, Source source) {
    // For a plain package the password is ignored.
    if (!is_encrypted(bytes)) return read_kzx_session(bytes, source);
    // The archive is opened again because is_encrypted returns only its verdict.
    auto archive = ZipArchive::open(bytes);
    if (!archive) return std::unexpected(KzxError::zip(archive.error()));
    const auto* header_entry = archive->find("encryption.xml");
    if (!header_entry) return std::unexpected(KzxError::missing("encryption.xml"));
    // One byte over the header cap is enough to refuse it, so a deflate bomb
    // in the header's place costs nothing.
    auto header_bytes = archive->extract(*header_entry, header::MAX_HEADER_BYTES + 1, true);
    if (!header_bytes) {
        // An oversized header is reported as a header error of the encryption layer; other
        // extraction failures stay ZIP errors.
        if (header_bytes.error().kind == tavrinel_archive::zip::ZipError::Kind::EntryTooLarge)
            return opening_failed(CryptoError::of(CryptoError::Kind::HeaderTooLarge));
        return std::unexpected(KzxError::zip(header_bytes.error()));
    }
    auto h = header::EncryptionHeader::from_xml(*header_bytes);
    if (!h) return opening_failed(h.error());
    TAVRINEL_LET(stream_bytes, entry(*archive, "package.bin", MAX_SEALED_BYTES));
    // The encrypted bytes are moved in, which avoids a second copy of a payload that may reach 1
    // GiB.
    auto opened = seal::open(*h, std::move(stream_bytes), tavrinel_crypto::envelope::Credential::password(password));
    if (!opened) return opening_failed(opened.error());
    // The inner package goes to the plain reader, so a sealed package inside a sealed one is
    // refused as encrypted and not opened in turn.
    auto result = read_kzx_session(opened->plain, source);
    // The result must own its data by now, since the bytes it was read from are cleared here. A
    // failed read passes through this line as well.
    tavrinel_crypto::secret::wipe(opened->plain);
    return result;
}

}  // namespace codec_kzx
