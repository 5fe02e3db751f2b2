/*
 * Checks a DEFLATE decoder from two sides: output of zlib, libdeflate and zopfli must decode back
 * to the original bytes, and small hand-written bit streams must give an exact result or an exact
 * error. Round trips go from corpora() through one of the compressors into expect_round_trip,
 * which runs both the plain and the unzeroed decoder. The hand-written streams are built with
 * BitWriter, which takes fields low bit first, so Huffman codes are passed to it bit-reversed. The
 * zopfli test needs that program on the PATH and a writable temporary directory.
 */
#include "tavrinel-archive/inflate.h"

#include "references.h"
#include "tavrinel-archive/deflate.h"
#include "tavrinel-archive/deflate_tables.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace archive_test;
using tavrinel_archive::deflate::BitWriter;
using tavrinel_archive::deflate::fixed_lit;
using tavrinel_archive::inflate::inflate;
using tavrinel_archive::inflate::InflateError;
namespace reason = tavrinel_archive::inflate::reason;
using Kind = InflateError::Kind;

// Larger than any output these tests produce, so a case that uses it can fail only for reasons
// other than size. The shift needs a 64-bit size_t.
constexpr size_t NO_LIMIT = size_t{1} << 32;

// One uncompressed input for the round trips. The name appears in failure messages and, for
// zopfli, in the temporary file name.
struct Corpus {
    const char* name;
    Bytes data;
};

// The list is built anew on each call, so tests share no data. The empty and one-byte inputs cover
// streams that hold little more than block headers.
std::vector<Corpus> corpora() {
    return {{"empty", {}},
            {"one", {'x'}},
            {"text", text_corpus(80000)},
            {"binary", binary_corpus(60000)},
            {"random", random_corpus(40000)},
            {"runs", runs_corpus(70000)}};
}

// The unzeroed form must give the same bytes or the same error.
std::expected<Bytes, InflateError> unzeroed(const Bytes& compressed, size_t limit, size_t hint) {
    // The result is copied into plain Bytes so that callers can compare both decoders with ==. An
    // error is passed on unchanged, which lets callers compare errors too.
    auto out = tavrinel_archive::inflate::inflate_unzeroed(compressed, limit, hint);
    if (!out) return std::unexpected(out.error());
    auto bytes = out->bytes();
    return Bytes(bytes.begin(), bytes.end());
}

// The limit is exactly the original size, so a single byte of excess output fails just as wrong
// data does. A failed ASSERT leaves only this helper; the loop that called it goes on to its next
// combination.
void expect_round_trip(const Bytes& compressed, const Bytes& original, const std::string& what) {
    auto out = inflate(compressed, original.size(), original.size());
    ASSERT_TRUE(out.has_value()) << what << ": " << out.error().display();
    ASSERT_EQ(*out, original) << what;
    // A small hint makes the unzeroed buffer grow and copy what it holds.
    for (size_t hint : {original.size(), size_t{0}}) {
        auto raw = unzeroed(compressed, original.size(), hint);
        ASSERT_TRUE(raw.has_value()) << what << " unzeroed: " << raw.error().display();
        ASSERT_EQ(*raw, original) << what << " unzeroed, hint " << hint;
    }
}

// zlib covers stored (level 0), fixed (Z_FIXED) and dynamic blocks, with
// small memLevel forcing many short blocks and small windows.
TEST(Inflate, ReproducesZlibAtEveryLevelAndStrategy) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const auto& c : corpora()) {
        for (int level = 0; level <= 9; ++level)
            for (int strategy : strategies)
                for (int mem : {1, 9}) {
                    // Levels 0, 3, 6 and 9 run all ten pairs of strategy and mem. The other six
                    // levels run five pairs with mem 9 and one with mem 1, which makes 76 streams
                    // per corpus instead of 100.
                    if (level % 3 != 0 && mem == 1 && strategy != Z_DEFAULT_STRATEGY)
                        continue;  // keep the matrix within the time budget
                    expect_round_trip(zlib_deflate(c.data, level, strategy, mem), c.data,
                                      std::string(c.name) + " level " + std::to_string(level) + " strategy " +
                                          std::to_string(strategy) + " mem " + std::to_string(mem));
                }
        // The last argument sets 9 window bits, a 512-byte window, so matches reach back no
        // further than that.
        expect_round_trip(zlib_deflate(c.data, 6, Z_DEFAULT_STRATEGY, 8, 9), c.data, std::string(c.name) + " window 9");
    }
}

// Levels 0 to 12 are the whole range libdeflate accepts.
TEST(Inflate, ReproducesLibdeflateAtEveryLevel) {
    for (const auto& c : corpora())
        for (int level = 0; level <= 12; ++level)
            expect_round_trip(libdeflate_deflate(c.data, level), c.data,
                              std::string(c.name) + " libdeflate level " + std::to_string(level));
}

// zopfli builds optimal dynamic codes, often with 11- to 15-bit codes that
// take the decoder's slow path.
TEST(Inflate, ReproducesZopfli) {
    for (const auto& c : corpora()) {
        Bytes data = c.data;
        // zopfli searches slowly, so larger inputs are cut. The cut copy, not c.data, is what the
        // decoded bytes are compared with.
        if (data.size() > 30000) data.resize(30000);
        std::string path = temp_path(std::string("zopfli-") + c.name);
        write_file(path, data);
        // With --deflate zopfli writes raw DEFLATE without a gzip or zlib wrapper, the form the
        // decoder takes, into a file named after the input plus ".deflate".
        ASSERT_EQ(run("zopfli --i1 --deflate '" + path + "'").first, 0);
        Bytes compressed = read_file(path + ".deflate");
        std::remove(path.c_str());
        std::remove((path + ".deflate").c_str());
        expect_round_trip(compressed, data, std::string("zopfli ") + c.name);
    }
}

TEST(Inflate, OutputLimitHoldsAgainstADecompressionBomb) {
    // 64 MiB of zeros. DEFLATE packs at most about 1032 to 1, so the stream comes to roughly 65
    // KB, under the 100,000 bytes asserted below.
    Bytes zeros(64 << 20, 0);
    Bytes bomb = zlib_deflate(zeros, 9);
    ASSERT_LT(bomb.size(), 100000u);
    // A huge hint must not allocate beyond the limit either.
    auto out = inflate(bomb, 1 << 20, size_t{1} << 40);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().kind, Kind::TooLarge);
    auto raw = unzeroed(bomb, 1 << 20, size_t{1} << 40);
    ASSERT_FALSE(raw.has_value());
    EXPECT_EQ(raw.error().kind, Kind::TooLarge);

    // The limit is inclusive: 100,000 bytes pass with a limit of 100,000, and the same stream is
    // refused at 99,999. The hint of 0 shows that the hint does not decide the outcome.
    Bytes small(100000, 0);
    Bytes packed = zlib_deflate(small, 9);
    EXPECT_TRUE(inflate(packed, small.size(), 0).has_value());
    auto over = inflate(packed, small.size() - 1, 0);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().kind, Kind::TooLarge);
}

// Streams built bit by bit for each failure and edge case.
Bytes bits(std::initializer_list<std::pair<uint32_t, unsigned>> fields) {
    // Each pair is a value and its width in bits, written from the lowest bit up. finish() is
    // called on an rvalue, so the writer is not used again.
    BitWriter w(16);
    for (auto [value, n] : fields) w.put(value, n);
    return std::move(w).finish();
}

Bytes fixed_stream(std::initializer_list<unsigned> symbols,
                   std::initializer_list<std::pair<uint32_t, unsigned>> tail = {}) {
    // No end-of-block is added here. A caller that wants a complete block lists symbol 256, or
    // writes its seven zero bits in the tail after a match.
    BitWriter w(16);
    // The lowest bit is BFINAL 1 and the two bits above it are BTYPE 01, the fixed codes.
    w.put(0b011, 3);
    for (unsigned s : symbols) fixed_lit(w, s);
    for (auto [value, n] : tail) w.put(value, n);
    return std::move(w).finish();
}

// An empty error means that decoding must succeed and give exactly output. When error is set,
// output is not looked at.
struct ErrorCase {
    const char* name;
    Bytes stream;
    size_t limit;
    std::optional<InflateError> error;
    Bytes output;
};

std::vector<ErrorCase> error_cases() {
    using E = InflateError;
    std::vector<ErrorCase> v;
    v.push_back({"empty input", {}, NO_LIMIT, E{Kind::Truncated, {}}, {}});
    // The stored block itself is whole, but its header has BFINAL 0, so the decoder must look for
    // another block and finds no input.
    v.push_back({"last block not final", {0x00, 0x00, 0x00, 0xFF, 0xFF}, NO_LIMIT, E{Kind::Truncated, {}}, {}});
    v.push_back({"empty stored block", {0x01, 0x00, 0x00, 0xFF, 0xFF}, 0, std::nullopt, {}});
    // Layout of a stored block: header byte, LEN 2 as 02 00, its ones' complement 0xFFFD as FD FF,
    // then the two data bytes.
    v.push_back({"stored at the limit", {0x01, 0x02, 0x00, 0xFD, 0xFF, 'h', 'i'}, 2, std::nullopt, {'h', 'i'}});
    v.push_back({"stored beyond the limit", {0x01, 0x02, 0x00, 0xFD, 0xFF, 'h', 'i'}, 1, E{Kind::TooLarge, {}}, {}});
    v.push_back({"stored cut short", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'h', 'i'}, NO_LIMIT, E{Kind::Truncated, {}}, {}});
    // 0xFFFC is the complement of 3, while LEN says 2.
    v.push_back({"stored length not complemented",
                 {0x01, 0x02, 0x00, 0xFC, 0xFF, 'h', 'i'},
                 NO_LIMIT,
                 E{Kind::Corrupt, reason::STORED_LENGTH},
                 {}});
    v.push_back(
        {"trailing bytes ignored", {0x01, 0x01, 0x00, 0xFE, 0xFF, 'z', 0xDE, 0xAD}, NO_LIMIT, std::nullopt, {'z'}});
    // 0x07 sets three bits: BFINAL 1 and BTYPE 11, which the format reserves.
    v.push_back({"block type 3", {0x07}, NO_LIMIT, E{Kind::Corrupt, reason::BLOCK_TYPE3}, {}});
    v.push_back({"fixed literals", fixed_stream({'o', 'k', 256}), NO_LIMIT, std::nullopt, {'o', 'k'}});
    v.push_back({"fixed at the limit", fixed_stream({'o', 'k', 256}), 2, std::nullopt, {'o', 'k'}});
    v.push_back({"literal beyond the limit", fixed_stream({'o', 'k', 256}), 1, E{Kind::TooLarge, {}}, {}});
    v.push_back({"fixed without end", fixed_stream({'o', 'k'}), NO_LIMIT, E{Kind::Truncated, {}}, {}});
    // The fixed code has bit patterns for 286 and 287 although no length belongs to them, so the
    // table lookup succeeds and the decoder must refuse the symbol itself.
    v.push_back({"literal symbol 286", fixed_stream({'a', 286}), NO_LIMIT, E{Kind::Corrupt, reason::LITERAL_CODE}, {}});
    v.push_back({"literal symbol 287", fixed_stream({287}), NO_LIMIT, E{Kind::Corrupt, reason::LITERAL_CODE}, {}});
    // Length 3 (symbol 257), then fixed distance code 30 (5 bits, reversed).
    v.push_back({"distance symbol 30",
                 fixed_stream({'a', 257}, {{0b01111, 5}, {0, 16}}),
                 NO_LIMIT,
                 E{Kind::Corrupt, reason::INVALID_CODE},
                 {}});
    v.push_back({"distance symbol 31",
                 fixed_stream({'a', 257}, {{0b11111, 5}, {0, 16}}),
                 NO_LIMIT,
                 E{Kind::Corrupt, reason::INVALID_CODE},
                 {}});
    // Distance symbol 1 = distance 2, with only one byte written.
    v.push_back({"distance before the start",
                 fixed_stream({'a', 257}, {{0b10000, 5}}),
                 NO_LIMIT,
                 E{Kind::Corrupt, reason::DISTANCE_TOO_FAR},
                 {}});
    // Distance 1, length 3, then end: "aaaa".
    v.push_back(
        {"match", fixed_stream({'a', 257}, {{0b00000, 5}, {0, 7}}), NO_LIMIT, std::nullopt, {'a', 'a', 'a', 'a'}});
    v.push_back(
        {"match beyond the limit", fixed_stream({'a', 257}, {{0b00000, 5}, {0, 7}}), 3, E{Kind::TooLarge, {}}, {}});
    // Nothing is written after symbol 265, neither its extra length bit, a distance nor an end
    // symbol, so the input runs out before the block ends.
    v.push_back({"match cut short", fixed_stream({'a', 265}), NO_LIMIT, E{Kind::Truncated, {}}, {}});
    // Dynamic headers: BFINAL 1, BTYPE 2 = bits 1, 0, 1.
    v.push_back(
        {"HLIT 30", bits({{0b101, 3}, {30, 5}, {0, 5}, {0, 4}}), NO_LIMIT, E{Kind::Corrupt, reason::CODE_COUNTS}, {}});
    // HDIST 31 means 32 distance codes where the format allows 30. HLIT 30 in the case above means
    // 287 literal/length codes, one more than the allowed 286.
    v.push_back(
        {"HDIST 31", bits({{0b101, 3}, {0, 5}, {31, 5}, {0, 4}}), NO_LIMIT, E{Kind::Corrupt, reason::CODE_COUNTS}, {}});
    // Code-length code with three lengths of 1: over-subscribed.
    v.push_back({"over-subscribed code-length code",
                 bits({{0b101, 3}, {0, 5}, {0, 5}, {0, 4}, {1, 3}, {1, 3}, {1, 3}, {0, 3}}),
                 NO_LIMIT,
                 E{Kind::Corrupt, reason::OVER_SUBSCRIBED},
                 {}});
    return v;
}

// A dynamic block whose code-length code gives symbols 0, 1, 16, 17 and 18
// three-bit codes (incomplete, which is accepted); `body` follows.
Bytes dynamic_stream(unsigned hlit, unsigned hdist, std::initializer_list<std::pair<uint32_t, unsigned>> body) {
    BitWriter w(64);
    w.put(0b101, 3);
    w.put(hlit, 5);
    w.put(hdist, 5);
    w.put(15, 4);  // 19 code-length lengths
    // DEFLATE sends the code-length lengths in this fixed sequence and not by symbol number, so
    // the first three bits belong to symbol 16 and the last three to symbol 15.
    const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (unsigned s : order) w.put((s == 0 || s == 1 || s >= 16) ? 3 : 0, 3);
    for (auto [value, n] : body) w.put(value, n);
    return std::move(w).finish();
}

// Canonical codes of that code-length code, 3 bits each, in stream order:
// symbol 0 -> 000, 1 -> 001, 16 -> 010, 17 -> 011, 18 -> 100.
constexpr std::pair<uint32_t, unsigned> cl(unsigned code) {
    // Huffman codes enter the stream high bit first while put writes the low bit first, so the
    // code is reversed. cl(1) is 001 and becomes 0b100.
    return {tavrinel_archive::deflate_tables::reverse_bits(code, 3), 3};
}
// The caller must add the repeat bits itself: 2 after REP16, 3 after ZEROS17 and 7 after ZEROS18.
// ZEROS18 followed by {54, 7} stands for 54 + 11 = 65 zeros.
constexpr auto LEN0 = cl(0), LEN1 = cl(1), REP16 = cl(2), ZEROS17 = cl(3), ZEROS18 = cl(4);

TEST(Inflate, ErrorsAndEdgeCases) {
    for (const auto& c : error_cases()) {
        auto out = inflate(c.stream, c.limit, 100);
        auto raw = unzeroed(c.stream, c.limit, 100);
        // Both decoders must agree whatever the case expects. These are EXPECTs, so a difference
        // is reported and the comparison with the expected result still runs.
        EXPECT_EQ(raw.has_value(), out.has_value()) << c.name;
        if (raw && out) EXPECT_EQ(*raw, *out) << c.name;
        if (!raw && !out) EXPECT_EQ(raw.error(), out.error()) << c.name;
        if (c.error) {
            ASSERT_FALSE(out.has_value()) << c.name;
            EXPECT_EQ(out.error(), *c.error) << c.name << ": " << out.error().display();
        } else {
            ASSERT_TRUE(out.has_value()) << c.name << ": " << out.error().display();
            EXPECT_EQ(*out, c.output) << c.name;
        }
    }
}

// The runs are measured against the 258 lengths. Two runs of 138 already overshoot, 138 + 120
// fills the total with zeros, and 65 + 1 + 138 + 52 + 1 + 1 fills it with two codes. In that last
// case 'A' gets code 0 and 256 gets code 1, so the bits 0, 0, 1 decode to "AA".
TEST(Inflate, DynamicHeaderErrors) {
    struct Case {
        const char* name;
        Bytes stream;
        std::optional<std::string_view> reason;
    };
    // 257 literal/length lengths + 1 distance length = 258 lengths.
    std::vector<Case> cases = {
        {"repeat at start", dynamic_stream(0, 0, {REP16, {0, 2}}), reason::REPEAT_AT_START},
        {"too many lengths", dynamic_stream(0, 0, {ZEROS18, {127, 7}, ZEROS18, {127, 7}, ZEROS18, {127, 7}}),
         reason::TOO_MANY_LENGTHS},
        // 258 zeros: symbol 256 has no code.
        {"no end-of-block code", dynamic_stream(0, 0, {ZEROS18, {127, 7}, ZEROS18, {109, 7}}), reason::NO_END_OF_BLOCK},
        // Literal 'A' and 256 get length 1 (complete), no distance codes:
        // literal-only data decodes. 'A' = 65: 65 zeros, 1, 190 zeros, 1, 0.
        {"no distance codes",
         dynamic_stream(
             0, 0,
             {ZEROS18, {54, 7}, LEN1, ZEROS18, {127, 7}, ZEROS18, {41, 7}, LEN1, LEN0, {0b0, 1}, {0b0, 1}, {0b1, 1}}),
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto out = inflate(c.stream, NO_LIMIT, 0);
        if (c.reason) {
            ASSERT_FALSE(out.has_value()) << c.name;
            EXPECT_EQ(out.error(), (InflateError{Kind::Corrupt, *c.reason})) << c.name << ": " << out.error().display();
        } else {
            ASSERT_TRUE(out.has_value()) << c.name << ": " << out.error().display();
            EXPECT_EQ(*out, bytes_of("AA")) << c.name;
        }
    }
}

// Only 'A' has a literal code (length 2) besides end-of-block (length 2):
// the code is incomplete, and reading one of its free codes fails.
TEST(Inflate, IncompleteCodeIsAcceptedUntilAFreeCodeIsRead) {
    BitWriter w(64);
    w.put(0b101, 3);
    w.put(0, 5);
    w.put(0, 5);
    w.put(15, 4);
    const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (unsigned s : order) w.put((s == 0 || s == 2 || s == 18) ? 2 : 0, 3);
    // Code-length code: 0 -> 00, 2 -> 01, 18 -> 10 (incomplete: 11 free).
    auto put_cl = [&](unsigned code) { w.put(tavrinel_archive::deflate_tables::reverse_bits(code, 2), 2); };
    put_cl(2);
    w.put(54, 7);  // 65 zeros
    put_cl(1);     // 'A' length 2
    put_cl(2);
    w.put(127, 7);  // 138 zeros
    put_cl(2);
    w.put(41, 7);  // 52 zeros -> up to 255
    put_cl(1);     // 256 length 2
    put_cl(0);     // distance length 0
    // Literal code: 'A' -> 00, 256 -> 01; 10 and 11 are free.
    BitWriter good = w, bad = w;
    good.put(0b00, 2);
    good.put(0b10, 2);  // 256 = code 01, reversed
    bad.put(0b00, 2);
    bad.put(0b01, 2);  // code 10: free
    // The extra bits keep the input from ending at the free code, so the failure comes from the
    // code itself and not from truncation.
    bad.put(0, 16);
    auto ok = inflate(std::move(good).finish(), NO_LIMIT, 0);
    ASSERT_TRUE(ok.has_value()) << ok.error().display();
    EXPECT_EQ(*ok, bytes_of("A"));
    auto fail = inflate(std::move(bad).finish(), NO_LIMIT, 0);
    ASSERT_FALSE(fail.has_value());
    EXPECT_EQ(fail.error(), (InflateError{Kind::Corrupt, reason::INVALID_CODE}));
}

TEST(Inflate, DisplayTexts) {
    // Only Corrupt carries a reason, which is placed inside the text. The parentheses are needed
    // because EXPECT_EQ would split its arguments at the commas within the braces.
    EXPECT_EQ((InflateError{Kind::Truncated, {}}).display(), "поток DEFLATE оборван / truncated DEFLATE stream");
    EXPECT_EQ((InflateError{Kind::TooLarge, {}}).display(), "распакованные данные больше предела / output too large");
    EXPECT_EQ((InflateError{Kind::Corrupt, reason::BLOCK_TYPE3}).display(),
              "повреждённый DEFLATE: тип блока 3 / block type 3 / corrupt DEFLATE");
}

}  // namespace TAVRINEL_FILE_LOCAL
