/*
 * Turns a KzxError into text for users and for logs. Both forms look up one table row by the
 * error's kind: display wraps the payload in that row's words, while debug prints the row's name
 * and passes the payload through debug_quoted. Rows must stay in the order of the Kind enum, since
 * the kind's number is the index.
 */
#include "codec-kzx/package/error.h"

#include <array>
#include <cstdio>

namespace codec_kzx {

namespace {

struct Form {
    std::string_view name;
    std::string_view before;
    std::string_view after;
};

// Indexed by Kind.
constexpr std::array<Form, 8> forms = {{
    {"Zip", "повреждённый пакет / broken package: ", ""},
    {"NotWrite", "не документ Write (mimetype ", ") / not a Write document"},
    {"MissingPart", "нет части ", " / missing part"},
    {"Xml", "ошибка XML / XML error: ", ""},
    {"Encrypted", "документ зашифрован — нужен пароль / encrypted", ""},
    {"Crypto", "расшифровка не удалась / decryption failed: ", ""},
    {"Hash", "часть ", " повреждена: SHA-256 не совпал / hash mismatch"},
    // A failed encrypted save must not read as a damaged file.
    {"Seal", "шифрование не удалось / encryption failed: ", ""},
}};

}  // namespace

// Kind::Hash with payload "a.xml" gives "часть a.xml повреждена: SHA-256 не совпал / hash
// mismatch".
std::string KzxError::display() const {
    const Form& f = forms[static_cast<std::size_t>(kind)];
    if (kind == Kind::Encrypted) return std::string(f.before);
    return std::string(f.before) + payload + std::string(f.after);
}

std::string KzxError::debug() const {
    const Form& f = forms[static_cast<std::size_t>(kind)];
    if (kind == Kind::Encrypted) return std::string(f.name);
    return std::string(f.name) + "(" + debug_quoted(payload) + ")";
}

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // char may be signed: without the cast a UTF-8 byte such as 0xD0 could be negative, pass
        // the u < 0x20 test and be escaped. With it, bytes from 0x80 up are copied unchanged.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", u);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace codec_kzx
