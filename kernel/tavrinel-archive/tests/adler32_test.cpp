/*
 * Compares the project's Adler-32 with zlib's over seeded random data and a long run of 0xFF
 * bytes, with zlib as the reference.
 */
#include "tavrinel-archive/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;
namespace ad = tavrinel_archive::adler32;

uint32_t zlib_adler(const Bytes& data) {
    return static_cast<uint32_t>(::adler32(1, data.data(), static_cast<uInt>(data.size())));
}

// Around the reduction block, and all-0xFF input, where the sums grow fastest.
TEST(Adler32, MatchesZlibAcrossBlockBoundaries) {
    std::mt19937 rng(7);
    for (size_t size : {0u, 1u, 5551u, 5552u, 5553u, 100000u}) {
        Bytes data(size);
        // About a third of the bytes are forced to 255, which drives the sums up faster than
        // uniform data.
        for (auto& b : data) b = static_cast<uint8_t>(rng() % 3 == 0 ? 255 : rng());
        EXPECT_EQ(ad::adler32(data), zlib_adler(data)) << size;
    }
    EXPECT_EQ(ad::adler32({}), 1u);
    EXPECT_EQ(ad::adler32(Bytes(200000, 255)), zlib_adler(Bytes(200000, 255)));
}

}  // namespace TAVRINEL_FILE_LOCAL
