/*
 * Checks the compound file writer and reader against hand-assembled byte images, against each
 * other, and against olefile run through Python. Writer tests build a file from named streams and
 * inspect fixed header, FAT and directory offsets. Reader tests mostly patch fields of one small
 * worked example and expect an exact error, exact bytes or no stream. Opening a file and reading a
 * stream fail separately, and a lookup of a name that is no stream gives an empty optional instead
 * of an error. Entry numbers follow the order in which streams are added, and many offsets rely on
 * that.
 */
#include "tavrinel-archive/cfb.h"
#include "tavrinel-archive/cfb_write.h"

#include "references.h"
#include "tavrinel-base/byte_order.h"

#include <gtest/gtest.h>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace archive_test;
using tavrinel_archive::cfb::Cfb;
using tavrinel_archive::cfb::CfbError;
using tavrinel_archive::cfb_write::CfbWriter;
namespace detail = tavrinel_archive::cfb::detail;
using Kind = CfbError::Kind;

// FREE does double duty: it marks an unused FAT or DIFAT slot, and in a directory entry it means
// "no sibling" or "no child".
constexpr uint32_t FREE = 0xFFFFFFFF, END_OF_CHAIN = 0xFFFFFFFE, FAT_SECT = 0xFFFFFFFD;

// Byte i is i * k + 7 modulo 256, so pattern(3, 3) is 7, 10, 13. Different k values give streams
// that cannot be mistaken for one another.
Bytes pattern(size_t n, uint8_t k) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * k + 7);
    return b;
}

// Stores v low byte first, as the format does. There is no bounds check: at + 4 must not pass the
// end of b.
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Streams become directory entries 1, 2, ... in the order given, entry 0 being the root. finish()
// is called on an rvalue, so the writer is used up here.
Bytes write_cfb(const std::vector<std::pair<std::string, Bytes>>& streams) {
    CfbWriter w;
    for (const auto& [name, data] : streams) w.add(name, data);
    return std::move(w).finish();
}

// Position of sector n and of directory entry i in the worked example
// (sector 1 is the directory).
size_t sector_at(size_t n) {
    // The header fills the first 512 bytes, hence the + 1: sector 0 starts at 512 and sector 4 at
    // 2560.
    return (n + 1) * 512;
}
size_t entry_at(size_t i) {
    // A directory entry takes 128 bytes, four to a sector, so entry 2 starts at 1024 + 256 = 1280.
    return sector_at(1) + 128 * i;
}

// Streams A (100 bytes) and B (5000 bytes): sectors 0 FAT, 1 directory,
// 2 mini FAT, 3 mini stream, 4..13 B; 7,680 bytes in all.
Bytes worked_example() {
    // A is below the 4096-byte cutoff and takes two 64-byte mini sectors; B is above it and takes
    // ten regular sectors, the last one padded. Header plus 14 sectors is 15 * 512 = 7,680 bytes.
    return write_cfb({{"A", pattern(100, 3)}, {"B", pattern(5000, 5)}});
}

TEST(CfbWriter, WorkedExampleByteForByte) {
    // Starting from zeros means that every byte not set below, sector padding included, is
    // required to be zero in the writer's output.
    Bytes want(7680, 0);
    const uint8_t head[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(head), std::end(head), want.begin());
    // From 0x18, little-endian: minor version 0x3E, major version 3, byte-order mark 0xFFFE,
    // sector shift 9 (512 bytes) and mini sector shift 6 (64 bytes).
    const uint8_t versions[] = {0x3E, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x09, 0x00, 0x06, 0x00};
    std::copy(std::begin(versions), std::end(versions), want.begin() + 0x18);
    // Header fields in order: FAT sector count, first directory sector, mini stream cutoff, first
    // mini FAT sector and its count, first DIFAT sector and its count, then the first of the 109
    // FAT sector slots, which names sector 0.
    set32(want, 0x2C, 1);
    set32(want, 0x30, 1);
    set32(want, 0x38, 4096);
    set32(want, 0x3C, 2);
    set32(want, 0x40, 1);
    set32(want, 0x44, END_OF_CHAIN);
    set32(want, 0x48, 0);
    set32(want, 0x4C, 0);
    for (int i = 1; i < 109; ++i) set32(want, 0x4C + 4 * i, FREE);
    // FAT: FATSECT, directory, mini FAT, mini stream, then B's chain 4..13.
    const uint32_t fat[] = {FAT_SECT, END_OF_CHAIN, END_OF_CHAIN, END_OF_CHAIN, 5,  6,           7, 8,
                            9,        10,           11,           12,           13, END_OF_CHAIN};
    // One 512-byte FAT sector has 128 entries. The file uses 14 of them and the rest must read as
    // free, not zero, since zero would be a link to sector 0.
    for (int i = 0; i < 128; ++i) set32(want, sector_at(0) + 4 * i, i < 14 ? fat[i] : FREE);
    // Writes the expected image of one directory entry. Fields left out, such as the class id and
    // the timestamps, stay zero.
    auto entry = [&](size_t i, std::u16string name, uint8_t kind, uint8_t colour, uint32_t left, uint32_t right,
                     uint32_t child, uint32_t start, uint32_t size) {
        size_t at = entry_at(i);
        // Only the low byte of each UTF-16 unit is written, which is enough because the names here
        // are ASCII and the high bytes are already zero.
        for (size_t k = 0; k < name.size(); ++k) want[at + 2 * k] = static_cast<uint8_t>(name[k]);
        // The length field counts bytes including the terminator: "A" gives (1 + 1) * 2 = 4. An
        // unused entry has 0, not 2.
        want[at + 0x40] = static_cast<uint8_t>(name.empty() ? 0 : (name.size() + 1) * 2);
        want[at + 0x42] = kind;
        want[at + 0x43] = colour;
        set32(want, at + 0x44, left);
        set32(want, at + 0x48, right);
        set32(want, at + 0x4C, child);
        set32(want, at + 0x74, start);
        set32(want, at + 0x78, size);
    };
    // The root points at the top of the tree (entry 2) and owns the mini stream: start sector 3,
    // 128 bytes for A's two mini sectors.
    entry(0, u"Root Entry", 5, 1, FREE, FREE, 2, 3, 128);
    // For A the start is a mini sector number, not a regular one. A sorts before B, so it hangs as
    // B's left child, coloured red (0).
    entry(1, u"A", 2, 0, FREE, FREE, FREE, 0, 100);
    entry(2, u"B", 2, 1, 1, FREE, FREE, 4, 5000);
    // Three entries leave one slot of the directory sector unused; its links must be FREE,
    // although its other fields are zero.
    entry(3, u"", 0, 0, FREE, FREE, FREE, 0, 0);
    // Mini FAT: A's two mini sectors.
    set32(want, sector_at(2), 1);
    // The chain is 0 -> 1 -> end: 100 bytes need a second mini sector for the last 36.
    set32(want, sector_at(2) + 4, END_OF_CHAIN);
    for (int i = 2; i < 128; ++i) set32(want, sector_at(2) + 4 * i, FREE);
    Bytes a = pattern(100, 3), b = pattern(5000, 5);
    std::copy(a.begin(), a.end(), want.begin() + static_cast<ptrdiff_t>(sector_at(3)));
    std::copy(b.begin(), b.end(), want.begin() + static_cast<ptrdiff_t>(sector_at(4)));

    EXPECT_EQ(worked_example(), want);
}

// With no streams the file is still a header, one FAT sector and one directory sector: 3 * 512 =
// 1536 bytes. The absent mini FAT and DIFAT have END_OF_CHAIN as their start and 0 as their count.
TEST(CfbWriter, EmptyWriter) {
    Bytes out = CfbWriter{}.finish();
    ASSERT_EQ(out.size(), 1536u);
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 0x3C), END_OF_CHAIN);
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 0x44), END_OF_CHAIN);
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 0x40), 0u);
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 0x48), 0u);
    // FAT entry 0 describes the FAT sector itself, entry 1 the directory sector, and entry 2 is
    // the first free one.
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 512), FAT_SECT);
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 516), END_OF_CHAIN);
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 520), FREE);
    // The root entry, at 1024, has no mini stream: its start is END_OF_CHAIN and its size 0, and
    // it has no child.
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 1024 + 0x74), END_OF_CHAIN);
    EXPECT_EQ(tavrinel_base::read_le<uint64_t>(out, 1024 + 0x78), 0u);
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 1024 + 0x4C), FREE);
}

struct TreeCase {
    const char* name;
    std::vector<std::string> streams;
    // Directory entry number expected in the root's child link.
    uint32_t top;
    // Per entry 1..n: left, right, colour.
    std::vector<std::tuple<uint32_t, uint32_t, uint8_t>> nodes;
};

// Entries are numbered by order of addition; the tree orders them by
// (UTF-16 length, upper-cased units).
TEST(CfbWriter, DirectoryTree) {
    // In "b A c ZZ" the entries are b = 1, A = 2, c = 3, ZZ = 4, and the sorted order is A, b, c,
    // ZZ because length counts before letters. The middle one, c, is on top with b to its left and
    // ZZ to its right, and A lies under b. In these cases the nodes of the deepest level are red
    // (0) and the others black (1).
    const std::vector<TreeCase> cases = {
        {"lone stream is red", {"A"}, 1, {{FREE, FREE, 0}}},
        {"b A c ZZ", {"b", "A", "c", "ZZ"}, 3, {{2, FREE, 1}, {FREE, FREE, 0}, {1, 4, 1}, {FREE, FREE, 1}}},
        {"three", {"x", "y", "z"}, 2, {{FREE, FREE, 0}, {1, 3, 1}, {FREE, FREE, 0}}},
        {"seven",
         {"a", "b", "c", "d", "e", "f", "g"},
         4,
         {{FREE, FREE, 0}, {1, 3, 1}, {FREE, FREE, 0}, {2, 6, 1}, {FREE, FREE, 0}, {5, 7, 1}, {FREE, FREE, 0}}},
    };
    for (const auto& c : cases) {
        CfbWriter w;
        for (const auto& s : c.streams) w.add(s, bytes_of("data"));
        Bytes out = std::move(w).finish();
        // The directory's place depends on how many FAT sectors precede it, so it is read from the
        // header instead of being assumed.
        size_t dir = (tavrinel_base::read_le<uint32_t>(out, 0x30) + 1) * 512;
        EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, dir + 0x4C), c.top) << c.name;
        for (size_t i = 0; i < c.nodes.size(); ++i) {
            // nodes[0] describes entry 1, since entry 0 is the root.
            size_t at = dir + 128 * (i + 1);
            auto [left, right, colour] = c.nodes[i];
            EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, at + 0x44), left) << c.name << " entry " << i + 1;
            EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, at + 0x48), right) << c.name << " entry " << i + 1;
            EXPECT_EQ(out[at + 0x43], colour) << c.name << " entry " << i + 1;
        }
    }
}

TEST(CfbWriter, LayoutEdgeCases) {
    // 4095 bytes: 64 mini sectors; 4096: 8 regular sectors.
    Bytes out = write_cfb({{"mini", Bytes(4095, 1)}, {"regular", Bytes(4096, 2)}});
    size_t dir = (tavrinel_base::read_le<uint32_t>(out, 0x30) + 1) * 512;
    // The root's size counts whole mini sectors: 4095 bytes round up to 64 * 64 = 4096.
    EXPECT_EQ(tavrinel_base::read_le<uint64_t>(out, dir + 0x78), 64u * 64u) << "mini stream length";
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, dir + 128 + 0x74), 0u);
    // Header, FAT, directory and mini FAT take one sector each, followed by 8 for the mini stream
    // and 8 for the regular stream.
    EXPECT_EQ(out.size(), 512u * (1 + 1 + 1 + 1 + 8 + 8));

    // An empty stream: start ENDOFCHAIN, no sectors.
    Bytes empty = write_cfb({{"nothing", {}}});
    // The same size as a file without streams: an empty stream costs a directory entry but neither
    // a mini FAT nor a mini stream.
    EXPECT_EQ(empty.size(), 1536u);
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(empty, 1024 + 128 + 0x74), END_OF_CHAIN);

    // Five streams: two directory sectors, unused slots with NOSTREAM links.
    Bytes five = write_cfb({{"1", {1}}, {"2", {2}}, {"3", {3}}, {"4", {4}}, {"5", {5}}});
    dir = (tavrinel_base::read_le<uint32_t>(five, 0x30) + 1) * 512;
    // Root and five streams fill six slots, so the directory needs a second sector. The FAT starts
    // at byte 512, and its entry for the first directory sector must link to the sector right
    // after it.
    EXPECT_EQ(tavrinel_base::read_le<uint32_t>(five, 512 + 4 * tavrinel_base::read_le<uint32_t>(five, 0x30)),
              tavrinel_base::read_le<uint32_t>(five, 0x30) + 1);
    for (size_t slot : {6u, 7u}) {
        EXPECT_EQ(tavrinel_base::read_le<uint32_t>(five, dir + 128 * slot + 0x44), FREE);
        EXPECT_EQ(tavrinel_base::read_le<uint32_t>(five, dir + 128 * slot + 0x4C), FREE);
        EXPECT_EQ(five[dir + 128 * slot + 0x42], 0);
    }

    // A 40-character name keeps 31 characters; a name with characters
    // outside the BMP is cut so its UTF-16 form fits.
    CfbWriter w;
    // The 64-byte name field holds 32 UTF-16 units, one of them the terminator, which leaves 31
    // for the name.
    w.add(std::string(40, 'n'), {1});
    w.add(
        "x" + std::string(15, 'y') + "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
        {2});
    Bytes names = std::move(w).finish();
    dir = (tavrinel_base::read_le<uint32_t>(names, 0x30) + 1) * 512;
    EXPECT_EQ(tavrinel_base::read_le<uint16_t>(names, dir + 128 + 0x40), 64);
    // "x" and 15 "y" take 16 units, leaving 15 of the 31. Each emoji is a surrogate pair of two
    // units, so seven fit (14 units) and the eighth is dropped whole, not split: 30 units plus
    // terminator, 62 bytes.
    EXPECT_EQ(tavrinel_base::read_le<uint16_t>(names, dir + 256 + 0x40), (16 + 14 + 1) * 2);
    auto cfb = Cfb::open(names);
    ASSERT_TRUE(cfb.has_value());
    EXPECT_EQ(cfb->entries()[1].name, std::string(31, 'n'));
}

// Our reader and olefile read back every stream of the writer's output,
// including a file big enough to need DIFAT sectors.
TEST(CfbWriter, ReadersAgreeOnTheOutput) {
    // The fourth set surrounds the size limits: 63 and 64 bytes for a mini sector, 4095 and 4096
    // for the cutoff, plus an empty stream, a non-ASCII name and an overlong one. In the last set
    // 7,500,000 bytes take 14,649 sectors, hence at least 115 FAT sectors, more than the 109 slots
    // in the header.
    std::vector<std::vector<std::pair<std::string, Bytes>>> sets = {
        {},
        {{"A", pattern(100, 3)}, {"B", pattern(5000, 5)}},  // the worked example
        {{"EncryptionInfo", pattern(300, 3)}, {"EncryptedPackage", pattern(70000, 7)}},
        {{"a", {}},
         {"b", pattern(1, 1)},
         {"C", pattern(63, 2)},
         {"d", pattern(64, 3)},
         {"Données", pattern(4095, 4)},
         {"f", pattern(4096, 5)},
         {"g", pattern(5000, 6)},
         {std::string(40, 'L'), pattern(10, 7)}},
        {{"big", pattern(7'500'000, 11)}, {"small", pattern(20, 2)}},
    };

    for (size_t k = 0; k < sets.size(); ++k) {
        Bytes out = write_cfb(sets[k]);
        auto cfb = Cfb::open(out);
        ASSERT_TRUE(cfb.has_value()) << cfb.error();
        size_t streams =
            std::count_if(cfb->entries().begin(), cfb->entries().end(), [](const auto& e) { return e.kind == 2; });
        ASSERT_EQ(streams, sets[k].size());
        std::string expected;
        for (const auto& [name, data] : sets[k]) {
            // The cut is made in bytes, which matches the writer's limit of 31 UTF-16 units only
            // because the overlong name here is ASCII.
            std::string stored = name.size() > 31 ? name.substr(0, 31) : name;
            auto got = cfb->stream(stored);
            // The outer value says that the read did not fail, the inner one that a stream of this
            // name exists.
            ASSERT_TRUE(got.has_value() && got->has_value()) << stored;
            EXPECT_EQ(**got, data) << stored;
            // Builds the line the Python script prints for this stream. The script walks entries
            // by number, so the lines match only if the writer keeps the order of addition.
            expected += stored + " " + std::to_string(data.size()) + " " +
                        std::to_string(crc32(0, data.data(), static_cast<uInt>(data.size()))) + "\n";
        }
        if (k == 4) {
            uint32_t f = tavrinel_base::read_le<uint32_t>(out, 0x2C), d = tavrinel_base::read_le<uint32_t>(out, 0x48);
            EXPECT_GT(f, 109u);
            EXPECT_GE(d, 1u);
            // The FAT occupies sectors 0 to f - 1, so the first DIFAT sector must be number f.
            EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, 0x44), f);
            // The last DIFAT sector is f + d - 1, and the further + 1 skips the header. Its last
            // four bytes link to the next DIFAT sector, so here they must end the chain.
            size_t last_difat = (f + d - 1 + 1) * 512;
            EXPECT_EQ(tavrinel_base::read_le<uint32_t>(out, last_difat + 508), END_OF_CHAIN);
        }
        std::string path = temp_path("cfb" + std::to_string(k) + ".cfb");
        write_file(path, out);
        // With raise_defects lowered to DEFECT_INCORRECT, olefile raises on irregularities it
        // would otherwise tolerate, which makes this a conformance check as well as a read. Entry
        // 0 is skipped because it is the root, not a stream.
        auto [status, listing] = python(R"(
import sys, zlib, olefile
o = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
assert o.sectorsize == 512 and o.minisectorsize == 64 and o.minisectorcutoff == 4096
names = {'/'.join(e) for e in o.listdir()}
for sid, e in enumerate(o.direntries):
    if e is None or sid == 0: continue
    assert e.name in names, e.name
    data = o.openstream(e.name).read()
    print(e.name, len(data), zlib.crc32(data))
)",
                                        "'" + path + "'");
        // Removed before the results are compared, so a mismatch leaves no file behind.
        std::remove(path.c_str());
        EXPECT_EQ(status, 0) << listing;
        EXPECT_EQ(listing, expected) << "set " << k;
    }
}

// Compound files from independent writers (see tests/data/make_fixtures.js):
// an encrypted OOXML package, and a file with nested storages.
TEST(Cfb, ReadsFilesOfOtherWriters) {
    for (const char* fixture : {"encrypted.docx", "storages.cfb"}) {
        std::string path = std::string(TAVRINEL_TEST_DATA) + "/" + fixture;
        Bytes data = read_file(path);
        auto cfb = Cfb::open(data);
        ASSERT_TRUE(cfb.has_value()) << fixture << ": " << cfb.error();
        // olefile supplies the list of streams here. Nested names are joined with '/', the path
        // form that Cfb::stream takes.
        auto [status, listing] = python(R"(
import sys, zlib, olefile
o = olefile.OleFileIO(sys.argv[1])
for e in o.listdir():
    data = o.openstream(e).read()
    print('/'.join(e), len(data), zlib.crc32(data))
)",
                                        "'" + path + "'");
        ASSERT_EQ(status, 0) << listing;
        std::string ours;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            // The name ends at the first space, so this works only for fixtures whose stream names
            // contain none.
            std::string name = line.substr(0, line.find(' '));
            auto got = cfb->stream(name);
            ASSERT_TRUE(got.has_value() && got->has_value()) << fixture << " " << name;
            ours += name + " " + std::to_string((*got)->size()) + " " +
                    std::to_string(crc32(0, (*got)->data(), static_cast<uInt>((*got)->size()))) + "\n";
        }
        // Each line was rebuilt from our reader's size and checksum, so equality means that the
        // contents agree for every listed stream.
        EXPECT_EQ(ours, listing) << fixture;
    }

    Bytes enc = read_file(std::string(TAVRINEL_TEST_DATA) + "/encrypted.docx");
    auto cfb = Cfb::open(enc);
    // The name is asked for in lower case: lookups ignore case.
    auto info = cfb->stream("encryptioninfo");
    ASSERT_TRUE(info.has_value() && info->has_value());
    EXPECT_EQ((*info)->size(), 1318u);

    Bytes st = read_file(std::string(TAVRINEL_TEST_DATA) + "/storages.cfb");
    auto tree = Cfb::open(st);
    // A path that leads to no stream must give an empty optional, not an error. The literal
    // starting with \x06 has to stay in two pieces, because D and a are hex digits and would
    // otherwise be read as part of the escape.
    struct Lookup {
        const char* path;
        bool found;
    } lookups[] = {
        {"sub/deeper/payload", true},
        {"SUB/DEEPER/PAYLOAD", true},
        {"payload", false},  // only by its path, never by its bare name
        {"Sub/Payload", false},
        {"OnlyStorage", false},  // storages are not streams
        {"OnlyStorage/x", true},
        {"Mixed/x", false},  // "Mixed" is a stream, not a storage
        {"\x06"
         "DataSpaces/Version",
         true},
        {"missing", false},
        {"Sub/", false},
        {"", false},
    };
    for (const auto& l : lookups) {
        auto got = tree->stream(l.path);
        ASSERT_TRUE(got.has_value()) << l.path;
        EXPECT_EQ(got->has_value(), l.found) << l.path;
    }
    EXPECT_EQ(*tree->stream("Sub/Deeper/Payload"), pattern(5000, 5));
    for (size_t i = 0; i < tree->entries().size(); ++i) {
        // Only streams (kind 2) are looked up again; the root and storages are passed over because
        // stream() does not return them.
        if (tree->entries()[i].kind != 2) continue;
        // The path made from an entry must in turn be accepted by stream(), so the two functions
        // have to agree on separators and nesting.
        auto path = tree->path_of(i);
        ASSERT_TRUE(path.has_value()) << tree->entries()[i].name;
        EXPECT_TRUE(tree->stream(*path)->has_value()) << *path;
    }
}

// Takes the file by value and returns the patched copy, so the shared base stays intact and calls
// can be nested to change several fields.
Bytes with32(Bytes b, size_t at, uint32_t v) {
    set32(b, at, v);
    return b;
}

// Low byte first: with16(base, 0, 0xCF00) clears byte 0 and leaves the valid 0xCF in byte 1.
Bytes with16(Bytes b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    return b;
}

// A hand-made file with 2^shift-byte sectors: FAT, directory, then a
// 5,000-byte stream "Data" in regular sectors; no mini FAT.
Bytes file_with_shift(unsigned shift) {
    const size_t s = size_t{1} << shift;
    // Rounds up: 5000 bytes take 5 sectors of 1024 bytes or 2 of 4096.
    const size_t data_sectors = (5000 + s - 1) / s;
    // The header is padded to a whole sector, so sector n starts at (n + 1) * s: FAT at s,
    // directory at 2s, data from 3s.
    Bytes out(s * (3 + data_sectors), 0);
    const uint8_t head[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(head), std::end(head), out.begin());
    out[0x1E] = static_cast<uint8_t>(shift);
    out[0x20] = 6;
    set32(out, 0x2C, 1);
    set32(out, 0x30, 1);
    set32(out, 0x38, 4096);
    set32(out, 0x3C, END_OF_CHAIN);
    set32(out, 0x44, END_OF_CHAIN);
    for (int i = 0; i < 109; ++i) set32(out, 0x4C + 4 * i, i == 0 ? 0 : FREE);
    for (size_t i = 0; i < s / 4; ++i) set32(out, s + 4 * i, FREE);
    set32(out, s, FAT_SECT);
    set32(out, s + 4, END_OF_CHAIN);
    // Data sector i is file sector 2 + i, so its FAT entry links to 3 + i and the last one ends
    // the chain. With five sectors that is 2 -> 3 -> 4 -> 5 -> 6 -> end.
    for (size_t i = 0; i < data_sectors; ++i)
        set32(out, s + 4 * (2 + i), i + 1 == data_sectors ? END_OF_CHAIN : static_cast<uint32_t>(3 + i));
    size_t dir = 2 * s;
    const char16_t* root = u"Root Entry";
    for (int i = 0; i < 10; ++i) out[dir + 2 * i] = static_cast<uint8_t>(root[i]);
    out[dir + 0x40] = 22;
    out[dir + 0x42] = 5;
    // No mini stream: the only stream is larger than the cutoff.
    set32(out, dir + 0x74, END_OF_CHAIN);
    // The root's only child is entry 1, which has no siblings or children.
    set32(out, dir + 0x44, FREE);
    set32(out, dir + 0x48, FREE);
    set32(out, dir + 0x4C, 1);
    // Zero would be a valid link, to the root entry, so absent links have to be written out as
    // FREE.
    for (size_t link : {0x44, 0x48, 0x4C}) set32(out, dir + 128 + link, FREE);
    const char16_t* name = u"Data";
    for (int i = 0; i < 4; ++i) out[dir + 128 + 2 * i] = static_cast<uint8_t>(name[i]);
    out[dir + 128 + 0x40] = 10;
    out[dir + 128 + 0x42] = 2;
    set32(out, dir + 128 + 0x74, 2);
    // 5000 is above the 4096 cutoff, so the start sector 2 counts regular sectors.
    set32(out, dir + 128 + 0x78, 5000);
    Bytes d = pattern(5000, 9);
    std::copy(d.begin(), d.end(), out.begin() + static_cast<ptrdiff_t>(3 * s));
    return out;
}

TEST(Cfb, OpenAndStreamCases) {
    // The worked example: A in the mini stream (entry 1), B in sectors 4..13
    // (entry 2); the mini FAT is sector 2, the FAT sector 0.
    const Bytes base = worked_example();
    const size_t a_entry = entry_at(1), b_entry = entry_at(2), fat = sector_at(0), mini_fat = sector_at(2);
    Bytes far_sectors = base;
    far_sectors.resize(base.size() + 120 * 512, 0);  // more sectors than FAT entries
    // The file now has 14 + 120 = 134 sectors, but its FAT has 128 entries. B's last sector links
    // to 130, which exists in the file yet has no FAT entry, so the failure comes when the reader
    // looks for the sector after it.
    far_sectors = with32(far_sectors, fat + 4 * 13, 130);

    struct Case {
        const char* name;
        Bytes file;
        const char* stream;  // nullptr: only open
        // When set, the error must come from open if stream is null, and from the stream read
        // otherwise.
        std::optional<CfbError> error;
        // With no error expected, an empty value here means "no such stream", while Bytes{} means
        // a stream of length zero.
        std::optional<Bytes> bytes = std::nullopt;
    };
    Bytes cut = base;
    cut.resize(base.size() - 200);  // 120 bytes of padding and 80 of B
    Bytes a_size_0 = with32(base, a_entry + 0x78, 0);
    Bytes short_b = pattern(5000, 5);
    short_b.resize(5000 - 80);
    // Several rows enlarge a size because damage shows only if the read gets that far. B at 6000
    // bytes needs 12 sectors, so it must follow the link out of sector 130, its eleventh. A at
    // 1000 bytes needs 16 mini sectors and so runs round its two-sector loop. In the mini FAT row,
    // mini sector 200 lies inside the 512-byte mini stream but past the 128 mini FAT entries.
    // Other rows show what is tolerated: a wrong FAT sector count, free slots before the FAT
    // sector, a DIFAT loop and a shortened last sector.
    const std::vector<Case> cases = {
        {"511 bytes", Bytes(base.begin(), base.begin() + 511), nullptr, CfbError{Kind::NotCompound}},
        {"wrong first byte", with16(base, 0, 0xCF00), nullptr, CfbError{Kind::NotCompound}},
        {"sector shift 8", with16(base, 0x1E, 8), nullptr, CfbError{Kind::Corrupt, detail::SECTOR_SIZE}},
        {"sector shift 13", with16(base, 0x1E, 13), nullptr, CfbError{Kind::Corrupt, detail::SECTOR_SIZE}},
        {"mini shift equal", with16(base, 0x20, 9), nullptr, CfbError{Kind::Corrupt, detail::SECTOR_SIZE}},
        {"1024-byte sectors", file_with_shift(10), "data", std::nullopt, pattern(5000, 9)},
        {"4096-byte sectors", file_with_shift(12), "DATA", std::nullopt, pattern(5000, 9)},
        {"FREESECT before the FAT sector", with32(with32(with32(base, 0x2C, 2), 0x4C, FREE), 0x50, 0), "B",
         std::nullopt, pattern(5000, 5)},
        {"zero FAT sectors declared", with32(base, 0x2C, 0), "B", std::nullopt, pattern(5000, 5)},
        {"DIFAT sector outside", with32(base, 0x44, 100), nullptr, CfbError{Kind::Corrupt, detail::DIFAT}},
        // The mini FAT sector's last word sends the DIFAT walk back to it.
        {"looping DIFAT chain", with32(with32(base, 0x44, 2), mini_fat + 508, 2), "A", std::nullopt, pattern(100, 3)},
        {"FAT sector outside", with32(base, 0x4C, 100), nullptr, CfbError{Kind::Corrupt, detail::FAT}},
        {"no root", with32(base, 0x30, END_OF_CHAIN), nullptr, CfbError{Kind::Corrupt, detail::NO_ROOT}},
        {"root of the wrong kind",
         [&] {
             // Kind 1 is a storage; entry 0 has to be of kind 5, the root.
             Bytes b = base;
             b[entry_at(0) + 0x42] = 1;
             return b;
         }(),
         nullptr, CfbError{Kind::Corrupt, detail::NO_ROOT}},
        {"directory loops", with32(base, fat + 4, 1), nullptr, CfbError{Kind::Corrupt, detail::CHAIN_LOOP}},
        {"sector past the end", with32(base, b_entry + 0x74, 200), "B",
         CfbError{Kind::Corrupt, detail::SECTOR_PAST_END}},
        {"chain beyond the FAT", with32(far_sectors, b_entry + 0x78, 6000), "B", CfbError{Kind::Corrupt, detail::FAT}},
        {"stream chain loops", with32(with32(base, fat + 4 * 13, 4), b_entry + 0x78, 0x7FFFFFFF), "B",
         CfbError{Kind::Corrupt, detail::CHAIN_LOOP}},
        {"mini chain loops", with32(with32(base, mini_fat + 4, 0), a_entry + 0x78, 1000), "A",
         CfbError{Kind::Corrupt, detail::MINI_CHAIN_LOOP}},
        {"mini sector outside the mini stream", with32(base, a_entry + 0x74, 50), "A",
         CfbError{Kind::Corrupt, detail::MINI_SECTOR}},
        // One-byte mini sectors over a 512-byte mini stream outnumber the
        // 128 mini FAT entries.
        {"mini chain beyond the mini FAT",
         with32(with32(with16(base, 0x20, 0), entry_at(0) + 0x78, 512), a_entry + 0x74, 200), "A",
         CfbError{Kind::Corrupt, detail::MINI_FAT}},
        {"no mini FAT", with32(base, 0x3C, END_OF_CHAIN), "A", CfbError{Kind::Corrupt, detail::MINI_SECTOR}},
        {"empty stream, any start", with32(a_size_0, a_entry + 0x74, 12345), "A", std::nullopt, Bytes{}},
        {"size high half ignored", with32(base, b_entry + 0x7C, 1), "b", std::nullopt, pattern(5000, 5)},
        {"storage is not a stream",
         [&] {
             // Turned into a storage, A is still in the directory, but the lookup gives no stream
             // and no error.
             Bytes b = base;
             b[a_entry + 0x42] = 1;
             return b;
         }(),
         "A", std::nullopt, std::nullopt},
        {"truncated in the last sector", cut, "B", std::nullopt, short_b},
    };
    for (const auto& c : cases) {
        auto cfb = Cfb::open(c.file);
        if (!c.stream) {
            ASSERT_FALSE(cfb.has_value()) << c.name;
            EXPECT_EQ(cfb.error(), *c.error) << c.name << ": " << cfb.error();
            // There is no open file to read from, so the stream checks below do not apply.
            continue;
        }
        // Damage confined to one stream must not stop the file from opening; it is reported when
        // that stream is read.
        ASSERT_TRUE(cfb.has_value()) << c.name << ": " << cfb.error();
        auto got = cfb->stream(c.stream);
        if (c.error) {
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_EQ(got.error(), *c.error) << c.name << ": " << got.error();
        } else {
            ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
            // Compares optional with optional, so it covers both the contents and the case where
            // no stream is expected.
            EXPECT_EQ(*got, c.bytes) << c.name;
        }
    }
}

// Every stream read charges the file's budget, so a directory of many
// entries sharing one long chain cannot make reading them all cost the
// square of the file's size; what a failed read reserved is given back.
TEST(Cfb, ReadsStayWithinTheTotalBudget) {
    Bytes file = write_cfb({{"big", pattern(100'000, 3)}, {"small", pattern(10, 1)}});
    auto cfb = Cfb::open(file);
    ASSERT_TRUE(cfb.has_value());
    // The same limit that the reader is expected to apply: a multiple of the file size, with a
    // floor for small files.
    const uint64_t budget = std::max<uint64_t>(Cfb::BUDGET_FACTOR * file.size(), Cfb::MIN_BUDGET);
    uint64_t handed_out = 0;
    std::optional<CfbError> stop;
    // The bound on handed_out ends the loop even if the reader never refuses.
    while (handed_out <= budget && !stop) {
        auto got = cfb->stream("big");
        if (!got) {
            stop = got.error();
            break;
        }
        handed_out += (*got)->size();
    }
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(*stop, CfbError{Kind::OverBudget});
    EXPECT_EQ(stop->display(),
              "составной файл читается сверх общего предела / compound file read beyond its total budget");
    EXPECT_LE(handed_out, budget);
    // The refusal must not come early: one more read of 100,000 bytes would have passed the
    // budget.
    EXPECT_GT(handed_out + 100'000, budget);
    // If the refused read kept its reservation, nothing would be left for these 10 bytes.
    EXPECT_TRUE(cfb->stream("small").has_value()) << "what is left still serves a small stream";
}

TEST(Cfb, DisplayTexts) {
    EXPECT_EQ(CfbError{Kind::NotCompound}.display(), "не составной файл / not a compound file");
    // The reason text goes between the Russian and English halves. The extra parentheses are
    // needed because the preprocessor would take the comma inside the braces as a separator of
    // macro arguments.
    EXPECT_EQ((CfbError{Kind::Corrupt, detail::CHAIN_LOOP}).display(),
              "повреждённый составной файл: петля в цепочке / chain loop / corrupt compound file");
}

}  // namespace TAVRINEL_FILE_LOCAL
