/*
 * Expands a key into round keys and runs AES one block at a time with S-box lookups.
 * AesKey::create sets rounds_, which then steers both block functions; they apply the same round
 * keys in opposite order. The modes hand the number of whole blocks to the hw routines when these
 * are available and otherwise loop over encrypt_block or decrypt_block. The state lies in memory
 * by columns, with row r of column c at r + 4 * c.
 */
#include "tavrinel-cipher/ciphers/aes_legacy.h"

#include <cstring>

#include "tavrinel-cipher/ciphers/aes_legacy_tables.h"
#include "tavrinel-cipher/ct.h"
#include "tavrinel-cipher/hw/aes_legacy_hw.h"

namespace tavrinel_cipher::aes_legacy {

namespace {

using tables::INV_SBOX;
using tables::SBOX;

// Doubles a field element: a top bit that is shifted out brings in 0x1B, so 0x80 becomes 0x1B.
inline std::uint8_t xtime(std::uint8_t b) {
    return static_cast<std::uint8_t>((b << 1) ^ ((b >> 7) * 0x1B));
}

inline std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
    return tables::gf_mul(a, b);
}

void add_round_key(std::uint8_t* s, const std::array<std::uint8_t, block_size>& k) {
    for (std::size_t i = 0; i < block_size; ++i) s[i] ^= k[i];
}

// Substitution acts on single bytes, so it shares one pass with the row shift. Row r moves r
// columns to the left, so t[1] comes from s[5]; the moves overlap, hence the temporary.
void sub_shift(std::uint8_t* s) {
    std::uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[r + 4 * c] = SBOX[s[r + 4 * ((c + r) % 4)]];
    std::memcpy(s, t, 16);
}

// Writes to the places sub_shift reads from: s[1] goes back to t[5] through INV_SBOX.
void inv_shift_sub(std::uint8_t* s) {
    std::uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) t[r + 4 * ((c + r) % 4)] = INV_SBOX[s[r + 4 * c]];
    std::memcpy(s, t, 16);
}

void mix_columns(std::uint8_t* s) {
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* col = s + 4 * c;
        std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        std::uint8_t all = a0 ^ a1 ^ a2 ^ a3;
        // a0 ^ all leaves a1 ^ a2 ^ a3, and xtime(a0 ^ a1) adds 2*a0 ^ 2*a1. The sum is 2*a0 ^
        // 3*a1 ^ a2 ^ a3 with a single doubling.
        col[0] = a0 ^ all ^ xtime(a0 ^ a1);
        col[1] = a1 ^ all ^ xtime(a1 ^ a2);
        col[2] = a2 ^ all ^ xtime(a2 ^ a3);
        col[3] = a3 ^ all ^ xtime(a3 ^ a0);
    }
}

void inv_mix_columns(std::uint8_t* s) {
    for (int c = 0; c < 4; ++c) {
        std::uint8_t* col = s + 4 * c;
        std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // The factors 14, 11, 13, 9 move one place per output byte and form the inverse of the 2,
        // 3, 1, 1 matrix in mix_columns.
        col[0] = mul(a0, 14) ^ mul(a1, 11) ^ mul(a2, 13) ^ mul(a3, 9);
        col[1] = mul(a0, 9) ^ mul(a1, 14) ^ mul(a2, 11) ^ mul(a3, 13);
        col[2] = mul(a0, 13) ^ mul(a1, 9) ^ mul(a2, 14) ^ mul(a3, 11);
        col[3] = mul(a0, 11) ^ mul(a1, 13) ^ mul(a2, 9) ^ mul(a3, 14);
    }
}

}  // namespace

std::optional<AesKey> AesKey::create(std::span<const std::uint8_t> key) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32) return std::nullopt;
    const std::size_t nk = key.size() / 4;
    AesKey out;
    // Keys of 4, 6 or 8 words give 10, 12 or 14 rounds and so 44, 52 or 60 schedule words; w is
    // sized for the largest.
    out.rounds_ = static_cast<unsigned>(nk + 6);
    const std::size_t words = 4 * (out.rounds_ + 1);
    std::array<std::uint8_t, 4 * 4 * (MAX_ROUNDS + 1)> w{};
    std::memcpy(w.data(), key.data(), key.size());
    std::uint8_t rcon = 1;
    for (std::size_t i = nk; i < words; ++i) {
        std::uint8_t t[4];
        std::memcpy(t, &w[4 * (i - 1)], 4);
        if (i % nk == 0) {
            // t[0] is overwritten before t[3] needs its old value.
            std::uint8_t first = t[0];
            t[0] = static_cast<std::uint8_t>(SBOX[t[1]] ^ rcon);
            t[1] = SBOX[t[2]];
            t[2] = SBOX[t[3]];
            t[3] = SBOX[first];
            // A 16-byte key uses ten constants: after 0x80 come 0x1B and 0x36.
            rcon = xtime(rcon);
        } else if (nk == 8 && i % nk == 4) {
            // Only 32-byte keys get this extra substitution, at i = 12, 20 and so on, without
            // rotation or rcon.
            for (auto& b : t) b = SBOX[b];
        }
        for (int j = 0; j < 4; ++j) w[4 * i + j] = w[4 * (i - nk) + j] ^ t[j];
        ct::wipe(t, sizeof t);
    }
    for (unsigned r = 0; r <= out.rounds_; ++r) std::memcpy(out.round_keys_[r].data(), &w[16 * r], 16);
    ct::wipe(w);
    // The optional receives a copy, since the declared copy constructor suppresses a move; the
    // destructor then wipes the local key.
    return out;
}

AesKey::~AesKey() {
    for (auto& k : round_keys_) ct::wipe(k);
}

void AesKey::encrypt_block(std::span<std::uint8_t, block_size> block) const {
    std::uint8_t* s = block.data();
    add_round_key(s, round_keys_[0]);
    for (unsigned r = 1; r < rounds_; ++r) {
        sub_shift(s);
        mix_columns(s);
        add_round_key(s, round_keys_[r]);
    }
    // The last round skips mix_columns, so it stands outside the loop.
    sub_shift(s);
    add_round_key(s, round_keys_[rounds_]);
}

void AesKey::decrypt_block(std::span<std::uint8_t, block_size> block) const {
    std::uint8_t* s = block.data();
    add_round_key(s, round_keys_[rounds_]);
    for (unsigned r = rounds_ - 1; r >= 1; --r) {
        inv_shift_sub(s);
        // The round key is removed before inv_mix_columns, the reverse of encryption, so the
        // encryption keys serve unchanged.
        add_round_key(s, round_keys_[r]);
        inv_mix_columns(s);
    }
    inv_shift_sub(s);
    add_round_key(s, round_keys_[0]);
}

void AesKey::encrypt_cbc(std::span<const std::uint8_t, block_size> iv, std::span<std::uint8_t> data) const {
    if (hw::available()) return hw::encrypt_cbc(round_keys_, rounds_, iv.data(), data.data(), data.size() / block_size);
    const std::uint8_t* prev = iv.data();
    for (std::size_t off = 0; off + block_size <= data.size(); off += block_size) {
        std::uint8_t* b = data.data() + off;
        for (std::size_t i = 0; i < block_size; ++i) b[i] ^= prev[i];
        encrypt_block(std::span<std::uint8_t, block_size>(b, block_size));
        // prev points into data itself: this block is now cipher text, which the next one is XORed
        // with.
        prev = b;
    }
}

void AesKey::decrypt_cbc(std::span<const std::uint8_t, block_size> iv, std::span<std::uint8_t> data) const {
    if (hw::available()) return hw::decrypt_cbc(round_keys_, rounds_, iv.data(), data.data(), data.size() / block_size);
    std::uint8_t prev[block_size], cipher[block_size];
    std::memcpy(prev, iv.data(), block_size);
    for (std::size_t off = 0; off + block_size <= data.size(); off += block_size) {
        std::uint8_t* b = data.data() + off;
        // Decrypting in place destroys the cipher text that the next block needs, so it is saved
        // first.
        std::memcpy(cipher, b, block_size);
        decrypt_block(std::span<std::uint8_t, block_size>(b, block_size));
        for (std::size_t i = 0; i < block_size; ++i) b[i] ^= prev[i];
        std::memcpy(prev, cipher, block_size);
    }
}

void AesKey::decrypt_ecb(std::span<std::uint8_t> data) const {
    if (hw::available()) return hw::decrypt_ecb(round_keys_, rounds_, data.data(), data.size() / block_size);
    // Blocks are independent here. With 40 bytes they start at 0 and 16, and the last 8 bytes fail
    // the bound.
    for (std::size_t off = 0; off + block_size <= data.size(); off += block_size)
        decrypt_block(std::span<std::uint8_t, block_size>(data.data() + off, block_size));
}

}  // namespace tavrinel_cipher::aes_legacy
