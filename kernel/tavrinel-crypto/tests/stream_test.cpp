/*
 * Seals predictable plain text with stream::encrypt, copies the summary into a
 * header::DataSection, and opens the bytes again with stream::decrypt against that section. The
 * key, file id and nonce prefix of these round trips are fixed, so every run sees the same input.
 * Outcomes are reduced to strings, which lets a test demand the exact error and not just a
 * failure. The tests cover record sizes, the nonce and associated data bytes, the chunk size
 * limits, and altered streams or header fields.
 */
#include "tavrinel-crypto/stream.h"

#include <gtest/gtest.h>

#include "support.h"
#include "tavrinel-cipher/hashes/sha256.h"

using namespace crypto_test;
using namespace tavrinel_crypto;

namespace TAVRINEL_FILE_LOCAL {

constexpr std::uint32_t small_chunk = 4096;
// Each record is its chunk plus a 16-byte tag, so a full one takes 4096 + 16 = 4112 bytes. Record
// i of a stream therefore starts at i * FULL_RECORD, which the tampering cases use to aim their
// edits.
constexpr std::size_t FULL_RECORD = small_chunk + 16;

struct Stream {
    stream::StreamParams params;
    header::DataSection data;
    Bytes bytes;
};

keys::SecretKey content_key() {
    std::array<std::uint8_t, 32> k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(0xC0 + i);
    return keys::SecretKey(k);
}

Bytes plain_of(std::size_t n) {
    Bytes out(n);
    // The i / 251 term keeps chunks different from each other. With i * 7 alone, each 4096-byte
    // chunk would be identical, because 4096 * 7 is a multiple of 256; with it, byte 0 is 0 and
    // byte 4096 is 16. Chunks put back in the wrong order thus show up as wrong plain text.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return out;
}

Stream encrypted(std::size_t plain_size, std::uint32_t chunk_size = small_chunk) {
    Stream s;
    s.params.chunk_size = chunk_size;
    s.params.file_id.fill(0x5A);
    s.params.nonce_prefix = {1, 2, 3, 4, 5, 6, 7};
    auto summary = stream::encrypt(plain_of(plain_size), s.bytes, content_key(), s.params);
    EXPECT_TRUE(summary) << summary.error();
    // The section holds what decrypt compares the stream with, separately from the bytes, so a
    // test can alter one and leave the other intact.
    s.data.file_id = s.params.file_id;
    s.data.nonce_prefix = s.params.nonce_prefix;
    s.data.chunk_size = chunk_size;
    s.data.chunks = summary->chunks;
    s.data.plain_size = summary->plain_size;
    s.data.package_sha256 = summary->package_sha256;
    return s;
}

std::string opened(const Bytes& bytes, const header::DataSection& data, std::size_t plain_size) {
    auto r = stream::decrypt(Bytes(bytes), content_key(), data);
    if (!r) return r.error().report();
    // A decryption that succeeds with the wrong content gets its own text, so it can't pass for
    // "ok" or for a reported error.
    return *r == plain_of(plain_size) ? "ok" : "wrong plain text";
}

TEST(ChunkStream, RecordLayout) {
    struct Case {
        std::size_t plain;
        std::vector<std::size_t> records;
        std::uint32_t chunks;
    };
    // Empty plain text still yields one record, made of the tag alone. An exact multiple of the
    // chunk size ends in a full record with no empty one after it: 3 * 4096 bytes give 3 * 4112 =
    // 12336. One byte over a chunk gives 4112 + 17 = 4129.
    std::vector<Case> cases = {
        {0, {16}, 1},
        {1, {17}, 1},
        {small_chunk, {FULL_RECORD}, 1},
        {small_chunk + 1, {FULL_RECORD, 17}, 2},
        {3 * small_chunk, {FULL_RECORD, FULL_RECORD, FULL_RECORD}, 3},
    };
    for (const auto& c : cases) {
        auto s = encrypted(c.plain);
        std::size_t total = 0;
        for (auto r : c.records) total += r;
        EXPECT_EQ(s.bytes.size(), total) << c.plain;
        EXPECT_EQ(s.data.chunks, c.chunks) << c.plain;
        EXPECT_EQ(s.data.plain_size, c.plain);
        // The digest covers the sealed records, tags included, and not the plain text.
        EXPECT_EQ(s.data.package_sha256, tavrinel_cipher::sha256::sha256(s.bytes));
        EXPECT_EQ(opened(s.bytes, s.data, c.plain), "ok") << c.plain;
    }
}

TEST(ChunkStream, NonceCarriesIndexAndLastFlag) {
    stream::StreamParams p;
    p.nonce_prefix = {9, 9, 9, 9, 9, 9, 9};
    auto n = p.nonce(0x01020304, true);
    // The 12 bytes are the 7-byte prefix, the chunk index in big-endian order and the last-chunk
    // flag. An index with four different bytes makes a wrong byte order visible.
    EXPECT_EQ(Bytes(n.begin(), n.end()), (Bytes{9, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 1}));
    p.file_id.fill(0xEE);
    auto aad = p.aad();
    Bytes expected = bytes_of("tavrinel.kzx.chunk.v1");
    // The associated data is the label followed by the 16-byte file id. aad() takes no chunk
    // index; the position is carried by the nonce.
    expected.insert(expected.end(), 16, 0xEE);
    EXPECT_EQ(Bytes(aad.begin(), aad.end()), expected);
}

TEST(ChunkStream, ChunkSizeBounds) {
    // Both limits are inclusive, so each is tried together with its neighbour just outside: 4 KiB
    // is 4096 and 64 MiB is 67108864.
    for (auto [size, ok] : std::vector<std::pair<std::uint32_t, bool>>{
             {4095, false}, {4096, true}, {67108864, true}, {67108865, false}}) {
        stream::StreamParams p;
        p.chunk_size = size;
        EXPECT_EQ(text_of(p.validate()), ok ? "ok" : "CRYPTO_LIMITS: chunk-size outside 4 KiB..=64 MiB") << size;
        Bytes sink;
        // encrypt must apply the same limits without a prior call to validate(), and a refused
        // call must leave the output empty.
        EXPECT_EQ(stream::encrypt({}, sink, content_key(), p).has_value(), ok) << size;
        if (!ok) {
            EXPECT_TRUE(sink.empty());
        }
    }
}

TEST(ChunkStream, EveryTamperingIsCaught) {
    const std::size_t plain = 3 * small_chunk + 100;
    // 12388 plain bytes make four records: three of 4112 bytes and a last one of 100 + 16 = 116,
    // in all 12452.
    auto s = encrypted(plain);
    auto last_only = encrypted(2 * small_chunk);
    struct Case {
        std::string name;
        Bytes bytes;
        header::DataSection data;
        std::string expected;
    };
    // Every case starts from its own copy of the intact stream and section, so one edit can't leak
    // into the next case.
    auto edit = [&](std::string name, auto change, std::string expected) {
        Case c{std::move(name), s.bytes, s.data, std::move(expected)};
        change(c);
        return c;
    };
    const std::string forged = "CRYPTO_CORRUPTED: chunk authentication failed";
    const std::string truncated = "CRYPTO_CORRUPTED: truncated chunk";
    // Dropping the last record leaves a full one at the end that was sealed without the last flag,
    // so authentication fails. Cutting one byte leaves 115 bytes, still enough for a tag, and is
    // also reported as forged. Only a record shorter than 16 bytes counts as truncated, which
    // includes the empty stream, since even empty plain text has one record.
    std::vector<Case> cases = {
        edit(
            "untouched", [](Case&) {}, "ok"),
        edit(
            "records swapped",
            [](Case& c) {
                // The two records have equal length, so the layout still looks right; only the
                // index in each nonce gives the swap away.
                std::swap_ranges(c.bytes.begin(), c.bytes.begin() + FULL_RECORD, c.bytes.begin() + FULL_RECORD);
            },
            forged),
        edit(
            "middle record dropped",
            [](Case& c) { c.bytes.erase(c.bytes.begin() + FULL_RECORD, c.bytes.begin() + 2 * FULL_RECORD); }, forged),
        edit(
            "last record dropped", [](Case& c) { c.bytes.resize(3 * FULL_RECORD); }, forged),
        edit(
            "one byte cut", [](Case& c) { c.bytes.pop_back(); }, forged),
        edit(
            "last record cut to 15 bytes", [](Case& c) { c.bytes.resize(3 * FULL_RECORD + 15); }, truncated),
        edit(
            "byte flipped in a tag", [](Case& c) { c.bytes[FULL_RECORD - 1] ^= 0x80; }, forged),
        edit(
            "byte flipped in a cipher text", [](Case& c) { c.bytes[2 * FULL_RECORD + 3] ^= 1; }, forged),
        edit(
            "byte appended", [](Case& c) { c.bytes.push_back(0); }, forged),
        edit(
            "empty stream", [](Case& c) { c.bytes.clear(); }, truncated),
        edit(
            "count disagrees", [](Case& c) { c.data.chunks = 5; }, "CRYPTO_CORRUPTED: size does not match the header"),
        edit(
            "size disagrees", [](Case& c) { c.data.plain_size -= 1; },
            "CRYPTO_CORRUPTED: size does not match the header"),
        edit(
            "digest disagrees", [](Case& c) { c.data.package_sha256[31] ^= 1; },
            "CRYPTO_CORRUPTED: package hash does not match the header"),
        edit(
            "other file id", [](Case& c) { c.data.file_id[0] ^= 1; }, forged),
        edit(
            "other nonce prefix", [](Case& c) { c.data.nonce_prefix[0] ^= 1; }, forged),
        edit(
            "chunk size out of range", [](Case& c) { c.data.chunk_size = 4095; },
            "CRYPTO_LIMITS: chunk-size outside 4 KiB..=64 MiB"),
    };
    for (const auto& c : cases) EXPECT_EQ(opened(c.bytes, c.data, plain), c.expected) << c.name;
    // Bytes after a full last record make it read as not the last, which
    // its nonce denies.
    for (std::size_t extra : {1, 15, 16, 5000}) {
        // Even 1 or 15 extra bytes, too few for a tag, are expected to report forged and not
        // truncated, because the second record fails before the short tail is reached.
        Bytes bytes = last_only.bytes;
        bytes.insert(bytes.end(), extra, 0);
        EXPECT_EQ(opened(bytes, last_only.data, 2 * small_chunk), forged) << extra;
    }
}

TEST(ChunkStream, FourMiBBoundaries) {
    // The chunk size equals the plain size here, so the first stream is one record of 4194320
    // bytes. One more plain byte adds a second record of 17 bytes.
    constexpr std::uint32_t mib4 = 4194304;
    auto exact = encrypted(mib4, mib4);
    EXPECT_EQ(exact.bytes.size(), mib4 + 16u);
    EXPECT_EQ(exact.data.chunks, 1u);
    EXPECT_EQ(opened(exact.bytes, exact.data, mib4), "ok");
    auto one_more = encrypted(mib4 + 1, mib4);
    EXPECT_EQ(one_more.bytes.size(), mib4 + 16u + 17u);
    EXPECT_EQ(one_more.data.chunks, 2u);
    EXPECT_EQ(opened(one_more.bytes, one_more.data, mib4 + 1), "ok");
}

}  // namespace TAVRINEL_FILE_LOCAL
