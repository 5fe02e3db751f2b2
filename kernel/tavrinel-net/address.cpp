/*
 * Decides whether an address is acceptable and returns its host as a view into the caller's
 * string, which must outlive it. The scheme, matched in lower case only, and the characters of the
 * whole address are checked before the authority is cut out and split from its port.
 */
#include "tavrinel-net/address.h"

#include "tavrinel-unicode/utf.h"

namespace tavrinel_net {

namespace {

bool space_or_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || white_space(c);
}

}  // namespace

bool white_space(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0) return true;
    switch (c) {
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::optional<std::string_view> https_host(std::string_view address) {
    constexpr std::string_view SCHEME = "https://";
    if (!address.starts_with(SCHEME)) return std::nullopt;
    // next_utf8 moves pos forward, so the loop has no step of its own.
    for (std::size_t pos = 0; pos < address.size();)
        if (space_or_control(tavrinel_unicode::utf::next_utf8(address, pos))) return std::nullopt;
    std::string_view authority = address.substr(SCHEME.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string_view host = authority;
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // "example.com:8443" gives "example.com", while "[::1]" stays whole because "1]" is not
        // all digits.
        if (!port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos)
            host = authority.substr(0, colon);
    }
    // An authority such as ":443" has nothing left once its port is off.
    if (host.empty()) return std::nullopt;
    return host;
}

}  // namespace tavrinel_net
