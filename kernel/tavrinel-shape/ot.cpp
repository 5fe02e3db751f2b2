#include "tavrinel-shape/ot.h"

namespace tavrinel_shape::ot {

namespace {

constexpr std::uint16_t use_mark_filtering_set = 0x0010;
constexpr std::uint16_t reverse_chaining = 8;

}  // namespace

std::optional<Lookup> parse_lookup(read::Data t, std::size_t at, bool is_gsub) {
    if (!t.fits(at, 6)) return std::nullopt;
    std::uint16_t type = *t.u16(at), flag = *t.u16(at + 2), count = *t.u16(at + 4);
    Lookup lookup;
    lookup.flags = flag;
    if (flag & use_mark_filtering_set)
        if (auto set = t.u16(at + 6 + 2 * std::size_t{count})) lookup.flags |= std::uint32_t{*set} << 16;
    if (count == 0) return lookup;

    const std::uint16_t extension = is_gsub ? 7 : 9;
    if (type == extension) {
        for (std::size_t i = 0; i < count; ++i) {
            auto entry = t.u16(at + 6 + 2 * i);
            if (!entry) continue;
            std::size_t sub = at + *entry;
            if (!t.fits(sub, 8) || *t.u16(sub) != 1) continue;
            std::uint16_t wrapped = *t.u16(sub + 2);
            if (wrapped == extension) continue;
            lookup.subtables.push_back({sub + *t.u32(sub + 4), static_cast<std::uint8_t>(wrapped)});
            if (i == 0 && is_gsub && wrapped == reverse_chaining) lookup.reverse = true;
        }
        return lookup;
    }
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = t.u16(at + 6 + 2 * i);
        if (!entry) break;
        lookup.subtables.push_back({at + *entry, static_cast<std::uint8_t>(type)});
    }
    lookup.reverse = is_gsub && type == reverse_chaining && !lookup.subtables.empty();
    return lookup;
}

LayoutTable::LayoutTable(read::Data t, std::size_t table_offset, bool is_gsub)
    : offset(table_offset), length(t.size()) {
    if (t.size() < 10) return;
    std::size_t list = *t.u16(8);
    auto count = t.u16(list);
    if (list == 0 || !count || *count == 0) return;
    lookups.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        auto entry = t.u16(list + 2 + 2 * i);
        lookups.push_back(entry ? parse_lookup(t, list + *entry, is_gsub) : std::nullopt);
    }
}

bool find_feature(read::Data t, std::uint16_t script_index, std::optional<std::uint16_t> language_index) {
    if (t.size() < 6) return false;
    std::size_t scripts = *t.u16(4), features = t.u16(6).value_or(0);
    auto script_offset = t.u16(scripts + 2 + 6 * std::size_t{script_index} + 4);
    if (!script_offset) return false;
    std::size_t script = scripts + *script_offset;
    std::optional<std::uint16_t> lang_offset =
        language_index ? t.u16(script + 4 + 6 * std::size_t{*language_index} + 4) : t.u16(script);
    if (!lang_offset || *lang_offset == 0) return false;
    std::size_t lang = script + *lang_offset;
    if (!t.fits(lang, 6)) return false;
    std::uint16_t count = *t.u16(lang + 4);
    std::uint16_t feature_count = t.u16(features).value_or(0);
    for (std::size_t i = 0; i < count; ++i) {
        auto index = t.u16(lang + 6 + 2 * i);
        if (!index || *index >= feature_count) continue;
        auto tag = t.u32(features + 2 + 6 * std::size_t{*index});
        if (tag && *tag == read::tag("rclt")) return true;
    }
    return false;
}

}  // namespace tavrinel_shape::ot
