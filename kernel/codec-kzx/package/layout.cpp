/*
 * Decides how package entries are named, stored, hashed and limited in size. Names are judged as
 * text alone: the extension after the last dot picks stored or compressed, prefixes pick the size
 * cap, and safe_part_name refuses names that could climb out of a folder or clash with parts the
 * DOCX writer makes. The functions keep no state, and only add_entry touches a ZIP.
 */
#include "codec-kzx/package/layout.h"

#include <algorithm>
#include <array>

#include "tavrinel-base/ascii.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-unicode/utf.h"

namespace codec_kzx {

namespace {

constexpr std::array<std::string_view, 9> STORED_EXTENSIONS = {"woff2", "jpeg", "webp", "png", "jpg",
                                                               "gif",   "zst",  "kvx",  "kzx"};

// Written by the DOCX writer whatever the document holds (ASCII lower case).
constexpr std::array<std::string_view, 4> DOCX_OWNED = {"[content_types].xml", "_rels/.rels", "word/document.xml",
                                                        "word/_rels/document.xml.rels"};

// Long enough for any real part path; bounds what one name can cost.
constexpr std::size_t max_name_bytes = 4096;

bool forbidden(char32_t c) {
    // C0 controls, then DEL with the C1 controls, then backslash and colon, which act as separator
    // and drive mark in Windows paths.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '\\' || c == ':';
}

}  // namespace

bool method_for(std::string_view entry_name) {
    auto dot = entry_name.rfind('.');
    if (dot == std::string_view::npos) return true;
    // True when the extension is not listed: "content.xml" gives true, "media/a.png" false. The
    // match is case-sensitive, so "a.PNG" gives true.
    return std::ranges::find(STORED_EXTENSIONS, entry_name.substr(dot + 1)) == STORED_EXTENSIONS.end();
}

// The result points into name, so it is valid no longer than that text.
std::string_view extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string hex_sha(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    auto digest = tavrinel_cipher::sha256::sha256(bytes);
    std::string out;
    out.reserve(64);
    for (auto b : digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool safe_part_name(std::string_view name) {
    if (name.empty() || name.size() > max_name_bytes || name.front() == '/') return false;
    // Checked before the loop below, so next_utf8 decodes only well-formed text.
    if (!tavrinel_unicode::utf::valid_utf8(name)) return false;
    for (std::size_t pos = 0; pos < name.size();)
        if (forbidden(tavrinel_unicode::utf::next_utf8(name, pos))) return false;
    for (std::size_t start = 0; start <= name.size();) {
        auto end = std::min(name.find('/', start), name.size());
        auto segment = name.substr(start, end - start);
        // An empty segment only at the end: a folder entry such as "media/".
        if ((segment.empty() && end != name.size()) || segment == "." || segment == "..") return false;
        // For "media/" the second pass starts at 6, the size, and lets the empty last segment
        // through; "a//b" fails at its empty middle segment.
        start = end + 1;
    }
    // Lowered first, so "[Content_Types].xml" matches the list, whose entries must stay in lower
    // case.
    return std::ranges::find(DOCX_OWNED, tavrinel_base::ascii::to_lower(name)) == DOCX_OWNED.end();
}

std::expected<void, KzxError> add_entry(tavrinel_archive::zip::ZipWriter& zip, std::string_view name,
                                        std::span<const std::uint8_t> bytes, bool deflate) {
    if (auto added = zip.add(name, bytes, deflate); !added) return std::unexpected(KzxError::zip(added.error()));
    return {};
}

std::uint64_t part_cap(std::string_view entry_name) {
    // Tested before the prefixes: an index inside the foreign folder would otherwise get the media
    // cap.
    if (entry_name == FOREIGN_INDEX) return MAX_PART_BYTES;
    if (entry_name.starts_with(MEDIA_FOLDER) || entry_name.starts_with(FOREIGN_FOLDER)) return MAX_MEDIA_BYTES;
    return MAX_PART_BYTES;
}

}  // namespace codec_kzx
