#pragma once
// The error of the sealed-package library. Its kind is what callers branch
// on; `display()` is the bilingual text a person reads, `report()` the stable
// code with the English detail that reports and logs match on.
#include <cstdint>
#include <expected>
#include <ostream>
#include <string>
#include <string_view>

namespace tavrinel_crypto::error {

// A detail in both languages.
struct Detail {
    std::string_view ru;
    std::string_view en;
};

// The fixed details of the kinds that carry one.
namespace texts {
inline constexpr Detail ATTRIBUTE_TOO_LONG = {"слишком длинное значение атрибута", "attribute value too long"};
inline constexpr Detail TOO_MANY_ENCRYPTORS = {"слишком много шифровальщиков ключа", "too many key encryptors"};
inline constexpr Detail CHUNK_SIZE_RANGE = {"размер блока вне 4 КиБ..=64 МиБ", "chunk-size outside 4 KiB..=64 MiB"};
inline constexpr Detail PARALLELISM_RANGE = {"параллелизм argon2 вне 1..=16", "argon2 parallelism outside 1..=16"};
inline constexpr Detail TIME_RANGE = {"число проходов argon2 вне 1..=16", "argon2 time outside 1..=16"};
inline constexpr Detail MEMORY_RANGE = {"память argon2 вне 8*p КиБ..=4 ГиБ", "argon2 memory outside 8*p KiB..=4 GiB"};
inline constexpr Detail TOO_MANY_CHUNKS = {"больше 2^32 блоков", "more than 2^32 chunks"};
inline constexpr Detail KDF_WORK = {"работа argon2 всех шифровальщиков ключа сверх предела",
                                    "argon2 work of all key encryptors over the limit"};

inline constexpr Detail TRUNCATED_CHUNK = {"блок обрезан", "truncated chunk"};
inline constexpr Detail CHUNK_FORGED = {"блок не прошёл проверку подлинности", "chunk authentication failed"};
inline constexpr Detail SIZE_MISMATCH = {"размер не совпадает с заголовком", "size does not match the header"};
inline constexpr Detail HASH_MISMATCH = {"хеш пакета не совпадает с заголовком",
                                         "package hash does not match the header"};

inline constexpr Detail MEMORY_WEAK = {"память argon2 меньше 19 МиБ", "argon2 memory below 19 MiB"};
inline constexpr Detail ONE_PASS_WEAK = {"один проход argon2 требует памяти от 1 ГиБ",
                                         "argon2 time = 1 needs memory >= 1 GiB"};

inline constexpr Detail HKDF_LENGTH = {"длина вывода HKDF", "HKDF expand length"};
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
    std::string text;              // the English detail of the kinds that carry one
    std::uint32_t needed_kib = 0;  // KdfMemory
    std::uint32_t allowed_kib = 0;
    std::string text_ru{};  // the Russian detail

    static CryptoError of(Kind kind) { return {kind, {}}; }
    static CryptoError of(Kind kind, std::string_view ru, std::string_view en) {
        return {kind, std::string(en), 0, 0, std::string(ru)};
    }
    static CryptoError of(Kind kind, Detail d) { return of(kind, d.ru, d.en); }
    // From another library's "русский / English" text.
    static CryptoError of_bilingual(Kind kind, std::string_view text) {
        auto at = text.find(" / ");
        if (at == std::string_view::npos) return of(kind, text, text);
        return of(kind, text.substr(0, at), text.substr(at + 3));
    }
    static CryptoError syntax(std::string_view ru, std::string_view en) { return of(Kind::HeaderSyntax, ru, en); }
    static CryptoError limits(Detail d) { return of(Kind::Limits, d); }
    static CryptoError corrupted(Detail d) { return of(Kind::Corrupted, d); }
    static CryptoError kdf_memory(std::uint32_t needed, std::uint32_t allowed) {
        return {Kind::KdfMemory, {}, needed, allowed};
    }

    // The stable code of the kind, as "CRYPTO_WRONG_PASSWORD".
    std::string_view code() const;
    // The code alone, or the code, ": " and the English detail.
    std::string report() const;
    // "русский / English", with the detail after each headline.
    std::string display() const;

    bool operator==(const CryptoError&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const CryptoError& e) { return os << e.display(); }
};

template <typename T>
using Result = std::expected<T, CryptoError>;

}  // namespace tavrinel_crypto::error
