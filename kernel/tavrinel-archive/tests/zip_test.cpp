/*
 * Checks a ZIP writer and reader against each other and against outside tools. Archives from
 * ZipWriter go to unzip, 7z and Python's zipfile and back through ZipArchive, while archives made
 * by Python and zip are read in the other direction. Malformed or unusual archives are put
 * together field by field with Builder, and one_entry wraps it for the tests of limits, checksums
 * and the budget. Those tests open an archive, may give it a budget, then read its entry and
 * compare the error as well as the budget left. The outside tools must be installed, since their
 * exit status or output is checked.
 */
#include "tavrinel-archive/zip.h"

#include "references.h"
#include "tavrinel-archive/crc32.h"
#include "tavrinel-base/byte_order.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace archive_test;
using namespace tavrinel_archive::zip;
using Kind = ZipError::Kind;

// The maximum passed to read where size is not under test: 1 GiB, far above the largest sample.
constexpr uint64_t MAX_SIZE = uint64_t{1} << 30;

// EXPECT is used because a failed ASSERT returns without a value, which does not compile in a
// function that returns Bytes. A refused entry is therefore reported and the remaining ones are
// still added.
Bytes write_archive(const std::vector<std::tuple<std::string, Bytes, bool>>& items) {
    ZipWriter w;
    for (const auto& [name, data, compress] : items) {
        auto r = w.add(name, data, compress);
        EXPECT_TRUE(r.has_value()) << name;
    }
    return std::move(w).finish();
}

// Removing the path first clears leftovers under the same name. The destructor also runs when a
// failed ASSERT returns early from a test. temp_path puts the process id into the name, which
// keeps test processes running side by side apart.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name) : path(temp_path(name)) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // Gives a string, ready to be pasted into a shell command. f may contain a subdirectory, as in
    // "src/a.txt", but that directory must already exist.
    std::string operator/(const std::string& f) const { return (path / f).string(); }
};

// The order and sizes matter to the callers: the Python listing is compared line by line, and the
// batch test inserts entries by position.
std::vector<std::tuple<std::string, Bytes, bool>> sample_items() {
    return {{"[Content_Types].xml", text_corpus(3000), true},
            {"word/document.xml", text_corpus(200000, 7), true},
            {"media/image1.bin", random_corpus(5000), true},  // incompressible: stored
            {"empty.txt", {}, true},
            {"stored.txt", bytes_of("kept as it is"), false},
            {"документ/ü.xml", bytes_of("<a/>"), true},
            {"docProps/app.xml", binary_corpus(40000), true}};
}

// The writer's archives pass every independent reader we have.
TEST(ZipWriter, ArchivesPassIndependentReaders) {
    TempDir dir("zipwriter");
    Bytes archive = write_archive(sample_items());
    std::string path = dir / "out.zip";
    write_file(path, archive);

    // Both tools unpack every entry and check its CRC in test mode, so exit status 0 covers the
    // data as well as the headers.
    EXPECT_EQ(run("unzip -tq '" + path + "' >/dev/null 2>&1").first, 0);
    EXPECT_EQ(run("7z t '" + path + "' >/dev/null 2>&1").first, 0);
    auto [status, out] = python(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    print(i.filename, i.compress_type, i.flag_bits, i.date_time == (1980, 1, 1, 0, 0, 0), i.file_size, len(z.read(i)))
)",
                                "'" + path + "'");
    ASSERT_EQ(status, 0) << out;
    // The columns are name, method, flag bits, whether the date is 1 January 1980, recorded size
    // and unpacked size. The random, empty and four-byte entries were added with compression on
    // but show method 0, as deflate gains nothing there. 2048 is the flag for a UTF-8 name.
    EXPECT_EQ(out,
              "[Content_Types].xml 8 0 True 3000 3000\n"
              "word/document.xml 8 0 True 200000 200000\n"
              "media/image1.bin 0 0 True 5000 5000\n"
              "empty.txt 0 0 True 0 0\n"
              "stored.txt 0 0 True 13 13\n"
              "документ/ü.xml 0 2048 True 4 4\n"
              "docProps/app.xml 8 0 True 40000 40000\n");

    auto z = ZipArchive::open(archive);
    ASSERT_TRUE(z.has_value()) << z.error();
    // This second call must rebuild the very bytes that were written, so the corpus generators
    // have to be deterministic.
    for (const auto& [name, data, compress] : sample_items()) {
        const Entry* e = z->find(name);
        ASSERT_NE(e, nullptr) << name;
        auto got = z->read(*e, MAX_SIZE);
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(*got, data) << name;
    }
}

// 65,535 entries need the ZIP64 end records; 65,534 do not.
TEST(ZipWriter, EntryCountSwitchesToZip64EndRecords) {
    // The count field of the end record has 16 bits, and 0xFFFF in it sends readers to the ZIP64
    // record. 65,535 is therefore the first count that cannot be stated plainly.
    for (size_t count : {65534u, 65535u}) {
        ZipWriter w;
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(w.add("f" + std::to_string(i), bytes_of(std::to_string(i)), false));
        Bytes archive = std::move(w).finish();
        // Without a comment the end record is exactly 22 bytes and closes the archive. Its total
        // entry count is at offset 10, and the 20-byte ZIP64 locator, when there is one, stands
        // directly before it.
        uint64_t end = archive.size() - 22;
        ASSERT_EQ(tavrinel_base::read_le<uint32_t>(archive, end), 0x06054b50u);
        bool zip64 = count == 65535;
        EXPECT_EQ(tavrinel_base::read_le<uint16_t>(archive, end + 10), zip64 ? 0xFFFF : count);
        EXPECT_EQ(tavrinel_base::read_le<uint32_t>(archive, end - 20) == 0x07064b50u, zip64);
        auto z = ZipArchive::open(archive);
        ASSERT_TRUE(z.has_value());
        ASSERT_EQ(z->entries().size(), count);
        EXPECT_EQ(z->entries().back().name, "f" + std::to_string(count - 1));
        // The smaller archive is finished here; only the one with ZIP64 records goes on to the
        // outside readers.
        if (!zip64) continue;
        TempDir dir("zip64count");
        write_file(dir / "many.zip", archive);
        auto [status, out] = python(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = z.namelist()
assert len(names) == 65535 and names[-1] == 'f65534', len(names)
assert z.read('f65534') == b'65534'
print('ok')
)",
                                    "'" + (dir / "many.zip") + "'");
        EXPECT_EQ(out, "ok\n");
        EXPECT_EQ(run("unzip -tq '" + (dir / "many.zip") + "' >/dev/null 2>&1").first, 0);
        EXPECT_EQ(run("7z t '" + (dir / "many.zip") + "' >/dev/null 2>&1").first, 0);
    }
}

TEST(ZipWriter, RefusesLongAndRepeatedNames) {
    // ZIP headers hold the name length in 16 bits, so 65,535 bytes is the longest name that can be
    // written.
    ZipWriter w;
    EXPECT_TRUE(w.add(std::string(65535, 'n'), bytes_of("x"), false));
    auto long_name = w.add(std::string(65536, 'n'), bytes_of("x"), false);
    ASSERT_FALSE(long_name.has_value());
    EXPECT_EQ(long_name.error().kind, Kind::NameTooLong);
    EXPECT_TRUE(w.add("a.xml", bytes_of("1"), true));
    auto repeated = w.add("a.xml", bytes_of("2"), true);
    ASSERT_FALSE(repeated.has_value());
    EXPECT_EQ(repeated.error().display(), "a.xml: имя записи повторяется / duplicate entry name");
    // The refused entries left no trace: the archive holds two entries.
    Bytes archive = std::move(w).finish();
    auto z = ZipArchive::open(archive);
    ASSERT_TRUE(z.has_value());
    ASSERT_EQ(z->entries().size(), 2u);
    // Entry 0 is the long name, so index 1 is "a.xml". Reading back "1" shows that the refused
    // repeat did not replace the first data.
    EXPECT_EQ(*z->read(z->entries()[1], MAX_SIZE), bytes_of("1"));
}

// A batch gives the archive that adding its entries one at a time gives,
// and on a refused name keeps the entries before it as add does.
TEST(ZipWriter, AddAllWritesWhatAddWrites) {
    auto items = sample_items();
    // These two are far larger than most samples, one deflated and one stored, so a batch mixes
    // small and large work and must still write its entries in list order.
    items.emplace_back("large.xml", text_corpus(1300000, 9), true);
    items.emplace_back("large-stored.xml", text_corpus(1100000, 10), false);
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, Bytes, bool>> items;
        std::optional<Kind> refused;
    };
    auto repeated = items;
    // Position 3 puts the repeat after the original word/document.xml, so three entries must
    // survive the refusal. The long name below goes in at position 5 and leaves five.
    repeated.insert(repeated.begin() + 3, {"word/document.xml", bytes_of("again"), true});
    auto long_name = items;
    long_name.insert(long_name.begin() + 5, {std::string(65536, 'n'), bytes_of("x"), true});
    const Case cases[] = {
        {"every kind of entry", items, std::nullopt},
        {"none", {}, std::nullopt},
        {"a name repeated in the batch", repeated, Kind::DuplicateName},
        {"a name too long", long_name, Kind::NameTooLong},
    };
    for (const Case& c : cases) {
        ZipWriter one_by_one, batch;
        std::optional<ZipError> first_refusal;
        // The loop stops at the first refusal. Adding the later entries one by one would give an
        // archive that the batch, which keeps only the entries before the refused one, could not
        // match.
        for (const auto& [name, data, compress] : c.items)
            if (auto r = one_by_one.add(name, data, compress); !r) {
                first_refusal = r.error();
                break;
            }
        std::vector<ZipWriter::Pending> pending;
        for (const auto& [name, data, compress] : c.items) pending.push_back({name, data, compress});
        const auto r = batch.add_all(pending);
        EXPECT_EQ(r.has_value(), !c.refused) << c.what;
        if (c.refused) {
            ASSERT_FALSE(r.has_value()) << c.what;
            EXPECT_EQ(r.error().kind, *c.refused) << c.what;
            // Compares the whole error with the one from add, so the refused entry's name must
            // match too and not just the kind.
            EXPECT_EQ(std::optional<ZipError>(r.error()), first_refusal) << c.what;
        }
        // The counts have to be read before finish, which consumes both writers on the next line.
        EXPECT_EQ(batch.count(), one_by_one.count()) << c.what;
        EXPECT_EQ(std::move(batch).finish(), std::move(one_by_one).finish()) << c.what;
    }
}

TEST(ZipWriter, FlagsAndMethods) {
    Bytes archive = write_archive({{"ascii.txt", text_corpus(1000), true},
                                   {"ä.txt", {}, true},
                                   {"noise", random_corpus(300), true},
                                   {"plain", text_corpus(1000), false}});
    auto z = ZipArchive::open(archive);
    ASSERT_TRUE(z.has_value());
    const auto& e = z->entries();
    // Flag 0x0800 marks a UTF-8 name and is expected only for the name that is not ASCII. "noise"
    // is stored because random bytes do not shrink, "plain" because compression was not asked for
    // although its text would shrink.
    EXPECT_EQ(e[0].flags, 0);
    EXPECT_EQ(e[0].method, 8);
    EXPECT_EQ(e[1].flags, 0x0800);
    EXPECT_EQ(e[1].method, 0);
    EXPECT_EQ(e[2].method, 0);
    EXPECT_EQ(e[3].method, 0);
}

// Archives made by other writers, each read back entry by entry.
TEST(ZipArchive, ReadsArchivesOfOtherWriters) {
    TempDir dir("others");
    std::filesystem::create_directories(dir.path / "src" / "sub");
    std::vector<std::pair<std::string, Bytes>> files = {{"a.txt", text_corpus(50000)},
                                                        {"sub/b.bin", binary_corpus(70000)},
                                                        {"sub/empty", {}},
                                                        {"noise", random_corpus(9000)}};
    for (const auto& [name, data] : files) write_file(dir / ("src/" + name), data);

    // Each archive stresses one thing. zip64.zip forces ZIP64 fields onto small entries,
    // descriptors.zip is written to a stream that cannot seek, so CRC and sizes follow the data,
    // and comment.zip ends in 65,535 comment bytes, the longest possible. stub.zip has 27 + 1000
    // bytes in front, so the offsets recorded in it are 1,027 too small.
    auto [status, out] = python(R"(
import io, os, sys, zipfile
src, dst = sys.argv[1], sys.argv[2]
names = ['a.txt', 'sub/b.bin', 'sub/empty', 'noise']
def add_all(z):
    for n in names:
        z.write(os.path.join(src, n), n)
with zipfile.ZipFile(dst + '/plain.zip', 'w', zipfile.ZIP_DEFLATED) as z: add_all(z)
with zipfile.ZipFile(dst + '/zip64.zip', 'w', zipfile.ZIP_DEFLATED, allowZip64=True) as z:
    for n in names:
        with open(os.path.join(src, n), 'rb') as f, z.open(n, 'w', force_zip64=True) as o: o.write(f.read())
class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
with open(dst + '/descriptors.zip', 'wb') as raw:
    with zipfile.ZipFile(Unseekable(raw), 'w', zipfile.ZIP_DEFLATED) as z: add_all(z)
with zipfile.ZipFile(dst + '/comment.zip', 'w', zipfile.ZIP_STORED) as z:
    add_all(z)
    z.comment = bytes(i % 251 for i in range(65535))
data = open(dst + '/plain.zip', 'rb').read()
open(dst + '/stub.zip', 'wb').write(b'#!/bin/sh\necho stub\nexit 0\n' + b'\0' * 1000 + data)
print('ok')
)",
                                "'" + (dir / "src") + "' '" + dir.path.string() + "'");
    ASSERT_EQ(out, "ok\n");
    // zip runs inside src so that the stored names are relative. With -r it also adds an entry for
    // the directory sub, so the loop below looks entries up by name and does not compare counts.
    ASSERT_EQ(run("cd '" + (dir / "src") + "' && zip -qr -X ../cli.zip a.txt sub noise").first, 0);

    for (const char* archive_name :
         {"plain.zip", "zip64.zip", "descriptors.zip", "comment.zip", "stub.zip", "cli.zip"}) {
        Bytes archive = read_file(dir / archive_name);
        auto z = ZipArchive::open(archive);
        ASSERT_TRUE(z.has_value()) << archive_name << ": " << z.error();
        for (const auto& [name, data] : files) {
            const Entry* e = z->find(name);
            ASSERT_NE(e, nullptr) << archive_name << " " << name;
            auto got = z->read(*e, MAX_SIZE);
            ASSERT_TRUE(got.has_value()) << archive_name << " " << name << ": " << got.error();
            EXPECT_EQ(*got, data) << archive_name << " " << name;
        }
    }

    // A truncated archive loses its directory; recovery finds the entries
    // whose data is complete, descriptors included.
    for (const char* archive_name : {"plain.zip", "descriptors.zip"}) {
        Bytes archive = read_file(dir / archive_name);
        // In plain.zip the directory takes 4 * 46 bytes plus 28 for the names, and the end record
        // 22, which makes 234. Cutting 200 bytes removes the end record and most of the directory
        // but leaves the data of all four entries whole.
        archive.resize(archive.size() - 200);
        EXPECT_EQ(ZipArchive::open(archive).error().kind, Kind::NotZip) << archive_name;
        auto z = ZipArchive::recover(archive);
        ASSERT_TRUE(z.has_value()) << archive_name;
        ASSERT_EQ(z->entries().size(), files.size()) << archive_name;
        // The files are expected in the order they were written, so recovered entries are compared
        // by index.
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(z->entries()[i].name, files[i].first);
            auto got = z->read(z->entries()[i], MAX_SIZE);
            ASSERT_TRUE(got.has_value()) << archive_name << ": " << got.error();
            EXPECT_EQ(*got, files[i].second);
        }
    }
}

// Hand-built archives for the edge cases.
struct Builder {
    // The archive so far. Its size is the offset of the next record, which callers note before
    // they write the directory or the end record. Nothing is checked for consistency, so records
    // may contradict each other.
    Bytes b;
    void u16(uint16_t v) { tavrinel_base::append_le<uint16_t>(b, v); }
    void u32(uint32_t v) { tavrinel_base::append_le<uint32_t>(b, v); }
    void u64(uint64_t v) { tavrinel_base::append_le<uint64_t>(b, v); }
    void bytes(const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }

    // Writes a 30-byte header, the name and the data. Both size fields and the CRC describe data
    // as passed in, so for deflated data they describe the packed bytes. The unpacked size and its
    // CRC then stand only in the directory.
    void local(const Bytes& name, const Bytes& data, uint16_t flags = 0, uint16_t method = 0) {
        u32(0x04034b50);
        u16(20);
        u16(flags);
        u16(method);
        u16(0);
        // The DOS date of 1 January 1980: year offset 0, month 1 shifted left by 5, day 1, which
        // gives 0x21.
        u16(0x21);
        u32(tavrinel_archive::crc32::crc32(data));
        u32(static_cast<uint32_t>(data.size()));
        u32(static_cast<uint32_t>(data.size()));
        u16(static_cast<uint16_t>(name.size()));
        u16(0);
        bytes(name);
        bytes(data);
    }
    // Writes a 46-byte directory header and the name. size is the unpacked size and stored the
    // packed one; leaving stored at UINT32_MAX means that both are equal.
    void central(const Bytes& name, uint32_t size, uint32_t offset, uint32_t crc, uint16_t flags = 0,
                 uint16_t method = 0, uint32_t stored = UINT32_MAX) {
        u32(0x02014b50);
        u16(20);
        u16(20);
        u16(flags);
        u16(method);
        u16(0);
        u16(0x21);
        u32(crc);
        u32(stored == UINT32_MAX ? size : stored);
        u32(size);
        u16(static_cast<uint16_t>(name.size()));
        u16(0);
        u16(0);
        u16(0);
        u16(0);
        u32(0);
        u32(offset);
        bytes(name);
    }
    // Writes the 22-byte end record. count goes in twice, for this disk and for the whole archive.
    // comment is only the length field, so a caller that sets it must append the comment bytes
    // itself.
    void end(uint16_t count, uint32_t size, uint32_t offset, uint16_t comment = 0) {
        u32(0x06054b50);
        u16(0);
        u16(0);
        u16(count);
        u16(count);
        u32(size);
        u32(offset);
        u16(comment);
    }
};

// One stored entry "a" with `data`, its directory claiming `declared` bytes
// and the given flags and CRC.
Bytes one_entry(const Bytes& data, uint32_t declared, uint16_t flags = 0, std::optional<uint32_t> crc = {},
                uint16_t method = 0) {
    Builder z;
    z.local(bytes_of("a"), data, flags, method);
    // The directory starts where the local record ends. For ten bytes of data that is 30 + 1 + 10
    // = 41, a number the read tests rely on when they patch bytes.
    uint32_t dir = static_cast<uint32_t>(z.b.size());
    // declared goes into the directory alone, while the packed size stays true. Without a given
    // crc the checksum is taken over data as stored, so a deflated entry needs the CRC of its
    // unpacked bytes passed in.
    z.central(bytes_of("a"), declared, 0, crc.value_or(tavrinel_archive::crc32::crc32(data)), flags, method,
              static_cast<uint32_t>(data.size()));
    z.end(1, static_cast<uint32_t>(z.b.size() - dir), dir);
    return z.b;
}

TEST(ZipArchive, OpeningEdgeCases) {
    struct Case {
        const char* name;
        Bytes archive;
        std::optional<ZipError> error;
        size_t entries = 0;
    };
    Builder empty;
    empty.end(0, 0, 0);

    Builder far;
    far.end(0, 0, 0);
    // One byte more than the longest comment of 65,535, so the end record lies outside the range
    // in which it may validly start.
    far.bytes(Bytes(65536, 0));

    Builder past;
    // Claims a directory of 100 bytes at offset 0 in an input of only 22 bytes.
    past.end(1, 100, 0);

    Builder no_headers;
    // Exactly the size of one directory header, but zeros carry no header signature, so the one
    // declared entry is not found.
    no_headers.bytes(Bytes(46, 0));
    no_headers.end(1, 46, 0);

    Builder bad_name;
    bad_name.u32(0x02014b50);
    // The signature and these 24 bytes put the name length at its offset of 28. The 16 bytes after
    // it complete the 46-byte header, so only the name itself is missing.
    bad_name.bytes(Bytes(24, 0));
    bad_name.u16(60000);  // name length far beyond the input
    bad_name.bytes(Bytes(16, 0));
    bad_name.end(1, 46, 0);

    Builder dup;
    dup.local(bytes_of("same"), bytes_of("first"));
    dup.local(bytes_of("same"), bytes_of("second"));
    uint32_t dir = static_cast<uint32_t>(dup.b.size());
    dup.central(bytes_of("same"), 5, 0, tavrinel_archive::crc32::crc32(bytes_of("first")));
    // 39 is the size of the first local record: 30 bytes of header, 4 of name and 5 of data.
    dup.central(bytes_of("same"), 6, 39, tavrinel_archive::crc32::crc32(bytes_of("second")));
    dup.end(2, static_cast<uint32_t>(dup.b.size() - dir), dir);

    std::vector<Case> cases = {
        {"empty end record", empty.b, std::nullopt, 0},
        {"end record too far back", far.b, ZipError{Kind::NotZip}},
        {"short input", Bytes(10, 0), ZipError{Kind::NotZip}},
        {"directory past the end", past.b, ZipError{Kind::Corrupt, reason::DIRECTORY_PAST_END}},
        {"declared entries, no headers", no_headers.b, ZipError{Kind::Corrupt, reason::EMPTY_DIRECTORY}},
        {"name past the end", bad_name.b, ZipError{Kind::Corrupt, reason::ENTRY_NAME}},
        {"duplicates", dup.b, ZipError{Kind::DuplicateName, {}, "same"}},
    };
    for (const auto& c : cases) {
        auto z = ZipArchive::open(c.archive);
        if (c.error) {
            ASSERT_FALSE(z.has_value()) << c.name;
            EXPECT_EQ(z.error(), *c.error) << c.name << ": " << z.error();
        } else {
            ASSERT_TRUE(z.has_value()) << c.name << ": " << z.error();
            EXPECT_EQ(z->entries().size(), c.entries) << c.name;
        }
    }
}

TEST(ZipArchive, DuplicateDecodedNamesAreRefused) {
    struct Case {
        const char* what;
        Bytes first, second;
        uint16_t first_flags = 0, second_flags = 0;
        std::optional<std::string> duplicate;
    };
    // Without flag 0x0800 a name is read as code page 437, where byte 0x81 is ü. The second case
    // thus has different bytes in its headers but one decoded name, and the error reports that
    // decoded form.
    const Case cases[] = {
        {"same bytes", bytes_of("word/document.xml"), bytes_of("word/document.xml"), 0, 0, "word/document.xml"},
        {"code page 437 and UTF-8 spell one name", Bytes{'a', 0x81}, bytes_of("aü"), 0, 0x0800, "aü"},
        {"names differing in case are two names", bytes_of("A.xml"), bytes_of("a.xml"), 0, 0, std::nullopt},
        {"a longer name is another name", bytes_of("a"), bytes_of("a/"), 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        Builder z;
        z.local(c.first, bytes_of("one"), c.first_flags);
        uint32_t second_at = static_cast<uint32_t>(z.b.size());
        z.local(c.second, bytes_of("two"), c.second_flags);
        uint32_t dir = static_cast<uint32_t>(z.b.size());
        z.central(c.first, 3, 0, tavrinel_archive::crc32::crc32(bytes_of("one")), c.first_flags);
        z.central(c.second, 3, second_at, tavrinel_archive::crc32::crc32(bytes_of("two")), c.second_flags);
        z.end(2, static_cast<uint32_t>(z.b.size() - dir), dir);
        // open works from the directory and recover from the local headers, so the flags above are
        // written into both; otherwise the two would decode different names.
        for (auto read : {&ZipArchive::open, &ZipArchive::recover}) {
            auto archive = read(z.b);
            if (c.duplicate) {
                ASSERT_FALSE(archive.has_value()) << c.what;
                EXPECT_EQ(archive.error(), (ZipError{Kind::DuplicateName, {}, *c.duplicate})) << c.what;
                EXPECT_EQ(archive.error().display(), *c.duplicate + ": имя записи повторяется / duplicate entry name");
            } else {
                ASSERT_TRUE(archive.has_value()) << c.what << ": " << archive.error();
                EXPECT_EQ(archive->entries().size(), 2u) << c.what;
            }
        }
    }
}

TEST(ZipArchive, NameDecoding) {
    const Bytes raw = {'a', 0x81, 'b'};
    EXPECT_EQ(decode_name(raw, false), "aüb");
    // A lone 0x81 is not valid UTF-8. It turns into the replacement character and the rest of the
    // name is kept.
    EXPECT_EQ(decode_name(raw, true), "a\uFFFDb");
    EXPECT_EQ(decode_name(bytes_of("plain/ascii.xml"), false), "plain/ascii.xml");
    // 0xFF and 0x80 are the two ends of the upper half of code page 437, so a table that is
    // shifted or one entry short shows up here.
    EXPECT_EQ(decode_name(Bytes{0xFF, 0x80}, false), "\u00A0\u00C7");
    EXPECT_EQ(decode_name(bytes_of("д"), true), "д");
}

TEST(ZipArchive, TooManyEntries) {
    // 1,048,577 headers: the directory is refused; recovery of as many local
    // headers (names kept distinct) keeps the first 1,048,576.
    constexpr size_t n = 1'048'577;
    Builder dir;
    dir.b.reserve(n * 46 + 22);
    // Every name is empty and so repeats the first. The error expected below shows that the count
    // limit is reported and not the duplicate name.
    for (size_t i = 0; i < n; ++i) dir.central({}, 0, 0, 0);
    // The 16-bit field cannot hold 1,048,577 and no ZIP64 record is written, so the excess shows
    // only in the directory itself.
    dir.end(0xFFFF, static_cast<uint32_t>(n * 46), 0);
    auto z = ZipArchive::open(dir.b);
    ASSERT_FALSE(z.has_value());
    EXPECT_EQ(z.error(), (ZipError{Kind::Corrupt, reason::TOO_MANY_ENTRIES}));

    Builder locals;
    locals.b.reserve(n * 36 + 30);
    for (size_t i = 0; i < n; ++i) {
        char name[8];
        // The last index is 0x100000, which has six hex digits and fits the buffer with its
        // closing zero. Every name is six bytes, which is why each local record takes 36.
        std::snprintf(name, sizeof name, "%06zx", i);
        locals.local(bytes_of(name), {});
    }
    // Thirty zero bytes, the length of a local header, follow the last record. They hold no
    // signature and so add no entry.
    locals.bytes(Bytes(30, 0));
    auto r = ZipArchive::recover(locals.b);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->entries().size(), 1'048'576u);
}

// A ZIP64 end record may claim a million entries over a tiny directory:
// the entry list is sized by what the directory can hold.
TEST(ZipArchive, ForgedCountDoesNotPreallocate) {
    Builder z;
    z.local(bytes_of("a"), bytes_of("x"));
    // The local record takes 30 + 1 + 1 = 32 bytes and the directory 47, so dir is 32 and the
    // ZIP64 record starts at 79.
    uint64_t dir = z.b.size();
    z.central(bytes_of("a"), 1, 0, tavrinel_archive::crc32::crc32(bytes_of("x")));
    uint64_t record = z.b.size();
    z.u32(0x06064b50);
    // The size field leaves out the signature and itself: 56 - 12 = 44.
    z.u64(44);
    z.u16(45);
    z.u16(45);
    z.u32(0);
    z.u32(0);
    z.u64(1'048'576);
    z.u64(1'048'576);
    z.u64(record - dir);
    z.u64(dir);
    z.u32(0x07064b50);
    z.u32(0);
    // The locator holds the offset of the ZIP64 record and must stand directly before the ordinary
    // end record.
    z.u64(record);
    z.u32(1);
    // All bits set in the count, size and offset tell the reader to take these values from the
    // ZIP64 record.
    z.end(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    auto a = ZipArchive::open(z.b);
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_EQ(a->entries().size(), 1u);
    // A directory of 47 bytes has room for a single 46-byte header. A larger capacity would mean
    // that the claimed count had sized the list.
    EXPECT_LE(a->entries().capacity(), 1u);
}

TEST(ZipArchive, ReadChecksInOrder) {
    const Bytes data = bytes_of("0123456789");
    struct Case {
        const char* name;
        Bytes archive;
        uint64_t max;
        std::optional<uint64_t> budget;
        std::optional<ZipError> error;
    };
    Bytes bad_local = one_entry(data, 10);
    // Spoils only the signature of the local header. Opening must still succeed, and the damage is
    // reported when the entry is read.
    bad_local[0] = 'X';
    Bytes cut = one_entry(data, 10);
    // The directory header starts at 41 and holds the packed size at offsets 20 to 23. Byte 23 is
    // the highest, so the size changes from 10 to 0x7F00000A.
    cut[41 + 23] = 0x7F;  // central compressed size of "a" reaches beyond the input
    // The encrypted case also has maximum 0 and budget 0, so it fixes which error wins. Ten stored
    // bytes declared as 2 give EntryTooLarge with maximum 9, OverBudget with budget 9 and
    // SizeMismatch when both have room. Declaring 11 is accepted, as the declared size is an upper
    // bound and not an exact one.
    std::vector<Case> cases = {
        {"plain", one_entry(data, 10), 10, {}, {}},
        {"encrypted comes first", one_entry(data, 10, 1), 0, 0,
         ZipError{Kind::Unsupported, {}, "a (зашифрована / encrypted)"}},
        {"declared size over max", one_entry(data, 10), 9, {}, ZipError{Kind::EntryTooLarge, {}, "a"}},
        {"declared size over budget", one_entry(data, 10), 100, 9, ZipError{Kind::OverBudget, {}, "a"}},
        {"stored data over max", one_entry(data, 2), 9, {}, ZipError{Kind::EntryTooLarge, {}, "a"}},
        {"stored data over budget", one_entry(data, 2), 100, 9, ZipError{Kind::OverBudget, {}, "a"}},
        {"stored data over declared size", one_entry(data, 2), 100, {}, ZipError{Kind::SizeMismatch, {}, "a"}},
        {"stored data under declared size", one_entry(data, 11), 100, {}, {}},
        {"local header", bad_local, 100, {}, ZipError{Kind::Corrupt, reason::LOCAL_HEADER}},
        {"data past the end", cut, 100, {}, ZipError{Kind::Corrupt, reason::DATA_PAST_END}},
        {"method", one_entry(data, 10, 0, {}, 12), 100, {}, ZipError{Kind::Unsupported, {}, "a (метод / method 12)"}},
        {"crc", one_entry(data, 10, 0, 1234), 100, {}, ZipError{Kind::CrcMismatch, {}, "a"}},
    };
    for (const auto& c : cases) {
        auto opened = ZipArchive::open(c.archive);
        ASSERT_TRUE(opened.has_value()) << c.name << ": " << opened.error();
        ZipArchive z = c.budget ? ZipArchive::with_budget(std::move(*opened), *c.budget) : std::move(*opened);
        auto got = z.read(z.entries()[0], c.max);
        if (c.error) {
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_EQ(got.error(), *c.error) << c.name << ": " << got.error();
        } else {
            ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
            EXPECT_EQ(*got, data);
        }
    }
}

TEST(ZipArchive, BudgetIsSpentByOutputOnly) {
    // The recorded CRC of 1234 does not match the data, so read_unchecked succeeds on this entry
    // where read fails.
    Bytes archive = one_entry(bytes_of("0123456789"), 10, 0, 1234);
    auto z = ZipArchive::with_budget(*ZipArchive::open(archive), 25);
    auto unchecked = z.read_unchecked(z.entries()[0], 100);
    ASSERT_TRUE(unchecked.has_value());
    EXPECT_EQ(z.budget(), 15u);
    // The ten bytes are unpacked before the CRC can be compared, so they stay spent and the budget
    // falls from 15 to 5. The next read needs ten and is refused without spending anything.
    EXPECT_EQ(z.read(z.entries()[0], 100).error().kind, Kind::CrcMismatch);
    EXPECT_EQ(z.budget(), 5u);
    // Failures before unpacking leave the budget alone.
    EXPECT_EQ(z.read(z.entries()[0], 100).error().kind, Kind::OverBudget);
    EXPECT_EQ(z.budget(), 5u);

    auto fresh = ZipArchive::open(archive);
    EXPECT_EQ(fresh->budget(), uint64_t{1} << 30);
}

// Charging for bytes already read leaves the budget, and refuses, exactly as
// reading the entry again would, at the edges of the maximum and the budget.
TEST(ZipArchive, ChargeLeavesTheBudgetAsAReadWould) {
    const Bytes data = bytes_of("0123456789");
    struct Case {
        const char* name;
        uint64_t declared, max, budget;
    };
    // The last three cases declare 11 bytes for ten bytes of data, which shows whether charge,
    // like read, measures the declared size against the limits or only the bytes it is given.
    const Case cases[] = {
        {"room to spare", 10, 100, 100},       {"budget just enough", 10, 100, 10}, {"budget one short", 10, 100, 9},
        {"max just enough", 10, 10, 100},      {"max one short", 10, 9, 100},       {"declared over data", 11, 100, 11},
        {"declared over budget", 11, 100, 10}, {"declared over max", 11, 10, 100},
    };
    for (const auto& c : cases) {
        const Bytes archive = one_entry(data, c.declared);
        // Two archive objects over the same bytes, each with its own budget, so that spending in
        // one cannot hide a difference in the other.
        auto read = ZipArchive::with_budget(*ZipArchive::open(archive), c.budget);
        auto charged = ZipArchive::with_budget(*ZipArchive::open(archive), c.budget);
        const auto got = read.read(read.entries()[0], c.max);
        const auto charge = charged.charge(charged.entries()[0], c.max, data.size());
        // The table states no expected outcome; read is the reference. Errors and remaining
        // budgets must match whether the read succeeds or is refused.
        ASSERT_EQ(charge.has_value(), got.has_value()) << c.name;
        if (!got) EXPECT_EQ(charge.error(), got.error()) << c.name;
        EXPECT_EQ(charged.budget(), read.budget()) << c.name;
    }
}

// A deflated entry that inflates past its declared size stops there and is
// refused for that reason, whatever room the caller's maximum and the budget
// leave; its budget is given back. Declaring the true size reads it.
TEST(ZipArchive, BombEntryStopsAtItsDeclaredSize) {
    Bytes big(1 << 20, 'z');
    Bytes packed = zlib_deflate(big, 9);
    // Taken over the unpacked bytes and passed on explicitly, since one_entry would otherwise use
    // the CRC of the packed ones.
    const uint32_t crc = tavrinel_archive::crc32::crc32(big);
    struct Case {
        const char* name;
        uint64_t declared;
        uint64_t max;
        std::optional<uint64_t> budget;
        std::optional<Kind> error;
    };
    // With 10 declared, unpacking stops just past ten bytes, so neither the maximum of 1000 nor
    // the budget of 5000 is reached and the error is SizeMismatch. With 1 << 20 declared, the
    // declaration alone exceeds the smaller limits and their own errors are expected.
    const Case cases[] = {
        {"declared 10, room for all", 10, MAX_SIZE, {}, Kind::SizeMismatch},
        {"declared 10, maximum 1000", 10, 1000, {}, Kind::SizeMismatch},
        {"declared 10, budget 5000", 10, 1 << 21, 5000, Kind::SizeMismatch},
        {"declared one byte short", (1 << 20) - 1, MAX_SIZE, {}, Kind::SizeMismatch},
        {"declared over the maximum", 1 << 20, 1000, {}, Kind::EntryTooLarge},
        {"declared over the budget", 1 << 20, MAX_SIZE, 5000, Kind::OverBudget},
        {"declared exactly", 1 << 20, 1 << 20, {}, {}},
        {"declared with room to spare", 1 << 21, MAX_SIZE, {}, {}},
    };
    for (const auto& c : cases) {
        Bytes archive = one_entry(packed, c.declared, 0, crc, 8);
        auto opened = ZipArchive::open(archive);
        ASSERT_TRUE(opened.has_value()) << c.name;
        ZipArchive z = c.budget ? ZipArchive::with_budget(std::move(*opened), *c.budget) : std::move(*opened);
        const uint64_t before = z.budget();
        auto got = z.read(z.entries()[0], c.max);
        if (c.error) {
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_EQ(got.error(), (ZipError{*c.error, {}, "a"})) << c.name << ": " << got.error();
            EXPECT_EQ(z.budget(), before) << c.name;
        } else {
            ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
            EXPECT_EQ(*got, big) << c.name;
            // The budget pays for the bytes produced, not for those declared: the entry that
            // declares 1 << 21 still costs only 1 << 20.
            EXPECT_EQ(z.budget(), before - big.size()) << c.name;
        }
    }
}

// Reads on many threads share one budget and together never unpack more.
TEST(ZipArchive, ConcurrentReadsStayWithinTheBudget) {
    Bytes data(1000, 'q');
    Bytes archive = one_entry(data, 1000);
    // Thread timing differs from run to run, so the race is repeated. A budget of 5500 covers five
    // reads of 1000 bytes, which means at least three of the eight threads must be refused.
    for (int round = 0; round < 20; ++round) {
        auto z = ZipArchive::with_budget(*ZipArchive::open(archive), 5500);
        std::atomic<uint64_t> unpacked{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                if (auto r = z.read(z.entries()[0], 1000)) unpacked += r->size();
            });
        // All threads must be joined before the totals are compared, and before z and unpacked,
        // which they hold by reference, go out of scope.
        for (auto& t : threads) t.join();
        EXPECT_LE(unpacked.load(), 5500u);
        // Equality is stricter than the check above: a refused read must leave the budget as it
        // was, and a successful one must take exactly the bytes it returned.
        EXPECT_EQ(z.budget(), 5500u - unpacked.load());
    }
}

// An entry name, when present, opens the text, and Corrupt puts its reason before the general
// wording. Unsupported has no field for the method, so that detail is part of the name string.
// Values with commas in their braces need parentheses, or the macro would split them into several
// arguments.
TEST(ZipError, DisplayTexts) {
    EXPECT_EQ(ZipError{Kind::NotZip}.display(), "не ZIP-архив / not a ZIP archive");
    EXPECT_EQ((ZipError{Kind::Corrupt, reason::LOCAL_HEADER}).display(),
              "повреждённый ZIP: локальный заголовок / local header / corrupt ZIP");
    EXPECT_EQ((ZipError{Kind::Unsupported, {}, "x (метод / method 9)"}).display(),
              "x (метод / method 9): метод не поддерживается / unsupported");
    EXPECT_EQ((ZipError{Kind::OverBudget, {}, "x"}).display(),
              "x: распакованный архив больше общего предела / archive unpacks beyond the total budget");
    EXPECT_EQ((ZipError{Kind::EntryTooLarge, {}, "x"}).display(), "x: запись больше предела / entry too large");
    EXPECT_EQ((ZipError{Kind::CrcMismatch, {}, "x"}).display(), "x: CRC-32 не совпала / CRC mismatch");
    EXPECT_EQ((ZipError{Kind::SizeMismatch, {}, "x"}).display(),
              "x: распакованная запись больше объявленного размера / entry unpacks beyond its declared size");
}

}  // namespace TAVRINEL_FILE_LOCAL
