/*
 * Checks the results of byte comparison, wiping and random filling. The random tests either use
 * the default source or replace it through a guard object that puts the default back at the end of
 * the test. The injected source reads its pattern from a global, which has to be set before the
 * fill.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/platform.h"
#include "tavrinel-cipher/rng.h"

namespace ct = tavrinel_cipher::ct;
namespace rng = tavrinel_cipher::rng;
namespace platform = tavrinel_cipher::platform;
using cipher_test::Bytes;

namespace TAVRINEL_FILE_LOCAL {

struct EqCase {
    std::string_view name;
    Bytes a;
    Bytes b;
    bool equal;
};

class CtEq : public testing::TestWithParam<EqCase> {};

TEST_P(CtEq, ComparesWholeSequences) {
    const auto& c = GetParam();
    EXPECT_EQ(ct::eq(c.a, c.b), c.equal) << c.name;
}

// Differs from Bytes(n, 0x5A) in the lowest bit of one byte, the smallest change a comparison
// could miss. The index must be below n.
Bytes with_change(std::size_t n, std::size_t at) {
    Bytes b(n, 0x5A);
    b[at] ^= 0x01;
    return b;
}

// The 71 bytes split as 32 + 32 + 4 + 3, so offsets 31, 63, 67 and 70 are each the last byte of a
// stretch, where a wrong loop bound would show.
INSTANTIATE_TEST_SUITE_P(Cases, CtEq,
                         testing::Values(EqCase{"both empty", {}, {}, true},
                                         EqCase{"prefix is not equal", Bytes(4, 1), Bytes(5, 1), false},
                                         EqCase{"empty against one byte", {}, Bytes(1, 0), false},
                                         // Differences in the 32-byte, 4-byte and single-byte stretches.
                                         EqCase{"same 71 bytes", Bytes(71, 0x5A), Bytes(71, 0x5A), true},
                                         EqCase{"differs at 0", Bytes(71, 0x5A), with_change(71, 0), false},
                                         EqCase{"differs at 31", Bytes(71, 0x5A), with_change(71, 31), false},
                                         EqCase{"differs at 63", Bytes(71, 0x5A), with_change(71, 63), false},
                                         EqCase{"differs at 67", Bytes(71, 0x5A), with_change(71, 67), false},
                                         EqCase{"differs at 70", Bytes(71, 0x5A), with_change(71, 70), false},
                                         EqCase{"top bit only", Bytes{0x00}, Bytes{0x80}, false}));

TEST(CtWipe, ZeroesEveryByte) {
    Bytes secret(100, 0xEE);
    ct::wipe(secret);
    EXPECT_EQ(secret, Bytes(100, 0));
}

// Must not be empty when inject_bytes fills a non-empty span, because the index is taken modulo
// its size.
Bytes injected;
bool inject_bytes(std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = injected[i % injected.size()];
    return true;
}
bool inject_failure(std::span<std::uint8_t>) {
    return false;
}

// Resetting in the destructor also covers a test that leaves early through a failed ASSERT. It
// resets to nullptr, not to the source set before, so guards must not be nested.
class RandomSourceGuard {
  public:
    explicit RandomSourceGuard(platform::RandomSource s) { platform::set_random_source(s); }
    ~RandomSourceGuard() { platform::set_random_source(nullptr); }
};

TEST(Rng, FillsLargeRequestsCompletely) {
    // getrandom returns short counts above 256 bytes; all of it must be filled.
    Bytes a(1 << 20, 0), b(1 << 20, 0);
    ASSERT_TRUE(rng::fill(a));
    ASSERT_TRUE(rng::fill(b));
    EXPECT_NE(a, b);
    // The buffers start as zeros, so an unfilled tail would count 64 here. Random bytes give about
    // 64 / 256, or 0.25, zeros on average, which makes ten a generous limit.
    std::size_t zeros_at_end = 0;
    for (std::size_t i = a.size() - 64; i < a.size(); ++i) zeros_at_end += a[i] == 0;
    EXPECT_LT(zeros_at_end, 10u);
}

TEST(Rng, InjectedBytesAreDelivered) {
    injected = {1, 2, 3};
    RandomSourceGuard guard(inject_bytes);
    Bytes out(5);
    ASSERT_TRUE(rng::fill(out));
    // Five bytes from a pattern of three wrap round after index 2, giving 1, 2, 3, 1, 2.
    EXPECT_EQ(out, (Bytes{1, 2, 3, 1, 2}));
}

TEST(Rng, InjectedFailureIsRandomError) {
    RandomSourceGuard guard(inject_failure);
    Bytes out(16);
    auto result = rng::fill(out);
    ASSERT_FALSE(result);
    // The text is compared exactly, in both languages, so a change of wording has to be made here
    // too.
    EXPECT_EQ(result.error().display(), "генератор случайных чисел ОС недоступен / OS random generator unavailable");
    EXPECT_EQ(result.error().debug(), "RandomError");
}

TEST(Rng, EmptyRequestSucceeds) {
    Bytes out;
    EXPECT_TRUE(rng::fill(out));
}

}  // namespace TAVRINEL_FILE_LOCAL
