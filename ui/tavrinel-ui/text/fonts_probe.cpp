#include "tavrinel-ui/text/fonts_probe.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-font/read.h"
#include "tavrinel-fontpack/system_files.h"
#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_ui::text {

namespace {

namespace fs = std::filesystem;
namespace fr = tavrinel_font::read;

constexpr std::uint32_t TAG_TTCF = fr::tag("ttcf"), TAG_CMAP = fr::tag("cmap");
// What parsing a face needs, and what choosing the most regular member reads.
constexpr std::array<std::uint32_t, 4> MEMBER_TABLES = {fr::tag("head"), fr::tag("hhea"), fr::tag("maxp"),
                                                        fr::tag("OS/2")};
// A directory lists a few dozen tables; a count past this is no font.
constexpr std::uint16_t MAX_TABLES = 1024;

// One handle for every read of a file: a collection's members are judged
// from it, not from an open per table.
struct Reader {
    tavrinel_fontpack::FontFileReader file;
    std::optional<std::vector<std::uint8_t>> operator()(std::uint64_t offset, std::uint32_t size) const {
        return file.read(offset, size);
    }
};

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    tavrinel_base::store_be16(out.data() + at, v);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    tavrinel_base::store_be32(out.data() + at, v);
}

// A font of the member's chosen tables alone, laid out afresh: the parser
// sees the same values at other offsets.
std::optional<tavrinel_font::Face> member(const Reader& at, std::uint64_t start, bool with_cmap) {
    const auto head = at(start, 12);
    if (!head) return std::nullopt;
    const fr::Data h(*head);
    const std::uint16_t count = *h.u16(4);
    if (count == 0 || count > MAX_TABLES) return std::nullopt;
    const auto dir = at(start + 12, 16u * count);
    if (!dir) return std::nullopt;
    const fr::Data d(*dir);

    std::vector<std::uint32_t> wanted(MEMBER_TABLES.begin(), MEMBER_TABLES.end());
    if (with_cmap) wanted.push_back(TAG_CMAP);
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> tables;
    for (const std::uint32_t tag : wanted)
        for (std::size_t i = 0; i < count; ++i) {
            if (*d.u32(16 * i) != tag) continue;
            // The first record that lies inside the file, as the parser takes it.
            if (auto bytes = at(*d.u32(16 * i + 8), *d.u32(16 * i + 12))) {
                tables.emplace_back(tag, std::move(*bytes));
                break;
            }
        }

    std::size_t size = 12 + 16 * tables.size();
    for (const auto& [tag, bytes] : tables) size += (bytes.size() + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> out(size, 0);
    put32(out, 0, *h.u32(0));
    put16(out, 4, static_cast<std::uint16_t>(tables.size()));
    std::size_t offset = 12 + 16 * tables.size();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto& [tag, bytes] = tables[i];
        put32(out, 12 + 16 * i, tag);
        put32(out, 12 + 16 * i + 8, static_cast<std::uint32_t>(offset));
        put32(out, 12 + 16 * i + 12, static_cast<std::uint32_t>(bytes.size()));
        std::ranges::copy(bytes, out.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += (bytes.size() + 3) & ~std::size_t{3};
    }
    auto parsed = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(out)), 0);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

// Distance from a regular weight, far more for italic: the most neutral
// member of a collection stands in best for a missing script.
std::uint32_t regularity(const tavrinel_font::Face& f) {
    const int weight = f.weight_class;
    return static_cast<std::uint32_t>(std::abs(weight - 400)) + ((f.fs_selection & 1) ? 1000 : 0);
}

}  // namespace

std::optional<FontProbe> probe_font_file(const fs::path& path, std::uint64_t limit) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || error) return std::nullopt;
    const std::uint64_t size = fs::file_size(path, error);
    if (error || size > limit) return std::nullopt;
    const Reader at{tavrinel_fontpack::FontFileReader(path)};
    const auto head = at(0, 12);
    if (!head) return std::nullopt;
    const fr::Data h(*head);
    std::vector<std::uint64_t> starts{0};
    if (*h.u32(0) == TAG_TTCF) {
        const std::uint32_t members = std::min(*h.u32(8), max_collection_faces);
        const auto offsets = members ? at(12, 4 * members) : std::nullopt;
        if (!offsets) return std::nullopt;
        starts.clear();
        for (std::uint32_t i = 0; i < members; ++i) starts.push_back(*fr::Data(*offsets).u32(4 * i));
    }
    // As when every member is parsed in turn: the first that fails ends the
    // list. A single face needs no choice, so its tables are read once.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> best;  // regularity, member
    if (starts.size() == 1) best = std::pair(0u, 0u);
    for (std::uint32_t i = 0; i < starts.size() && starts.size() > 1; ++i) {
        const auto face = member(at, starts[i], false);
        if (!face) break;
        if (!best || regularity(*face) < best->first) best = std::pair(regularity(*face), i);
    }
    if (!best) return std::nullopt;
    auto coverage = member(at, starts[best->second], true);
    if (!coverage) return std::nullopt;
    const std::size_t bytes = coverage->data.size() + sizeof(FontProbe);
    return FontProbe{best->second, std::move(*coverage), bytes};
}

}  // namespace tavrinel_ui::text
