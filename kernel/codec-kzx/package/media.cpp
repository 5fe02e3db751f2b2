/*
 * Derives package names for media from their bytes and puts media into a fixed order for writing.
 * The name combines a folder, a kind, an identifier cut from the digest and an extension; the
 * writer computes all names first and then passes them back in as the renames that the sorting
 * uses. Two tables translate between media types and extensions, one for each direction.
 */
#include "codec-kzx/package/media.h"

#include <algorithm>
#include <array>

#include "codec-kzx/package/layout.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-cipher/hashes/sha256.h"

namespace codec_kzx {

namespace {

struct TypeExtension {
    std::string_view type;
    std::string_view extension;
};

constexpr std::array<TypeExtension, 11> EXTENSION_OF_TYPE = {{
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/gif", "gif"},
    {"image/bmp", "bmp"},
    {"image/tiff", "tif"},
    {"image/webp", "webp"},
    {"image/svg+xml", "svg"},
    {"image/emf", "emf"},
    {"image/x-emf", "emf"},
    {"image/wmf", "wmf"},
    {"image/x-wmf", "wmf"},
}};

// Not the exact inverse of the table above: "jpg" and "jpeg" both give image/jpeg, while "emf"
// gives image/x-emf even though image/emf also maps to "emf".
constexpr std::array<TypeExtension, 11> TYPE_OF_EXTENSION = {{
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/jpeg", "jpeg"},
    {"image/gif", "gif"},
    {"image/bmp", "bmp"},
    {"image/tiff", "tif"},
    {"image/tiff", "tiff"},
    {"image/svg+xml", "svg"},
    {"image/webp", "webp"},
    {"image/x-emf", "emf"},
    {"image/x-wmf", "wmf"},
}};

std::string extension_for(std::string_view key, std::string_view type) {
    auto from_key = extension_of(key);
    // A key's own extension wins only if it is one to five ASCII letters or digits. "scan.JPEG"
    // gives "jpeg", while "scan.backup" has six letters and falls through to the media type, then
    // to "bin".
    if (key.find('.') != std::string_view::npos && !from_key.empty() && from_key.size() <= 5 &&
        std::ranges::all_of(from_key, tavrinel_base::ascii::is_alnum)) {
        return tavrinel_base::ascii::to_lower(from_key);
    }
    auto row = std::ranges::find(EXTENSION_OF_TYPE, type, &TypeExtension::type);
    return std::string(row == EXTENSION_OF_TYPE.end() ? "bin" : row->extension);
}

std::string_view kind_of(std::string_view type) {
    if (type.starts_with("font/")) return "font";
    // Media without a type count as images.
    if (type.empty() || type.starts_with("image/")) return "image";
    return "file";
}

}  // namespace

std::string media_name(std::string_view key, const tavrinel_text_model::Media& media) {
    auto digest = tavrinel_cipher::sha256::sha256(media.data);
    // The version and variant bits of an RFC 9562 version-8 UUID.
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x80);
    // Only the top bits are replaced: 0x3C in byte 6 becomes 0x8C, and 0xFF in byte 8 becomes
    // 0xBF.
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(MEDIA_FOLDER);
    out += kind_of(media.content_type);
    out += '-';
    // The first 16 of the 32 digest bytes are used, with dashes that group the digits 8-4-4-4-12.
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    out += '.';
    out += extension_for(key, media.content_type);
    return out;
}

std::string_view type_of_ext(std::string_view extension) {
    auto row = std::ranges::find(TYPE_OF_EXTENSION, extension, &TypeExtension::extension);
    return row == TYPE_OF_EXTENSION.end() ? "application/octet-stream" : row->type;
}

std::vector<NamedMedia> sorted_media(const tavrinel_text_model::Document& document,
                                     const std::map<std::string, std::string, std::less<>>& renames) {
    std::vector<NamedMedia> out;
    out.reserve(document.media.size());
    // The lookup is dereferenced unchecked, so renames must hold each media key. The items only
    // refer into renames and document, and both must outlive the result.
    for (const auto& [key, media] : document.media) out.push_back({renames.find(key)->second, key, &media});
    // Sorting by name puts equal names side by side, which add_media relies on to drop repeats.
    std::ranges::sort(out, [](const NamedMedia& a, const NamedMedia& b) {
        return a.name != b.name ? a.name < b.name : a.key < b.key;
    });
    return out;
}

}  // namespace codec_kzx
