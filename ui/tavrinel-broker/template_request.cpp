/*
 * Turns a template path and its digest into one text and back. encode writes the version word, 64
 * hex digits, a colon and the path; decode takes the pieces off in the same order and tells text
 * that is no request from a damaged one. Both put the path through carried, so the two sides keep
 * one limit.
 */
#include "tavrinel-broker/template_request.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_broker::template_request {

namespace {

Malformed malformed(std::string_view text) {
    return Malformed{std::string(text)};
}

}  // namespace

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

bool carried(std::string_view path) {
    return is_absolute(path) && path.size() <= MAX_PATH_BYTES && path.find('\0') == std::string_view::npos;
}

Decoded decode(std::string_view text) {
    if (!text.starts_with(PREFIX)) return NotARequest{};
    if (!text.starts_with(PREFIX_V1)) return malformed(UNKNOWN_VERSION_TEXT);
    const std::string_view rest = text.substr(PREFIX_V1.size());
    // Only the first colon counts: the path may hold colons of its own.
    if (rest.find(':') != DIGEST_DIGITS) return malformed(BAD_REQUEST_TEXT);
    Request request;
    // The first colon stands at index 64, so 2 * i + 1 reaches 63 at most and stays inside the
    // digits; the pair "1f" gives 1 * 16 + 15 = 31.
    for (std::size_t i = 0; i < request.digest.size(); ++i) {
        const int hi = tavrinel_base::ascii::hex_digit(rest[2 * i]);
        const int lo = tavrinel_base::ascii::hex_digit(rest[2 * i + 1]);
        if (hi < 0 || lo < 0) return malformed(BAD_REQUEST_TEXT);
        request.digest[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    const std::string_view path = rest.substr(DIGEST_DIGITS + 1);
    if (!carried(path)) return malformed(BAD_REQUEST_TEXT);
    request.path = std::string(path);
    return request;
}

std::expected<std::string, std::string> encode(std::string_view path, const Digest& digest) {
    // Checked before carried, so a relative path that is also not UTF-8 gets NOT_UTF8_TEXT.
    if (!tavrinel_unicode::utf::valid_utf8(path)) return std::unexpected(std::string(NOT_UTF8_TEXT));
    if (!carried(path)) return std::unexpected(std::string(BAD_PATH_TEXT));
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out(PREFIX_V1);
    out.reserve(PREFIX_V1.size() + DIGEST_DIGITS + 1 + path.size());
    for (const std::uint8_t b : digest) {
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    out += ':';
    out += path;
    return out;
}

}  // namespace tavrinel_broker::template_request
