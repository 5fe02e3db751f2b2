#include "tavrinel-archive/deflate_chunks.h"

#include "tavrinel-archive/deflate_parse.h"

#include <algorithm>
#include <atomic>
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
// within a few tokens (on markup, well inside a kilobyte). Searching every
// position costs many times what the parse does, which searches only where
// its tokens start: past these the parse is followed by parsing.
constexpr size_t RECORDED = 1024;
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

// A matcher's pages, which the tasks a thread runs one after another share.
using Room = std::unique_ptr<Matcher>;

// A new matcher in `room` whose first position is `start`.
Matcher& matcher_in(Room& room, std::span<const uint8_t> input, const Scans& scans, size_t start) {
    if (!room) {
        room = std::make_unique<Matcher>(input, scans, start);
    } else {
        std::destroy_at(room.get());
        std::construct_at(room.get(), input, scans, start);
    }
    return *room;
}

// The tables as a parse reaching p has them: only the window before p
// matters.
Matcher& matcher_at(Room& room, std::span<const uint8_t> input, const Scans& scans, size_t p) {
    const size_t from = p > WINDOW ? p - WINDOW : 0;
    Matcher& matcher = matcher_in(room, input, scans, from);
    matcher.warm(from, p);
    return matcher;
}

std::vector<uint8_t> sequential_in(Room& room, std::span<const uint8_t> input, const Scans& scans) {
    Encoder encoder(Encoder::bound(input.size()));
    encoder.start_block();
    parse(
        matcher_in(room, input, scans, 0), input, 0, encoder, [](size_t) { return false; }, keep_none);
    encoder.end_block();
    return std::move(encoder).finish();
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

void match_chunk(std::span<const uint8_t> input, const Scans& scans, Chunk& c, Room& room) {
    Matcher& matcher = matcher_at(room, input, scans, c.begin);
    // The parse passes the end by less than one match.
    const size_t span = c.end - c.begin + MAX_MATCH;
    Encoder encoder(Encoder::bound(span));
    c.tokens.reserve(span);
    const size_t p = c.begin > 0 ? record_start(input, matcher, encoder, c) : c.begin;
    c.exit = parse(
        matcher, input, p, encoder, [&](size_t q) { return q >= c.end; },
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
            Room room;
            x = parse(
                matcher_at(room, input, scans, x), input, x, out, [&](size_t q) { return q >= c.end || meets(q); },
                keep_none);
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

// Below this much work in all, a thread costs more to start than it saves.
constexpr size_t WORTH_A_THREAD = size_t{256} << 10;

// A chunk of a large input, or a small input whole.
struct Task {
    size_t input;
    size_t bytes;
    Chunk* chunk;  // none for a whole input
};

// Runs the tasks on up to `threads` threads, the calling one among them, the
// largest first so that none is left to run alone at the end.
void run_tasks(std::span<const std::span<const uint8_t>> inputs, const Scans& scans, std::vector<Task>& tasks,
               unsigned threads, std::vector<std::vector<uint8_t>>& out) {
    std::ranges::stable_sort(tasks, std::greater<>{}, &Task::bytes);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        Room room;
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < tasks.size();) {
            const Task& t = tasks[k];
            if (t.chunk)
                match_chunk(inputs[t.input], scans, *t.chunk, room);
            else
                out[t.input] = sequential_in(room, inputs[t.input], scans);
        }
    };
    std::vector<std::thread> workers;
    try {
        for (size_t w = 1; w < std::min<size_t>(threads, tasks.size()); ++w) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one share the rest.
    }
    work();
    for (std::thread& w : workers) w.join();
}

// Room for the stitched stream of the input whose first chunk is `first`:
// the bits of its chunks matched so far, what the parse entering each may
// put before it meets the chunk's own, and the bound for its bytes still to
// match. A stream that needs more grows; one that reserves the bound for its
// whole input holds far more than the heap gets back when it is freed.
size_t stream_room(size_t input_size, const std::vector<Chunk>& chunks,
                   const std::vector<std::pair<size_t, bool>>& owners, size_t first) {
    size_t room = 16, matched = 0;
    for (size_t c = first; c < chunks.size() && owners[c].first == owners[first].first; ++c) {
        room += chunks[c].bits.size() + Encoder::bound(RECORDED + MAX_MATCH);
        matched = chunks[c].end;
    }
    return room + Encoder::bound(input_size - matched);
}

}  // namespace

std::vector<uint8_t> sequential(std::span<const uint8_t> input, const Scans& scans) {
    Room room;
    return sequential_in(room, input, scans);
}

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
    Room room;
    for (size_t first = 0; first < count; first += threads) {
        std::vector<Chunk> round(std::min<size_t>(threads, count - first));
        for (size_t i = 0; i < round.size(); ++i) {
            round[i].begin = n * (first + i) / count;
            round[i].end = n * (first + i + 1) / count;
        }
        std::vector<std::thread> workers;
        try {
            for (size_t i = 1; i < round.size(); ++i)
                workers.emplace_back([&, i] {
                    Room room;
                    match_chunk(input, scans, round[i], room);
                });
        } catch (const std::system_error&) {
            // No more threads to be had: the chunks left are matched here.
        }
        for (size_t i = 0; i < round.size(); ++i) {
            if (i >= 1 && i <= workers.size())
                workers[i - 1].join();
            else
                match_chunk(input, scans, round[i], room);
            from = stitch(input, scans, round[i], from, out);
            round[i] = {};
        }
    }
    out.end_block();
    return std::move(out).finish();
}

std::vector<std::vector<uint8_t>> compress_all(std::span<const std::span<const uint8_t>> inputs, const Scans& scans,
                                               unsigned threads) {
    threads = std::max(threads, 1u);
    size_t total = 0;
    for (const auto& input : inputs) total += input.size();
    threads = static_cast<unsigned>(std::clamp<size_t>(total / WORTH_A_THREAD, 1, threads));
    // One chunk size for the lot: an input of about that size or less is a
    // task of its own.
    const Plan lot = plan(total, threads);
    std::vector<size_t> counts(inputs.size(), 1);
    for (size_t i = 0; i < inputs.size() && lot.threads > 1; ++i) {
        const size_t n = inputs[i].size();
        if (n >= 2 * MIN_CHUNK)
            counts[i] = std::clamp<size_t>((n + lot.chunk / 2) / lot.chunk, 1, std::max<size_t>(n / (2 * RECORDED), 1));
    }

    std::vector<std::vector<uint8_t>> out(inputs.size());
    // The stitched stream of each chunked input and where its parse is.
    std::vector<std::unique_ptr<Encoder>> streams(inputs.size());
    std::vector<size_t> from(inputs.size(), 0);
    // Rounds of at most `threads` chunks, whose tokens are in memory at once.
    size_t i = 0, k = 0;
    while (i < inputs.size()) {
        std::vector<Chunk> chunks;
        chunks.reserve(threads);
        std::vector<Task> tasks;
        // The input of each chunk, and whether the chunk ends it.
        std::vector<std::pair<size_t, bool>> owners;
        for (; i < inputs.size() && chunks.size() < threads;) {
            const size_t n = inputs[i].size();
            if (counts[i] == 1) {
                tasks.push_back({i, n, nullptr});
                ++i;
                continue;
            }
            Chunk& c = chunks.emplace_back();
            c.begin = n * k / counts[i];
            c.end = n * (k + 1) / counts[i];
            owners.emplace_back(i, k + 1 == counts[i]);
            if (++k == counts[i]) k = 0, ++i;
        }
        for (size_t c = 0; c < chunks.size(); ++c)
            tasks.push_back({owners[c].first, chunks[c].end - chunks[c].begin, &chunks[c]});
        run_tasks(inputs, scans, tasks, threads, out);
        for (size_t c = 0; c < chunks.size(); ++c) {
            const auto [owner, last] = owners[c];
            const auto input = inputs[owner];
            if (chunks[c].begin == 0) {
                streams[owner] = std::make_unique<Encoder>(stream_room(input.size(), chunks, owners, c));
                streams[owner]->start_block();
            }
            from[owner] = stitch(input, scans, chunks[c], from[owner], *streams[owner]);
            chunks[c] = {};
            if (last) {
                streams[owner]->end_block();
                out[owner] = std::move(*streams[owner]).finish();
                streams[owner].reset();
            }
        }
    }
    return out;
}

}  // namespace tavrinel_archive::deflate::chunks
