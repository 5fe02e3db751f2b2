#include "tavrinel-archive/deflate_chunks.h"

#include "tavrinel-archive/deflate_parse.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

namespace tavrinel_archive::deflate::chunks {

namespace {

using namespace parsing;

// The parse of the chunk before enters a chunk up to 257 bytes in; the
// matches of this many positions at its start are kept, so that parse can
// be followed until it meets the chunk's own, which it nearly always does
// within a few tokens.
constexpr size_t RECORDED = 4096;
// Warming a chunk's tables and recording its start cost about a tenth of
// matching a chunk this size.
constexpr size_t MIN_CHUNK = size_t{512} << 10;
// A chunk's tokens take up to two bytes per input byte, and a round of
// chunks is in memory at once.
constexpr size_t MAX_CHUNK = size_t{4} << 20;

// A match found at a position; a length below 3 stands for a literal.
struct Step {
    uint16_t length;
    uint16_t distance;
};

struct Chunk {
    size_t begin = 0;
    size_t end = 0;
    // The chunk's own parse from `begin` until it passes `end`, at `exit`:
    // its bits, ending in 8 zero bytes, and its tokens.
    std::vector<uint8_t> bits;
    uint64_t bit_count = 0;
    std::vector<uint16_t> tokens;
    size_t exit = 0;
    // The matches at the first positions of a chunk after the first.
    std::vector<Step> recorded;
};

// The tables as a parse reaching p has them: only the window before p
// matters.
std::unique_ptr<Matcher> matcher_at(std::span<const uint8_t> input, const Scans& scans, size_t p) {
    const size_t from = p > WINDOW ? p - WINDOW : 0;
    auto matcher = std::make_unique<Matcher>(input, scans, from);
    matcher->warm(from, p);
    return matcher;
}

// Searches every position at the chunk's start, then parses it from there
// as the chunk's own parse has reached.
size_t record_start(std::span<const uint8_t> input, Matcher& matcher, Encoder& encoder, Chunk& c) {
    const uint8_t* data = input.data();
    const size_t n = input.size();
    const size_t stop = std::min(c.begin + RECORDED, n);
    c.recorded.assign(stop - c.begin, Step{1, 0});
    for (size_t x = c.begin; x < stop && x + MIN_MATCH <= n; ++x) {
        const auto m = matcher.find(x, std::min(MAX_MATCH, n - x));
        if (m.length >= MIN_MATCH)
            c.recorded[x - c.begin] = {static_cast<uint16_t>(m.length), static_cast<uint16_t>(m.distance)};
        matcher.insert(x);
    }
    size_t p = c.begin;
    while (p < stop) {
        const Step s = c.recorded[p - c.begin];
        if (s.length < MIN_MATCH) {
            c.tokens.push_back(token_of(1, encoder.literal(data[p])));
            ++p;
        } else {
            c.tokens.push_back(token_of(s.length, encoder.match(s.length, s.distance)));
            p += s.length;
        }
    }
    // The rest of the last match, which the parse inserts before going on.
    for (size_t q = stop; q < p && q + MIN_MATCH <= n; ++q) matcher.insert(q);
    return p;
}

void match_chunk(std::span<const uint8_t> input, const Scans& scans, Chunk& c) {
    auto matcher = matcher_at(input, scans, c.begin);
    // The parse passes the end by less than one match.
    const size_t span = c.end - c.begin + MAX_MATCH;
    Encoder encoder(Encoder::bound(span));
    c.tokens.reserve(span);
    const size_t p = c.begin > 0 ? record_start(input, *matcher, encoder, c) : c.begin;
    c.exit = parse(
        *matcher, input, p, encoder, [&](size_t q) { return q >= c.end; },
        [&](uint16_t token) { c.tokens.push_back(token); });
    c.bit_count = encoder.bit_count();
    c.bits = std::move(encoder).finish(8);
}

// Appends the tokens of the sequential parse, which enters chunk c at
// `from`, up to where it leaves the chunk, and returns that position. Once
// the two parses meet, the rest is the chunk's own.
size_t stitch(std::span<const uint8_t> input, const Scans& scans, const Chunk& c, size_t from, Encoder& out) {
    const uint8_t* data = input.data();
    // The chunk's own parse, followed as far as asked: `at` is its first
    // token start not before the position asked, `bit` where it begins.
    size_t k = 0, at = c.begin;
    uint64_t bit = 0;
    auto meets = [&](size_t q) {
        for (; k < c.tokens.size() && at < q; ++k) {
            at += advance_of(c.tokens[k]);
            bit += bits_of(c.tokens[k]);
        }
        return at == q;
    };
    size_t x = from;
    while (!meets(x)) {
        if (x >= c.end) return x;
        if (x - c.begin >= c.recorded.size()) {
            // Still out of step, as on long periodic matches: parse on
            // until the parses meet or the chunk ends.
            auto matcher = matcher_at(input, scans, x);
            x = parse(
                *matcher, input, x, out, [&](size_t q) { return q >= c.end || meets(q); }, keep_none);
            if (!meets(x)) return x;
            break;
        }
        const Step s = c.recorded[x - c.begin];
        if (s.length < MIN_MATCH) {
            out.literal(data[x]);
            ++x;
        } else {
            out.match(s.length, s.distance);
            x += s.length;
        }
    }
    out.splice(c.bits.data(), bit, c.bit_count);
    return c.exit;
}

}  // namespace

Plan plan(size_t input_size, unsigned hardware) {
    if (hardware < 2 || input_size < 2 * MIN_CHUNK) return {input_size, 1};
    const size_t count = std::max(std::min<size_t>(hardware, input_size / MIN_CHUNK), (input_size - 1) / MAX_CHUNK + 1);
    return {(input_size - 1) / count + 1, static_cast<unsigned>(std::min<size_t>(hardware, count))};
}

std::vector<uint8_t> compress(std::span<const uint8_t> input, const Scans& scans, size_t chunk, unsigned threads) {
    const size_t n = input.size();
    // Chunks of nearly `chunk` bytes, long enough to hold their recorded
    // starts and a match.
    const size_t count =
        std::clamp<size_t>((n + chunk / 2) / std::max<size_t>(chunk, 1), 1, std::max<size_t>(n / (2 * RECORDED), 1));
    threads = std::max(threads, 1u);
    Encoder out(Encoder::bound(n));
    out.start_block();
    size_t from = 0;
    for (size_t first = 0; first < count; first += threads) {
        std::vector<Chunk> round(std::min<size_t>(threads, count - first));
        for (size_t i = 0; i < round.size(); ++i) {
            round[i].begin = n * (first + i) / count;
            round[i].end = n * (first + i + 1) / count;
        }
        std::vector<std::thread> workers;
        try {
            for (size_t i = 1; i < round.size(); ++i)
                workers.emplace_back(match_chunk, input, std::cref(scans), std::ref(round[i]));
        } catch (const std::system_error&) {
            // No more threads to be had: the chunks left are matched here.
        }
        for (size_t i = 0; i < round.size(); ++i) {
            if (i >= 1 && i <= workers.size())
                workers[i - 1].join();
            else
                match_chunk(input, scans, round[i]);
            from = stitch(input, scans, round[i], from, out);
            round[i] = {};
        }
    }
    out.end_block();
    return std::move(out).finish();
}

}  // namespace tavrinel_archive::deflate::chunks
