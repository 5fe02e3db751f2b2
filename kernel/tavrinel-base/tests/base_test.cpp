/*
 * Checks the ASCII helpers, the byte-order loads and stores, the processor feature switch and the
 * error-passing macros, mostly by running tables of inputs beside the results they must give. The
 * tables lean on edges: characters next to a range, numbers one past a type's limit, reads that
 * run past the end. The feature test alone changes state that the whole process shares, and puts
 * it back before it checks anything. The macro test works through two small functions defined just
 * above it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-base/try.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_base;

TEST(Ascii, EqualFold) {
    // "[" and "{" differ only in bit 0x20 (0x5B and 0x7B), as do "@" and "`" and the last bytes of
    // the final pair, so a fold that merely ignored that bit would call them equal.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"", "", true},           {"Content-Type", "content-type", true},
        {"UTF-8", "utf-8", true}, {"abc", "abd", false},
        {"abc", "ab", false},     {"[", "{", false},
        {"@", "`", false},        {"\xc3\x89", "\xc3\xa9", false},  // only ASCII folds
    };
    for (const auto& c : cases) EXPECT_EQ(ascii::equal_fold(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
    EXPECT_TRUE(ascii::starts_with_fold("XMLNS:w", "xmlns"));
    // A prefix longer than the text is no match, though all of the text agrees with it.
    EXPECT_FALSE(ascii::starts_with_fold("xml", "xmlns"));
    // The two bytes above 0x7F must come through unchanged, so UTF-8 text survives the change of
    // case.
    EXPECT_EQ(ascii::to_lower("MiXeD-42\xd0\x96"), "mixed-42\xd0\x96");
    EXPECT_EQ(ascii::to_upper("MiXeD-42"), "MIXED-42");
}

TEST(Ascii, Classes) {
    // Each range is tested at both ends and just outside: '/' and ':' flank the digits, '@' and
    // '[' the capitals, '`' and '{' the small letters. '\xc3' is negative where char is signed.
    struct Case {
        char c;
        bool digit, alpha;
    } cases[] = {{'0', true, false},    {'9', true, false}, {'/', false, false}, {':', false, false},
                 {'A', false, true},    {'Z', false, true}, {'@', false, false}, {'[', false, false},
                 {'a', false, true},    {'z', false, true}, {'`', false, false}, {'{', false, false},
                 {'\xc3', false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ascii::is_digit(c.c), c.digit) << c.c;
        EXPECT_EQ(ascii::is_alpha(c.c), c.alpha) << c.c;
        EXPECT_EQ(ascii::is_alnum(c.c), c.digit || c.alpha) << c.c;
    }
}

TEST(Ascii, HexDigit) {
    // -1 means no digit, since 0 is the value of '0'.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},   {'g', -1},
                                          {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\xc3', -1}};
    for (const auto& [c, v] : cases) EXPECT_EQ(ascii::hex_digit(c), v) << c;
}

TEST(Ascii, ParseUnsigned) {
    using tavrinel_base::ascii::parse_unsigned;
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    // One leading plus and leading zeros are accepted; a minus, a second plus, a lone sign or
    // anything after the digits is not. 4294967296 is one past the 32-bit limit and must give
    // nothing instead of wrapping to 0; 99999999999 would wrap to 1215752191, which looks like a
    // valid result.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"007", 7},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"99999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-1", std::nullopt},
        {"++1", std::nullopt},
        {"1 ", std::nullopt},
        {"1x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_unsigned<std::uint32_t>(c.text), c.value) << c.text;
    EXPECT_EQ(parse_unsigned<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(parse_unsigned<std::uint64_t>("18446744073709551616"), std::nullopt);
    EXPECT_EQ(parse_unsigned<std::uint8_t>("255"), 255);
    // The limit follows the type asked for: 256 fits 32 bits but not 8.
    EXPECT_EQ(parse_unsigned<std::uint8_t>("256"), std::nullopt);
}

TEST(ByteOrder, LoadsStoresAndBoundedReads) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(load_le16(bytes), 0x0201u);
    EXPECT_EQ(load_le32(bytes), 0x04030201u);
    EXPECT_EQ(load_le64(bytes), 0x0807060504030201ull);
    EXPECT_EQ(load_be16(bytes), 0x0102u);
    EXPECT_EQ(load_be32(bytes), 0x01020304u);
    EXPECT_EQ(load_be64(bytes), 0x0102030405060708ull);

    std::span<const uint8_t> span(bytes);
    // Offset 4 plus 4 bytes ends exactly at the span's 8, the last place where this read fits;
    // from offset 5 it would need 9, and the result is 0, the same as for stored zeros.
    EXPECT_EQ(read_le<uint32_t>(span, 4), 0x08070605u);
    EXPECT_EQ(read_le<uint32_t>(span, 5), 0u);  // would run past the end
    EXPECT_EQ(read_le<uint16_t>(span, 9), 0u);  // starts past the end
    EXPECT_EQ(read_be<uint16_t>(span, 6), 0x0708u);

    std::vector<uint8_t> out;
    append_le<uint32_t>(out, 0x11223344u);
    append_be<uint16_t>(out, 0xaabbu);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xaa, 0xbb}));
    uint8_t buf[4];
    store_be<uint32_t>(buf, 0x01020304u);
    // Stored big-endian and loaded little-endian, the bytes come back reversed on any host.
    EXPECT_EQ(load_le32(buf), 0x04030201u);
    // Each lambda takes 64 bits and narrows them itself, so stores of three widths fit one
    // function pointer type.
    struct Store {
        void (*store)(uint8_t*, uint64_t);
        uint64_t value;
        std::vector<uint8_t> bytes;
    } stores[] = {
        {[](uint8_t* p, uint64_t v) { store_le16(p, static_cast<uint16_t>(v)); }, 0x0102, {0x02, 0x01}},
        {[](uint8_t* p, uint64_t v) { store_be16(p, static_cast<uint16_t>(v)); }, 0x0102, {0x01, 0x02}},
        {[](uint8_t* p, uint64_t v) { store_le32(p, static_cast<uint32_t>(v)); }, 0x01020304, {4, 3, 2, 1}},
        {[](uint8_t* p, uint64_t v) { store_be32(p, static_cast<uint32_t>(v)); }, 0x01020304, {1, 2, 3, 4}},
        {[](uint8_t* p, uint64_t v) { store_le64(p, v); }, 0x0102030405060708, {8, 7, 6, 5, 4, 3, 2, 1}},
        {[](uint8_t* p, uint64_t v) { store_be64(p, v); }, 0x0102030405060708, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : stores) {
        // Sized by the expected bytes, so the buffer is exactly as wide as the store under test.
        std::vector<uint8_t> out(c.bytes.size());
        c.store(out.data(), c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
    }
}

TEST(Cpu, ForcingThePortablePathHidesEveryFeature) {
    const auto probed = cpu::probed();
    cpu::force_portable(true);
    const auto forced = cpu::features();
    // Switched back before the checks, so a failed one cannot leave later tests in this process on
    // the portable path.
    cpu::force_portable(false);
    EXPECT_FALSE(forced.sse2 || forced.avx || forced.avx2 || forced.aes || forced.pclmul || forced.sha ||
                 forced.avx512bw);
    EXPECT_EQ(cpu::features().avx2, probed.avx2);
    // AVX2 needs AVX (and the OS saving YMM), whatever the cpuid bit says.
    if (probed.avx2) {
        // The probe sets avx2 only when avx is already set.
        EXPECT_TRUE(probed.avx);
    }
}

struct Err {
    int code;
};

// The error carries the odd value itself, so a caller can tell which halving failed.
std::expected<int, Err> half(int v) {
    if (v % 2) return std::unexpected(Err{v});
    return v / 2;
}

// Uses the three macro forms: one declares a variable, one only checks, one fills an existing
// variable. For 8, h is 4, the check passes and q becomes 2.
std::expected<int, Err> quarter(int v) {
    TAVRINEL_LET(h, half(v));
    TAVRINEL_TRY(half(h));
    int q = 0;
    TAVRINEL_TRY_SET(q, half(h));
    return q;
}

TEST(Try, PropagatesTheFirstError) {
    // The last field is the result on success and the error code otherwise: 7 fails at the first
    // halving with code 7, while 6 becomes 3 and fails at the second with code 3.
    struct Case {
        int in;
        bool ok;
        int value_or_code;
    } cases[] = {{8, true, 2}, {0, true, 0}, {7, false, 7}, {6, false, 3}};
    for (const auto& c : cases) {
        auto r = quarter(c.in);
        // Must stop the test on a mismatch, because the next line reads the value or the error
        // according to c.ok.
        ASSERT_EQ(r.has_value(), c.ok) << c.in;
        EXPECT_EQ(c.ok ? *r : r.error().code, c.value_or_code) << c.in;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
