#pragma once
// CID-keyed CFF tables written byte by byte: a known layout the tests can
// damage one structure at a time.
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "fonts.h"
#include "tavrinel-pdf/cff_subset.h"

namespace pdf_test {

// An INDEX with the smallest offset size.
inline Bytes index_of(const std::vector<Bytes>& items) {
    if (items.empty()) return {0, 0};
    std::size_t total = 1;
    for (const Bytes& i : items) total += i.size();
    unsigned width = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
    Writer w;
    w.u16(static_cast<unsigned>(items.size())).u8(width);
    std::size_t offset = 1;
    auto put = [&](std::size_t o) {
        for (unsigned i = width; i-- > 0;) w.u8(static_cast<unsigned>(o >> (8 * i)));
    };
    put(offset);
    for (const Bytes& i : items) put(offset += i.size());
    for (const Bytes& i : items) w.add(i);
    return w.v;
}

// A DICT integer in 5 bytes (29) or 3 bytes (28).
inline Bytes dict_int(std::uint32_t v, unsigned width = 5) {
    Writer w;
    if (width == 3) return w.u8(28).u16(v).v;
    return w.u8(29).u32(v).v;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct FontDictSpec {
    Bytes private_ops = {139, 139, 6, 20};  // BlueValues 0 0, defaultWidthX from the stack
    std::optional<std::vector<Bytes>> subrs = std::vector<Bytes>{{11}, {139, 11}};
    Bytes font_ops;
    bool has_private = true;
    std::optional<std::uint32_t> subrs_offset;  // relative to the Private DICT, when not right after it
};

struct CffSpec {
    bool font_set = false;
    bool ros = true;
    Bytes top_ops;
    unsigned offset_width = 5;
    std::vector<Bytes> glyphs;
    std::optional<Bytes> charset;    // default: identity, format 2
    std::optional<Bytes> fd_select;  // default: format 3, every glyph in Font DICT 0
    std::vector<FontDictSpec> fds = std::vector<FontDictSpec>(1);
    std::vector<Bytes> gsubrs = {{139, 11}};
    // Structures that lie where they must not: inside a charstring or a
    // global subroutine, whose bytes the test makes the structure's own.
    std::optional<std::size_t> charset_in_glyph, fd_select_in_glyph, private_in_gsubr;
};

struct Cff {
    Bytes bytes;
    std::size_t top_index = 0, gsubr_end = 0, charset = 0, fd_select = 0, charstrings = 0, fd_array = 0;
    std::vector<std::size_t> privates, private_sizes;
};

inline std::vector<Bytes> default_glyphs(std::size_t n) {
    std::vector<Bytes> g;
    for (std::size_t i = 0; i < n; ++i) g.push_back({static_cast<std::uint8_t>(139 + i), 139, 21, 14});
    return g;
}

inline Bytes identity_charset(std::size_t glyphs) {
    return Writer().u8(2).u16(1).u16(static_cast<unsigned>(glyphs - 2)).v;
}

inline Cff build_cff(CffSpec spec) {
    if (spec.glyphs.empty()) spec.glyphs = default_glyphs(10);
    std::size_t n = spec.glyphs.size();
    Bytes charset = spec.charset.value_or(identity_charset(n));
    Bytes fd_select = spec.fd_select.value_or(Writer().u8(3).u16(1).u16(0).u8(0).u16(static_cast<unsigned>(n)).v);
    if (spec.charset_in_glyph) spec.glyphs[*spec.charset_in_glyph] = charset;
    if (spec.fd_select_in_glyph) spec.glyphs[*spec.fd_select_in_glyph] = fd_select;
    if (spec.private_in_gsubr) spec.gsubrs[*spec.private_in_gsubr] = spec.fds[0].private_ops;

    Cff out;
    auto top_dict = [&](const Cff& at) {
        Bytes ros = spec.ros ? Bytes{139, 140, 139, 12, 30} : Bytes{};
        unsigned w = spec.offset_width;
        return cat({ros,
                    spec.top_ops,
                    dict_int(static_cast<std::uint32_t>(at.charset), w),
                    {15},
                    dict_int(static_cast<std::uint32_t>(at.charstrings), w),
                    {17},
                    dict_int(static_cast<std::uint32_t>(at.fd_array), w),
                    {12, 36},
                    dict_int(static_cast<std::uint32_t>(at.fd_select), w),
                    {12, 37}});
    };
    auto private_dict = [&](const FontDictSpec& fd) {
        if (!fd.subrs) return fd.private_ops;
        std::uint32_t at = fd.subrs_offset.value_or(static_cast<std::uint32_t>(fd.private_ops.size() + 6));
        return cat({fd.private_ops, dict_int(at), {19}});
    };
    auto font_dicts = [&](const Cff& at) {
        std::vector<Bytes> items;
        for (std::size_t i = 0; i < spec.fds.size(); ++i) {
            const FontDictSpec& fd = spec.fds[i];
            Bytes priv = fd.has_private ? cat({dict_int(static_cast<std::uint32_t>(at.private_sizes[i])),
                                               dict_int(static_cast<std::uint32_t>(at.privates[i])),
                                               {18}})
                                        : Bytes{};
            items.push_back(cat({fd.font_ops, priv}));
        }
        return items;
    };
    auto layout = [&](Cff& at) {
        Writer w;
        w.u8(1).u8(0).u8(4).u8(4);
        w.add(index_of(spec.font_set ? std::vector<Bytes>{{'A'}, {'B'}} : std::vector<Bytes>{{'A'}}));
        at.top_index = w.v.size();
        Bytes top = top_dict(at);
        w.add(index_of(spec.font_set ? std::vector<Bytes>{top, top} : std::vector<Bytes>{top}));
        w.add(index_of({{'x'}}));
        std::size_t gsubrs_at = w.v.size();
        Bytes gsubrs = index_of(spec.gsubrs);
        w.add(gsubrs);
        at.gsubr_end = w.v.size();
        at.charset = w.v.size();
        w.add(charset);
        at.fd_select = w.v.size();
        w.add(fd_select);
        at.charstrings = w.v.size();
        Bytes charstrings = index_of(spec.glyphs);
        w.add(charstrings);
        at.fd_array = w.v.size();
        w.add(index_of(font_dicts(at)));
        for (std::size_t i = 0; i < spec.fds.size(); ++i) {
            at.privates[i] = w.v.size();
            Bytes priv = private_dict(spec.fds[i]);
            at.private_sizes[i] = priv.size();
            w.add(priv);
            if (spec.fds[i].subrs) w.add(index_of(*spec.fds[i].subrs));
        }
        // Where a structure lies inside another, its offset points at the data.
        auto item_at = [](std::size_t index_at, const Bytes& index, std::size_t k) {
            unsigned width = index[2];
            std::size_t count = std::size_t{index[0]} << 8 | index[1];
            std::size_t o = 0;
            for (unsigned b = 0; b < width; ++b) o = o << 8 | index[3 + k * width + b];
            return index_at + 3 + (count + 1) * width + o - 1;
        };
        if (spec.charset_in_glyph) at.charset = item_at(at.charstrings, charstrings, *spec.charset_in_glyph);
        if (spec.fd_select_in_glyph) at.fd_select = item_at(at.charstrings, charstrings, *spec.fd_select_in_glyph);
        if (spec.private_in_gsubr) {
            at.privates[0] = item_at(gsubrs_at, gsubrs, *spec.private_in_gsubr);
            at.private_sizes[0] = spec.fds[0].private_ops.size();
        }
        return w.v;
    };
    // Sizes do not depend on the offsets' values, so two layouts settle them.
    out.privates.assign(spec.fds.size(), 0);
    out.private_sizes.assign(spec.fds.size(), 0);
    layout(out);
    out.bytes = layout(out);
    return out;
}

namespace cff = tavrinel_pdf::cff_subset;

inline cff::Bytes span_of(const Bytes& b) {
    return {b.data(), b.size()};
}

// The structures of a table as its Top DICT points at them.
struct Found {
    cff::Index charstrings, fd_array;
    Bytes top, charset, fd_select, privates, subrs;
};

inline Bytes slice(const Bytes& b, std::size_t from, std::size_t to) {
    return {b.begin() + from, b.begin() + to};
}

// Nothing when the table does not hold together, which the caller reports.
inline std::optional<Found> find_structures(const Bytes& table) {
    cff::Bytes t = span_of(table);
    if (table.size() < 4) return std::nullopt;
    auto names = cff::Index::parse(t, table[2]);
    auto tops = names ? cff::Index::parse(t, names->end) : std::nullopt;
    auto top_bytes = tops ? tops->get(0) : std::nullopt;
    auto top = top_bytes ? cff::Dict::parse(*top_bytes) : std::nullopt;
    if (!top) return std::nullopt;
    auto offset = [&](std::uint16_t op) {
        return top->values(op, 1).value_or(std::vector<std::uint32_t>{0xFFFFFFFF})[0];
    };
    auto charstrings = cff::Index::parse(t, offset(17));
    auto fd_array = cff::Index::parse(t, offset(1236));
    if (!charstrings || !fd_array) return std::nullopt;
    Found f{*charstrings, *fd_array};
    f.top.assign(top_bytes->begin(), top_bytes->end());
    auto charset = cff::identity_charset(t, offset(15), charstrings->count);
    auto select = cff::fd_select(t, offset(1237), charstrings->count, fd_array->count);
    if (!charset || !select) return std::nullopt;
    f.charset = slice(table, charset->start, charset->end);
    f.fd_select = slice(table, select->start, select->end);
    for (std::uint32_t i = 0; i < f.fd_array.count; ++i) {
        auto fd_bytes = f.fd_array.get(i);
        auto fd = fd_bytes ? cff::Dict::parse(*fd_bytes) : std::nullopt;
        auto priv = fd ? fd->values(18, 2) : std::nullopt;
        if (!priv || priv->at(1) + priv->at(0) > table.size()) return std::nullopt;
        std::size_t at = priv->at(1), size = priv->at(0);
        Bytes private_dict = slice(table, at, at + size);
        f.privates.insert(f.privates.end(), private_dict.begin(), private_dict.end());
        auto pd = cff::Dict::parse(span_of(private_dict));
        if (!pd) return std::nullopt;
        if (auto subrs = pd->values(19, 1)) {
            auto local = cff::Index::parse(t, at + subrs->at(0));
            if (!local) return std::nullopt;
            Bytes s = slice(table, local->start, local->end);
            f.subrs.insert(f.subrs.end(), s.begin(), s.end());
        }
    }
    return f;
}

// What every subset must show: the kept structures unchanged, the used glyphs
// and .notdef as they were, every other one a lone endchar, and the offsets
// in the Top DICT and the Font DICTs written in five bytes.
inline void expect_subset_of(const Bytes& source, const Bytes& out, const std::set<std::uint16_t>& used) {
    auto found_before = find_structures(source), found_after = find_structures(out);
    ASSERT_TRUE(found_before) << "the source table does not hold together";
    ASSERT_TRUE(found_after) << "the subset's offsets do not lead to its structures";
    const Found &before = *found_before, &after = *found_after;
    EXPECT_EQ(after.charset, before.charset);
    EXPECT_EQ(after.fd_select, before.fd_select);
    EXPECT_EQ(after.privates, before.privates);
    EXPECT_EQ(after.subrs, before.subrs);
    ASSERT_EQ(after.charstrings.count, before.charstrings.count);
    for (std::uint32_t g = 0; g < before.charstrings.count; ++g) {
        auto was_bytes = before.charstrings.get(g), now_bytes = after.charstrings.get(g);
        ASSERT_TRUE(was_bytes && now_bytes) << "glyph " << g;
        auto was = *was_bytes, now = *now_bytes;
        if (g == 0 || used.contains(static_cast<std::uint16_t>(g)))
            EXPECT_EQ(Bytes(now.begin(), now.end()), Bytes(was.begin(), was.end())) << "glyph " << g;
        else
            EXPECT_EQ(Bytes(now.begin(), now.end()), Bytes{14}) << "glyph " << g;
    }
    auto top = cff::Dict::parse(span_of(after.top));
    for (std::uint16_t op : {15, 17, 1236, 1237}) {
        ASSERT_TRUE(top && top->find(op)) << "operator " << op;
        const cff::Operand& o = top->find(op)->operands.at(0);
        EXPECT_EQ(o.end - o.start, 5u) << "operator " << op;
        EXPECT_EQ(after.top[o.start], 29);
    }
    for (std::uint32_t i = 0; i < after.fd_array.count; ++i) {
        auto fd = cff::Dict::parse(*after.fd_array.get(i));
        auto field = fd ? fd->field() : std::nullopt;
        ASSERT_TRUE(field);
        EXPECT_EQ(field->end - field->start, 5u);
    }
    EXPECT_LT(out.size(), source.size());
}

}  // namespace pdf_test
