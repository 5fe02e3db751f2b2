#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/hashes/sha1.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-cipher/hashes/sha512.h"
#include "tavrinel-cipher/hw/sha512_avx2.h"
#include "tavrinel-cipher/hw/sha_hw.h"
#include "tavrinel-cipher/platform.h"

namespace TAVRINEL_FILE_LOCAL {

namespace platform = tavrinel_cipher::platform;

std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> out(n);
    std::mt19937 gen(seed);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

template <typename Digest>
Digest portable(Digest (*hash)(std::span<const std::uint8_t>), std::span<const std::uint8_t> data) {
    tavrinel_base::cpu::force_portable(true);
    Digest d = hash(data);
    tavrinel_base::cpu::force_portable(false);
    return d;
}

// The SHA-extension paths against the portable reference: every length
// across the padding boundaries of the first blocks, and long inputs.
TEST(ShaExtensions, AgreeWithThePortablePath) {
    if (!tavrinel_cipher::sha_hw::available())
        GTEST_SKIP() << "SKIPPED: this processor lacks the SHA extensions; only the portable path ran";
    auto data = random_bytes(1000, 7);
    for (std::size_t n = 0; n <= data.size(); ++n) {
        std::span<const std::uint8_t> prefix(data.data(), n);
        ASSERT_EQ(tavrinel_cipher::sha256::sha256(prefix), portable(tavrinel_cipher::sha256::sha256, prefix)) << n;
        ASSERT_EQ(tavrinel_cipher::sha1::sha1(prefix), portable(tavrinel_cipher::sha1::sha1, prefix)) << n;
    }
    for (std::size_t n : {std::size_t{1} << 20, (std::size_t{3} << 20) + 13}) {
        auto big = random_bytes(n, static_cast<unsigned>(n));
        EXPECT_EQ(tavrinel_cipher::sha256::sha256(big), portable(tavrinel_cipher::sha256::sha256, {big})) << n;
        EXPECT_EQ(tavrinel_cipher::sha1::sha1(big), portable(tavrinel_cipher::sha1::sha1, {big})) << n;
    }
}

// Streaming in uneven pieces reaches the block function with every count of
// whole blocks, not just one at a time.
TEST(ShaExtensions, StreamingInPiecesMatchesOneShot) {
    if (!tavrinel_cipher::sha_hw::available())
        GTEST_SKIP() << "SKIPPED: this processor lacks the SHA extensions; only the portable path ran";
    auto data = random_bytes(20000, 3);
    tavrinel_cipher::sha256::Sha256 s256;
    tavrinel_cipher::sha1::Sha1 s1;
    std::mt19937 gen(11);
    for (std::size_t at = 0; at < data.size();) {
        std::size_t n = std::min<std::size_t>(gen() % 700, data.size() - at);
        s256.update({data.data() + at, n});
        s1.update({data.data() + at, n});
        at += n;
    }
    EXPECT_EQ(s256.finish(), portable(tavrinel_cipher::sha256::sha256, {data}));
    EXPECT_EQ(s1.finish(), portable(tavrinel_cipher::sha1::sha1, {data}));
}

namespace sha512 = tavrinel_cipher::sha512;

std::array<std::uint8_t, 64> sha384(std::span<const std::uint8_t> data) {
    auto state = sha512::Sha512::new_384();
    state.update(data);
    return state.finish().bytes;
}

std::array<std::uint8_t, 64> sha512_streamed(std::span<const std::uint8_t> data) {
    sha512::Sha512 state;
    state.update(data);
    return state.finish().bytes;
}

// The vector SHA-512 path against the portable one on every length through
// the first padding boundaries (one-shot, streamed and SHA-384), and on
// inputs long enough to pass many blocks in one call.
TEST(Sha512Vector, AgreesWithThePortablePath) {
    if (!tavrinel_cipher::sha512_avx2::available())
        GTEST_SKIP() << "SKIPPED: this processor lacks AVX2 or BMI2; only the portable path ran";
    for (unsigned seed : {1u, 2u}) {
        auto data = random_bytes(300, seed);
        for (std::size_t n = 0; n <= data.size(); ++n) {
            std::span<const std::uint8_t> prefix(data.data(), n);
            ASSERT_EQ(sha512::sha512(prefix), portable(sha512::sha512, prefix)) << n;
            ASSERT_EQ(sha512_streamed(prefix), portable(sha512::sha512, prefix)) << n;
            ASSERT_EQ(sha384(prefix), portable(sha384, prefix)) << n;
        }
    }
    for (std::size_t n : {std::size_t{1} << 20, (std::size_t{3} << 20) + 13}) {
        auto big = random_bytes(n, static_cast<unsigned>(n));
        EXPECT_EQ(sha512::sha512(big), portable(sha512::sha512, {big})) << n;
    }
}

// A chain of short digests, as password hashing runs, stays on one path or
// the other from end to end; the two must land on the same value.
TEST(Sha512Vector, ChainedDigestsMatchThePortablePath) {
    if (!tavrinel_cipher::sha512_avx2::available())
        GTEST_SKIP() << "SKIPPED: this processor lacks AVX2 or BMI2; only the portable path ran";
    auto run = [] {
        std::vector<std::uint8_t> buf = random_bytes(68, 9);
        for (std::uint32_t i = 0; i < 2000; ++i) {
            buf[64] = static_cast<std::uint8_t>(i);
            auto h = sha512::sha512(buf);
            std::copy(h.begin(), h.end(), buf.begin());
        }
        return buf;
    };
    auto fast = run();
    tavrinel_base::cpu::force_portable(true);
    auto slow = run();
    tavrinel_base::cpu::force_portable(false);
    EXPECT_EQ(fast, slow);
}

TEST(Sha512Vector, ForcingThePortablePathTurnsItOff) {
    if (!tavrinel_cipher::sha512_avx2::available())
        GTEST_SKIP() << "SKIPPED: this processor lacks AVX2 or BMI2; only the portable path ran";
    tavrinel_base::cpu::force_portable(true);
    EXPECT_FALSE(tavrinel_cipher::sha512_avx2::available());
    tavrinel_base::cpu::force_portable(false);
    EXPECT_TRUE(tavrinel_cipher::sha512_avx2::available());
}

// Streaming in uneven pieces hands the block function every count of whole
// blocks, including ones read straight from the caller's buffer.
TEST(Sha512Vector, StreamingInPiecesMatchesOneShot) {
    if (!tavrinel_cipher::sha512_avx2::available())
        GTEST_SKIP() << "SKIPPED: this processor lacks AVX2 or BMI2; only the portable path ran";
    auto data = random_bytes(20000, 5);
    sha512::Sha512 state;
    std::mt19937 gen(13);
    for (std::size_t at = 0; at < data.size();) {
        std::size_t n = std::min<std::size_t>(gen() % 1400, data.size() - at);
        state.update({data.data() + at, n});
        at += n;
    }
    EXPECT_EQ(state.finish().bytes, portable(sha512::sha512, {data}));
}

}  // namespace TAVRINEL_FILE_LOCAL
