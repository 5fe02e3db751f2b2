#pragma once
// The compressor's match finder, shared by its sequential and chunked
// drivers: for each position, the longest earlier match among the 128 newest
// candidates of its three-byte hash within the window.

#include "tavrinel-archive/deflate.h"
#include "tavrinel-base/byte_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

namespace tavrinel_archive::deflate::matching {

inline constexpr unsigned HASH_BITS = 15;
inline constexpr size_t BUCKETS = size_t{1} << HASH_BITS;
// The DEFLATE window: no distance reaches further back.
inline constexpr size_t WINDOW = 32768;
// Bounds the work per position on repetitive input.
inline constexpr unsigned MAX_CANDIDATES = 128;
inline constexpr size_t MIN_MATCH = 3;
inline constexpr size_t MAX_MATCH = 258;

// A busy bucket keeps its candidates in a ring, as many as a search may
// examine, so a search reads them in a row instead of following links.
inline constexpr size_t RING_SIZE = MAX_CANDIDATES;
// Enough rings for the busy buckets of text (a few hundred at a time); a ring
// costs 2 KiB.
inline constexpr unsigned RINGS = 512;
// A chain search that examined this many candidates earns its bucket a ring;
// fewer would churn rings on data whose buckets are only briefly busy.
inline constexpr unsigned PROMOTE_AFTER = 32;
// A bucket whose positions come this close together gets a free ring when it
// is filled, before any search: most of the positions of text fall in such
// buckets, and their insertions then take one path.
inline constexpr size_t CROWDED = 256;
// The fingerprint covers the 8 bytes after the hashed three, so most
// candidates that cannot beat the best are rejected without touching the data.
inline constexpr size_t PRINT_OFFSET = 3;
inline constexpr size_t PRINT_BYTES = 8;
// The four-byte chains keep 16-bit positions, which every so often are
// cleared of those beyond the window before they could be mistaken for
// recent ones.
inline constexpr size_t SWEEP_EVERY = 16384;

using tavrinel_base::load_le32;
using tavrinel_base::load_le64;

inline uint32_t hash3(const uint8_t* p) {
    uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    return (v * 0x9E3779B1u) >> (32 - HASH_BITS);
}

// Number of equal bytes at a and b, up to `max`.
inline size_t match_length(const uint8_t* a, const uint8_t* b, size_t max) {
    size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (n + 8 <= max) {
            uint64_t x = load_le64(a + n) ^ load_le64(b + n);
            if (x != 0) return n + (std::countr_zero(x) >> 3);
            n += 8;
        }
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

using detail::Bits128;
using detail::Level;

inline size_t countr_zero(Bits128 bits) {
    auto low = static_cast<uint64_t>(bits);
    return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(bits >> 64));
}

// The scan a search makes over a ring's fingerprints, portable or with
// vector instructions; all give the same answers.
using BestLevel = Level (*)(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap);
struct Scans {
    BestLevel best_level;
};

// Candidates by hash of their first three bytes, newest first; a search
// examines at most 128 of them within the window. Quiet buckets keep a chain:
// `prev` is a ring over the window holding, for each position, the distance
// back to the previous position with the same hash (0 once that lies beyond
// the window, where no walk goes). A slot is reused only once its position has
// left the window, so the chains are exactly those of one link per input
// byte. Chain buckets also chain each position to the previous one whose
// first four bytes hash alike and number their insertions, so a search
// visits only the candidates that can be longer than three bytes and still
// knows which of them are among the bucket's newest 128. A bucket whose
// searches meet many such candidates gets a ring of its newest 128
// positions with fingerprints instead, and gives it back (its chain rebuilt)
// when it has gone quiet and another bucket needs one; until the positions
// it took as a ring have left the window it walks its whole chain. All
// forms hold the same candidates, so the result never depends on which one a
// bucket has. Every position is inserted before any later one is searched,
// whatever the parse, so a search depends only on the input and its
// position: a matcher that starts a window before a position and is warmed
// up to it finds there what a matcher from the start finds.
class Matcher {
  public:
    // The first position inserted will be `start`.
    Matcher(std::span<const uint8_t> input, const Scans& scans, size_t start)
        : data_(input.data()), size_(input.size()), scans_(scans), next_sweep_(start + SWEEP_EVERY) {
        head_.fill(FAR);
        prev_.fill(0);
        head4_.fill(static_cast<uint16_t>(start - WINDOW - 1));
    }

    struct Match {
        size_t length;
        size_t distance;
    };

    // Positions below this have their fingerprint inside the input, as
    // insert_whole needs.
    size_t whole_below() const {
        return size_ < PRINT_OFFSET + PRINT_BYTES ? 0 : size_ - PRINT_OFFSET - PRINT_BYTES + 1;
    }

    // Needs q < whole_below().
    void insert_whole(size_t q) {
        uint32_t h = hash_at(data_ + q);
        uint64_t head = head_[h];
        if (head & RING_BIT) {
            push(head & ~RING_BIT, q, load_print(data_ + q));
            return;
        }
        link4(q);
        if (link(h, head, q) <= CROWDED && rings_used_ < RINGS) promote(h, q + 1);
    }

    void insert(size_t q) {
        if (q < whole_below()) {
            insert_whole(q);
            return;
        }
        uint32_t h = hash3(data_ + q);
        uint64_t head = head_[h];
        if (head & RING_BIT) {
            push(head & ~RING_BIT, q, print_at(q));
            return;
        }
        if (q + 4 <= size_) link4(q);
        link(h, head, q);
    }

    // Inserts the positions from `from` (the start) to `to` as a parse
    // would, so that searches can begin at `to`.
    void warm(size_t from, size_t to) {
        for (size_t q = from; q < to && q + MIN_MATCH <= size_; ++q) {
            sweep_if_due(q);
            insert(q);
        }
    }

    // Starts loading the bucket of position q, needed a step later.
    void prefetch(size_t q) const {
        if (q + 4 <= size_) __builtin_prefetch(&head_[hash_at(data_ + q)]);
    }

    // Longest earlier match at p, nearest among equals; length < 3 = none.
    Match find(size_t p, size_t max) {
        sweep_if_due(p);
        uint32_t h = p + 4 <= size_ ? hash_at(data_ + p) : hash3(data_ + p);
        uint64_t head = head_[h];
        if (head & RING_BIT) return find_in_ring(head & ~RING_BIT, p, max);
        if (p - position_in(head) > WINDOW) return {MIN_MATCH - 1, 0};
        if ((head & PARTIAL_BIT) && p - demoted_at_[h] > WINDOW) {
            head &= ~PARTIAL_BIT;
            head_[h] = head;
        }
        unsigned examined = 0;
        Match m = head & PARTIAL_BIT ? find_in_chain(position_in(head), p, max, examined)
                                     : find_in_chains(head, p, max, examined);
        if (examined >= PROMOTE_AFTER) promote(h, p);
        return m;
    }

  private:
    // A chain bucket's entry: its newest position in the low bits, the
    // count of its insertions (modulo 2^15) above them.
    static constexpr unsigned COUNT_SHIFT = 48;
    static constexpr uint64_t POSITION_MASK = (uint64_t{1} << 47) - 1;
    static constexpr uint32_t COUNT_MASK = 0x7FFF;
    // Set while positions the bucket took as a ring, which are on no
    // four-byte chain, may still be in the window.
    static constexpr uint64_t PARTIAL_BIT = uint64_t{1} << 47;
    // Further back than any position, so always beyond the window.
    static constexpr uint64_t FAR = uint64_t{1} << 46;
    // Expiry of an empty ring slot: no position reaches it.
    static constexpr uint64_t EXPIRED = 0;
    static constexpr uint64_t RING_BIT = uint64_t{1} << 63;

    // A bucket's newest candidates, newest at `top_` and older ones after
    // it, wrapping. An entry's expiry is the first position that can no
    // longer reach it (its own plus the window, plus one).
    struct Ring {
        uint64_t print[RING_SIZE];
        uint64_t expiry[RING_SIZE];
    };

    // Where a ring's newest entry is and how many of its entries may still
    // be reached: all of them while the position stays below `expire_at`,
    // which is at most the expiry of the oldest of them, so a search reads
    // an expiry only when one may have passed.
    struct RingState {
        uint32_t top = 0;
        uint32_t live = 0;
        uint64_t expire_at = 0;
    };

    static size_t position_in(uint64_t head) { return head & POSITION_MASK; }
    static uint32_t count_in(uint64_t head) { return static_cast<uint32_t>(head >> COUNT_SHIFT) & COUNT_MASK; }

    static uint64_t expiry_of(size_t q) { return q + WINDOW + 1; }
    static size_t position_of(uint64_t expiry) { return expiry - WINDOW - 1; }

    void push(size_t r, size_t q, uint64_t print) {
        RingState& state = state_[r];
        uint32_t t = (state.top - 1) & (RING_SIZE - 1);
        rings_[r].print[t] = print;
        rings_[r].expiry[t] = expiry_of(q);
        state.top = t;
        if (state.live == 0) state.expire_at = expiry_of(q);
        if (state.live < RING_SIZE) ++state.live;
    }

    // Chains q to the bucket's newest position; returns how far back that is.
    size_t link(uint32_t h, uint64_t head, size_t q) {
        // FAR lies more than a window back too.
        size_t back = q - position_in(head);
        prev_[q & (WINDOW - 1)] = back <= WINDOW ? static_cast<uint16_t>(back) : 0;
        const uint32_t count = (count_in(head) + 1) & COUNT_MASK;
        seq_[q & (WINDOW - 1)] = static_cast<uint16_t>(count);
        head_[h] = q | (head & PARTIAL_BIT) | uint64_t{count} << COUNT_SHIFT;
        return back;
    }

    static uint32_t hash4(uint32_t v) { return (v * 0x1E35A7BDu) >> (32 - HASH_BITS); }

    // Chains q to the newest position sharing its first four bytes' hash.
    void link4(size_t q) {
        uint16_t& head = head4_[hash4(load_le32(data_ + q))];
        const auto back = static_cast<uint16_t>(q - head);
        prev4_[q & (WINDOW - 1)] = back <= WINDOW ? back : 0;
        head = static_cast<uint16_t>(q);
    }

    void sweep_if_due(size_t p) {
        if (p >= next_sweep_) {
            sweep(p);
            next_sweep_ = p + SWEEP_EVERY;
        }
    }

    // Marks the four-byte chain heads beyond the window, so none of them
    // is older than 65,536 positions and mistaken for a recent one.
    void sweep(size_t p) {
        const auto now = static_cast<uint16_t>(p), beyond = static_cast<uint16_t>(p - WINDOW - 1);
        for (uint16_t& head : head4_) head = static_cast<uint16_t>(now - head) > WINDOW ? beyond : head;
    }

    // hash3 with one load; needs a fourth byte to be readable.
    static uint32_t hash_at(const uint8_t* p) {
        if constexpr (std::endian::native != std::endian::little) return hash3(p);
        return ((load_le32(p) & 0xFFFFFF) * 0x9E3779B1u) >> (32 - HASH_BITS);
    }

    // The first byte is the most significant, so the fingerprint sharing
    // the most leading bytes with another is the one whose XOR with it is
    // least.
    static uint64_t load_print(const uint8_t* p) {
        uint64_t v = load_le64(p + PRINT_OFFSET);
        if constexpr (std::endian::native == std::endian::little) v = std::byteswap(v);
        return v;
    }

    // Bytes past the end of the input count as zero.
    uint64_t print_at(size_t q) const {
        if (q + PRINT_OFFSET + PRINT_BYTES <= size_) return load_print(data_ + q);
        uint8_t bytes[PRINT_BYTES] = {};
        if (q + PRINT_OFFSET < size_) std::memcpy(bytes, data_ + q + PRINT_OFFSET, size_ - q - PRINT_OFFSET);
        uint64_t v = 0;
        for (uint8_t b : bytes) v = (v << 8) | b;
        return v;
    }

    Match find_in_chain(size_t c, size_t p, size_t max, unsigned& examined) const {
        if constexpr (std::endian::native == std::endian::little) {
            if (p + 8 <= size_) return find_in_chain_by_words(c, p, max, examined);
        }
        const uint8_t* cur = data_ + p;
        size_t best = MIN_MATCH - 1, best_dist = 0;
        while (examined < MAX_CANDIDATES && p - c <= WINDOW) {
            ++examined;
            const uint8_t* cand = data_ + c;
            // A candidate can only be longer if it also matches the bytes
            // just up to the current best length.
            bool possible = best >= 3 ? load_le32(cand + best - 3) == load_le32(cur + best - 3)
                                      : cand[0] == cur[0] && cand[1] == cur[1] && cand[2] == cur[2];
            if (possible) {
                size_t len = match_length(cand, cur, max);
                if (len > best) {
                    best = len;
                    best_dist = p - c;
                    if (len == max) break;
                }
            }
            uint16_t back = prev_[c & (WINDOW - 1)];
            if (back == 0) break;
            c -= back;
        }
        return {best, best_dist};
    }

    // The same search with a walk that measures each candidate's agreement
    // over its first eight bytes without a branch to mispredict, so the
    // walk's dependent loads never wait on a comparison. Only when some
    // candidate agrees on all eight (and more could count) are those compared
    // further, newest first.
    Match find_in_chain_by_words(size_t c, size_t p, size_t max, unsigned& examined) const {
        // Distances less one, so the window's full 32,768 fits.
        uint16_t dist[MAX_CANDIDATES];
        const uint8_t* cur = data_ + p;
        const uint64_t want = load_le64(cur);
        unsigned k = 0, top = 0, at = 0;
        for (;;) {
            const auto d = static_cast<uint16_t>(p - c - 1);
            dist[k] = d;
            const unsigned agree = static_cast<unsigned>(std::countr_zero(load_le64(data_ + c) ^ want)) >> 3;
            const bool better = agree > top;
            top = better ? agree : top;
            at = better ? k : at;
            ++k;
            uint16_t back = prev_[c & (WINDOW - 1)];
            c -= back;
            if (back == 0 || p - c > WINDOW || k == MAX_CANDIDATES) break;
        }
        examined = k;
        const size_t cap = std::min<size_t>(8, max);
        if (top < cap) return top >= MIN_MATCH ? Match{top, size_t{dist[at]} + 1} : Match{MIN_MATCH - 1, 0};
        if (max <= 8) return {max, size_t{dist[at]} + 1};
        size_t best = 7, best_dist = 0;
        for (unsigned i = at; i < k; ++i) {
            const uint8_t* cand = cur - dist[i] - 1;
            if (load_le32(cand + best - 3) != load_le32(cur + best - 3)) continue;
            size_t len = match_length(cand, cur, max);
            if (len > best) {
                best = len;
                best_dist = size_t{dist[i]} + 1;
                if (len == max) break;
            }
        }
        return {best, best_dist};
    }

    // A chain bucket's search. Any candidate longer than three bytes is on
    // the chain of its first four bytes, which is short where the fourth
    // byte varies; it counts as one of the bucket's newest 128 while fewer
    // than 128 positions joined the bucket after it. Without such a
    // candidate the nearest one agreeing on three bytes is the match.
    Match find_in_chains(uint64_t head, size_t p, size_t max, unsigned& examined) const {
        const uint8_t* cur = data_ + p;
        if (max > MIN_MATCH) {
            const uint32_t want = load_le32(cur), count = count_in(head);
            size_t best = MIN_MATCH, best_dist = 0;
            size_t back = static_cast<uint16_t>(p - head4_[hash4(want)]);
            while (back <= WINDOW) {
                const size_t c = p - back;
                if (load_le32(data_ + c) == want) {
                    if (((count - seq_[c & (WINDOW - 1)]) & COUNT_MASK) >= MAX_CANDIDATES) break;
                    ++examined;
                    size_t len = 4 + match_length(data_ + c + 4, cur + 4, max - 4);
                    if (len > best) {
                        best = len;
                        best_dist = back;
                        if (len == max) break;
                    }
                }
                const uint16_t step = prev4_[c & (WINDOW - 1)];
                if (step == 0) break;
                back += step;
            }
            if (best_dist != 0) return {best, best_dist};
        }
        size_t c = position_in(head);
        for (unsigned k = 0; k < MAX_CANDIDATES && p - c <= WINDOW; ++k) {
            const uint8_t* cand = data_ + c;
            if (cand[0] == cur[0] && cand[1] == cur[1] && cand[2] == cur[2]) return {MIN_MATCH, p - c};
            const uint16_t step = prev_[c & (WINDOW - 1)];
            if (step == 0) break;
            c -= step;
        }
        return {MIN_MATCH - 1, 0};
    }

    // A ring's candidates: newest at `top` and older ones after it, wrapping.
    struct Candidates {
        const uint64_t* print;
        const uint64_t* expiry;
        unsigned top;

        size_t slot(size_t i) const { return (top + i) & (RING_SIZE - 1); }
        bool reaches(size_t i, size_t p) const { return expiry[slot(i)] > p; }
        size_t position(size_t i) const { return position_of(expiry[slot(i)]); }

        // Bits by entry, newest first, to bits by slot.
        Bits128 in_slot_order(Bits128 bits) const {
            return top == 0 ? bits : (bits << top) | (bits >> (RING_SIZE - top));
        }

        // Bits by slot to bits by entry, newest first.
        Bits128 in_entry_order(Bits128 bits) const {
            return top == 0 ? bits : (bits >> top) | (bits << (RING_SIZE - top));
        }
    };

    Candidates ring(size_t r) const { return {rings_[r].print, rings_[r].expiry, state_[r].top}; }

    // How many of ring r's entries p reaches: a prefix, as expiries fall
    // from the newest on.
    size_t reachable(size_t r, size_t p) {
        RingState& state = state_[r];
        if (p < state.expire_at) return state.live;
        const Candidates c = ring(r);
        while (state.live > 0 && !c.reaches(state.live - 1, p)) --state.live;
        if (state.live > 0) state.expire_at = c.expiry[c.slot(state.live - 1)];
        return state.live;
    }

    struct Search {
        const uint8_t* cur;
        size_t p;
        size_t max;
        size_t best = MIN_MATCH - 1;
        size_t best_dist = 0;

        // Takes the candidate at q if it is longer; true once nothing can be
        // longer.
        bool offer(size_t q) {
            const uint8_t* cand = cur - (p - q);
            if (best < MIN_MATCH) {
                if (cand[0] != cur[0] || cand[1] != cur[1] || cand[2] != cur[2]) return false;
            } else if (load_le32(cand + best - 3) != load_le32(cur + best - 3)) {
                return false;
            }
            size_t len = match_length(cand, cur, max);
            if (len <= best) return false;
            best = len;
            best_dist = p - q;
            return len == max;
        }

        Match match() const { return {best, best_dist}; }
    };

    Match find_in_ring(size_t r, size_t p, size_t max) {
        used_[r] = true;
        return weigh(ring(r), reachable(r, p), p, max);
    }

    // The fingerprints find how many of the bytes after the hashed three the
    // best candidate shares, and which candidates share that many; the
    // nearest of them whose first three bytes agree is the match, unless all
    // eight agree, when each is compared in full. Only hash collisions (a
    // fingerprint that agrees while the first three bytes differ) at that
    // level send the search through every candidate.
    Match weigh(const Candidates& c, size_t live, size_t p, size_t max) const {
        Search s{data_ + p, p, max};
        if (live == 0) return s.match();
        const Bits128 live_bits = live == RING_SIZE ? ~Bits128{0} : (Bits128{1} << live) - 1;
        // Bytes past `max` never count.
        const auto cap = static_cast<unsigned>(std::min(PRINT_BYTES, max - MIN_MATCH));
        const Level level =
            scans_.best_level(c.print, live == RING_SIZE ? live_bits : c.in_slot_order(live_bits), print_at(p), cap);
        const size_t shared = level.count - 1;
        // What the nearest true candidate at this level matches at least.
        const size_t reach = std::min(MIN_MATCH + shared, max);
        for (Bits128 bits = c.in_entry_order(level.slots); bits != 0; bits &= bits - 1) {
            if (s.offer(c.position(countr_zero(bits)))) return s.match();
            if (shared < PRINT_BYTES && s.best >= reach) return s.match();
        }
        if (s.best >= reach) return s.match();
        s = Search{data_ + p, p, max};
        for (size_t i = 0; i < live; ++i)
            if (s.offer(c.position(i))) break;
        return s.match();
    }

    // Gives bucket h a ring holding its chain's newest candidates.
    void promote(uint32_t h, size_t p) {
        size_t r = take_ring(p);
        Ring& ring = rings_[r];
        bucket_[r] = h;
        used_[r] = true;
        size_t k = 0;
        size_t c = position_in(head_[h]);
        while (k < RING_SIZE && p - c <= WINDOW) {
            ring.print[k] = print_at(c);
            ring.expiry[k++] = expiry_of(c);
            uint16_t back = prev_[c & (WINDOW - 1)];
            if (back == 0) break;
            c -= back;
        }
        std::fill(ring.print + k, ring.print + RING_SIZE, 0);
        std::fill(ring.expiry + k, ring.expiry + RING_SIZE, EXPIRED);
        state_[r] = {0, static_cast<uint32_t>(k), k > 0 ? ring.expiry[k - 1] : 0};
        head_[h] = RING_BIT | r;
    }

    // A free ring, or the first one on the clock not searched since the hand
    // last passed, whose bucket goes back to a chain.
    size_t take_ring(size_t p) {
        if (rings_used_ < RINGS) return rings_used_++;
        while (used_[hand_]) {
            used_[hand_] = false;
            hand_ = (hand_ + 1) % RINGS;
        }
        size_t r = hand_;
        hand_ = (hand_ + 1) % RINGS;
        demote(r, p);
        return r;
    }

    // Relinks the ring's reachable entries as the bucket's chain. Slots of
    // entries beyond the window may belong to newer positions by now and are
    // left alone; no walk reaches them.
    void demote(size_t r, size_t p) {
        const Candidates c = ring(r);
        size_t count = 0;
        while (count < RING_SIZE && c.reaches(count, p)) ++count;
        head_[bucket_[r]] = (count == 0 ? FAR : c.position(0)) | PARTIAL_BIT;
        demoted_at_[bucket_[r]] = p;
        for (size_t i = 0; i < count; ++i) {
            size_t q = c.position(i);
            size_t back = i + 1 < RING_SIZE && c.expiry[c.slot(i + 1)] != EXPIRED ? q - c.position(i + 1) : 0;
            prev_[q & (WINDOW - 1)] = back <= WINDOW ? static_cast<uint16_t>(back) : 0;
        }
    }

    const uint8_t* data_;
    size_t size_;
    const Scans& scans_;
    size_t next_sweep_;
    std::array<uint64_t, BUCKETS> head_;  // newest position, FAR, or RING_BIT | ring
    std::array<uint16_t, WINDOW> prev_;
    // The count of its bucket's insertions each position of the window got.
    std::array<uint16_t, WINDOW> seq_;
    std::array<uint16_t, BUCKETS> head4_;
    std::array<uint16_t, WINDOW> prev4_;
    // Where each bucket last gave back a ring.
    std::array<uint64_t, BUCKETS> demoted_at_;
    std::array<Ring, RINGS> rings_;
    std::array<RingState, RINGS> state_;
    std::array<uint32_t, RINGS> bucket_;
    std::array<bool, RINGS> used_;
    size_t rings_used_ = 0;
    size_t hand_ = 0;
};

// The scans of the fastest path the processor has.
const Scans& fastest_scans();
const Scans& scans_for(detail::ScanPath path);

}  // namespace tavrinel_archive::deflate::matching
