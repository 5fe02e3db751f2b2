#pragma once
// The fixed ASCII labels that keep each use of a key apart. Changing any of
// them makes every sealed file unreadable.
#include <string_view>

namespace tavrinel_crypto::labels {

inline constexpr std::string_view header = "tavrinel.kzx.header.v1";
inline constexpr std::string_view chunk = "tavrinel.kzx.chunk.v1";
inline constexpr std::string_view content_key = "tavrinel.kzx.content-key";
inline constexpr std::string_view header_mac_key = "tavrinel.kzx.header-mac-key.v1";
inline constexpr std::string_view password_kek = "tavrinel.kzx.password-kek.v1";
inline constexpr std::string_view RECOVERY_KEK = "tavrinel.kzx.recovery-code-kek.v1";
inline constexpr std::string_view wrap = "tavrinel.kzx.wrap-key";

// The lengths are part of the format.
static_assert(header.size() == 22);
static_assert(chunk.size() == 21);
static_assert(content_key.size() == 24);
static_assert(header_mac_key.size() == 30);
static_assert(password_kek.size() == 28);
static_assert(RECOVERY_KEK.size() == 33);
static_assert(wrap.size() == 21);

}  // namespace tavrinel_crypto::labels
