/*
 * Checks the exchange of red and blue byte for byte, first against a pattern written by hand and
 * then between implementations. The portable result is the reference: a process-wide switch forces
 * it, then is turned off again before the faster or streaming version runs on the same input. That
 * order matters, as a switch left on would compare the portable code with itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "tavrinel-base/cpu.h"
#include "tavrinel-platform/x11/present.h"

namespace TAVRINEL_FILE_LOCAL {

std::vector<std::uint8_t> swapped(const std::vector<std::uint8_t>& rgba) {
    // The filler makes a byte that the swap did not write stand out instead of passing as zero.
    std::vector<std::uint8_t> out(rgba.size(), 0xee);
    tavrinel_platform::x11::swap_red_blue(rgba, out);
    return out;
}

TEST(X11Present, SwapTurnsRgbaIntoBgraAndKeepsATail) {
    // Ten bytes are two pixels and a tail: 1 2 3 4 becomes 3 2 1 4 with alpha in place, and the
    // last two bytes are copied unchanged.
    EXPECT_EQ(swapped({1, 2, 3, 4, 10, 20, 30, 40, 7, 8}),
              (std::vector<std::uint8_t>{3, 2, 1, 4, 30, 20, 10, 40, 7, 8}));
}

TEST(X11Present, FastSwapMatchesThePortableOne) {
    // Lengths around the eight-pixel step, with a tail that is no pixel.
    for (std::size_t bytes : {0u, 4u, 28u, 32u, 36u, 64u, 100u, 1027u}) {
        std::vector<std::uint8_t> rgba(bytes);
        // 37 is odd, so the values repeat only after 256 bytes; red and blue of one pixel differ,
        // which makes a missed swap visible.
        for (std::size_t i = 0; i < bytes; ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + 5);
        tavrinel_base::cpu::force_portable(true);
        const auto portable = swapped(rgba);
        tavrinel_base::cpu::force_portable(false);
        EXPECT_EQ(swapped(rgba), portable) << bytes;
        // Ties the reference itself to the input. The bound leaves out an incomplete last pixel:
        // of 1027 bytes, three belong to none.
        for (std::size_t p = 0; p + 4 <= bytes; p += 4) {
            ASSERT_EQ(portable[p], rgba[p + 2]);
            ASSERT_EQ(portable[p + 2], rgba[p]);
        }
    }
}

TEST(X11Present, StreamingSwapMatchesThePortableOneAtAnyAlignment) {
    // The destination starts off the 32-byte boundary by whole pixels and by
    // bytes no pixel step can mend; the guard around it must stay untouched.
    constexpr std::size_t guard = 64;
    for (std::size_t bytes : {0u, 4u, 28u, 32u, 36u, 64u, 100u, 1027u, 4096u}) {
        std::vector<std::uint8_t> rgba(bytes);
        for (std::size_t i = 0; i < bytes; ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + 5);
        tavrinel_base::cpu::force_portable(true);
        const auto portable = swapped(rgba);
        tavrinel_base::cpu::force_portable(false);
        for (std::size_t offset : {0u, 1u, 2u, 4u, 8u, 12u, 16u, 20u, 24u, 28u, 30u}) {
            // Room for the largest case: 64 + 30 + 4096 = 4190 of 4256 bytes, which leaves 66
            // behind it, still a full guard. A longer length or a larger offset needs a larger
            // array.
            alignas(32) static std::uint8_t area[guard + 32 + 4096 + guard];
            // The array is static and shared by all rounds, so the guard has to be refilled or
            // traces of the previous round would fail the checks.
            std::fill(std::begin(area), std::end(area), 0xee);
            std::uint8_t* dst = area + guard + offset;
            tavrinel_platform::x11::swap_red_blue_streaming(rgba, {dst, bytes});
            EXPECT_EQ(std::vector<std::uint8_t>(dst, dst + bytes), portable) << bytes << " at " << offset;
            EXPECT_TRUE(std::all_of(area, dst, [](std::uint8_t b) { return b == 0xee; })) << bytes << " at " << offset;
            EXPECT_TRUE(std::all_of(dst + bytes, std::end(area), [](std::uint8_t b) { return b == 0xee; }))
                << bytes << " at " << offset;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
