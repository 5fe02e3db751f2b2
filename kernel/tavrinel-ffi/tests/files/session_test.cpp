/*
 * Pins down the binary session record that carries a saved file's version and a caller's text. The
 * encoder is compared byte for byte with a separate one in Python, and records are passed through
 * SavedFile::from_session and back. Hand-built damaged records, put together from header, le32 and
 * with_version, check which of two texts each kind of damage gives. The size limits are tested on
 * both sides, and a restored cell must still detect that its file has changed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
namespace sf = tavrinel_ffi::saved_file;
using sf::SavedFile;

// The session record written from its table, independently of our encoder.
constexpr char ENCODER[] = R"(
import struct, sys
def text(s):
    b = s.encode()
    return struct.pack("<I", len(b)) + b
out = open(sys.argv[1], "wb")
for line in open(sys.argv[2], encoding="utf-8").read().split("\n")[:-1]:
    f = line.split("\t")
    rec = b"QUOBRIX-SESSION-1" + b"\x00" + struct.pack("<B", 2)
    if f[0] == "none":
        rec += struct.pack("<B", 0)
    else:
        rec += struct.pack("<B", 1) + text(f[1]) + text(f[2]) + bytes.fromhex(f[3])
        if f[4]:
            rec += struct.pack("<B", 1) + text(f[4]) + text(f[5])
        else:
            rec += struct.pack("<B", 0)
    rec += text(f[-1])
    out.write(struct.pack("<I", len(rec)) + rec)
)";

// Fills the digest with differing bytes, so that a shifted or reordered one shows up. Values wrap
// at 256: starting from 200, the ninth byte is 200 + 56 = 256, stored as 0.
sf::Digest digest_of(std::uint8_t first) {
    sf::Digest d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(first + i * 7);
    return d;
}

struct Record {
    std::optional<sf::Version> version;
    std::string text;
};

// The rows cover a missing version, non-ASCII text, a target that differs from its path, and a
// source pair. Texts must stay free of tabs and newlines, which separate the fields and rows of
// the table given to Python.
std::vector<Record> records() {
    return {
        {std::nullopt, ""},
        {std::nullopt, "Импортировано из DOCX"},
        {sf::Version{"/home/u/Отчёт.kzx", "/home/u/Отчёт.kzx", std::nullopt, digest_of(1)}, ""},
        {sf::Version{"/home/u/link.kzx", "/data/real.kzx",
                     std::pair(sf::Path("/home/u/in.docx"), sf::Path("/data/in.docx")), digest_of(200)},
         "notice"},
    };
}

TEST(SessionRecord, MatchesAnIndependentEncoderByteForByte) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    TempDir dir;
    std::string table;
    for (const Record& r : records()) {
        if (!r.version) {
            table += "none\t" + r.text + "\n";
            continue;
        }
        const sf::Version& v = *r.version;
        // A missing source still writes two empty fields, so the caller's text stays last in the
        // row, where the script looks for it, and the empty fifth field tells it to write a source
        // byte of 0.
        table += "v\t" + v.path.string() + "\t" + v.target.string() + "\t" + sf::hex(v.digest) + "\t" +
                 (v.source ? v.source->first.string() + "\t" + v.source->second.string() : std::string("\t")) + "\t" +
                 r.text + "\n";
    }
    write_file(dir / "table.tsv", table);
    python(ENCODER, {(dir / "expected.bin").string(), (dir / "table.tsv").string()}, dir);
    std::string expected = read_file(dir / "expected.bin");
    std::string ours;
    for (const Record& r : records()) {
        auto encoded = sf::encode_session(r.version, r.text);
        ASSERT_TRUE(encoded);
        std::uint32_t size = static_cast<std::uint32_t>(encoded->size());
        // The script puts a little-endian length before each record; appending the integer's own
        // bytes matches that on a little-endian machine.
        ours.append(reinterpret_cast<const char*>(&size), 4);
        ours += *encoded;
    }
    EXPECT_EQ(ours, expected);
}

TEST(SessionRecord, RoundTripsThroughTheCell) {
    for (const Record& r : records()) {
        auto encoded = sf::encode_session(r.version, r.text);
        ASSERT_TRUE(encoded);
        auto decoded = SavedFile::from_session(bytes(*encoded));
        ASSERT_TRUE(decoded) << decoded.error().text;
        EXPECT_EQ(decoded->first.version(), r.version);
        EXPECT_EQ(decoded->second, r.text);
        // Encoding the restored cell must give the same bytes again, so no field is lost or
        // altered between decoding and encoding.
        EXPECT_EQ(decoded->first.session(decoded->second), *encoded);
    }
}

std::string header() {
    // The explicit length keeps the NUL that ends the magic: 17 characters plus one. Without it
    // the string would stop before the NUL.
    return std::string("QUOBRIX-SESSION-1\0", 18);
}

std::string le32(std::uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// Builds a record of version 2 with the presence byte set, followed by the two length-prefixed
// paths. The tail starts at the digest, so each case decides where the rest breaks off.
std::string with_version(std::string path, std::string target, std::string tail) {
    return header() + "\x02\x01" + le32(static_cast<std::uint32_t>(path.size())) + path +
           le32(static_cast<std::uint32_t>(target.size())) + target + tail;
}

TEST(SessionRecord, DamagedRecordsGiveTheirText) {
    const std::string invalid = sf::INVALID_SESSION_TEXT;
    const std::string short_ = sf::SHORT_SESSION_TEXT;
    std::string digest(32, 'd');
    struct Case {
        const char* name;
        std::string record;
        std::string expected;
    };
    // The short text is for a record that ends inside a fixed-size field: a flag byte, a length or
    // the digest. A wrong value gives the invalid text, and so does a length that promises more
    // than is left, such as 5 followed by "abc". A damaged magic is invalid even when it is merely
    // cut short.
    const Case cases[] = {
        {"empty", "", invalid},
        {"17 bytes", header().substr(0, 17), invalid},
        {"header only", header(), short_},
        {"other magic", std::string("QUOBRIX-SESSION-2\0\x02\x00", 20) + le32(0), invalid},
        {"no NUL after the magic", std::string("QUOBRIX-SESSION-1 \x02\x00", 20) + le32(0), invalid},
        {"record version 1", header() + std::string("\x01\x00", 2) + le32(0), invalid},
        {"record version 3", header() + std::string("\x03\x00", 2) + le32(0), invalid},
        {"no presence byte", header() + "\x02", short_},
        {"presence byte 2", header() + "\x02\x02" + le32(0), invalid},
        {"no caller text", header() + std::string("\x02\x00", 2), short_},
        {"caller text cut short", header() + std::string("\x02\x00", 2) + le32(5) + "abc", invalid},
        {"length field cut short", header() + std::string("\x02\x00", 2) + "\x01\x00", short_},
        {"caller text not UTF-8", header() + std::string("\x02\x00", 2) + le32(1) + "\xff", invalid},
        {"bytes after the text", header() + std::string("\x02\x00", 2) + le32(0) + "x", invalid},
        {"relative path", with_version("a.kzx", "/a.kzx", digest + std::string("\0", 1) + le32(0)), invalid},
        {"empty path", with_version("", "/a.kzx", digest + std::string("\0", 1) + le32(0)), invalid},
        {"NUL in path", with_version(std::string("/a\0b", 4), "/a", digest + std::string("\0", 1) + le32(0)), invalid},
        {"digest cut short", with_version("/a", "/a", std::string(31, 'd')), short_},
        {"no source byte", with_version("/a", "/a", digest), short_},
        {"source byte 2", with_version("/a", "/a", digest + "\x02" + le32(0)), invalid},
        {"source missing its target", with_version("/a", "/a", digest + "\x01" + le32(2) + "/s"), short_},
        {"too long",
         header() + std::string("\x02\x00", 2) + le32(sf::MAX_SESSION_BYTES) + std::string(sf::MAX_SESSION_BYTES, 'x'),
         invalid},
    };
    for (const Case& c : cases) {
        auto r = SavedFile::from_session(bytes(c.record));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().text, c.expected) << c.name;
    }
    // The well-formed neighbours of those cases are accepted.
    EXPECT_TRUE(SavedFile::from_session(bytes(header() + std::string("\x02\x00", 2) + le32(0))));
    EXPECT_TRUE(SavedFile::from_session(bytes(with_version("/a", "/a", digest + std::string("\0", 1) + le32(0)))));
}

TEST(SessionRecord, EncodingRefusesWhatCannotBeReadBack) {
    // A byte of FF never occurs in UTF-8. The decoder would reject such a path, so the encoder
    // refuses to write it.
    sf::Version not_utf8{"/home/\xff.kzx", "/home/x.kzx", std::nullopt, {}};
    EXPECT_EQ(sf::encode_session(not_utf8, "").error().text, sf::INVALID_SESSION_TEXT);
    EXPECT_EQ(sf::encode_session(std::nullopt, std::string(sf::MAX_SESSION_TEXT + 1, 'x')).error().text,
              sf::INVALID_SESSION_TEXT);
    // Within each text's limit, but over the record's.
    EXPECT_EQ(sf::encode_session(std::nullopt, std::string(sf::MAX_SESSION_TEXT, 'x')).error().text,
              sf::INVALID_SESSION_TEXT);
    // What is left for the text after the header, the record version and presence bytes, and the
    // four-byte length. A record of exactly the maximum size must be accepted by both the encoder
    // and the decoder.
    std::size_t largest = sf::MAX_SESSION_BYTES - sf::SESSION_HEADER_SIZE - 2 - 4;
    auto fits = sf::encode_session(std::nullopt, std::string(largest, 'x'));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->size(), sf::MAX_SESSION_BYTES);
    EXPECT_TRUE(SavedFile::from_session(bytes(*fits)));
}

TEST(SessionRecord, ARestoredCellSavesBackUnderTheSameConflictCheck) {
    TempDir dir;
    fs::path doc = fs::canonical(dir.path()) / "report.kzx";
    write_file(doc, "saved");
    auto opened = SavedFile::read(doc);
    ASSERT_TRUE(opened);
    auto record = opened->file.session("notice");
    ASSERT_TRUE(record);
    auto restored = SavedFile::from_session(bytes(*record));
    ASSERT_TRUE(restored);
    // Changed after the record was made. The restored cell must compare with the digest in the
    // record, not with the file as it stands at restoring, or this change would be overwritten
    // unnoticed.
    write_file(doc, "changed meanwhile");
    auto r = restored->first.write_inner(doc, bytes("recovered"), false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, sf::FILE_CHANGED_TEXT);
}

}  // namespace TAVRINEL_FILE_LOCAL
