/*
 * Compares parse errors and renders errors as text: a parse failure gets a Russian and an English
 * half, an I/O failure its stored text.
 */
#include "tavrinel-core/error.h"

#include <string_view>

namespace tavrinel_core::error {

bool Error::Parse::operator==(const Parse& other) const {
    // `kind` is a pointer; the view makes this compare characters, not addresses.
    return std::string_view(kind) == other.kind && message == other.message;
}

std::string Error::display() const {
    if (const Parse* p = as_parse()) {
        // The message is "русский / English"; each half goes with its own label.
        std::string_view message = p->message;
        // Without a separator, both halves carry the whole message.
        auto cut = message.find(" / ");
        std::string_view ru = cut == std::string_view::npos ? message : message.substr(0, cut);
        std::string_view en = cut == std::string_view::npos ? message : message.substr(cut + 3);
        return "неверное значение (" + std::string(p->kind) + "): " + std::string(ru) + " / invalid " + p->kind + ": " +
               std::string(en);
    }
    return std::get<IoError>(value).text;
}

}  // namespace tavrinel_core::error
