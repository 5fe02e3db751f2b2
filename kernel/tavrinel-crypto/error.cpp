/*
 * Turns a CryptoError into text from one table that holds a code and two headlines per kind. The
 * kind picks the row and also decides whether the stored detail is shown. report() builds on
 * code(), and borrows display() for the memory error, whose detail is made from numbers.
 */
#include "tavrinel-crypto/error.h"

#include <array>

namespace tavrinel_crypto::error {

namespace {

// Views of string literals, so the view code() returns stays valid after the error is gone.
struct Form {
    std::string_view code;
    std::string_view ru;
    std::string_view en;
};

// Indexed by Kind.
constexpr std::array<Form, 15> FORMS = {{
    {"CRYPTO_IO", "ошибка ввода-вывода", "input/output error"},
    {"CRYPTO_HEADER_TOO_LARGE", "заголовок шифрования слишком велик", "encryption header too large"},
    {"CRYPTO_HEADER_SYNTAX", "заголовок шифрования повреждён", "broken encryption header"},
    {"CRYPTO_UNSUPPORTED", "неподдерживаемое шифрование", "unsupported encryption"},
    {"CRYPTO_LIMITS", "параметры шифрования вне пределов", "encryption parameters out of bounds"},
    {"CRYPTO_WRONG_PASSWORD", "неверный пароль", "wrong password"},
    {"CRYPTO_WRONG_RECOVERY_CODE", "неверный код восстановления", "wrong recovery code"},
    {"CRYPTO_NO_ENCRYPTOR", "файл нельзя открыть этим способом", "no key encryptor for this credential"},
    {"CRYPTO_HEADER_TAMPERED", "заголовок шифрования изменён", "encryption header was changed"},
    {"CRYPTO_CORRUPTED", "зашифрованные данные повреждены", "encrypted data damaged"},
    {"CRYPTO_WEAK_PARAMETERS", "слабые параметры пароля", "weak password parameters"},
    {"CRYPTO_EMPTY_PASSWORD", "пустой пароль", "empty password"},
    {"CRYPTO_RANDOM", "нет случайных чисел системы", "the system's random source failed"},
    {"CRYPTO_KDF", "ошибка вывода ключа", "key derivation failed"},
    {"CRYPTO_KDF_MEMORY", "не хватает памяти для пароля", "not enough memory for the password"},
}};

// Kinds not listed show their headline alone, even if a text was set. KdfMemory is absent because
// both callers handle it separately.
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

const Form& form_of(CryptoError::Kind kind) {
    // The index is unchecked: a new kind needs a row at the same position as its enumerator, and
    // the array size raised to match.
    return FORMS[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view CryptoError::code() const {
    return form_of(kind).code;
}

std::string CryptoError::report() const {
    std::string out(code());
    if (kind == Kind::KdfMemory) {
        out += ": " + display();
    } else if (carries_text(kind)) {
        out += ": ";
        out += text;
    }
    return out;
}

std::string CryptoError::display() const {
    const Form& f = form_of(kind);
    if (kind == Kind::KdfMemory) {
        // KiB become whole MiB, rounded down: 65,536 shows as 64.
        auto needed = std::to_string(needed_kib / 1024);
        auto allowed = std::to_string(allowed_kib / 1024);
        return "пароль файла требует " + needed + " МиБ памяти, разрешено " + allowed + " МиБ / the password needs " +
               needed + " MiB of memory, the limit is " + allowed + " MiB";
    }
    std::string out(f.ru);
    const bool detail = carries_text(kind) && !text.empty();
    // An error without a Russian detail repeats the English one, so both halves carry it. With
    // both set, a truncated chunk ends in "encrypted data damaged: truncated chunk".
    if (detail) out += ": " + (text_ru.empty() ? text : text_ru);
    out += " / ";
    out += f.en;
    if (detail) out += ": " + text;
    return out;
}

}  // namespace tavrinel_crypto::error
