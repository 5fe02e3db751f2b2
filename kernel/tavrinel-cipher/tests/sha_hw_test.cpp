#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/hashes/sha1.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-cipher/hw/sha_hw.h"
#include "tavrinel-cipher/platform.h"

namespace {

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

}  // namespace
