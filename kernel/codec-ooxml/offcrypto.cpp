/*
 * Turns a password and a compound file into the plain package, and a plain package into such a
 * file. decrypt() reads both streams, picks agile() or standard() by the version words, and cuts
 * the result to the size stated in front of the cipher text. Both readers run the password through
 * password_hash(), derive AES keys from the result and prove the password on a stored verifier
 * before they touch the package. encrypt() runs the agile steps the other way, with the same block
 * keys, so a change to one direction has to be matched in the other. Key material is held in local
 * buffers that are wiped after use.
 */
#include "codec-ooxml/offcrypto.h"

#include "tavrinel-archive/cfb.h"
#include "tavrinel-archive/cfb_write.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-cipher/hashes/hmac.h"
#include "tavrinel-cipher/hashes/sha1.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-cipher/hashes/sha512.h"
#include "tavrinel-cipher/rng.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/parser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <variant>

namespace codec_ooxml::offcrypto {

// Little-endian reads at a byte offset. The callers below test the buffer length before they read.
constexpr auto u16 = tavrinel_base::read_le<uint16_t>;
constexpr auto u32 = tavrinel_base::read_le<uint32_t>;
constexpr auto u64 = tavrinel_base::read_le<uint64_t>;
using tavrinel_cipher::aes_legacy::AesKey;
namespace ct = tavrinel_cipher::ct;

namespace {

// The AES block size. CBC and ECB work on whole blocks only, so buffers are cut or padded to a
// multiple of it.
constexpr size_t BLOCK = 16;
// The agile scheme restarts CBC with a fresh IV after this many bytes. It is a multiple of BLOCK,
// so only the last segment can be shorter.
constexpr size_t SEGMENT = 4096;
// Above this a password check would keep the caller busy for minutes.
constexpr uint32_t MAX_SPIN_COUNT = 10'000'000;
// Fixed by the standard scheme.
constexpr uint32_t STANDARD_SPIN_COUNT = 50'000;
// Real descriptors take a few kilobytes even with certificate encryptors;
// the cap keeps the parsed tree of a hostile one small.
constexpr size_t MAX_DESCRIPTOR = 1 << 20;

// These three URIs serve both directions: known_prefix() matches them while parsing and encrypt()
// writes them out, so they must stay exact to the byte.
constexpr std::string_view AGILE_NAMESPACE = "http://schemas.microsoft.com/office/2006/encryption";
constexpr std::string_view PASSWORD_NAMESPACE = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
constexpr std::string_view CERTIFICATE_NAMESPACE = "http://schemas.microsoft.com/office/2006/keyEncryptor/certificate";

// ECMA-376 agile block keys.
constexpr std::array<uint8_t, 8> VERIFIER_INPUT_BLOCK = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
// The verifier and key-value constants are hashed after the password hash. One password thus gives
// a different AES key for each of the three encrypted values.
constexpr std::array<uint8_t, 8> VERIFIER_VALUE_BLOCK = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr std::array<uint8_t, 8> KEY_VALUE_BLOCK = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
// Unlike the three above, this constant and the next yield IVs, not keys. They are hashed after
// the keyData salt, and the package key does the decryption.
constexpr std::array<uint8_t, 8> INTEGRITY_KEY_BLOCK = {0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6};
constexpr std::array<uint8_t, 8> INTEGRITY_VALUE_BLOCK = {0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33};

constexpr std::string_view NO_PASSWORD_KEY = "нет ключа по паролю (сертификат?) / no password key";
constexpr std::string_view INTEGRITY_FAILED = "проверка целостности данных не пройдена / data integrity check failed";

// The error helpers return std::unexpected rather than a Result, so a function with a different
// Result type can return them directly.
std::unexpected<OffCryptoError> corrupt(std::string detail) {
    return std::unexpected(OffCryptoError{OffCryptoError::Kind::Corrupt, std::move(detail)});
}

std::unexpected<OffCryptoError> unsupported(std::string detail) {
    return std::unexpected(OffCryptoError{OffCryptoError::Kind::Unsupported, std::move(detail)});
}

std::unexpected<OffCryptoError> wrong_password() {
    return std::unexpected(OffCryptoError{OffCryptoError::Kind::WrongPassword});
}

// Least significant byte first whatever the host order, as the hash input needs it: 0x01020304
// gives 04 03 02 01.
std::array<uint8_t, 4> le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The size test comes first because std::equal is given only the start of `b` and would read past
// its end if `b` were shorter. Letters outside ASCII must match exactly.
bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

// Digits only, an optional leading "+"; nothing for anything else or a value
// past `max`.
std::optional<uint64_t> decimal(std::string_view text, uint64_t max) {
    // std::from_chars takes no leading "+", so one is removed here. "+16" gives 16, while "+"
    // alone is left empty and "++16" fails the digit test.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars reports a number beyond 64 bits through `ec`; the test against `max` then applies
    // the caller's tighter limit.
    if (ec != std::errc{} || end != text.data() + text.size() || v > max) return std::nullopt;
    return v;
}

// Gives the hash classes, which differ in type and digest form, one streaming interface chosen at
// run time. The sequence is construct, update as often as needed, then finish.
class Hasher {
  public:
    explicit Hasher(Hash h) : state_(make(h)) {}

    void update(std::span<const uint8_t> data) {
        std::visit([&](auto& s) { s.update(data); }, state_);
    }

    Digest finish() {
        Digest out;
        if (auto* s1 = std::get_if<tavrinel_cipher::sha1::Sha1>(&state_)) {
            auto d = s1->finish();
            std::copy(d.begin(), d.end(), out.bytes.begin());
            out.size = d.size();
        } else if (auto* s256 = std::get_if<tavrinel_cipher::sha256::Sha256>(&state_)) {
            auto d = s256->finish();
            std::copy(d.begin(), d.end(), out.bytes.begin());
            out.size = d.size();
        } else {
            // SHA-384 and SHA-512 share this branch, because make() builds both from the Sha512
            // class. The size in the digest, 48 or 64, tells them apart.
            auto d = std::get<tavrinel_cipher::sha512::Sha512>(state_).finish();
            out.bytes = d.bytes;
            out.size = d.size;
        }
        return out;
    }

  private:
    using State =
        std::variant<tavrinel_cipher::sha1::Sha1, tavrinel_cipher::sha256::Sha256, tavrinel_cipher::sha512::Sha512>;
    static State make(Hash h) {
        switch (h.kind) {
            case Hash::Sha1:
                return tavrinel_cipher::sha1::Sha1{};
            case Hash::Sha256:
                return tavrinel_cipher::sha256::Sha256{};
            case Hash::Sha384:
                return tavrinel_cipher::sha512::Sha512::new_384();
            case Hash::Sha512:
                break;
        }
        return tavrinel_cipher::sha512::Sha512{};
    }
    State state_;
};

// RFC 2104 HMAC over any of the four hashes, streamed by the caller.
class Hmac {
  public:
    // The key is brought to exactly one hash block: a longer one is replaced by its digest, a
    // shorter one is filled up with zeros. A block is 64 bytes for SHA-1 and SHA-256 and 128 for
    // the other two, so 128-byte buffers fit every case and only the first block_size() bytes are
    // used.
    Hmac(Hash h, std::span<const uint8_t> key) : hash_(h), inner_(h) {
        std::array<uint8_t, 128> pad{};
        if (key.size() > h.block_size()) {
            Digest d = h.of({key});
            std::copy_n(d.bytes.begin(), d.size, pad.begin());
            ct::wipe_object(d);
        } else {
            std::copy(key.begin(), key.end(), pad.begin());
        }
        for (size_t i = 0; i < h.block_size(); ++i) {
            inner_pad_[i] = pad[i] ^ 0x36;
            outer_pad_[i] = pad[i] ^ 0x5C;
        }
        ct::wipe(pad);
        // The inner hash has to start with the padded key, so it is fed here, before the caller
        // can add data.
        inner_.update({inner_pad_.data(), h.block_size()});
    }
    // Both pads are the key XORed with a constant and reveal it as plainly as the key itself. That
    // is why they are wiped, and copying is deleted so that no second set exists.
    ~Hmac() {
        ct::wipe(inner_pad_);
        ct::wipe(outer_pad_);
    }
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;

    void update(std::span<const uint8_t> data) { inner_.update(data); }

    // The outer pass hashes the outer pad followed by the inner digest. Call it after the last
    // update, since it finishes the inner hash.
    Digest finish() {
        Digest inner = inner_.finish();
        Digest out = hash_.of({std::span(outer_pad_.data(), hash_.block_size()), inner.view()});
        ct::wipe_object(inner);
        return out;
    }

  private:
    Hash hash_;
    Hasher inner_;
    std::array<uint8_t, 128> inner_pad_{};
    std::array<uint8_t, 128> outer_pad_{};
};

// Rounds between polls of the cancel token: about a millisecond of SHA-512.
constexpr uint32_t kSpinsPerPoll = 2048;

// A separate kind lets the caller tell its own request to stop from a wrong password or a damaged
// file.
std::unexpected<OffCryptoError> cancelled() {
    return std::unexpected(OffCryptoError{OffCryptoError::Kind::Cancelled});
}

// h = H(salt, password), then `spins` rounds of h = H(i, h). Each round is
// one block, hashed in a buffer on the stack.
Result<Digest> password_hash(Hash hash, std::span<const uint8_t> salt, std::span<const uint8_t> password,
                             uint32_t spins, const tavrinel_base::CancelToken& cancel) {
    Digest h = hash.of({salt, password});
    // Four bytes of round number, then room for the largest digest. With SHA-512 the input is 68
    // bytes and with SHA-1 it is 24, which with the hash's own padding still fits one block.
    std::array<uint8_t, 4 + 64> round{};
    std::copy_n(h.bytes.begin(), h.size, round.begin() + 4);
    // The span stays the same for the whole loop. Each round overwrites the counter and the digest
    // beneath it, so nothing is allocated per round.
    const std::span<const uint8_t> input(round.data(), 4 + h.size);
    for (uint32_t i = 0; i < spins; ++i) {
        // The test also holds at i = 0, so a token that is already set stops the work before the
        // first round. With 100,000 spins it is polled 49 times; with zero spins it is not polled
        // and the result is H(salt, password).
        if (i % kSpinsPerPoll == 0 && cancel.cancelled()) {
            ct::wipe(round);
            ct::wipe_object(h);
            return cancelled();
        }
        std::memcpy(round.data(), le32(i).data(), 4);
        Digest next = hash.of({input});
        std::copy_n(next.bytes.begin(), next.size, round.begin() + 4);
    }
    // The last digest lives only in the round buffer, as `h` still holds the starting hash. It
    // must be copied back before the buffer is wiped.
    std::copy_n(round.begin() + 4, h.size, h.bytes.begin());
    ct::wipe(round);
    return h;
}

// The first 16 bytes of a digest or salt, zero-padded when shorter.
std::array<uint8_t, BLOCK> iv_of(std::span<const uint8_t> bytes) {
    std::array<uint8_t, BLOCK> iv{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), BLOCK), iv.begin());
    return iv;
}

// CBC over the whole blocks; a trailing partial block is dropped.
std::vector<uint8_t> cbc_decrypt(const AesKey& key, std::span<const uint8_t, BLOCK> iv, std::span<const uint8_t> data) {
    // Rounding down keeps the cipher on whole blocks: 40 bytes of input give 32 bytes of output,
    // and fewer than 16 give an empty vector. Decryption then runs in place on this copy.
    std::vector<uint8_t> out(data.begin(), data.begin() + static_cast<ptrdiff_t>(data.size() / BLOCK * BLOCK));
    key.decrypt_cbc(iv, out);
    return out;
}

std::string_view local_name(std::string_view qualified) {
    if (size_t brace = qualified.rfind('}'); !qualified.empty() && qualified.front() == '{' && brace != qualified.npos)
        return qualified.substr(brace + 1);
    size_t colon = qualified.rfind(':');
    return colon == qualified.npos ? qualified : qualified.substr(colon + 1);
}

// Handed to the XML parser as a callback from namespace URI to short prefix; nullopt marks a URI
// that this code has no prefix for.
std::optional<std::string_view> known_prefix(std::string_view uri) {
    if (uri == AGILE_NAMESPACE) return "e";
    if (uri == PASSWORD_NAMESPACE) return "p";
    if (uri == CERTIFICATE_NAMESPACE) return "c";
    return std::nullopt;
}

// An absent attribute is Corrupt, but a name that Hash::from_name() does not know is Unsupported.
// `unknown_detail` replaces the algorithm's name in that message; with nullopt the name from the
// file is shown.
Result<Hash> hash_attr(const tavrinel_xml::Element& e, std::optional<std::string_view> unknown_detail) {
    TAVRINEL_LET(name, attr(e, "hashAlgorithm"));
    auto hash = Hash::from_name(name);
    if (!hash) return unsupported(std::string(unknown_detail.value_or(name)));
    return *hash;
}

// Run on both keyData and encryptedKey, since each states its own cipher. The decryption code
// handles nothing but AES in CBC mode, so another value has to stop here.
Result<void> check_cipher(const tavrinel_xml::Element& e) {
    for (auto [name, wanted] : {std::pair<std::string_view, std::string_view>{"cipherAlgorithm", "AES"},
                                {"cipherChaining", "ChainingModeCBC"}}) {
        TAVRINEL_LET(value, attr(e, name));
        if (!equals_ascii_nocase(value, wanted)) return unsupported(std::string(value));
    }
    return {};
}

// The password key encryptor's parameters and the key-derivation state.
struct PasswordKey {
    Hash hash = Hash::Sha1;
    uint32_t spins = 0;
    // In bytes, not bits. After read_password_key() it is 16, 24 or 32.
    size_t key_length = 0;
    std::vector<uint8_t> salt;
};

Result<PasswordKey> read_password_key(const tavrinel_xml::Element& key) {
    PasswordKey pk;
    auto hash = hash_attr(key, std::nullopt);
    if (!hash) return std::unexpected(hash.error());
    pk.hash = *hash;
    TAVRINEL_LET(spin_text, attr(key, "spinCount"));
    // Parsing allows the full 32-bit range so that the two failures get different messages: text
    // that is no 32-bit number gives "spinCount", and a valid number above MAX_SPIN_COUNT is
    // called too large.
    auto spins = decimal(spin_text, UINT32_MAX);
    if (!spins) return corrupt("spinCount");
    if (*spins > MAX_SPIN_COUNT) return corrupt("spinCount слишком велик / spinCount too large");
    pk.spins = static_cast<uint32_t>(*spins);
    TAVRINEL_LET(bits_text, attr(key, "keyBits"));
    auto bits = decimal(bits_text, UINT64_MAX);
    if (!bits) return corrupt("keyBits");
    // Division drops odd bits, so 128 to 135 all give 16 bytes.
    pk.key_length = static_cast<size_t>(*bits / 8);
    if (pk.key_length != 16 && pk.key_length != 24 && pk.key_length != 32) {
        // The message shows the size rounded down to whole bytes: keyBits="100" is reported as 96.
        std::string b = std::to_string(*bits / 8 * 8);
        return unsupported("ключ " + b + " бит / " + b + "-bit key");
    }
    TAVRINEL_LET(salt_text, attr(key, "saltValue"));
    auto salt = b64(salt_text);
    if (!salt) return std::unexpected(salt.error());
    pk.salt = std::move(*salt);
    return pk;
}

// Decrypts one Base64 value of the password key encryptor with the key that
// the password hash and the block key give.
Result<std::vector<uint8_t>> open_value(const tavrinel_xml::Element& key, std::string_view name, const PasswordKey& pk,
                                        const Digest& h, std::span<const uint8_t> block_key) {
    TAVRINEL_LET(text, attr(key, name));
    TAVRINEL_LET(value, b64(text));
    // The spun password hash is shared by the three values and only the block key differs, so the
    // slow derivation runs once per password while each value still gets its own key.
    Digest derived = pk.hash.of({h.view(), block_key});
    // The digest may be longer or shorter than the key: SHA-512 gives 64 bytes, of which a 256-bit
    // key takes 32, whereas SHA-1 gives 20 and fit() has to add 12.
    std::vector<uint8_t> key_bytes = fit(derived.view(), pk.key_length);
    ct::wipe_object(derived);
    auto cipher = aes(key_bytes);
    // Wiped before the error test so that the failing path leaves no key bytes behind either.
    ct::wipe(key_bytes);
    if (!cipher) return std::unexpected(cipher.error());
    // The IV is the password salt itself, not a hash of it, and is the same for all three values.
    return cbc_decrypt(*cipher, iv_of(pk.salt), value);
}

// Checks the password and returns the package key.
Result<AesKey> unlock(const tavrinel_xml::Element& key, const PasswordKey& pk, std::string_view password,
                      const tavrinel_base::CancelToken& cancel) {
    std::vector<uint8_t> password_bytes = utf16(password);
    auto hashed = password_hash(pk.hash, pk.salt, password_bytes, pk.spins, cancel);
    ct::wipe(password_bytes);
    if (!hashed) return std::unexpected(hashed.error());
    // The digest is moved out of the Result by copy, so the Result's own storage has to be wiped
    // as well.
    Digest h = *hashed;
    ct::wipe_object(*hashed);
    // The steps below can return early on a bad attribute, bad Base64 or a wrong password. The
    // destructor wipes `h` on each of those paths as well as on success.
    struct Wipe {
        Digest& d;
        ~Wipe() { ct::wipe_object(d); }
    } wipe_h{h};

    TAVRINEL_LET(input, open_value(key, "encryptedVerifierHashInput", pk, h, VERIFIER_INPUT_BLOCK));
    TAVRINEL_LET(value, open_value(key, "encryptedVerifierHashValue", pk, h, VERIFIER_VALUE_BLOCK));
    TAVRINEL_LET(salt_size_text, attr(key, "saltSize"));
    // An unreadable saltSize falls back to 16 rather than failing. The minimum in the next
    // statement keeps first() within the decrypted input.
    const uint64_t salt_size = decimal(salt_size_text, UINT64_MAX).value_or(16);
    const size_t used = static_cast<size_t>(std::min<uint64_t>(input.size(), salt_size));
    Digest d = pk.hash.of({std::span(input).first(used)});
    // The stored hash was padded to whole blocks before encryption, so only its first d.size bytes
    // count: 20 of 32 for SHA-1. A value too short to hold a digest is treated as a wrong
    // password, and the size test must precede first().
    if (value.size() < d.size || !ct::eq(std::span(value).first(d.size), d.view())) return wrong_password();

    TAVRINEL_LET(key_value, open_value(key, "encryptedKeyValue", pk, h, KEY_VALUE_BLOCK));
    // Drops the block padding: a 24-byte key is stored as 32 bytes and cut back here. A value that
    // is too short stays short, and aes() decides whether its length is usable.
    key_value.resize(std::min(pk.key_length, key_value.size()));
    auto package_key = aes(key_value);
    ct::wipe(key_value);
    return package_key;
}

// The HMAC of the whole "EncryptedPackage" stream, when the descriptor
// carries one, must match: altered cipher text is refused rather than
// handed on as a damaged package.
Result<void> check_integrity(const tavrinel_xml::Element& root, const AesKey& package_key, Hash hash,
                             std::span<const uint8_t> salt, std::span<const uint8_t> stream) {
    const tavrinel_xml::Element* integrity = find(root, "dataIntegrity");
    // The element is optional in a descriptor, so its absence counts as success.
    if (!integrity) return {};
    std::vector<uint8_t> opened[2];
    const std::pair<std::string_view, std::span<const uint8_t>> fields[2] = {
        {"encryptedHmacKey", INTEGRITY_KEY_BLOCK}, {"encryptedHmacValue", INTEGRITY_VALUE_BLOCK}};
    for (size_t i = 0; i < 2; ++i) {
        TAVRINEL_LET(text, attr(*integrity, fields[i].first));
        TAVRINEL_LET(value, b64(text));
        // Both fields are encrypted with the package key, each under its own IV made from the
        // keyData salt and a block key. The password salt plays no part here.
        opened[i] = cbc_decrypt(package_key, iv_of(hash.of({salt, fields[i].second}).view()), value);
    }
    auto& [hmac_key, expected] = opened;
    // Both values may carry block padding, so at least hash.size() bytes are required and just
    // that many are used. A shorter field skips the HMAC and ends as a failed check.
    bool ok = hmac_key.size() >= hash.size() && expected.size() >= hash.size();
    if (ok) {
        Hmac mac(hash, std::span(hmac_key).first(hash.size()));
        // `stream` must include the 8-byte size prefix, because the HMAC covers it; passing the
        // bare cipher text would fail for an intact file.
        mac.update(stream);
        Digest actual = mac.finish();
        ok = ct::eq(actual.view(), std::span(expected).first(hash.size()));
    }
    ct::wipe(hmac_key);
    if (!ok) return corrupt(std::string(INTEGRITY_FAILED));
    return {};
}

// Each segment is an independent CBC run whose IV is the start of H(salt, segment number). For
// 10,000 bytes the runs start at 0, 4096 and 8192, the last being 1808 bytes long. The result
// still contains the writer's padding.
Result<std::vector<uint8_t>> decrypt_segments(const AesKey& key, Hash hash, std::span<const uint8_t> salt,
                                              std::span<const uint8_t> cipher) {
    std::vector<uint8_t> out(cipher.begin(), cipher.begin() + static_cast<ptrdiff_t>(cipher.size() / BLOCK * BLOCK));
    for (size_t at = 0, i = 0; at < out.size(); at += SEGMENT, ++i) {
        auto iv = iv_of(hash.of({salt, le32(static_cast<uint32_t>(i))}).view());
        key.decrypt_cbc(iv, std::span(out).subspan(at, std::min(SEGMENT, out.size() - at)));
    }
    return out;
}

// Writer's fixed choices.
constexpr uint32_t WRITE_SPIN_COUNT = 100'000;
// This size, WRITE_KEY_SIZE and the SHA-512 digest size are repeated as text in FIXED_RUN. Change
// them together, or the descriptor will contradict the data.
constexpr size_t WRITE_SALT_SIZE = 16;
constexpr size_t WRITE_KEY_SIZE = 32;
constexpr size_t WRITE_HMAC_KEY_SIZE = 64;
// The attributes that keyData and encryptedKey have in common. The text has no space at either
// end: the caller puts one in front, and quoted() brings its own for what follows.
constexpr std::string_view FIXED_RUN =
    R"(saltSize="16" blockSize="16" keyBits="256" hashSize="64" )"
    R"(cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512")";

// CBC over the value padded with zeros to whole blocks.
std::vector<uint8_t> cbc_encrypt(const AesKey& key, std::span<const uint8_t, BLOCK> iv,
                                 std::span<const uint8_t> value) {
    std::vector<uint8_t> out(value.begin(), value.end());
    // Rounds up to a block: 20 bytes become 32, 64 stay 64 and an empty value stays empty. No
    // padding length is stored, so the reader has to know the real size from elsewhere.
    out.resize((out.size() + BLOCK - 1) / BLOCK * BLOCK, 0);
    key.encrypt_cbc(iv, out);
    return out;
}

// Builds the complete "EncryptedPackage" stream: the plain size as 8 little-endian bytes,
// unencrypted, then the segments. The numbering and IVs must match decrypt_segments().
std::vector<uint8_t> encrypt_segments(const AesKey& key, std::span<const uint8_t> salt,
                                      std::span<const uint8_t> package) {
    const size_t tail = package.size() % SEGMENT;
    // Only the last segment is padded, with zeros to a whole block. For 5000 bytes the tail is
    // 904, rounded up to 912, so `padded` is 5008 and the stream 5016 bytes. The size prefix lets
    // decrypt() remove the 8 extra bytes.
    const size_t padded = package.size() - tail + (tail + BLOCK - 1) / BLOCK * BLOCK;
    std::vector<uint8_t> out(8 + padded, 0);
    const uint64_t size = package.size();
    for (size_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(size >> (8 * i));
    std::copy(package.begin(), package.end(), out.begin() + 8);
    const Hash sha512 = Hash::Sha512;
    for (size_t at = 0, i = 0; at < padded; at += SEGMENT, ++i) {
        auto iv = iv_of(sha512.of({salt, le32(static_cast<uint32_t>(i))}).view());
        // Offsets count from the start of the cipher text, so 8 is added to step over the prefix,
        // which must stay readable without a key.
        key.encrypt_cbc(iv, std::span(out).subspan(8 + at, std::min(SEGMENT, padded - at)));
    }
    return out;
}

// Adds a leading space so that calls can be chained. The value is not escaped: pass only text
// without quotes, "&" or "<", such as the Base64, digits and fixed URIs used here.
std::string quoted(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + std::string(value) + "\"";
}

// Holds the random input of one encrypt() call. The destructor also covers early returns. The two
// salts are not wiped because they are written to the file in plain form.
struct AgileSecrets {
    std::array<uint8_t, WRITE_KEY_SIZE> package_key{};
    std::array<uint8_t, WRITE_SALT_SIZE> data_salt{};
    std::array<uint8_t, WRITE_SALT_SIZE> password_salt{};
    std::array<uint8_t, WRITE_SALT_SIZE> verifier{};
    std::array<uint8_t, WRITE_HMAC_KEY_SIZE> hmac_key{};
    ~AgileSecrets() {
        for (std::span<uint8_t> secret :
             {std::span<uint8_t>(package_key), std::span<uint8_t>(verifier), std::span<uint8_t>(hmac_key)})
            ct::wipe(secret);
    }
};

Result<void> draw(std::span<uint8_t> out) {
    std::fill(out.begin(), out.end(), 0);
    // A failing random generator has no error kind of its own and is reported as Unsupported with
    // the generator's message. encrypt() must stop then, since the buffer holds no usable secret.
    if (auto ok = tavrinel_cipher::rng::fill(out); !ok) return unsupported(ok.error().display());
    return {};
}

}  // namespace

std::string OffCryptoError::display() const {
    switch (kind) {
        case Kind::NotEncrypted:
            return "документ не зашифрован / not an encrypted document";
        case Kind::WrongPassword:
            return "неверный пароль / wrong password";
        case Kind::Unsupported:
            return "шифрование не поддержано: " + detail + " / unsupported encryption";
        case Kind::Cancelled:
            return "открытие отменено / opening cancelled";
        // Corrupt leaves the switch for the final return, which gives the function a result on
        // every path while the switch still names each kind.
        case Kind::Corrupt:
            break;
    }
    return "повреждённое шифрование: " + detail + " / corrupt encryption data";
}

std::optional<Hash> Hash::from_name(std::string_view name) {
    static constexpr std::pair<std::string_view, Kind> kNames[] = {
        {"SHA1", Sha1},     {"SHA-1", Sha1},     {"SHA256", Sha256}, {"SHA-256", Sha256},
        {"SHA384", Sha384}, {"SHA-384", Sha384}, {"SHA512", Sha512}, {"SHA-512", Sha512},
    };
    for (auto [n, k] : kNames)
        if (equals_ascii_nocase(name, n)) return Hash(k);
    return std::nullopt;
}

size_t Hash::size() const {
    // Indexed by `kind`, so the order must follow the enum: Sha1, Sha256, Sha384, Sha512.
    static constexpr size_t kSizes[] = {20, 32, 48, 64};
    return kSizes[kind];
}

// The block length that HMAC pads its key to, not the digest length. Hmac's 128-byte buffers
// depend on it not growing beyond 128.
size_t Hash::block_size() const {
    return kind == Sha1 || kind == Sha256 ? 64 : 128;
}

// Streams the parts one after another instead of joining them in memory. No lengths or separators
// are added, so {"ab", "c"} and {"a", "bc"} give the same digest.
Digest Hash::of(std::initializer_list<std::span<const uint8_t>> parts) const {
    Hasher state(*this);
    for (auto part : parts) state.update(part);
    return state.finish();
}

// A key length that AesKey refuses becomes an Unsupported error giving the size in bits; a 17-byte
// key is shown as 136.
Result<AesKey> aes(std::span<const uint8_t> key) {
    if (auto k = AesKey::create(key)) return std::move(*k);
    std::string bits = std::to_string(key.size() * 8);
    return unsupported("ключ " + bits + " бит / " + bits + "-bit key");
}

Result<std::vector<uint8_t>> b64(std::string_view text) {
    if (auto bytes = tavrinel_cipher::base64::decode(text)) return std::move(*bytes);
    return corrupt("Base64");
}

std::vector<uint8_t> fit(std::span<const uint8_t> bytes, size_t length) {
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min(bytes.size(), length)));
    // 0x36 is the filler the agile key derivation calls for, so it cannot be swapped for zeros. 20
    // bytes fitted to 32 end in twelve of them.
    out.resize(length, 0x36);
    return out;
}

Result<std::string_view> attr(const tavrinel_xml::Element& element, std::string_view name) {
    if (auto v = element.attr(name)) return *v;
    return corrupt("нет атрибута / no attribute " + std::string(name));
}

const tavrinel_xml::Element* find(const tavrinel_xml::Element& root, std::string_view local) {
    // An explicit stack replaces recursion, so deep nesting costs heap rather than call stack.
    // Children are pushed in document order and popped from the back, which makes the last sibling
    // come first. The root itself can match.
    std::vector<const tavrinel_xml::Element*> stack{&root};
    while (!stack.empty()) {
        const tavrinel_xml::Element* e = stack.back();
        stack.pop_back();
        if (local_name(e->name) == local) return e;
        for (const tavrinel_xml::Element& child : e->elements()) stack.push_back(&child);
    }
    return nullptr;
}

// Little-endian units without a byte order mark or terminator, the form in which the password is
// hashed: "A" gives 41 00. The caller has to wipe the result.
std::vector<uint8_t> utf16(std::string_view text) {
    std::u16string units = tavrinel_unicode::utf::to_utf16(text);
    std::vector<uint8_t> out;
    // Reserving the exact size keeps push_back from reallocating, which would leave unwiped copies
    // of the password in freed memory.
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    ct::wipe(units.data(), units.size() * sizeof(char16_t));
    return out;
}

// Looks for the stream by name only and reads neither version nor descriptor. A file can therefore
// pass here and still be refused by decrypt() as unsupported or corrupt.
bool is_encrypted(std::span<const uint8_t> file) {
    auto cfb = tavrinel_archive::cfb::Cfb::open(file);
    if (!cfb) return false;
    return std::any_of(cfb->entries().begin(), cfb->entries().end(), [](const auto& e) {
        return e.kind == tavrinel_archive::cfb::CfbEntry::STREAM && equals_ascii_nocase(e.name, "EncryptionInfo");
    });
}

Result<std::vector<uint8_t>> agile(std::span<const uint8_t> descriptor, std::span<const uint8_t> cipher,
                                   std::string_view password, std::span<const uint8_t> integrity,
                                   const tavrinel_base::CancelToken& cancel) {
    // Tested before parsing, because the parsed tree is what the cap is meant to bound.
    if (descriptor.size() > MAX_DESCRIPTOR) return corrupt("XML: описание слишком длинное / descriptor too long");
    auto root = tavrinel_xml::parse(
        std::string_view(reinterpret_cast<const char*>(descriptor.data()), descriptor.size()), known_prefix);
    if (!root)
        return corrupt("XML: " + std::string(root.error().message) + " (байт / byte " +
                       std::to_string(root.error().at) + ")");
    const tavrinel_xml::Element* key_data = find(*root, "keyData");
    if (!key_data) return corrupt("нет keyData");
    const tavrinel_xml::Element* key = find(*root, "encryptedKey");
    // Without a password encryptor the file may still be intact and meant for another kind of key,
    // hence Unsupported and not Corrupt.
    if (!key) return unsupported(std::string(NO_PASSWORD_KEY));
    // The cipher and the parameters are checked before unlock(), so an unsupported file is refused
    // without spending time on the spins.
    for (const tavrinel_xml::Element* e : {key_data, key}) TAVRINEL_TRY(check_cipher(*e));
    TAVRINEL_LET(pk, read_password_key(*key));
    TAVRINEL_LET(package_key, unlock(*key, pk, password, cancel));

    TAVRINEL_LET(data_hash, hash_attr(*key_data, "hashAlgorithm"));
    TAVRINEL_LET(salt_text, attr(*key_data, "saltValue"));
    TAVRINEL_LET(data_salt, b64(salt_text));
    // This needs the package key and so comes after unlock(), which also means a wrong password is
    // reported as such and not as damaged data. It comes before decryption so that altered cipher
    // text yields no output.
    TAVRINEL_TRY(check_integrity(*root, package_key, data_hash, data_salt, integrity));
    return decrypt_segments(package_key, data_hash, data_salt, cipher);
}

Result<std::vector<uint8_t>> standard(std::span<const uint8_t> header, std::span<const uint8_t> cipher,
                                      std::string_view password, const tavrinel_base::CancelToken& cancel) {
    const auto bad_header = [] { return corrupt("заголовок / header"); };
    if (header.size() < 4) return bad_header();
    const uint64_t header_size = u32(header, 0);
    // The first field gives the length of the header that follows it. At least 20 bytes are needed
    // because the last field read below ends at offset 24, which is 4 + 20. The earlier size test
    // keeps the subtraction from wrapping.
    if (header_size < 20 || header_size > header.size() - 4) return bad_header();
    const uint32_t alg_id = u32(header, 12);
    const uint32_t alg_hash = u32(header, 16);
    const uint32_t key_bits = u32(header, 20);
    const auto hex = [](uint32_t v) {
        char buf[16];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
        return "0x" + std::string(buf, end);
    };
    // The id serves only as a gate; the key length is taken from key_bits further down.
    if (alg_id < 0x660E || alg_id > 0x6610) return unsupported("алгоритм / algorithm " + hex(alg_id) + " (RC4?)");
    // Both accepted values lead to the same SHA-1 derivation.
    if (alg_hash != 0 && alg_hash != 0x8004) return unsupported("хеш / hash " + hex(alg_hash));

    const std::span<const uint8_t> rest = header.subspan(4 + header_size);
    if (rest.size() < 4) return bad_header();
    // Kept in 64 bits so that sums such as n + 56 cannot wrap for a large stated salt size.
    const uint64_t n = u32(rest, 0);
    // Behind the salt size come the salt, a 16-byte verifier, a 4-byte hash size and a 32-byte
    // encrypted hash. With n = 16 they start at 4, 20, 36 and 40 and end at 72, which is n + 56.
    // The tests grow step by step so that the error names the first field that does not fit.
    if (rest.size() < n + 4) return corrupt("соль / salt");
    if (rest.size() < n + 20) return corrupt("verifier");
    if (rest.size() < n + 24) return bad_header();
    if (rest.size() < n + 56) return corrupt("verifier hash");
    const auto salt = rest.subspan(4, n);
    std::array<uint8_t, 16> verifier;
    std::copy_n(rest.begin() + static_cast<ptrdiff_t>(n + 4), 16, verifier.begin());
    const uint32_t verifier_hash_size = u32(rest, n + 20);
    std::array<uint8_t, 32> verifier_hash;
    std::copy_n(rest.begin() + static_cast<ptrdiff_t>(n + 24), 32, verifier_hash.begin());

    std::vector<uint8_t> password_bytes = utf16(password);
    auto hashed = password_hash(Hash::Sha1, salt, password_bytes, STANDARD_SPIN_COUNT, cancel);
    ct::wipe(password_bytes);
    if (!hashed) return std::unexpected(hashed.error());
    Digest h = *hashed;
    ct::wipe_object(*hashed);
    const std::array<uint8_t, 4> zero{};
    // The spun hash is hashed once more with a block number, which is zero here.
    Digest final_hash = Hash(Hash::Sha1).of({h.view(), zero});
    ct::wipe_object(h);
    // Only the first 40 bytes get filled, two SHA-1 digests of 20 bytes each. The first comes from
    // the final hash XORed into 64 bytes of 0x36, the second from the same with 0x5C. A 16-byte
    // key uses the first digest alone; 24 and 32 bytes reach into the second.
    std::array<uint8_t, 128> x{};
    for (size_t half = 0; half < 2; ++half) {
        std::array<uint8_t, 64> pad;
        pad.fill(half == 0 ? 0x36 : 0x5C);
        for (size_t i = 0; i < 20; ++i) pad[i] ^= final_hash.bytes[i];
        Digest d = Hash(Hash::Sha1).of({pad});
        std::copy_n(d.bytes.begin(), 20, x.begin() + 20 * static_cast<ptrdiff_t>(half));
        ct::wipe(pad);
        ct::wipe_object(d);
    }
    ct::wipe_object(final_hash);
    // Sizes up to 135 bits, zero included, give 16 bytes; 192 gives 24 and 256 gives 32. The cap
    // of 40 is the amount of derived data, and aes() rejects lengths that are not an AES key size.
    const size_t key_length = std::min<size_t>(key_bits > 135 ? key_bits / 8 : 16, 40);
    auto key = aes(std::span(x).first(key_length));
    ct::wipe(x);
    if (!key) return std::unexpected(key.error());

    // ECB needs no IV, and both buffers are whole blocks decrypted in place. The stored hash takes
    // 32 bytes because 20 is not a multiple of 16, so only its first 20 are compared.
    key->decrypt_ecb(verifier);
    key->decrypt_ecb(verifier_hash);
    Digest check = Hash(Hash::Sha1).of({verifier});
    if (verifier_hash_size < 20 || !ct::eq(std::span(verifier_hash).first(20), check.view())) return wrong_password();
    std::vector<uint8_t> out(cipher.begin(), cipher.begin() + static_cast<ptrdiff_t>(cipher.size() / BLOCK * BLOCK));
    key->decrypt_ecb(out);
    return out;
}

Result<std::vector<uint8_t>> decrypt(std::span<const uint8_t> file, std::string_view password,
                                     const tavrinel_base::CancelToken& cancel) {
    auto cfb = tavrinel_archive::cfb::Cfb::open(file);
    // A file that is no compound file, or has no "EncryptionInfo", is reported as not encrypted.
    // Once that stream exists, an absent "EncryptedPackage" means damage instead.
    if (!cfb) return std::unexpected(OffCryptoError{OffCryptoError::Kind::NotEncrypted});
    auto info = cfb->stream("EncryptionInfo");
    if (!info) return corrupt(info.error().display());
    if (!*info) return std::unexpected(OffCryptoError{OffCryptoError::Kind::NotEncrypted});
    auto package = cfb->stream("EncryptedPackage");
    if (!package) return corrupt(package.error().display());
    if (!*package) return corrupt("нет EncryptedPackage / no EncryptedPackage");
    const std::vector<uint8_t>& info_bytes = **info;
    const std::vector<uint8_t>& package_bytes = **package;
    // Both streams start with 8 bytes that are read or skipped below: the version words and four
    // further bytes in one, the plain size in the other.
    if (info_bytes.size() < 8 || package_bytes.size() < 8) return corrupt("короткие потоки / short streams");

    const uint16_t major = u16(info_bytes, 0);
    const uint16_t minor = u16(info_bytes, 2);
    const auto rest = std::span(info_bytes).subspan(8);
    const auto cipher = std::span(package_bytes).subspan(8);
    // A placeholder so that either branch can assign its result; the remaining branch returns at
    // once, so this error does not reach the caller.
    Result<std::vector<uint8_t>> plain = std::unexpected(OffCryptoError{});
    // agile() gets the package twice: without the prefix for decryption and whole for the HMAC.
    if (major == 4 && minor == 4)
        plain = agile(rest, cipher, password, package_bytes, cancel);
    else if (minor == 2 && major >= 2 && major <= 4)
        plain = standard(rest, cipher, password, cancel);
    else
        return unsupported("версия / version " + std::to_string(major) + "." + std::to_string(minor));
    if (!plain) return plain;
    const uint64_t stated = u64(package_bytes, 0);
    // The comparison is made in 64 bits before the cast, so a huge stated size is refused and
    // resize() can only shrink. With 5000 stated and 5008 decrypted, the 8 bytes of padding go.
    if (plain->size() < stated) return corrupt("пакет короче заявленного / package too short");
    plain->resize(static_cast<size_t>(stated));
    return plain;
}

Result<std::vector<uint8_t>> encrypt(std::span<const uint8_t> package, std::string_view password) {
    AgileSecrets s;
    for (std::span<uint8_t> out :
         {std::span<uint8_t>(s.package_key), std::span<uint8_t>(s.data_salt), std::span<uint8_t>(s.password_salt),
          std::span<uint8_t>(s.verifier), std::span<uint8_t>(s.hmac_key)})
        TAVRINEL_TRY(draw(out));
    const Hash sha512 = Hash::Sha512;
    // Dereferenced without a test because the array always holds 32 bytes, a valid AES key size.
    const AesKey package_key = *AesKey::create(s.package_key);

    std::vector<uint8_t> stream = encrypt_segments(package_key, s.data_salt, package);
    // Computed over the finished stream, size prefix included, just as check_integrity()
    // recomputes it.
    const auto hmac = tavrinel_cipher::hmac::hmac_sha512(s.hmac_key, stream);
    const auto integrity_iv = [&](std::span<const uint8_t> block) {
        return iv_of(sha512.of({s.data_salt, block}).view());
    };
    const auto hmac_key_field = cbc_encrypt(package_key, integrity_iv(INTEGRITY_KEY_BLOCK), s.hmac_key);
    const auto hmac_value_field = cbc_encrypt(package_key, integrity_iv(INTEGRITY_VALUE_BLOCK), hmac);

    std::vector<uint8_t> password_bytes = utf16(password);
    // password_hash() fails only through its cancel token, and here it gets a default one instead
    // of a caller's, so the result is dereferenced directly.
    Digest h = *password_hash(sha512, s.password_salt, password_bytes, WRITE_SPIN_COUNT, {});
    ct::wipe(password_bytes);
    // The counterpart of open_value(): same key derivation, same salt as IV. The SHA-512 digest is
    // longer than the 32-byte key, so it is only cut and fit() is not needed.
    const auto seal = [&](std::span<const uint8_t> block, std::span<const uint8_t> value) {
        Digest derived = sha512.of({h.view(), block});
        auto key = *AesKey::create(derived.view().first(WRITE_KEY_SIZE));
        ct::wipe_object(derived);
        return cbc_encrypt(key, iv_of(s.password_salt), value);
    };
    // The verifier and its hash are stored under different keys. A reader decrypts both and
    // accepts the password if hashing the first gives the second.
    const auto verifier_hash = sha512.of({s.verifier});
    const auto input_field = seal(VERIFIER_INPUT_BLOCK, s.verifier);
    const auto value_field = seal(VERIFIER_VALUE_BLOCK, verifier_hash.view());
    const auto key_field = seal(KEY_VALUE_BLOCK, s.package_key);
    ct::wipe_object(h);

    using tavrinel_cipher::base64::encode;
    // Element and attribute names must match what agile() and its helpers look up. The salts
    // appear in plain Base64; the other Base64 values are cipher text.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<encryption" +
        quoted("xmlns", AGILE_NAMESPACE) + quoted("xmlns:p", PASSWORD_NAMESPACE) +
        quoted("xmlns:c", CERTIFICATE_NAMESPACE) + "><keyData " + std::string(FIXED_RUN) +
        quoted("saltValue", encode(s.data_salt)) + "/><dataIntegrity" +
        quoted("encryptedHmacKey", encode(hmac_key_field)) + quoted("encryptedHmacValue", encode(hmac_value_field)) +
        "/><keyEncryptors><keyEncryptor" + quoted("uri", PASSWORD_NAMESPACE) + "><p:encryptedKey" +
        quoted("spinCount", std::to_string(WRITE_SPIN_COUNT)) + " " + std::string(FIXED_RUN) +
        quoted("saltValue", encode(s.password_salt)) + quoted("encryptedVerifierHashInput", encode(input_field)) +
        quoted("encryptedVerifierHashValue", encode(value_field)) + quoted("encryptedKeyValue", encode(key_field)) +
        "/></keyEncryptor></keyEncryptors></encryption>";
    // The first two little-endian words are version 4.4, which sends decrypt() to agile(). It
    // skips the other four bytes, and the XML starts at offset 8.
    std::vector<uint8_t> info = {0x04, 0x00, 0x04, 0x00, 0x40, 0x00, 0x00, 0x00};
    info.insert(info.end(), xml.begin(), xml.end());

    tavrinel_archive::cfb_write::CfbWriter writer;
    writer.add("EncryptionInfo", std::move(info));
    writer.add("EncryptedPackage", std::move(stream));
    // finish() is called on an rvalue, so the writer is used up and must not be touched
    // afterwards.
    return std::move(writer).finish();
}

}  // namespace codec_ooxml::offcrypto
