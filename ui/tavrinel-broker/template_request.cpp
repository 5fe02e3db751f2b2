#include "tavrinel-broker/template_request.h"

#include "tavrinel-base/ascii.h"

namespace tavrinel_broker::template_request {

namespace {

Malformed malformed(std::string_view text) {
    return Malformed{std::string(text)};
}

}  // namespace

Decoded decode(std::string_view text) {
    if (!text.starts_with(PREFIX)) return NotARequest{};
    if (!text.starts_with(PREFIX_V1)) return malformed(UNKNOWN_VERSION_TEXT);
    std::string_view rest = text.substr(PREFIX_V1.size());
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return malformed(BAD_REQUEST_TEXT);
    const std::string_view digits = rest.substr(0, colon);
    const std::string_view path = rest.substr(colon + 1);
    if (digits.size() != 64) return malformed(BAD_DIGEST_TEXT);
    Request request;
    for (std::size_t i = 0; i < 32; ++i) {
        const int hi = tavrinel_base::ascii::hex_digit(digits[2 * i]);
        const int lo = tavrinel_base::ascii::hex_digit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0) return malformed(BAD_DIGEST_TEXT);
        request.digest[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    if (path.empty() || path.front() != '/' || path.size() > MAX_PATH_BYTES ||
        path.find('\0') != std::string_view::npos)
        return malformed(BAD_REQUEST_TEXT);
    request.path = std::string(path);
    return request;
}

std::string encode(const Request& request) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out(PREFIX_V1);
    for (const std::uint8_t b : request.digest) {
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    out += ':';
    out += request.path;
    return out;
}

}  // namespace tavrinel_broker::template_request
