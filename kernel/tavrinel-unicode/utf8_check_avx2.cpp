// The AVX2 check: each byte is classified with its predecessor by three
// table lookups on nibbles, whose AND is non-zero exactly where a two-byte
// rule is broken (a lead without its continuation, a stray continuation, an
// overlong, surrogate or too large form); the bytes two and three back tell
// where a third or fourth byte must be a continuation.
#include "tavrinel-unicode/utf8_check.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>
#include <cstdint>
#include <cstring>

namespace tavrinel_unicode::utf8_check {

namespace detail {

namespace {

#define TAVRINEL_AVX2 __attribute__((target("avx2"), always_inline)) inline

constexpr std::uint8_t TOO_SHORT = 1 << 0;   // lead, then no continuation
constexpr std::uint8_t TOO_LONG = 1 << 1;    // ASCII, then a continuation
constexpr std::uint8_t OVERLONG_3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t TOO_LARGE = 1 << 3;   // F4 90..BF, F5..FF
constexpr std::uint8_t SURROGATE = 1 << 4;   // ED A0..BF
constexpr std::uint8_t OVERLONG_2 = 1 << 5;  // C0, C1
constexpr std::uint8_t TOO_LARGE_1000 = 1 << 6;
constexpr std::uint8_t OVERLONG_4 = 1 << 6;  // F0 80..8F
constexpr std::uint8_t TWO_CONTS = 1 << 7;   // continuation, then continuation
constexpr std::uint8_t CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;

TAVRINEL_AVX2 __m256i table(std::uint8_t a0, std::uint8_t a1, std::uint8_t a2, std::uint8_t a3, std::uint8_t a4,
                            std::uint8_t a5, std::uint8_t a6, std::uint8_t a7, std::uint8_t a8, std::uint8_t a9,
                            std::uint8_t a10, std::uint8_t a11, std::uint8_t a12, std::uint8_t a13, std::uint8_t a14,
                            std::uint8_t a15) {
    return _mm256_setr_epi8(char(a0), char(a1), char(a2), char(a3), char(a4), char(a5), char(a6), char(a7), char(a8),
                            char(a9), char(a10), char(a11), char(a12), char(a13), char(a14), char(a15), char(a0),
                            char(a1), char(a2), char(a3), char(a4), char(a5), char(a6), char(a7), char(a8), char(a9),
                            char(a10), char(a11), char(a12), char(a13), char(a14), char(a15));
}

TAVRINEL_AVX2 __m256i high_nibbles(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The block shifted by n bytes, the last n bytes of the previous block first.
template <int N>
TAVRINEL_AVX2 __m256i previous(__m256i block, __m256i before) {
    return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(before, block, 0x21), 16 - N);
}

struct Tables {
    __m256i byte1_high, byte1_low, byte2_high;
};

TAVRINEL_AVX2 Tables tables() {
    return {
        table(TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG,  // 0_______
              TWO_CONTS, TWO_CONTS, TWO_CONTS, TWO_CONTS,                                      // 10______
              TOO_SHORT | OVERLONG_2,                                                          // 1100____
              TOO_SHORT,                                                                       // 1101____
              TOO_SHORT | OVERLONG_3 | SURROGATE,                                              // 1110____
              TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4),                            // 1111____
        table(CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4,                                    // ____0000
              CARRY | OVERLONG_2,                                                              // ____0001
              CARRY, CARRY,                                                                    // ____001_
              CARRY | TOO_LARGE,                                                               // ____0100
              CARRY | TOO_LARGE | TOO_LARGE_1000,                                              // ____0101
              CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
              CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
              CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000,
              CARRY | TOO_LARGE | TOO_LARGE_1000,
              CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE,  // ____1101
              CARRY | TOO_LARGE | TOO_LARGE_1000, CARRY | TOO_LARGE | TOO_LARGE_1000),
        table(TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
              TOO_SHORT,                                                                     // ________ 0_______
              TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4,  // ________ 1000____
              TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE,                    // ________ 1001____
              TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE,                     // ________ 101_____
              TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE, TOO_SHORT, TOO_SHORT, TOO_SHORT,
              TOO_SHORT),  // ________ 11______
    };
}

// Non-zero where the block, read after `before`, breaks a rule.
TAVRINEL_AVX2 __m256i errors(const Tables& t, __m256i block, __m256i before) {
    __m256i prev1 = previous<1>(block, before);
    __m256i special = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(t.byte1_high, high_nibbles(prev1)),
                         _mm256_shuffle_epi8(t.byte1_low, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(t.byte2_high, high_nibbles(block)));
    // Only a byte two back of 111_____ or three back of 1111____ reaches 0x80.
    __m256i third = _mm256_subs_epu8(previous<2>(block, before), _mm256_set1_epi8(char(0xE0 - 0x80)));
    __m256i fourth = _mm256_subs_epu8(previous<3>(block, before), _mm256_set1_epi8(char(0xF0 - 0x80)));
    __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    // TWO_CONTS is the high bit: a continuation after a continuation is an
    // error unless a lead two or three back asks for it.
    return _mm256_xor_si256(must_continue, special);
}

// Non-zero when the block ends inside a sequence the next block must finish.
TAVRINEL_AVX2 __m256i unfinished(__m256i block) {
    const __m256i limits =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    return _mm256_subs_epu8(block, limits);
}

struct State {
    __m256i before;
    __m256i error;
    __m256i pending;  // the previous block's unfinished sequence
};

TAVRINEL_AVX2 void step(const Tables& t, State& s, __m256i block) {
    if (_mm256_movemask_epi8(block) == 0) {
        s.error = _mm256_or_si256(s.error, s.pending);
        s.pending = _mm256_setzero_si256();
    } else {
        s.error = _mm256_or_si256(s.error, errors(t, block, s.before));
        s.pending = unfinished(block);
    }
    s.before = block;
}

// Bytes below 0x20 but LF, and 0x7F, in a block of ASCII only: adding one
// takes C0 to 0x01..0x20 and DEL to 0x80, all signed below 0x21.
TAVRINEL_AVX2 __m256i ascii_controls(__m256i block) {
    const __m256i below = _mm256_cmpgt_epi8(_mm256_set1_epi8(0x21), _mm256_add_epi8(block, _mm256_set1_epi8(1)));
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n')), below);
}

// An ASCII byte with LF taken last: C0 but LF to 0x00..0x1E, the rest of
// ASCII to 0x1F..0x7E, LF to 0xFF (flipping bits 1 and 3 keeps each range
// and takes LF to 0x00, which the wrapping subtraction then takes last).
TAVRINEL_AVX2 __m256i lf_last(__m256i block) {
    return _mm256_sub_epi8(_mm256_xor_si256(block, _mm256_set1_epi8('\n')), _mm256_set1_epi8(1));
}

// In any block: C0 but LF, DEL, and 0xC2, the lead byte of every C1 character.
TAVRINEL_AVX2 __m256i control_leads(__m256i block) {
    const __m256i c0 = _mm256_cmpeq_epi8(_mm256_min_epu8(block, _mm256_set1_epi8(0x1F)), block);
    const __m256i lf = _mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n'));
    const __m256i del = _mm256_cmpeq_epi8(block, _mm256_set1_epi8(0x7F));
    const __m256i c1 = _mm256_cmpeq_epi8(block, _mm256_set1_epi8(char(0xC2)));
    return _mm256_or_si256(_mm256_andnot_si256(lf, c0), _mm256_or_si256(del, c1));
}

// One block of a text of lines: its errors and the bytes that may begin a
// control character.
TAVRINEL_AVX2 void lines_step(const Tables& t, State& s, __m256i& controls, __m256i block) {
    if (_mm256_movemask_epi8(block) == 0) {
        controls = _mm256_or_si256(controls, ascii_controls(block));
        s.error = _mm256_or_si256(s.error, s.pending);
        s.pending = _mm256_setzero_si256();
    } else {
        controls = _mm256_or_si256(controls, control_leads(block));
        s.error = _mm256_or_si256(s.error, errors(t, block, s.before));
        s.pending = unfinished(block);
    }
    s.before = block;
}

}  // namespace

__attribute__((target("avx2"))) LinesCheck check_lines_avx2(std::string_view bytes) {
    const Tables t = tables();
    State s{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    __m256i controls = _mm256_setzero_si256();
    // Over pairs of ASCII blocks, the least byte as `lf_last` maps it and the
    // greatest byte: below 0x1F the one, 0x7F the other, tell a control.
    __m256i least = _mm256_set1_epi8(char(0xFF));
    __m256i greatest = _mm256_setzero_si256();
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    // Two blocks a step: a pair of ASCII only, the common case of a word
    // list, costs one test of both and one settling of the pending state.
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) {
            least = _mm256_min_epu8(least, _mm256_min_epu8(lf_last(a), lf_last(b)));
            greatest = _mm256_max_epu8(greatest, _mm256_max_epu8(a, b));
            s.error = _mm256_or_si256(s.error, s.pending);
            s.pending = _mm256_setzero_si256();
            s.before = b;
        } else {
            lines_step(t, s, controls, a);
            lines_step(t, s, controls, b);
        }
        if ((i & 4095) == 0 && !_mm256_testz_si256(s.error, s.error)) return {};
    }
    for (; i + 32 <= n; i += 32)
        lines_step(t, s, controls, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    controls = _mm256_or_si256(controls, _mm256_cmpeq_epi8(_mm256_min_epu8(least, _mm256_set1_epi8(0x1E)), least));
    controls = _mm256_or_si256(controls, _mm256_cmpeq_epi8(greatest, _mm256_set1_epi8(0x7F)));
    // Zero padding would read as control bytes, so the rest is tested on its own.
    alignas(32) char last[32] = {};
    if (n > i) std::memcpy(last, p + i, n - i);
    const __m256i block = _mm256_load_si256(reinterpret_cast<const __m256i*>(last));
    const auto filled = static_cast<std::uint32_t>((std::uint64_t{1} << (n - i)) - 1);
    const bool tail_controls = (static_cast<std::uint32_t>(_mm256_movemask_epi8(control_leads(block))) & filled) != 0;
    step(t, s, block);
    return {static_cast<bool>(_mm256_testz_si256(s.error, s.error)),
            tail_controls || !_mm256_testz_si256(controls, controls)};
}

__attribute__((target("avx2"))) bool valid_avx2(std::string_view bytes) {
    const Tables t = tables();
    State s{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        step(t, s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
        // A damaged document stops early; testing every step would cost.
        if ((i & 4095) == 0 && !_mm256_testz_si256(s.error, s.error)) return false;
    }
    // The rest padded with zeros: ASCII, which ends any unfinished sequence,
    // also one the last whole block left.
    alignas(32) char last[32] = {};
    if (n > i) std::memcpy(last, p + i, n - i);
    step(t, s, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
    return _mm256_testz_si256(s.error, s.error);
}

}  // namespace detail

}  // namespace tavrinel_unicode::utf8_check

#endif
