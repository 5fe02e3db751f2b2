#pragma once
// Password-encrypted OOXML packages (ECMA-376 part 4): a compound file whose
// "EncryptionInfo" stream describes the encryption and whose
// "EncryptedPackage" stream holds the encrypted ZIP. Agile (4.4) and
// standard (2.2, 3.2, 4.2) encryption are read; agile is written.

#include "tavrinel-base/cancel.h"
#include "tavrinel-cipher/ciphers/aes_legacy.h"
#include "tavrinel-xml/element.h"

#include <array>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::offcrypto {

struct OffCryptoError {
    // Cancelled: the caller's token was set while the password was checked.
    enum class Kind : uint8_t { NotEncrypted, WrongPassword, Unsupported, Corrupt, Cancelled };
    Kind kind;
    std::string detail{};  // Unsupported and Corrupt only

    std::string display() const;
    bool operator==(const OffCryptoError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const OffCryptoError& e) { return os << e.display(); }
};

template <typename T>
using Result = std::expected<T, OffCryptoError>;

// A digest of up to 64 bytes.
struct Digest {
    std::array<uint8_t, 64> bytes{};
    size_t size = 0;
    std::span<const uint8_t> view() const { return {bytes.data(), size}; }
};

// The hash algorithms the encryption descriptors name.
struct Hash {
    enum Kind : uint8_t { Sha1, Sha256, Sha384, Sha512 };
    Kind kind;

    constexpr Hash(Kind k) : kind(k) {}
    bool operator==(const Hash&) const = default;

    // "SHA1"/"SHA-1" up to "SHA512"/"SHA-512", ASCII case ignored.
    static std::optional<Hash> from_name(std::string_view name);
    size_t size() const;
    size_t block_size() const;
    // The digest of the parts joined.
    Digest of(std::initializer_list<std::span<const uint8_t>> parts) const;
};

// True when the bytes are a compound file with an "EncryptionInfo" stream.
bool is_encrypted(std::span<const uint8_t> file);

// The plain package of an encrypted file. A password check at the largest
// spin count takes seconds, so it polls `cancel` as it goes.
Result<std::vector<uint8_t>> decrypt(std::span<const uint8_t> file, std::string_view password,
                                     const tavrinel_base::CancelToken& cancel = {});

// An agile-encrypted compound file holding the package: AES-256-CBC,
// SHA-512 with 100,000 spins, random salts and keys, an integrity HMAC.
Result<std::vector<uint8_t>> encrypt(std::span<const uint8_t> package, std::string_view password);

// The two schemes on the stream contents after their 8-byte prefixes; the
// result is not yet cut to the stated size. `integrity` is the whole
// "EncryptedPackage" stream, checked against the agile descriptor's HMAC
// when the descriptor has one.
Result<std::vector<uint8_t>> agile(std::span<const uint8_t> descriptor, std::span<const uint8_t> cipher,
                                   std::string_view password, std::span<const uint8_t> integrity,
                                   const tavrinel_base::CancelToken& cancel = {});
Result<std::vector<uint8_t>> standard(std::span<const uint8_t> header, std::span<const uint8_t> cipher,
                                      std::string_view password, const tavrinel_base::CancelToken& cancel = {});

// Helpers shared by both directions.
Result<tavrinel_cipher::aes_legacy::AesKey> aes(std::span<const uint8_t> key);
Result<std::vector<uint8_t>> b64(std::string_view text);
// Cut to `length`, or extended to it with 0x36 bytes.
std::vector<uint8_t> fit(std::span<const uint8_t> bytes, size_t length);
Result<std::string_view> attr(const tavrinel_xml::Element& element, std::string_view name);
// Depth-first, the last of siblings first: with several key encryptors the
// last in the document is examined first.
const tavrinel_xml::Element* find(const tavrinel_xml::Element& root, std::string_view local);
std::vector<uint8_t> utf16(std::string_view text);

}  // namespace codec_ooxml::offcrypto
