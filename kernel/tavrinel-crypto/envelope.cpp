/*
 * Wraps a file's data key under keys derived from a password or a recovery code, and finds the
 * header entry that a credential opens. A password goes through normalization, Argon2id and HKDF;
 * a recovery code is parsed to 20 bytes and goes through HKDF alone. The resulting KEK is tried on
 * each entry of the credential's own kind until the GCM tag accepts one. The data key found there
 * yields the file keys, and the header MAC is checked with them before the result is handed out.
 * Wrapping and unwrapping must agree on the nonce, the kind word and the file id.
 */
#include "tavrinel-crypto/envelope.h"

#include <algorithm>

#include "tavrinel-base/try.h"
#include "tavrinel-cipher/ciphers/gcm.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/encodings/bytes.h"
#include "tavrinel-cipher/hashes/hmac.h"
#include "tavrinel-crypto/labels.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_crypto::envelope {

namespace {

using error::CryptoError;
using header::KeyEncryptor;
using header::PasswordEncryptor;
using header::RecoveryCodeEncryptor;

constexpr std::size_t RECOVERY_SYMBOLS = 32;

// Crockford's Base32 value of a symbol, -1 for one that no code holds.
int crockford_value(char32_t c) {
    // Lower case folds to upper first, so the tests below need only one case.
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c == 'I' || c == 'L') return 1;
    if (c == 'O') return 0;
    // I, L and O were handled above and U is left out, so U gives -1. The gaps close up: H is 17,
    // J is 18 and Z is 31.
    static constexpr std::string_view letters = "ABCDEFGHJKMNPQRSTVWXYZ";
    // Without the range check the cast would cut U+0141 down to 0x41 and accept it as "A".
    auto at = c < 0x80 ? letters.find(static_cast<char>(c)) : std::string_view::npos;
    return at == std::string_view::npos ? -1 : static_cast<int>(10 + at);
}

// Takes text already normalized, so an unlock that tries several entries normalizes once. The file
// id enters the HKDF step, which ties the KEK to one file even where password and salt repeat.
error::Result<Kek> kek_from_normalized(std::string_view normalized, std::span<const std::uint8_t, kdf::SALT_SIZE> salt,
                                       const kdf::Argon2Params& params, const keys::FileId& file_id) {
    TAVRINEL_LET(stretched, kdf::argon2id(tavrinel_cipher::bytes_of(normalized), salt, params));
    return keys::hkdf_sha256(file_id, stretched.bytes(), {labels::password_kek});
}

// The data key, when this KEK opens the entry's wrapped key.
std::optional<keys::SecretKey> unwrap(const Kek& kek, std::span<const std::uint8_t, header::WRAP_NONCE_SIZE> nonce,
                                      std::span<const std::uint8_t> aad, const header::WrappedKey& wrapped) {
    // Decryption works in place, so the key part is copied out of the const entry; the 16 bytes
    // after it are the tag. A failed tag gives nullopt, whether the KEK is wrong or the entry was
    // changed, and the buffer is wiped in both cases.
    std::array<std::uint8_t, keys::KEY_SIZE> buffer{};
    std::copy_n(wrapped.begin(), keys::KEY_SIZE, buffer.begin());
    tavrinel_cipher::gcm::Aes256Gcm cipher(kek.bytes());
    auto result = cipher.open_in_place(nonce, aad, buffer,
                                       std::span<const std::uint8_t, 16>(wrapped.data() + keys::KEY_SIZE, 16));
    std::optional<keys::SecretKey> out;
    if (result == tavrinel_cipher::gcm::AuthResult::Ok) out.emplace(buffer);
    tavrinel_cipher::ct::wipe(buffer);
    return out;
}

// Work counted towards max_unlock_work; an entry over the memory cap is
// refused before it derives anything, so it costs nothing.
std::uint64_t work_of(const PasswordEncryptor& p) {
    if (p.params.memory > kdf::MEMORY_CAP_KIB) return 0;
    return std::uint64_t{p.params.memory} * p.params.time;
}

// The MAC key is derived from the data key, so the header can be verified only once an entry has
// opened. A mismatch therefore surfaces as HeaderTampered, even though the credential was right.
error::Result<Unlocked> finish_unlock(const header::EncryptionHeader& header, keys::SecretKey data_key,
                                      std::string_view id) {
    TAVRINEL_LET(keys, keys::FileKeys::derive(std::move(data_key), header.data.file_id));
    TAVRINEL_TRY(verify_header(keys, header));
    return Unlocked{std::move(keys), std::string(id)};
}

error::Result<Unlocked> unlock_password(const header::EncryptionHeader& header, std::string_view password) {
    std::vector<const PasswordEncryptor*> entries;
    for (const auto& e : header.key_encryptors)
        if (const auto* p = std::get_if<PasswordEncryptor>(&e.value)) entries.push_back(p);
    // Kept apart from WrongPassword: here no password could open the file.
    if (entries.empty()) return std::unexpected(CryptoError::of(CryptoError::Kind::NoEncryptor));
    TAVRINEL_LET(normalized, kdf::normalize_password(password));
    std::uint64_t work = 0;
    // The sum covers all password entries, as the matching one may come last. Two entries of
    // 65,536 KiB and 3 passes count 2 × 196,608 = 393,216.
    for (const auto* p : entries) work += work_of(*p);
    if (work > MAX_UNLOCK_WORK) return std::unexpected(CryptoError::limits(error::texts::KDF_WORK));

    auto aad = wrap_aad("password", header.data.file_id);
    for (const auto* p : entries) {
        // Salt and parameters belong to the entry, so each attempt costs a full Argon2id
        // derivation.
        TAVRINEL_LET(kek, kek_from_normalized(*normalized, p->salt, p->params, header.data.file_id));
        if (auto data_key = unwrap(kek, p->wrap_nonce, aad, p->wrapped_key))
            return finish_unlock(header, std::move(*data_key), p->id);
    }
    return std::unexpected(CryptoError::of(CryptoError::Kind::WrongPassword));
}

error::Result<Unlocked> unlock_recovery(const header::EncryptionHeader& header, std::string_view text) {
    // A malformed code is refused before the entries are looked at, so it reports
    // WrongRecoveryCode even when the header has no recovery entry.
    auto code = parse_recovery_code(text);
    if (!code) return std::unexpected(code.error());
    bool any = false;
    auto aad = wrap_aad("recovery-code", header.data.file_id);
    // Nothing from an entry goes into this KEK, so one derivation serves the whole loop.
    auto kek = keys::hkdf_sha256(header.data.file_id, *code, {labels::RECOVERY_KEK});
    // Wiped before the result is checked, so the failure path leaves no copy in this array either.
    tavrinel_cipher::ct::wipe(*code);
    if (!kek) return std::unexpected(kek.error());
    for (const auto& e : header.key_encryptors) {
        const auto* r = std::get_if<RecoveryCodeEncryptor>(&e.value);
        if (!r) continue;
        any = true;
        if (auto data_key = unwrap(*kek, r->wrap_nonce, aad, r->wrapped_key))
            return finish_unlock(header, std::move(*data_key), r->id);
    }
    return std::unexpected(
        CryptoError::of(any ? CryptoError::Kind::WrongRecoveryCode : CryptoError::Kind::NoEncryptor));
}

}  // namespace

error::Result<Kek> password_kek(std::string_view password, std::span<const std::uint8_t, kdf::SALT_SIZE> salt,
                                const kdf::Argon2Params& params, const keys::FileId& file_id) {
    TAVRINEL_LET(normalized, kdf::normalize_password(password));
    return kek_from_normalized(*normalized, salt, params, file_id);
}

// Packs 5-bit symbols into bytes, high bits first: 32 × 5 = 160 bits fill the 20 bytes exactly,
// with none left over.
error::Result<std::array<std::uint8_t, RECOVERY_CODE_BYTES>> parse_recovery_code(std::string_view text) {
    std::array<std::uint8_t, RECOVERY_CODE_BYTES> out{};
    std::size_t symbols = 0;
    std::uint32_t acc = 0;
    int bits = 0;
    auto invalid = [&] {
        // The array may already hold part of a real code.
        tavrinel_cipher::ct::wipe(out);
        acc = 0;
        return std::unexpected(CryptoError::of(CryptoError::Kind::WrongRecoveryCode));
    };
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (c == '-' || tavrinel_unicode::props::is_white_space(c)) continue;
        int value = crockford_value(c);
        // A 33rd symbol is refused here, which keeps the index into the output below 20.
        if (value < 0 || symbols == RECOVERY_SYMBOLS) return invalid();
        acc = acc << 5 | static_cast<std::uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            // At most 12 pending bits matter, so older ones may run off the top of the
            // accumulator. The index counts from the current symbol: symbol 1 completes byte 5 / 8
            // = 0, symbol 3 byte 15 / 8 = 1 and symbol 31 byte 155 / 8 = 19.
            out[symbols * 5 / 8] = static_cast<std::uint8_t>(acc >> bits);
        }
        ++symbols;
    }
    if (symbols != RECOVERY_SYMBOLS) return invalid();
    acc = 0;
    return out;
}

// Binds a wrapped key to its entry kind and file, so one copied to another kind or file fails its
// tag. The parts are joined without lengths or separators; changing a word or the order makes
// existing entries unopenable.
std::vector<std::uint8_t> wrap_aad(std::string_view kind_word, const keys::FileId& file_id) {
    std::vector<std::uint8_t> out;
    out.reserve(labels::wrap.size() + kind_word.size() + file_id.size());
    for (auto part : {tavrinel_cipher::bytes_of(labels::wrap), tavrinel_cipher::bytes_of(kind_word),
                      std::span<const std::uint8_t>(file_id)})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The result is the encrypted key followed by its tag, the layout unwrap() splits again. GCM
// requires that a nonce is not used twice under the same KEK, which is up to the caller.
header::WrappedKey wrap(const Kek& kek, std::span<const std::uint8_t, header::WRAP_NONCE_SIZE> nonce,
                        std::span<const std::uint8_t> aad, const keys::SecretKey& data_key) {
    header::WrappedKey out{};
    std::copy(data_key.bytes().begin(), data_key.bytes().end(), out.begin());
    tavrinel_cipher::gcm::Aes256Gcm cipher(kek.bytes());
    auto tag = cipher.encrypt_in_place(nonce, aad, std::span(out.data(), keys::KEY_SIZE));
    std::copy(tag.begin(), tag.end(), out.begin() + keys::KEY_SIZE);
    return out;
}

error::Result<KeyEncryptor> new_password_encryptor(rng::RandomSource& source, std::string_view id,
                                                   std::string_view password, const kdf::Argon2Params& params,
                                                   const keys::SecretKey& data_key, const keys::FileId& file_id) {
    PasswordEncryptor p;
    p.id = std::string(id);
    p.params = params;
    // Salt and nonce are drawn anew for each entry, and the salt must be filled before
    // password_kek() reads it.
    TAVRINEL_TRY(source.fill(p.salt));
    TAVRINEL_TRY(source.fill(p.wrap_nonce));
    TAVRINEL_LET(kek, password_kek(password, p.salt, params, file_id));
    p.wrapped_key = wrap(kek, p.wrap_nonce, wrap_aad("password", file_id), data_key);
    return KeyEncryptor{std::move(p)};
}

// The canonical bytes leave out the MAC field itself, so this works on a header whose MAC is not
// set yet; every other field must be final by then.
header::Mac header_mac(const keys::FileKeys& keys, const header::EncryptionHeader& header) {
    return tavrinel_cipher::hmac::hmac_sha256(keys.header_mac_key.bytes(), header.canonical_bytes());
}

error::Result<void> verify_header(const keys::FileKeys& keys, const header::EncryptionHeader& header) {
    auto mac = header_mac(keys, header);
    if (!tavrinel_cipher::ct::eq(mac, header.mac))
        return std::unexpected(CryptoError::of(CryptoError::Kind::HeaderTampered));
    return {};
}

error::Result<Unlocked> unlock(const header::EncryptionHeader& header, Credential credential) {
    if (credential.kind == Credential::Kind::RecoveryCode) return unlock_recovery(header, credential.text);
    return unlock_password(header, credential.text);
}

error::Result<void> validate_mime_via_roundtrip(const header::EncryptionHeader& header) {
    header::EncryptionHeader probe = header;
    // One placeholder entry replaces the real ones, so the check exercises the root and data
    // attributes and also works before any entry exists.
    probe.key_encryptors = {KeyEncryptor{RecoveryCodeEncryptor{"probe", {}, {}}}};
    auto text = probe.to_xml();
    TAVRINEL_TRY(header::EncryptionHeader::from_xml(tavrinel_cipher::bytes_of(text)));
    return {};
}

}  // namespace tavrinel_crypto::envelope
