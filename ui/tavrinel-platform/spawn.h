#pragma once
// Links and printing through the desktop's own programs: started directly
// with the text as one argument (no shell), their standard streams on
// /dev/null, and never left behind as zombies.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace tavrinel_platform {

// A link is a short address, not a document; past this it is refused.
inline constexpr std::size_t max_url_bytes = 64 * 1024;

// Whether `open_url` would hand the text on: http, https or mailto in any
// case, no control character, at most `max_url_bytes`.
bool url_allowed(std::string_view text);

// Hands the link to xdg-open. Fails with the refusal text for anything else,
// and with "нет программы для адреса (код N)" when the program does not
// start (N the errno) or exits non-zero within half a second (N its status).
std::expected<void, std::string> open_url(std::string_view text);

// Prints a PDF with lp, the path made absolute so it can never read as an
// option; "нет программы для печати PDF (код N)" when lp is missing or fails.
std::expected<void, std::string> print_pdf(std::string_view path);

}  // namespace tavrinel_platform
