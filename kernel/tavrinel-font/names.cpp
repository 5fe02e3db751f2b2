#include "tavrinel-font/names.h"

#include <algorithm>

namespace tavrinel_font::names {

namespace {

constexpr std::uint32_t TAG_TTCF = read::tag("ttcf"), TAG_NAME = read::tag("name"), TAG_OS2 = read::tag("OS/2");
// A table directory lists a few dozen tables; past this it is no font's.
constexpr std::uint16_t MAX_TABLES = 512;
// The OS/2 fields the style comes from end at fsSelection.
constexpr std::uint32_t OS2_STYLE_BYTES = 64;

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
}

std::string decode_utf16(read::Data s) {
    std::string out;
    std::size_t units = s.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = *s.u16(2 * i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            char32_t low = *s.u16(2 * i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, (u >= 0xD800 && u < 0xE000) ? char32_t{0xFFFD} : u);
    }
    return out;
}

std::optional<std::string> decode_name(read::Data s, std::uint16_t platform, std::uint16_t encoding) {
    if (platform == 1 && encoding == 0) {
        std::string out;
        for (std::uint8_t b : s.bytes()) append_utf8(out, b);
        return out;
    }
    if (platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10))) return decode_utf16(s);
    return std::nullopt;
}

struct Table {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

// The face at `start`: its family and style, nothing when it has no family.
std::optional<FaceName> face_at(const ReadAt& read, std::uint64_t start, std::uint32_t index) {
    const auto head = read(start, 12);
    if (!head) return std::nullopt;
    const read::Data h(*head);
    const std::uint32_t version = *h.u32(0);
    if (version != 0x00010000 && version != read::tag("OTTO") && version != read::tag("true")) return std::nullopt;
    const std::uint16_t count = *h.u16(4);
    if (count == 0 || count > MAX_TABLES) return std::nullopt;
    const auto records = read(start + 12, 16u * count);
    if (!records) return std::nullopt;
    const read::Data r(*records);
    std::optional<Table> name, os2;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t tag = *r.u32(16 * i);
        const Table t{*r.u32(16 * i + 8), *r.u32(16 * i + 12)};
        if (tag == TAG_NAME) name = t;
        if (tag == TAG_OS2) os2 = t;
    }
    if (!name || name->length > MAX_NAME_TABLE) return std::nullopt;
    const auto names = read(name->offset, name->length);
    if (!names) return std::nullopt;
    static constexpr std::uint16_t FAMILY_IDS[] = {16, 1};
    auto family = best_name(read::Data(*names), FAMILY_IDS);
    if (!family || family->empty()) return std::nullopt;
    FaceName out{std::move(*family), index, false, false};
    if (os2 && os2->length >= OS2_STYLE_BYTES)
        if (const auto style = read(os2->offset, OS2_STYLE_BYTES)) {
            const read::Data o(*style);
            const std::uint16_t weight = *o.u16(4), selection = *o.u16(62);
            out.bold = (selection & 0x20) || weight >= 600;
            out.italic = selection & 0x01;
        }
    return out;
}

}  // namespace

std::vector<FaceName> faces(const ReadAt& read) {
    std::vector<FaceName> out;
    const auto head = read(0, 12);
    if (!head) return out;
    const read::Data h(*head);
    if (*h.u32(0) != TAG_TTCF) {
        if (auto face = face_at(read, 0, 0)) out.push_back(std::move(*face));
        return out;
    }
    const std::uint32_t count = std::min(*h.u32(8), MAX_FACES);
    const auto offsets = read(12, 4 * count);
    if (!offsets) return out;
    for (std::uint32_t i = 0; i < count; ++i)
        if (auto face = face_at(read, *read::Data(*offsets).u32(4 * i), i)) out.push_back(std::move(*face));
    return out;
}

std::optional<std::string> best_name(read::Data t, std::span<const std::uint16_t> ids) {
    if (t.size() < 6) return std::nullopt;
    std::uint16_t count = *t.u16(2), strings = *t.u16(4);
    if (count == 0) return std::nullopt;
    std::optional<std::string> best;
    std::size_t best_score = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto rec = t.slice(6 + 12 * std::size_t{i}, 12);
        if (!rec) return std::nullopt;
        std::uint16_t platform = *rec->u16(0), encoding = *rec->u16(2), language = *rec->u16(4);
        std::uint16_t id = *rec->u16(6), length = *rec->u16(8), offset = *rec->u16(10);
        auto k = std::find(ids.begin(), ids.end(), id);
        if (k == ids.end()) continue;
        auto text = t.slice(std::size_t{strings} + offset, length);
        if (!text) return std::nullopt;
        auto decoded = decode_name(*text, platform, encoding);
        if (!decoded) continue;
        bool preferred = (platform == 3 && language == 0x0409) || platform == 0 || (platform == 1 && language == 0);
        std::size_t score = (ids.size() - std::size_t(k - ids.begin())) * 2 + (preferred ? 1 : 0);
        if (!best || score > best_score) {
            best = std::move(decoded);
            best_score = score;
        }
    }
    return best;
}

}  // namespace tavrinel_font::names
