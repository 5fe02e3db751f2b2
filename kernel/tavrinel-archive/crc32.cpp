/*
 * Computes a CRC-32 by sending the bulk of a long input through the carry-less-multiply folder and
 * the rest, or the whole of a short one, through the table loop. Both work on the inverted
 * register, so the public functions invert on entry and on return, and the state passes from one
 * path to the other unchanged.
 */
#include "tavrinel-archive/crc32.h"

#include "tavrinel-archive/crc32_table.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/cpu.h"

#include <bit>
#include <cstring>

namespace tavrinel_archive::crc32 {

namespace {

// Below this many bytes the folding set-up costs more than it saves.
constexpr size_t PCLMUL_THRESHOLD = 128;

using tavrinel_base::load_le32;

uint32_t slice_by_16(uint32_t state, const uint8_t* p, size_t n) {
    const auto& t = SLICE_TABLES;
    while (n >= 16) {
        // Only the first word takes the old register. Byte 0 uses table 15 because 15 more bytes
        // follow it in the block; byte 15 uses table 0.
        uint32_t a = load_le32(p) ^ state;
        uint32_t b = load_le32(p + 4);
        uint32_t c = load_le32(p + 8);
        uint32_t d = load_le32(p + 12);
        state = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^ t[11][b & 0xFF] ^
                t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^ t[7][c & 0xFF] ^
                t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^ t[3][d & 0xFF] ^
                t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        p += 16;
        n -= 16;
    }
    while (n--) state = t[0][(state ^ *p++) & 0xFF] ^ (state >> 8);
    return state;
}

const bool USE_PCLMUL = tavrinel_base::cpu::features().pclmul && tavrinel_base::cpu::features().sse41;

}  // namespace

uint32_t update_portable(uint32_t crc, std::span<const uint8_t> data) {
    return ~slice_by_16(~crc, data.data(), data.size());
}

uint32_t update(uint32_t crc, std::span<const uint8_t> data) {
    uint32_t state = ~crc;
    const uint8_t* p = data.data();
    size_t n = data.size();
    if (USE_PCLMUL && n >= PCLMUL_THRESHOLD) {
        // Rounds down to the multiple of 16 the folder needs: 200 bytes give 192 to fold and 8 for
        // the tables.
        size_t bulk = n & ~size_t{15};
        state = detail::fold_pclmul(state, p, bulk);
        p += bulk;
        n -= bulk;
    }
    return ~slice_by_16(state, p, n);
}

uint32_t crc32(std::span<const uint8_t> data) {
    return update(0, data);
}

}  // namespace tavrinel_archive::crc32
