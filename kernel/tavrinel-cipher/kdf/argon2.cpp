/*
 * Derives a tag from a password by filling a large matrix of 1024-byte blocks and hashing what its
 * last column folds down to. argon2id hashes the parameters and inputs into a 64-byte seed,
 * expands that through h_prime into the first two columns of each lane, and runs fill_segment by
 * pass, slice and lane. Each new block combines its predecessor with a reference block picked by
 * reference_column, using a fill function chosen once per call. The lanes' last blocks are then
 * XORed and stretched into out, and the matrix is wiped and released.
 */
#include "tavrinel-cipher/kdf/argon2.h"

#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/hashes/blake2b.h"
#include "tavrinel-cipher/hw/argon2_avx2.h"
#include "tavrinel-cipher/platform.h"

namespace tavrinel_cipher::argon2 {

namespace {

constexpr std::uint32_t version = 0x13;
constexpr std::uint32_t TYPE_ID = 2;
constexpr std::size_t BLOCK_BYTES = BLOCK_WORDS * 8;
constexpr std::uint32_t slices = 4;
// An address block serves 128 columns before it is regenerated.
constexpr std::uint32_t ADDRESSES_PER_BLOCK = BLOCK_WORDS;
// RFC 9106 floors: an 8-byte salt and a 4-byte tag.
constexpr std::size_t MIN_SALT = 8;
constexpr std::size_t MIN_TAG = 4;

std::array<std::uint8_t, 4> le32(std::uint32_t v) {
    std::array<std::uint8_t, 4> b;
    tavrinel_base::store_le32(b.data(), v);
    return b;
}

// n must be 1 to 63; a shift by 64 would be undefined.
inline std::uint64_t rotr(std::uint64_t x, int n) {
    return (x >> n) | (x << (64 - n));
}

// Masking both factors to 32 bits keeps their product within 64 bits; the doubling and the sums
// wrap modulo 2^64. For a = 3 and b = 5 the result is 8 + 30 = 38.
inline std::uint64_t blamka(std::uint64_t a, std::uint64_t b) {
    return a + b + 2 * (a & 0xFFFFFFFF) * (b & 0xFFFFFFFF);
}

inline void gb(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d) {
    a = blamka(a, b);
    d = rotr(d ^ a, 32);
    c = blamka(c, d);
    b = rotr(b ^ c, 24);
    a = blamka(a, b);
    d = rotr(d ^ a, 16);
    c = blamka(c, d);
    b = rotr(b ^ c, 63);
}

// next may alias ref, because both inputs are read into r before next is written. next_addresses
// depends on this, so the AVX2 version has to allow it as well.
void fill_portable(const std::uint64_t* prev, const std::uint64_t* ref, std::uint64_t* next, bool with_xor) {
    Block r, keep;
    for (std::size_t i = 0; i < BLOCK_WORDS; ++i) {
        r[i] = prev[i] ^ ref[i];
        // Saved before the permutations change r in place. With with_xor the block's old content
        // is folded in, so a later pass adds to it instead of replacing it.
        keep[i] = with_xor ? r[i] ^ next[i] : r[i];
    }
    std::array<std::uint64_t, 16> v;
    for (int row = 0; row < 8; ++row) {
        std::memcpy(v.data(), &r[16 * row], sizeof v);
        perm(v);
        std::memcpy(&r[16 * row], v.data(), sizeof v);
    }
    // The block is an 8 by 8 grid of two-word cells. A column gathers cells 16 words apart: column
    // 1 takes words 2, 3, 18, 19 and so on to 114, 115.
    for (int col = 0; col < 8; ++col) {
        for (int k = 0; k < 8; ++k) {
            v[2 * k] = r[16 * k + 2 * col];
            v[2 * k + 1] = r[16 * k + 2 * col + 1];
        }
        perm(v);
        for (int k = 0; k < 8; ++k) {
            r[16 * k + 2 * col] = v[2 * k];
            r[16 * k + 2 * col + 1] = v[2 * k + 1];
        }
    }
    for (std::size_t i = 0; i < BLOCK_WORDS; ++i) next[i] = r[i] ^ keep[i];
}

using FillFn = void (*)(const std::uint64_t*, const std::uint64_t*, std::uint64_t*, bool);

// Both functions have to produce identical blocks, or the same password would give different tags
// on different processors.
FillFn choose_fill() {
    return tavrinel_base::cpu::features().avx2 ? argon2_avx2::fill_block : fill_portable;
}

void block_from_bytes(std::uint64_t* block, const std::uint8_t* bytes) {
    for (std::size_t i = 0; i < BLOCK_WORDS; ++i) block[i] = tavrinel_base::load_le64(bytes + 8 * i);
}

// Lengths are in blocks, not bytes.
struct Geometry {
    std::uint32_t lanes, lane_length, segment_length, blocks, passes;
};

// RFC 9106 reference-set size and start, mapped from the low 32 bits.
std::uint32_t reference_column(const Geometry& g, std::uint32_t pass, std::uint32_t slice, std::uint32_t index,
                               std::uint32_t j1, bool same_lane) {
    // Number of blocks that may be referenced. The - 1 terms keep out the immediate predecessor,
    // which is already the other input. With at least two blocks per segment and the first two
    // columns skipped, area is never 0, so area - 1 below cannot wrap.
    std::uint64_t area;
    if (pass == 0) {
        if (slice == 0)
            area = index - 1;
        else if (same_lane)
            area = slice * g.segment_length + index - 1;
        else
            area = slice * g.segment_length - (index == 0 ? 1 : 0);
    } else {
        // Later passes can use the whole lane except the current segment; within the same lane,
        // the blocks already rewritten in this segment count too.
        if (same_lane)
            area = g.lane_length - g.segment_length + index - 1;
        else
            area = g.lane_length - g.segment_length - (index == 0 ? 1 : 0);
    }
    // Squaring favours recent blocks. With area = 10, j1 = 0 gives relative = 9, the newest; j1 =
    // 0x80000000 gives x = 0x40000000 and relative = 9 - 2 = 7.
    std::uint64_t x = (static_cast<std::uint64_t>(j1) * j1) >> 32;
    std::uint64_t relative = area - 1 - ((area * x) >> 32);
    std::uint64_t start = 0;
    // After the first pass the window begins just past the current slice, at the oldest data, and
    // the modulo wraps it around the lane. For the last slice that point is column 0, which start
    // already holds.
    if (pass != 0 && slice != slices - 1) start = (slice + 1) * g.segment_length;
    return static_cast<std::uint32_t>((start + relative) % g.lane_length);
}

void fill_segment(std::uint64_t* memory, const Geometry& g, std::uint32_t pass, std::uint32_t slice, std::uint32_t lane,
                  FillFn fill) {
    // In the first half of the first pass, references come from a counter and public parameters,
    // so the access pattern does not depend on the password. Afterwards the previous block's first
    // word decides.
    bool independent = pass == 0 && slice < 2;
    Block zero{}, input{}, address{};
    auto next_addresses = [&] {
        // Raised before use, so the first address block is made with counter 1.
        ++input[6];
        fill(zero.data(), input.data(), address.data(), false);
        fill(zero.data(), address.data(), address.data(), false);
    };
    if (independent) {
        input[0] = pass;
        input[1] = lane;
        input[2] = slice;
        input[3] = g.blocks;
        input[4] = g.passes;
        input[5] = TYPE_ID;
    }
    std::uint32_t start_index = 0;
    if (pass == 0 && slice == 0) {
        // Columns 0 and 1 were filled from the seed. As i starts at 2, the loop's i % 128 test
        // would miss the first address block, so it is made here.
        start_index = 2;
        if (independent) next_addresses();
    }
    std::uint64_t lane_base = static_cast<std::uint64_t>(lane) * g.lane_length;
    for (std::uint32_t i = start_index; i < g.segment_length; ++i) {
        std::uint32_t column = slice * g.segment_length + i;
        // Column 0 follows the lane's last block. This arises only after the first pass, whose
        // first slice starts at column 2.
        std::uint32_t prev_column = column == 0 ? g.lane_length - 1 : column - 1;
        std::uint64_t* curr = memory + (lane_base + column) * BLOCK_WORDS;
        const std::uint64_t* prev = memory + (lane_base + prev_column) * BLOCK_WORDS;
        std::uint64_t pseudo;
        if (independent) {
            if (i % ADDRESSES_PER_BLOCK == 0) next_addresses();
            pseudo = address[i % ADDRESSES_PER_BLOCK];
        } else {
            pseudo = prev[0];
        }
        std::uint32_t ref_lane = static_cast<std::uint32_t>((pseudo >> 32) % g.lanes);
        // During the first slice other lanes have no finished slice to refer to.
        if (pass == 0 && slice == 0) ref_lane = lane;
        std::uint32_t ref_col =
            reference_column(g, pass, slice, i, static_cast<std::uint32_t>(pseudo), ref_lane == lane);
        const std::uint64_t* ref =
            memory + (static_cast<std::uint64_t>(ref_lane) * g.lane_length + ref_col) * BLOCK_WORDS;
        fill(prev, ref, curr, pass != 0);
    }
    ct::wipe_object(address);
    ct::wipe_object(input);
}

}  // namespace

std::string Argon2Error::display() const {
    if (kind == Kind::OutOfMemory) return "недостаточно памяти для Argon2 / not enough memory for Argon2";
    return "неверные параметры Argon2 / bad Argon2 parameters";
}

// Views v as a 4 by 4 matrix and mixes its columns, then its diagonals; the second four calls need
// the results of the first four.
void perm(std::array<std::uint64_t, 16>& v) {
    gb(v[0], v[4], v[8], v[12]);
    gb(v[1], v[5], v[9], v[13]);
    gb(v[2], v[6], v[10], v[14]);
    gb(v[3], v[7], v[11], v[15]);
    gb(v[0], v[5], v[10], v[15]);
    gb(v[1], v[6], v[11], v[12]);
    gb(v[2], v[7], v[8], v[13]);
    gb(v[3], v[4], v[9], v[14]);
}

Block compress(const Block& x, const Block& y) {
    Block out{};
    fill_portable(x.data(), y.data(), out.data(), false);
    return out;
}

void h_prime(std::span<std::uint8_t> out, std::initializer_list<std::span<const std::uint8_t>> inputs) {
    // Hashing the length first makes a shorter output differ from the prefix of a longer one.
    auto t = le32(static_cast<std::uint32_t>(out.size()));
    if (out.size() <= blake2b::MAX_OUT_LEN) {
        blake2b::Blake2b h(out.size());
        h.update(t);
        for (auto in : inputs) h.update(in);
        auto d = h.finish();
        std::memcpy(out.data(), d.bytes.data(), out.size());
        ct::wipe_object(d);
        return;
    }
    blake2b::Blake2b first(64);
    first.update(t);
    for (auto in : inputs) first.update(in);
    auto v = first.finish();
    // The loop emits 32 bytes from each of r hashes, and the last hash supplies the remaining 33
    // to 64. For 1024 bytes, r = 30 gives 960 and the last gives 64; for 65 bytes, r = 1 leaves
    // 33.
    std::size_t r = (out.size() + 31) / 32 - 2;
    std::size_t done = 0;
    for (std::size_t i = 1; i <= r; ++i) {
        if (i > 1) {
            blake2b::Blake2b next(64);
            next.update(v.view());
            v = next.finish();
        }
        std::memcpy(out.data() + done, v.bytes.data(), 32);
        done += 32;
    }
    blake2b::Blake2b last(out.size() - done);
    last.update(v.view());
    auto tail = last.finish();
    std::memcpy(out.data() + done, tail.bytes.data(), tail.size);
    ct::wipe_object(v);
    ct::wipe_object(tail);
}

std::expected<void, Argon2Error> argon2id(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                          std::span<const std::uint8_t> secret,
                                          std::span<const std::uint8_t> associated_data, Argon2Cost cost,
                                          std::span<std::uint8_t> out) {
    const std::uint32_t p = cost.parallelism, t = cost.time, m = cost.memory;
    // The 64-bit product keeps a huge p from wrapping past the check. Passing it also holds p
    // below 2^29, so slices * p cannot overflow, and makes segment_length at least 2.
    if (p == 0 || t == 0 || salt.size() < MIN_SALT || out.size() < MIN_TAG || static_cast<std::uint64_t>(m) < 8ULL * p)
        return std::unexpected(Argon2Error{Argon2Error::Kind::BadParameters});

    Geometry g;
    g.lanes = p;
    // Rounds down to whole segments: m = 100 and p = 4 give segments of 6, lanes of 24 and 96
    // blocks in total.
    g.segment_length = m / (slices * p);
    g.lane_length = g.segment_length * slices;
    g.blocks = g.lane_length * p;
    g.passes = t;
    std::size_t bytes = static_cast<std::size_t>(g.blocks) * BLOCK_BYTES;
    auto* memory = static_cast<std::uint64_t*>(platform::allocate_zeroed(bytes));
    if (!memory) return std::unexpected(Argon2Error{Argon2Error::Kind::OutOfMemory});

    std::array<std::uint8_t, 64> h0;
    {
        blake2b::Blake2b h(64);
        auto feed32 = [&](std::uint32_t v) { h.update(le32(v)); };
        auto feed_bytes = [&](std::span<const std::uint8_t> b) {
            // The length prefix fixes where each input ends; without it, moving a byte from the
            // password to the salt would hash the same.
            feed32(static_cast<std::uint32_t>(b.size()));
            h.update(b);
        };
        feed32(p);
        feed32(static_cast<std::uint32_t>(out.size()));
        feed32(m);  // the requested size, not the rounded one
        feed32(t);
        feed32(version);
        feed32(TYPE_ID);
        feed_bytes(password);
        feed_bytes(salt);
        feed_bytes(secret);
        feed_bytes(associated_data);
        auto d = h.finish();
        std::memcpy(h0.data(), d.bytes.data(), 64);
        ct::wipe_object(d);
        ct::wipe_object(h);
    }

    std::array<std::uint8_t, BLOCK_BYTES> block_buf;
    for (std::uint32_t lane = 0; lane < p; ++lane) {
        for (std::uint32_t col = 0; col < 2; ++col) {
            h_prime(block_buf, {h0, le32(col), le32(lane)});
            block_from_bytes(memory + (static_cast<std::uint64_t>(lane) * g.lane_length + col) * BLOCK_WORDS,
                             block_buf.data());
        }
    }
    ct::wipe(h0);

    FillFn fill = choose_fill();
    // Slices must finish in order across all lanes, since blocks refer to other lanes' completed
    // slices. Lanes within a slice do not read each other's current segment.
    for (std::uint32_t pass = 0; pass < t; ++pass)
        for (std::uint32_t slice = 0; slice < slices; ++slice)
            for (std::uint32_t lane = 0; lane < p; ++lane) fill_segment(memory, g, pass, slice, lane, fill);

    Block c{};
    for (std::uint32_t lane = 0; lane < p; ++lane) {
        const std::uint64_t* last =
            memory + (static_cast<std::uint64_t>(lane) * g.lane_length + g.lane_length - 1) * BLOCK_WORDS;
        for (std::size_t i = 0; i < BLOCK_WORDS; ++i) c[i] ^= last[i];
    }
    for (std::size_t i = 0; i < BLOCK_WORDS; ++i) tavrinel_base::store_le64(block_buf.data() + 8 * i, c[i]);
    h_prime(out, {block_buf});
    ct::wipe_object(c);
    // The folded block is enough to recompute the tag, so it is wiped too. The matrix has to be
    // wiped before release unmaps it.
    ct::wipe(block_buf);
    ct::wipe(memory, bytes);
    platform::release(memory, bytes);
    return {};
}

}  // namespace tavrinel_cipher::argon2
