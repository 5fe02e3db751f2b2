#include "tavrinel-crypto/error.h"

#include <array>

namespace tavrinel_crypto::error {

namespace {

constexpr std::array<std::string_view, 15> codes = {
    "CRYPTO_IO",
    "CRYPTO_HEADER_TOO_LARGE",
    "CRYPTO_HEADER_SYNTAX",
    "CRYPTO_UNSUPPORTED",
    "CRYPTO_LIMITS",
    "CRYPTO_WRONG_PASSWORD",
    "CRYPTO_WRONG_RECOVERY_CODE",
    "CRYPTO_NO_ENCRYPTOR",
    "CRYPTO_HEADER_TAMPERED",
    "CRYPTO_CORRUPTED",
    "CRYPTO_WEAK_PARAMETERS",
    "CRYPTO_EMPTY_PASSWORD",
    "CRYPTO_RANDOM",
    "CRYPTO_KDF",
    "CRYPTO_KDF_MEMORY",
};

bool carries_text(CryptoError::Kind kind) {
    using K = CryptoError::Kind;
    switch (kind) {
        case K::Io:
        case K::HeaderSyntax:
        case K::Unsupported:
        case K::Limits:
        case K::Corrupted:
        case K::WeakParameters:
        case K::Kdf:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string_view CryptoError::code() const { return codes[static_cast<std::size_t>(kind)]; }

std::string CryptoError::display() const {
    std::string out(code());
    if (kind == Kind::KdfMemory) {
        auto needed = std::to_string(needed_kib / 1024);
        auto allowed = std::to_string(allowed_kib / 1024);
        out += ": пароль файла требует " + needed + " МиБ памяти, разрешено " + allowed +
               " МиБ / the password needs " + needed + " MiB of memory, the limit is " + allowed + " MiB";
    } else if (carries_text(kind)) {
        out += ": ";
        out += text;
    }
    return out;
}

}  // namespace tavrinel_crypto::error
