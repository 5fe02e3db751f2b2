#pragma once
// The error of the sealed-package library: one kind per stable code, the code
// being what reports and logs match on.
#include <cstdint>
#include <expected>
#include <ostream>
#include <string>
#include <string_view>

namespace tavrinel_crypto::error {

// The fixed texts of the kinds that carry one.
namespace texts {
inline constexpr std::string_view attribute_too_long = "attribute value too long";
inline constexpr std::string_view too_many_encryptors = "too many key encryptors";
inline constexpr std::string_view chunk_size_range = "chunk-size outside 4 KiB..=64 MiB";
inline constexpr std::string_view parallelism_range = "argon2 parallelism outside 1..=16";
inline constexpr std::string_view time_range = "argon2 time outside 1..=16";
inline constexpr std::string_view memory_range = "argon2 memory outside 8*p KiB..=4 GiB";
inline constexpr std::string_view too_many_chunks = "more than 2^32 chunks";
inline constexpr std::string_view kdf_work = "argon2 work of all key encryptors over the limit";

inline constexpr std::string_view truncated_chunk = "truncated chunk";
inline constexpr std::string_view chunk_forged = "chunk authentication failed";
inline constexpr std::string_view size_mismatch = "size does not match the header";
inline constexpr std::string_view hash_mismatch = "package hash does not match the header";

inline constexpr std::string_view memory_weak = "argon2 memory below 19 MiB";
inline constexpr std::string_view one_pass_weak = "argon2 time = 1 needs memory >= 1 GiB";

inline constexpr std::string_view hkdf_length = "HKDF expand length";
}  // namespace texts

struct CryptoError {
    enum class Kind : std::uint8_t {
        Io,
        HeaderTooLarge,
        HeaderSyntax,
        Unsupported,
        Limits,
        WrongPassword,
        WrongRecoveryCode,
        NoEncryptor,
        HeaderTampered,
        Corrupted,
        WeakParameters,
        EmptyPassword,
        Random,
        Kdf,
        KdfMemory,
    };

    Kind kind = Kind::Io;
    std::string text;             // the kinds that carry a text
    std::uint32_t needed_kib = 0;  // KdfMemory
    std::uint32_t allowed_kib = 0;

    static CryptoError of(Kind kind, std::string_view text = {}) { return {kind, std::string(text)}; }
    static CryptoError syntax(std::string_view text) { return of(Kind::HeaderSyntax, text); }
    static CryptoError limits(std::string_view text) { return of(Kind::Limits, text); }
    static CryptoError corrupted(std::string_view text) { return of(Kind::Corrupted, text); }
    static CryptoError kdf_memory(std::uint32_t needed, std::uint32_t allowed) {
        return {Kind::KdfMemory, {}, needed, allowed};
    }

    std::string_view code() const;
    // The code alone, or the code, ": " and the detail.
    std::string display() const;

    bool operator==(const CryptoError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const CryptoError& e) { return os << e.display(); }
};

template <typename T>
using Result = std::expected<T, CryptoError>;

}  // namespace tavrinel_crypto::error
