/*
 * Pins the built-in sRGB profile as a whole by its hash, then field by field, then through the
 * desc, xyz and trc builders on their own. A changed byte fails PinnedBytes, and the other tests
 * help to tell which field it belongs to. The offsets follow the ICC layout: a 128-byte header,
 * the tag count at 128, 12-byte tag entries from 132 and, after nine of them, tag data from 240.
 * Numbers are read as big-endian.
 */
#include "tavrinel-pdf/icc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-cipher/hashes/sha256.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
using tavrinel_base::read_be;
namespace icc = tavrinel_pdf::icc;

// Also what an independent script written from the table of tags gives.
constexpr const char* PROFILE_SHA256 = "e28b3b9ed37213e1badbcf3eb407812f5b7af0d77e287a1ec4ad70dccbbd093a";

TEST(SrgbProfile, PinnedBytes) {
    const auto profile = icc::srgb_profile();
    ASSERT_EQ(profile.size(), 2536u);
    EXPECT_EQ(read_be<std::uint32_t>(profile, 0), 2536u);
    // Two calls must agree, so nothing that varies, such as the current time, may enter the bytes.
    EXPECT_EQ(profile, icc::srgb_profile());
    EXPECT_EQ(hex_of(tavrinel_cipher::sha256::sha256(profile)), PROFILE_SHA256);
}

TEST(SrgbProfile, Header) {
    const auto p = icc::srgb_profile();
    auto tag4 = [&](std::size_t at) { return std::string(p.begin() + at, p.begin() + at + 4); };
    EXPECT_EQ(read_be<std::uint32_t>(p, 8), 0x02100000u);
    EXPECT_EQ(tag4(12), "mntr");
    EXPECT_EQ(tag4(16), "RGB ");
    EXPECT_EQ(tag4(20), "XYZ ");
    // The creation date is six 16-bit numbers from year to second, fixed so that the hash stays
    // the same.
    const std::uint16_t date[] = {2026, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(read_be<std::uint16_t>(p, 24 + 2 * i), date[i]);
    EXPECT_EQ(tag4(36), "acsp");
    EXPECT_EQ(read_be<std::uint32_t>(p, 64), 0u);
    EXPECT_EQ(read_be<std::uint32_t>(p, 68), 0x0000F6D6u);
    EXPECT_EQ(read_be<std::uint32_t>(p, 72), 0x00010000u);
    EXPECT_EQ(read_be<std::uint32_t>(p, 76), 0x0000D32Du);
    for (std::size_t at : {4, 40, 44, 48, 52, 56, 60, 80}) EXPECT_EQ(read_be<std::uint32_t>(p, at), 0u) << at;
    for (std::size_t at = 84; at < 128; ++at) EXPECT_EQ(p[at], 0) << at;
    // The illuminant is the white point tag's value.
    const std::size_t wtpt = read_be<std::uint32_t>(p, 132 + 2 * 12 + 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read_be<std::uint32_t>(p, wtpt + 8 + 4 * i), read_be<std::uint32_t>(p, 68 + 4 * i));
}

TEST(SrgbProfile, TagTable) {
    const auto p = icc::srgb_profile();
    EXPECT_EQ(read_be<std::uint32_t>(p, 128), 9u);
    // Tag data starts on multiples of four: 240 + 118 = 358 goes to 360, and 360 + 33 = 393 to
    // 396. The three tone curves point at one shared block, which ends at 476 + 2060 = 2536, the
    // file size.
    const struct {
        const char* signature;
        std::uint32_t offset, size;
        const char* type;
    } tags[] = {
        {"desc", 240, 118, "desc"},  {"cprt", 360, 33, "text"},   {"wtpt", 396, 20, "XYZ "},
        {"rXYZ", 416, 20, "XYZ "},   {"gXYZ", 436, 20, "XYZ "},   {"bXYZ", 456, 20, "XYZ "},
        {"rTRC", 476, 2060, "curv"}, {"gTRC", 476, 2060, "curv"}, {"bTRC", 476, 2060, "curv"},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        const std::size_t at = 132 + 12 * i;
        EXPECT_EQ(std::string(p.begin() + at, p.begin() + at + 4), tags[i].signature);
        EXPECT_EQ(read_be<std::uint32_t>(p, at + 4), tags[i].offset) << tags[i].signature;
        EXPECT_EQ(read_be<std::uint32_t>(p, at + 8), tags[i].size) << tags[i].signature;
        const std::size_t o = tags[i].offset;
        EXPECT_EQ(std::string(p.begin() + o, p.begin() + o + 4), tags[i].type);
    }
    // The text follows the 8 bytes of type and reserved word: 24 characters from 368 and a closing
    // zero at 392, 33 bytes in all.
    EXPECT_EQ(std::string(p.begin() + 368, p.begin() + 392), "No copyright, use freely");
    EXPECT_EQ(p[392], 0);
}

TEST(SrgbProfile, DescriptionTag) {
    const auto d = icc::desc();
    ASSERT_EQ(d.size(), 118u);
    // The count includes the closing zero: 27 characters and one more.
    EXPECT_EQ(read_be<std::uint32_t>(d, 8), 28u);
    EXPECT_EQ(std::string(d.begin() + 12, d.begin() + 39), "sRGB IEC61966-2.1 (Quobrix)");
    for (std::size_t i = 39; i < d.size(); ++i) EXPECT_EQ(d[i], 0) << i;
}

TEST(SrgbProfile, StoredXyzValues) {
    // Values are stored as signed 16.16 fixed point: 0.9642 * 65536 = 63189.8 rounds to 63190,
    // 0xF6D6. Exact halves round away from zero, so half a unit gives 1 and minus half a unit
    // gives -1.
    const struct {
        double x, y, z;
        std::uint32_t stored[3];
    } cases[] = {
        {0.9642, 1.0, 0.8249, {0x0000F6D6, 0x00010000, 0x0000D32D}},
        {0.43607, 0.22249, 0.01392, {0x00006FA2, 0x000038F5, 0x00000390}},
        {0.38515, 0.71687, 0.09708, {0x00006299, 0x0000B785, 0x000018DA}},
        {0.14307, 0.06061, 0.7141, {0x000024A0, 0x00000F84, 0x0000B6CF}},
        // Negative values are two's complement; beyond the range saturates; NaN is 0.
        {-1.0, 1e12, std::nan(""), {0xFFFF0000, 0x7FFFFFFF, 0}},
        {-1e12, 0.5 / 65536, -0.5 / 65536, {0x80000000, 1, 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        const auto tag = icc::xyz(c.x, c.y, c.z);
        ASSERT_EQ(tag.size(), 20u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(read_be<std::uint32_t>(tag, 8 + 4 * i), c.stored[i]) << c.x << " " << i;
    }
}

TEST(SrgbProfile, ToneCurveCheckValues) {
    const auto curve = icc::trc();
    // 12 bytes before the entries and 1024 entries of two bytes make 2060.
    ASSERT_EQ(curve.size(), 2060u);
    EXPECT_EQ(read_be<std::uint32_t>(curve, 8), 1024u);
    // Entry j is the sRGB curve at j / 1023, scaled to 65535. Entries 41 and 42 lie on either side
    // of the join at 0.04045: 41 / 1023 = 0.04008 is still on the straight part, and 0.04106 is
    // already on the power curve.
    const struct {
        std::size_t j;
        std::uint16_t value;
    } cases[] = {{0, 0},     {1, 5},       {10, 50},     {41, 203},     {42, 208},
                 {100, 634}, {512, 14057}, {768, 34318}, {1022, 65389}, {1023, 65535}};
    for (const auto& c : cases) EXPECT_EQ(read_be<std::uint16_t>(curve, 12 + 2 * c.j), c.value) << c.j;
}

}  // namespace TAVRINEL_FILE_LOCAL
