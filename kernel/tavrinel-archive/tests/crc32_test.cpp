/*
 * Checks the one-shot, continued and portable CRC-32 routines against fixed values and against
 * zlib's result for the same bytes. Inputs come from seeded generators, so a failing offset,
 * length or cut can be reproduced.
 */
#include "tavrinel-archive/crc32.h"

#include "corpus.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace archive_test;
namespace crc = tavrinel_archive::crc32;

uint32_t zlib_crc(const uint8_t* p, size_t n) {
    return static_cast<uint32_t>(::crc32(0, p, static_cast<uInt>(n)));
}

TEST(Crc32, CheckValues) {
    EXPECT_EQ(crc::crc32({}), 0u);
    EXPECT_EQ(crc::crc32(bytes_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc::crc32(bytes_of("a")), 0xE8B7BE43u);
}

// Every length around the fast path's block sizes and thresholds, at every
// alignment, against zlib; the portable path alone must agree too.
TEST(Crc32, MatchesZlibAtEveryLengthAndAlignment) {
    // The 64 spare bytes keep shifted spans inside the buffer: the furthest ends at 3 + 4096 =
    // 4099 of 4160.
    Bytes data = random_corpus(4096 + 64);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t len = 0; len <= 600; ++len) {
            std::span<const uint8_t> s(data.data() + offset, len);
            uint32_t want = zlib_crc(s.data(), s.size());
            ASSERT_EQ(crc::crc32(s), want) << "offset " << offset << " len " << len;
            // Starting from 0, the CRC of no bytes, makes the update equal to a one-shot CRC.
            ASSERT_EQ(crc::update_portable(0, s), want) << "offset " << offset << " len " << len;
        }
    }
    for (size_t len : {4096u, 4000u, 4095u, 1025u}) {
        std::span<const uint8_t> s(data.data() + 3, len);
        EXPECT_EQ(crc::crc32(s), zlib_crc(s.data(), s.size()));
    }
}

TEST(Crc32, UpdateContinuesAcrossPieces) {
    Bytes data = text_corpus(100000);
    uint32_t want = zlib_crc(data.data(), data.size());
    // Cuts at 0 and 100000 leave the first or second piece empty, which must not change the
    // result.
    for (size_t cut : {0u, 1u, 63u, 64u, 1000u, 99999u, 100000u}) {
        std::span<const uint8_t> all(data);
        uint32_t c = crc::update(crc::crc32(all.first(cut)), all.subspan(cut));
        EXPECT_EQ(c, want) << cut;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
