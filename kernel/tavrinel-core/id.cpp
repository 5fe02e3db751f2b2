/*
 * Makes, parses and prints 128-bit identifiers, where new ones lead with a millisecond time so
 * that those of one process sort in order of creation. The first request for a new value hashes
 * the clock, the process id and a random key into a seed for one shared generator; later requests
 * advance that generator under a mutex. Parsing and printing use none of this state. The keyed
 * hash can also be called on its own, with or without an 8-byte lead.
 */
#include "tavrinel-core/id.h"

#include <mutex>
#include <optional>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-file-platform/system.h"

namespace tavrinel_core::id {

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
};

struct Global {
    std::mutex mutex;
    std::optional<V7Generator> generator;
};

// A function-local static is built on first use, thread-safely, so identifiers can be made during
// the static initialisation of other files too.
Global& global() {
    static Global g;
    return g;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace {

// Whole words, then the last partial word with the total length in its top byte.
std::uint64_t sip_finish(SipState s, const std::uint8_t* data, std::size_t size, std::uint64_t total) {
    std::size_t full = size - size % 8;
    for (std::size_t i = 0; i < full; i += 8) {
        std::uint64_t m = tavrinel_base::load_le64(data + i);
        s.v3 ^= m;
        s.round();
        s.v0 ^= m;
    }
    // With size 11 the loop above takes 8 bytes, and the last 3 fill bits 0 to 23 below the length
    // byte. A size that is a multiple of 8 still gets this word, holding the length alone.
    std::uint64_t last = std::uint64_t(total & 0xFF) << 56;
    for (std::size_t i = 0; i < size % 8; ++i) last |= std::uint64_t(data[full + i]) << (8 * i);
    s.v3 ^= last;
    s.round();
    s.v0 ^= last;
    s.v2 ^= 0xFF;
    for (int i = 0; i < 3; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

SipState sip_start(const std::array<std::uint8_t, 16>& key) {
    std::uint64_t k0 = tavrinel_base::load_le64(key.data()), k1 = tavrinel_base::load_le64(key.data() + 8);
    return SipState{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                    k1 ^ 0x7465646279746573ULL};
}

}  // namespace

std::uint64_t siphash13(const std::array<std::uint8_t, 16>& key, const std::uint8_t* data, std::size_t size) {
    return sip_finish(sip_start(key), data, size, size);
}

std::uint64_t siphash13(const std::array<std::uint8_t, 16>& key, std::uint64_t lead, const std::uint8_t* data,
                        std::size_t size) {
    SipState s = sip_start(key);
    // The lead is mixed just as `sip_finish` mixes a data word; adding 8 to the total below makes
    // the length byte match that of the joined input.
    s.v3 ^= lead;
    s.round();
    s.v0 ^= lead;
    return sip_finish(s, data, size, std::uint64_t{size} + 8);
}

V7Generator V7Generator::seeded(const std::array<std::uint8_t, 16>& key, unsigned __int128 now_ns, std::uint32_t pid) {
    std::uint8_t input[20];
    for (int i = 0; i < 16; ++i) input[i] = static_cast<std::uint8_t>(now_ns >> (8 * i));
    for (int i = 0; i < 4; ++i) input[16 + i] = static_cast<std::uint8_t>(pid >> (8 * i));
    V7Generator g;
    // Setting the low bit keeps the state non-zero; from zero the xorshift steps would yield zero
    // for ever.
    g.rng = siphash13(key, input, sizeof input) | 1;
    return g;
}

std::uint64_t V7Generator::step_random() {
    std::uint64_t x = rng;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    rng = x;
    return x * 0x2545F4914F6CDD1DULL;
}

Uuid V7Generator::next(std::uint64_t now_ms) {
    if (now_ms > last_ms) {
        last_ms = now_ms;
        // Starting at 2047 or below leaves room for at least 2048 more values in the same
        // millisecond.
        counter = static_cast<std::uint16_t>(step_random() & 0x7FF);
    } else if (++counter > MAX_COUNTER) {
        // After counter 4095 the stored time moves one millisecond ahead and the counter restarts,
        // so the value still grows. Calls then stay in this branch until the clock passes
        // `last_ms`.
        ++last_ms;
        counter = 0;
    }
    std::uint64_t r = step_random();
    // Time fills the top 48 bits, then version nibble 7, then the counter. The addition cannot
    // carry into the time: 0x7000 + 4095 is 0x7FFF.
    std::uint64_t high = (last_ms << 16) + 0x7000 + counter;
    std::uint64_t low = (r & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    return Uuid(high, low);
}

Uuid Uuid::v7() {
    unsigned __int128 now_ns = tavrinel_file_platform::system::now_ns();
    std::uint64_t now_ms = static_cast<std::uint64_t>(now_ns / 1'000'000);
    Global& g = global();
    // The clock was read before locking, so a thread may arrive with an older time than the last
    // one used; `next` then counts on from `last_ms`.
    std::lock_guard lock(g.mutex);
    if (!g.generator) {
        g.generator = V7Generator::seeded(tavrinel_file_platform::system::random_key(), now_ns,
                                          tavrinel_file_platform::system::process_id());
    }
    return g.generator->next(now_ms);
}

std::expected<Uuid, error::Error> Uuid::parse(std::string_view text) {
    std::string_view t = trim::trim_white_space(text);
    if (t.size() != 32 && t.size() != 36) {
        return std::unexpected(
            error::Error::parse("uuid", "ожидалось 32 или 36 знаков, получено " + std::to_string(t.size()) +
                                            " / expected 32 or 36 chars, got " + std::to_string(t.size())));
    }
    if (t.size() == 36 && (t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')) {
        return std::unexpected(error::Error::parse("uuid", "дефисы не на своих местах в `" + std::string(t) +
                                                               "` / misplaced hyphens in `" + std::string(t) + "`"));
    }
    // Success means exactly 32 digits were shifted in, so nothing falls out of the 128 bits. A
    // hyphen in the 32-character form, or an extra one in the longer form, fails in `hex_value`.
    unsigned __int128 v = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t.size() == 36 && (i == 8 || i == 13 || i == 18 || i == 23)) continue;
        int d = hex_value(t[i]);
        if (d < 0)
            return std::unexpected(error::Error::parse("uuid", "не шестнадцатеричные знаки в `" + std::string(t) +
                                                                   "` / non-hex characters in `" + std::string(t) +
                                                                   "`"));
        v = (v << 4) | static_cast<unsigned>(d);
    }
    return Uuid(static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v));
}

Uuid Uuid::from_bytes(const std::array<std::uint8_t, 16>& bytes) {
    return Uuid(tavrinel_base::load_be64(bytes.data()), tavrinel_base::load_be64(bytes.data() + 8));
}

std::array<std::uint8_t, 16> Uuid::bytes() const {
    std::array<std::uint8_t, 16> out{};
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(high_ >> (56 - 8 * i));
        out[8 + i] = static_cast<std::uint8_t>(low_ >> (56 - 8 * i));
    }
    return out;
}

std::string Uuid::to_string() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    const std::array<std::uint8_t, 16> b16 = bytes();
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones
        // `parse` checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        std::uint8_t b = b16[i];
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

}  // namespace tavrinel_core::id
