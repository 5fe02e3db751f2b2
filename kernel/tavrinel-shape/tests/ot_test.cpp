/*
 * Builds small OpenType layout tables byte by byte and checks how ot::LayoutTable reads their
 * lookups and how ot::find_feature searches their scripts and features. The helpers nest: a
 * subtable goes into a lookup, a lookup into a table, and each level writes its offsets from its
 * own start before it appends the bodies. Sizes therefore have to be known when a header is
 * written, and a change to a header's layout must be matched in the offset sums and in the
 * positions the tests work out by hand.
 */
#include "tavrinel-shape/ot.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace TAVRINEL_FILE_LOCAL {

namespace ot = tavrinel_shape::ot;
using tavrinel_font::read::Data;

// A big-endian writer, the byte order of OpenType. The writing methods return the object itself so
// that calls chain in the order of the fields.
struct Bytes {
    std::vector<std::uint8_t> v;
    // Keeps the low 16 bits, so an offset above 65535 would wrap without notice; the tables built
    // here stay below that.
    Bytes& u16(unsigned x) {
        v.push_back(std::uint8_t(x >> 8)), v.push_back(std::uint8_t(x));
        return *this;
    }
    Bytes& u32(std::uint32_t x) { return u16(x >> 16).u16(x & 0xFFFF); }
    // Writes the characters as given and does not pad, so a short tag needs its trailing space, as
    // in "URD ".
    Bytes& tag(std::string_view t) {
        for (char c : t) v.push_back(std::uint8_t(c));
        return *this;
    }
    Bytes& add(const Bytes& b) {
        v.insert(v.end(), b.v.begin(), b.v.end());
        return *this;
    }
    std::size_t size() const { return v.size(); }
};

// A lookup whose subtables are the given bodies, placed after its header.
Bytes lookup(unsigned type, unsigned flag, const std::vector<Bytes>& subtables, std::optional<unsigned> mark_set = {}) {
    Bytes b;
    b.u16(type).u16(flag).u16(static_cast<unsigned>(subtables.size()));
    // The header is 6 bytes, then 2 for each offset and 2 for the mark filtering set if there is
    // one. Two 10-byte subtables without a set start at 10 and 20.
    std::size_t at = 6 + 2 * subtables.size() + (mark_set ? 2 : 0);
    Bytes body;
    for (const Bytes& s : subtables) {
        b.u16(static_cast<unsigned>(at + body.size()));
        body.add(s);
    }
    // The set's index stands between the offsets and the bodies. The flag bit 0x0010 that
    // announces it is not added here, so the caller passes both.
    if (mark_set) b.u16(*mark_set);
    return b.add(body);
}

// Format, wrapped type and a 32-bit offset take 8 bytes, so the offset 8 points just behind them,
// counted from the start of the extension. The whole is 10 bytes long.
Bytes extension(unsigned type) {
    return Bytes().u16(1).u16(type).u32(8).u16(0xABCD);
}

// A table holding only a LookupList (at offset 10).
Bytes table(const std::vector<Bytes>& lookups) {
    Bytes b;
    b.u32(0x00010000).u16(0).u16(0).u16(10);
    b.u16(static_cast<unsigned>(lookups.size()));
    // Lookup offsets count from the LookupList, not from the table. With one lookup it is 4, which
    // puts the lookup at byte 14 of the table.
    std::size_t at = 2 + 2 * lookups.size();
    Bytes body;
    for (const Bytes& l : lookups) {
        b.u16(static_cast<unsigned>(at + body.size()));
        body.add(l);
    }
    return b.add(body);
}

constexpr std::size_t list = 10;

TEST(LayoutTable, LookupsAsParsed) {
    Bytes pair = Bytes().u16(1).u16(0);
    struct Case {
        const char* what;
        Bytes lookup;
        // Decides how type numbers are read: an extension is type 7 in GSUB and 9 in GPOS, and
        // type 8 is reversed in GSUB alone.
        bool gsub;
        std::vector<std::uint8_t> types;
        bool reverse;
        // The lookup flag sits in the low 16 bits and the mark filtering set in the high ones: set
        // 3 with flag 0x0010 gives 0x00030010.
        std::uint32_t flags;
    } cases[] = {
        {"GPOS extension wrapping PairPos", lookup(9, 0, {extension(2), extension(2)}), false, {2, 2}, false, 0},
        {"an extension wrapping an extension is dropped",
         lookup(9, 0, {extension(9), extension(2)}),
         false,
         {2},
         false,
         0},
        {"GSUB type 8 is reversed", lookup(8, 0, {pair}), true, {8}, true, 0},
        {"GSUB extension whose first subtable wraps type 8", lookup(7, 0, {extension(8)}), true, {8}, true, 0},
        {"GPOS type 8 is never reversed", lookup(8, 0, {pair}), false, {8}, false, 0},
        {"mark filtering set in the high bits", lookup(1, 0x0010, {pair}, 3u), true, {1}, false, 0x00030010},
        {"no subtables", lookup(1, 0x0008, {}), true, {}, false, 0x0008},
    };
    for (const Case& c : cases) {
        Bytes t = table({c.lookup});
        ot::LayoutTable parsed(Data(t.v), 1234, c.gsub);
        ASSERT_EQ(parsed.lookups.size(), 1u) << c.what;
        // An unreadable lookup is a null entry, so this has to hold before the lines below look
        // inside.
        ASSERT_TRUE(parsed.lookups[0]) << c.what;
        std::vector<std::uint8_t> types;
        for (const auto& s : parsed.lookups[0]->subtables) types.push_back(s.type);
        EXPECT_EQ(types, c.types) << c.what;
        EXPECT_EQ(parsed.lookups[0]->reverse, c.reverse) << c.what;
        EXPECT_EQ(parsed.lookups[0]->flags, c.flags) << c.what;
        EXPECT_EQ(parsed.offset, 1234u);
    }
}

TEST(LayoutTable, ExtensionOffsetsPointAtTheWrappedSubtables) {
    Bytes t = table({lookup(9, 0, {extension(2), extension(2)})});
    ot::LayoutTable parsed(Data(t.v), 0, false);
    std::size_t lookup_at = list + 2 + 2;
    // The lookup starts at 14 and its header and two offsets take 10 bytes, so the extensions
    // start at 24 and 34. The wrapped subtables are then expected at 32 and 42, counted from the
    // start of the table.
    std::size_t first = lookup_at + 6 + 4, second = first + 10;
    ASSERT_EQ(parsed.lookups[0]->subtables.size(), 2u);
    EXPECT_EQ(parsed.lookups[0]->subtables[0], (ot::Subtable{first + 8, 2}));
    EXPECT_EQ(parsed.lookups[0]->subtables[1], (ot::Subtable{second + 8, 2}));
}

TEST(LayoutTable, UnreadableLookupsStayInTheirSlots) {
    Bytes one = lookup(1, 0, {Bytes().u16(1)});
    Bytes t = table({one, one, one, one, one});
    // The third lookup's offset now points past the end of the table.
    std::size_t entry = list + 2 + 2 * 2;
    // The entry becomes 0xFFF0, or 65520, while the table is 72 bytes long.
    t.v[entry] = 0xFF, t.v[entry + 1] = 0xF0;
    ot::LayoutTable parsed(Data(t.v), 0, true);
    ASSERT_EQ(parsed.lookups.size(), 5u);
    // Features name lookups by index, so dropping the bad one would make later indices point at
    // the wrong lookup.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(parsed.lookups[i] != nullptr, i != 2) << i;

    EXPECT_TRUE(ot::LayoutTable(Data(Bytes().u32(0x00010000).v), 0, true).lookups.empty());
}

// A LookupList of `count` entries at offset 10 whose lookups sit at the
// given offsets into `body`, which follows the list.
Bytes hostile(std::size_t count, const std::vector<std::size_t>& at, const Bytes& body) {
    Bytes b;
    b.u32(0x00010000).u16(0).u16(0).u16(10);
    b.u16(static_cast<unsigned>(count));
    // The offsets in at are used in rotation, so {0} makes each entry name the same lookup. The
    // list must not be empty, as its size is the divisor.
    for (std::size_t i = 0; i < count; ++i) b.u16(static_cast<unsigned>(2 + 2 * count + at[i % at.size()]));
    return b.add(body);
}

TEST(LayoutTable, SharedAndOverlappingLookupsCostNoMoreThanTheTable) {
    // One lookup of 1,000 subtables named by 1,000 entries, and 2,000
    // lookups starting two bytes apart inside one run of words 0x0100
    // (each reads 256 subtables out of its neighbours' bytes).
    std::vector<Bytes> subtables(1000, Bytes().u16(1));
    Bytes run;
    // The last lookup starts at byte 3998 and its header and 256 offsets end at 4516, inside these
    // 4800 bytes, so it is not the end of the data that stops the reading.
    for (int i = 0; i < 2400; ++i) run.u16(0x0100);
    std::vector<std::size_t> apart;
    for (std::size_t i = 0; i < 2000; ++i) apart.push_back(2 * i);
    struct Case {
        const char* what;
        Bytes table;
        // 0 means that the exact number is left open: some lookups must be present, within the
        // bound on records.
        std::size_t present;  // lookups present, in list order from the first
    } cases[] = {
        {"one lookup named 1,000 times is read once and kept for all", hostile(1000, {0}, lookup(1, 0, subtables)),
         1000},
        {"overlapping lookups stop at one subtable per two bytes", hostile(2000, apart, run), 0},
    };
    for (const Case& c : cases) {
        ot::LayoutTable parsed(Data(c.table.v), 0, true);
        ASSERT_EQ(parsed.lookups.size(), c.table.v[11] | std::size_t{c.table.v[10]} << 8) << c.what;
        std::set<const ot::Lookup*> distinct;
        std::size_t records = 0, present = 0;
        for (const auto& l : parsed.lookups) {
            if (!l) break;
            ++present;
            // A shared lookup counts once, by its address. Without this the first case would count
            // 1,000,000 records instead of 1,000.
            if (distinct.insert(l.get()).second) records += l->subtables.size();
        }
        // The second table is 8812 bytes, which allows 4406 records: 17 lookups of 256 subtables
        // fit, an 18th does not.
        EXPECT_LE(records, c.table.size() / 2) << c.what;
        if (c.present)
            EXPECT_EQ(present, c.present) << c.what;
        else
            EXPECT_GT(present, 0u) << c.what;
        if (c.present) EXPECT_EQ(parsed.lookups[0]->subtables.size(), 1000u) << c.what;
    }
}

// One script ("arab") with a default system and one language system; the
// features are "rclt" and "calt".
Bytes script_table(std::vector<unsigned> default_features, unsigned required, std::vector<unsigned> language_features) {
    Bytes scripts, features;
    // The second word is the index of the required feature, where 0xFFFF means none. It is kept
    // apart from the list of indices that follows.
    auto lang_sys = [](const std::vector<unsigned>& f, unsigned req) {
        Bytes b;
        b.u16(0).u16(req).u16(static_cast<unsigned>(f.size()));
        for (unsigned i : f) b.u16(i);
        return b;
    };
    Bytes def = lang_sys(default_features, required), lang = lang_sys(language_features, 0xFFFF);
    Bytes script;
    // The script's header with its one language record is 10 bytes, so the default system starts
    // at 10 and the language system right behind it, at 20 if the default lists two features.
    script.u16(10).u16(1).tag("URD ").u16(static_cast<unsigned>(10 + def.size())).add(def).add(lang);
    scripts.u16(1).tag("arab").u16(8).add(script);
    // Both records point at 14, where one empty feature, without parameters or lookups, serves the
    // two of them. Index 0 is "rclt" and index 1 is "calt".
    features.u16(2).tag("rclt").u16(14).tag("calt").u16(14).u16(0).u16(0);
    Bytes t;
    t.u32(0x00010000).u16(10).u16(static_cast<unsigned>(10 + scripts.size())).u16(0).add(scripts).add(features);
    return t;
}

// The answer turns on index 0, "rclt": a system listing just index 1 gives false. Being the
// required feature does not count as listed, and once a language system is chosen the default
// system's list is not consulted.
TEST(FindFeature, AsksTheChosenLanguageSystem) {
    struct Case {
        const char* what;
        Bytes table;
        std::optional<std::uint16_t> language;
        bool found;
    } cases[] = {
        {"listed in the default system", script_table({1, 0}, 0xFFFF, {}), std::nullopt, true},
        {"only the required feature", script_table({1}, 0, {}), std::nullopt, false},
        {"listed in the language system", script_table({1}, 0xFFFF, {0}), 0, true},
        {"not in the language system", script_table({0}, 0xFFFF, {1}), 0, false},
        {"a feature index past the list", script_table({7}, 0xFFFF, {}), std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ot::find_feature(Data(c.table.v), 0, c.language), c.found) << c.what;
}

}  // namespace TAVRINEL_FILE_LOCAL
