// The AES-NI and PCLMULQDQ kernels. hw.cpp includes this twice, inside two
// namespaces, with TAVRINEL_HW_TARGET naming the instruction sets: once for
// SSE encodings and once for the three-operand AVX encodings, which need
// fewer register copies. Not a public header.

// Interleaving eight independent blocks hides the latency of AESENC.
constexpr std::size_t lanes = 8;

// GHASH blocks are big-endian while registers are little-endian, so all 16 bytes are reversed.
TAVRINEL_HW_TARGET inline __m128i byte_swap(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// Unreduced 256-bit carry-less product, Karatsuba: three multiplications.
struct Wide {
    // The value is lo + mid * 2^64 + hi * 2^128, with + meaning XOR; mid overlaps the upper half
    // of lo and the lower half of hi until reduce() merges it.
    __m128i lo, mid, hi;
};

TAVRINEL_HW_TARGET inline Wide clmul(__m128i a, __m128i b) {
    __m128i lo = _mm_clmulepi64_si128(a, b, 0x00);
    __m128i hi = _mm_clmulepi64_si128(a, b, 0x11);
    // 0x4E swaps the two 64-bit halves, so the low half of am becomes a.lo ^ a.hi.
    __m128i am = _mm_xor_si128(a, _mm_shuffle_epi32(a, 0x4E));
    __m128i bm = _mm_xor_si128(b, _mm_shuffle_epi32(b, 0x4E));
    __m128i mid = _mm_clmulepi64_si128(am, bm, 0x00);
    // The product of the half sums also contains lo and hi; XORing both out leaves just the two
    // cross products.
    return {lo, _mm_xor_si128(mid, _mm_xor_si128(lo, hi)), hi};
}

// Reduction is linear over XOR, so products can be summed first and reduced once.
TAVRINEL_HW_TARGET inline Wide add(Wide a, Wide b) {
    return {_mm_xor_si128(a.lo, b.lo), _mm_xor_si128(a.mid, b.mid), _mm_xor_si128(a.hi, b.hi)};
}

// Reduces modulo the GCM polynomial in its bit-reflected form: shift the
// 256-bit product left by one, then fold the low half into the high half.
TAVRINEL_HW_TARGET inline __m128i reduce(Wide w) {
    __m128i lo = _mm_xor_si128(w.lo, _mm_slli_si128(w.mid, 8));
    __m128i hi = _mm_xor_si128(w.hi, _mm_srli_si128(w.mid, 8));
    // SSE has no 128-bit bit shift, so the top bit of each 32-bit lane is saved here and moved up
    // one lane below. The product of two 128-bit values has only 255 bits, so the shift by one
    // loses nothing.
    __m128i c1 = _mm_srli_epi32(lo, 31);
    __m128i c2 = _mm_srli_epi32(hi, 31);
    lo = _mm_slli_epi32(lo, 1);
    hi = _mm_slli_epi32(hi, 1);
    // The top bit of lo crosses into the lowest lane of hi.
    __m128i carry_out = _mm_srli_si128(c1, 12);
    c2 = _mm_slli_si128(c2, 4);
    c1 = _mm_slli_si128(c1, 4);
    lo = _mm_or_si128(lo, c1);
    hi = _mm_or_si128(_mm_or_si128(hi, c2), carry_out);
    // First phase of the fold: the left shifts 31, 30 and 25 produce the bits that the right
    // shifts 1, 2 and 7 of the second phase push across a lane boundary.
    __m128i t = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi32(lo, 31), _mm_slli_epi32(lo, 30)), _mm_slli_epi32(lo, 25));
    // Three lanes of t belong to the second phase and wait here; the remaining lane goes into the
    // top of lo before lo is shifted again.
    __m128i t_hi = _mm_srli_si128(t, 4);
    lo = _mm_xor_si128(lo, _mm_slli_si128(t, 12));
    __m128i r = _mm_xor_si128(_mm_xor_si128(_mm_srli_epi32(lo, 1), _mm_srli_epi32(lo, 2)), _mm_srli_epi32(lo, 7));
    r = _mm_xor_si128(_mm_xor_si128(r, t_hi), lo);
    return _mm_xor_si128(hi, r);
}

TAVRINEL_HW_TARGET inline __m128i gfmul(__m128i a, __m128i b) {
    return reduce(clmul(a, b));
}

TAVRINEL_HW_TARGET inline __m128i load_block(const std::uint8_t* p) {
    return byte_swap(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Encrypts each block separately in place. The eight-block loop is followed by single blocks, so
// 19 blocks run as 8, 8 and three singles; a count of zero writes nothing.
TAVRINEL_HW_TARGET inline void encrypt(const aes::RoundKeys& round_keys, std::uint8_t* blocks, std::size_t count) {
    __m128i k[aes::rounds + 1];
    for (std::size_t r = 0; r <= aes::rounds; ++r)
        k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(round_keys[r].data()));
    auto* p = reinterpret_cast<__m128i*>(blocks);
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        __m128i b[lanes];
        for (std::size_t j = 0; j < lanes; ++j) b[j] = _mm_xor_si128(_mm_loadu_si128(p + i + j), k[0]);
        for (std::size_t r = 1; r < aes::rounds; ++r)
            for (std::size_t j = 0; j < lanes; ++j) b[j] = _mm_aesenc_si128(b[j], k[r]);
        for (std::size_t j = 0; j < lanes; ++j) _mm_storeu_si128(p + i + j, _mm_aesenclast_si128(b[j], k[aes::rounds]));
    }
    for (; i < count; ++i) {
        __m128i b = _mm_xor_si128(_mm_loadu_si128(p + i), k[0]);
        for (std::size_t r = 1; r < aes::rounds; ++r) b = _mm_aesenc_si128(b, k[r]);
        _mm_storeu_si128(p + i, _mm_aesenclast_si128(b, k[aes::rounds]));
    }
    for (auto& key : k) key = _mm_setzero_si128();
    // The empty asm claims to read the array, which stops the compiler from dropping the zeroing
    // as a dead store.
    asm volatile("" : : "r"(k) : "memory");
}

TAVRINEL_HW_TARGET inline U128 ghash(U128 h, U128 running, std::span<const std::uint8_t> data) {
    __m128i hk = _mm_set_epi64x(static_cast<long long>(h.hi), static_cast<long long>(h.lo));
    __m128i y = _mm_set_epi64x(static_cast<long long>(running.hi), static_cast<long long>(running.lo));
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    // The powers of H cost three multiplications, so they are computed only when at least one
    // group of four blocks will use them.
    if (n >= 64) {
        __m128i h2 = gfmul(hk, hk);
        __m128i h3 = gfmul(h2, hk);
        __m128i h4 = gfmul(h3, hk);
        for (; n >= 64; n -= 64, p += 64) {
            // Unrolling four steps of y = (y ^ block) * H gives (y ^ b0)H^4 ^ b1 H^3 ^ b2 H^2 ^ b3
            // H, so only the first block takes in y and one reduction serves all four.
            Wide sum = clmul(_mm_xor_si128(y, load_block(p)), h4);
            sum = add(sum, clmul(load_block(p + 16), h3));
            sum = add(sum, clmul(load_block(p + 32), h2));
            sum = add(sum, clmul(load_block(p + 48), hk));
            y = reduce(sum);
        }
    }
    // An input of 100 bytes takes one group of 64, two blocks here, and a last block of 4 bytes
    // plus 12 zeros.
    for (; n >= 16; n -= 16, p += 16) y = gfmul(_mm_xor_si128(y, load_block(p)), hk);
    if (n > 0) {
        alignas(16) std::uint8_t last[16] = {};
        for (std::size_t i = 0; i < n; ++i) last[i] = p[i];
        y = gfmul(_mm_xor_si128(y, load_block(last)), hk);
    }
    U128 out;
    out.lo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(y));
    out.hi = static_cast<std::uint64_t>(_mm_extract_epi64(y, 1));
    return out;
}

// Eight blocks per step: one reduction per 128 bytes of GHASH.
constexpr std::size_t STITCHED_BLOCKS = 8;

TAVRINEL_HW_TARGET inline __m128i counter_block(__m128i base, std::uint32_t counter) {
    // The counter sits big-endian in bytes 12..15, which is lane 3, hence the byte swap: counter 2
    // is stored as 00 00 00 02. The nonce bytes in base stay untouched.
    return _mm_insert_epi32(base, static_cast<int>(__builtin_bswap32(counter)), 3);
}

TAVRINEL_HW_TARGET inline __m128i encrypt_one(const __m128i* k, __m128i b) {
    b = _mm_xor_si128(b, k[0]);
    for (std::size_t r = 1; r < aes::rounds; ++r) b = _mm_aesenc_si128(b, k[r]);
    return _mm_aesenclast_si128(b, k[aes::rounds]);
}

// Folds eight byte-swapped cipher blocks into y. The oldest block is multiplied by the highest
// power: c[0] by powers[7] = H^8 and c[7] by powers[0] = H.
TAVRINEL_HW_TARGET inline __m128i fold8(__m128i y, const __m128i* c, const __m128i* powers) {
    Wide sum = clmul(_mm_xor_si128(y, c[0]), powers[7]);
    for (std::size_t j = 1; j < STITCHED_BLOCKS; ++j) sum = add(sum, clmul(c[j], powers[7 - j]));
    return reduce(sum);
}

// Cipher text exists only after a step's last round, so its hashing trails by one step. For 300
// bytes, the second 128-byte step folds the first, the code after the loop folds the second, and
// two single blocks and a 12-byte tail remain.
TAVRINEL_HW_TARGET inline U128 encrypt_and_ghash(const aes::RoundKeys& round_keys, U128 h, const std::uint8_t* nonce,
                                                 std::uint32_t first_counter, std::span<std::uint8_t> data,
                                                 U128 running) {
    __m128i k[aes::rounds + 1];
    for (std::size_t r = 0; r <= aes::rounds; ++r)
        k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(round_keys[r].data()));
    __m128i hk = _mm_set_epi64x(static_cast<long long>(h.hi), static_cast<long long>(h.lo));
    __m128i y = _mm_set_epi64x(static_cast<long long>(running.hi), static_cast<long long>(running.lo));
    // powers[i] = H^(i+1)
    __m128i powers[STITCHED_BLOCKS];
    powers[0] = hk;
    for (std::size_t i = 1; i < STITCHED_BLOCKS; ++i) powers[i] = gfmul(powers[i - 1], hk);
    alignas(16) std::uint8_t base_bytes[16] = {};
    for (std::size_t i = 0; i < 12; ++i) base_bytes[i] = nonce[i];
    const __m128i base = _mm_load_si128(reinterpret_cast<const __m128i*>(base_bytes));
    std::uint32_t counter = first_counter;

    std::uint8_t* p = data.data();
    std::size_t n = data.size();
    __m128i previous[STITCHED_BLOCKS];
    bool pending = false;
    for (; n >= STITCHED_BLOCKS * 16; n -= STITCHED_BLOCKS * 16, p += STITCHED_BLOCKS * 16) {
        __m128i b[STITCHED_BLOCKS];
        for (std::size_t j = 0; j < STITCHED_BLOCKS; ++j)
            b[j] = _mm_xor_si128(counter_block(base, counter + static_cast<std::uint32_t>(j)), k[0]);
        // The 32-bit counter wraps to zero without carrying into the nonce, as GCM's counter does.
        counter += STITCHED_BLOCKS;
        // The previous step's cipher text is hashed while these blocks encrypt.
        if (pending) y = fold8(y, previous, powers);
        for (std::size_t r = 1; r < aes::rounds; ++r)
            for (std::size_t j = 0; j < STITCHED_BLOCKS; ++j) b[j] = _mm_aesenc_si128(b[j], k[r]);
        auto* io = reinterpret_cast<__m128i*>(p);
        for (std::size_t j = 0; j < STITCHED_BLOCKS; ++j) {
            // The data is loaded before the store replaces it, and the XOR result goes both to
            // memory and to the hash.
            __m128i c = _mm_xor_si128(_mm_aesenclast_si128(b[j], k[aes::rounds]), _mm_loadu_si128(io + j));
            _mm_storeu_si128(io + j, c);
            previous[j] = byte_swap(c);
        }
        pending = true;
    }
    // The last step's blocks must enter y before any later block, because GHASH depends on order.
    if (pending) y = fold8(y, previous, powers);
    for (; n >= 16; n -= 16, p += 16) {
        auto* io = reinterpret_cast<__m128i*>(p);
        __m128i c = _mm_xor_si128(encrypt_one(k, counter_block(base, counter++)), _mm_loadu_si128(io));
        _mm_storeu_si128(io, c);
        y = gfmul(_mm_xor_si128(y, byte_swap(c)), hk);
    }
    if (n > 0) {
        alignas(16) std::uint8_t stream[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(stream), encrypt_one(k, counter_block(base, counter)));
        alignas(16) std::uint8_t last[16] = {};
        // Only the n real bytes are encrypted and copied; the rest of last stays zero, so unused
        // key stream never reaches the hash.
        for (std::size_t i = 0; i < n; ++i) last[i] = p[i] = static_cast<std::uint8_t>(p[i] ^ stream[i]);
        y = gfmul(_mm_xor_si128(y, load_block(last)), hk);
        for (auto& s : stream) s = 0;
        // The leftover key stream is erased behind the same kind of barrier as the keys.
        asm volatile("" : : "r"(stream) : "memory");
    }
    for (auto& key : k) key = _mm_setzero_si128();
    asm volatile("" : : "r"(k) : "memory");
    U128 out;
    out.lo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(y));
    out.hi = static_cast<std::uint64_t>(_mm_extract_epi64(y, 1));
    return out;
}
