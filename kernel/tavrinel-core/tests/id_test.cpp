/*
 * Checks time-ordered 128-bit ids from three sides: a generator fed with chosen milliseconds, the
 * shared Uuid::v7 called from several threads, and the text and byte forms compared with fixed
 * values. The generator tests read the timestamp and the counter back out of the id's high half,
 * so they depend on its bit layout. Python, started through a shell, acts as an independent judge
 * of the id layout and of the keyed hash, so those two tests need /usr/bin/python3.
 */
#include "tavrinel-core/id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_core::id::DocId;
using tavrinel_core::id::Uuid;
using tavrinel_core::id::V7Generator;

// The top 48 bits of the high half are milliseconds: 0x0190c3a25b7e7f01 gives 0x0190c3a25b7e.
std::uint64_t timestamp_of(Uuid u) {
    return u.high() >> 16;
}
// The low 12 bits of the high half, below the four version bits: 0x0190c3a25b7e7f01 gives 0xf01,
// that is 3841. The largest value is 4095.
unsigned counter_of(Uuid u) {
    return u.high() & 0xFFF;
}

// Returns what the command wrote to standard output, read until the pipe closes. The exit status
// is dropped and a failed start gives an empty string, so callers must judge by the text.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Each test gets a generator of its own built from the same arguments, so a counter changed in one
// test can't reach another.
V7Generator test_generator() {
    std::array<std::uint8_t, 16> key{};
    return V7Generator::seeded(key, 1'700'000'000'000'000'000ULL, 4242);
}

TEST(V7Generator, SameMillisecondCountsOnByOne) {
    V7Generator g = test_generator();
    Uuid a = g.next(1000);
    Uuid b = g.next(1000);
    EXPECT_EQ(timestamp_of(a), 1000u);
    EXPECT_EQ(timestamp_of(b), 1000u);
    EXPECT_EQ(counter_of(b), counter_of(a) + 1);
    // Text order equals number order here because the digits are fixed in width and case and start
    // with the most significant.
    EXPECT_LT(a.to_string(), b.to_string());
    EXPECT_LE(counter_of(a), 2047u);  // a new millisecond leaves room for 2048 more
}

TEST(V7Generator, ClockSetBackKeepsTimestampAndCounts) {
    V7Generator g = test_generator();
    Uuid a = g.next(5000);
    Uuid b = g.next(4000);  // a second earlier
    EXPECT_EQ(timestamp_of(b), 5000u);
    EXPECT_EQ(counter_of(b), counter_of(a) + 1);
    // The order survives the clock's step back because the old timestamp is kept and the counter
    // rises.
    EXPECT_LT(a, b);
}

TEST(V7Generator, CounterOverflowBorrowsTheNextMillisecond) {
    V7Generator g = test_generator();
    // Makes 7000 the generator's current millisecond, so that the next call counts on from the
    // value set below instead of starting a new millisecond.
    g.next(7000);
    // 4095 fills the 12 bits, so the next id can't count on within 7000 and has to move to 7001
    // with counter 0.
    g.counter = 4095;
    Uuid u = g.next(7000);
    EXPECT_EQ(timestamp_of(u), 7001u);
    EXPECT_EQ(counter_of(u), 0u);
    // The clock catching up with the borrowed millisecond keeps counting on.
    Uuid v = g.next(7001);
    EXPECT_EQ(timestamp_of(v), 7001u);
    EXPECT_EQ(counter_of(v), 1u);
}

TEST(V7Generator, FourThousandInOneMillisecondStayStrictlyIncreasing) {
    V7Generator g = test_generator();
    Uuid previous = g.next(9000);
    // With the first id this makes 4097, one more than the 4096 counter values of a millisecond,
    // so the timestamp must move on at least once though the clock stands still.
    for (int i = 0; i < 4096; ++i) {
        Uuid u = g.next(9000);
        ASSERT_LT(previous, u) << i;
        previous = u;
    }
    EXPECT_GE(timestamp_of(previous), 9001u);
}

TEST(Uuid, LayoutBitsOfEveryValue) {
    for (int i = 0; i < 1000; ++i) {
        std::string s = Uuid::v7().to_string();
        ASSERT_EQ(s.size(), 36u);
        // In the 8-4-4-4-12 form, position 14 starts the third group and holds the version.
        // Position 19 starts the fourth, where the variant bits 10 leave 8, 9, a or b.
        EXPECT_EQ(s[14], '7');
        EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos) << s;
    }
}

TEST(Uuid, StrictlyIncreasingAcrossEightThreads) {
    constexpr int threads = 8, per_thread = 20000;
    std::vector<std::vector<Uuid>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Each thread appends to its own inner vector, and the outer one already has its full
        // size, so the threads share nothing but the id source.
        workers.emplace_back([&made, t] {
            made[t].reserve(per_thread);
            for (int i = 0; i < per_thread; ++i) made[t].push_back(Uuid::v7());
        });
    }
    for (auto& w : workers) w.join();
    std::vector<Uuid> all;
    for (auto& v : made) {
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), [](Uuid a, Uuid b) { return a <= b; }) &&
                    std::adjacent_find(v.begin(), v.end()) == v.end());
        all.insert(all.end(), v.begin(), v.end());
    }
    // Sorting the ids of all threads together puts equal ones side by side, so one pass finds a
    // value handed out to two threads.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(Uuid, PythonReadsVersionSeven) {
    std::string ids;
    for (int i = 0; i < 5; ++i) ids += Uuid::v7().to_string() + " ";
    // The script goes to the shell inside double quotes, so it must not contain a double quote, a
    // dollar sign, a backquote or a backslash the shell would act on. Shifting the 128-bit number
    // right by 80 leaves the 48-bit timestamp, which must lie within a minute of Python's clock.
    std::string script =
        "import sys, uuid, time\n"
        "now = time.time_ns() // 10**6\n"
        "for s in sys.argv[1:]:\n"
        "    u = uuid.UUID(s)\n"
        "    assert u.version == 7 and u.variant == uuid.RFC_4122, s\n"
        "    assert abs((u.int >> 80) - now) < 60000, s\n"
        "    assert str(u) == s, s\n"
        "print('ok')\n";
    // Standard error is merged in, so a failed assertion's traceback shows up in the test's
    // message.
    std::string out = run("/usr/bin/python3 -c \"" + script + "\" " + ids + " 2>&1");
    EXPECT_EQ(out, "ok\n");
}

TEST(Uuid, ParsesAndPrintsAsTheTableSays) {
    Uuid expected(0x0190c3a25b7e7f01ULL, 0x8a2c3d4e5f607182ULL);
    struct Case {
        std::string text;
    } accepted[] = {
        {"0190c3a2-5b7e-7f01-8a2c-3d4e5f607182"},
        {"  0190C3A2-5B7E-7F01-8A2C-3D4E5F607182 "},
        {"0190c3a25b7e7f018a2c3d4e5f607182"},
        {"\xe3\x80\x80\t0190c3A25b7e7f018a2c3d4e5f607182\xc2\xa0\n"},  // ideographic and no-break spaces
    };
    for (const Case& c : accepted) {
        auto u = Uuid::parse(c.text);
        ASSERT_TRUE(u.has_value()) << c.text;
        EXPECT_EQ(*u, expected);
        EXPECT_EQ(u->to_string(), "0190c3a2-5b7e-7f01-8a2c-3d4e5f607182");
    }
}

TEST(Uuid, RejectsWithTheTabledMessages) {
    struct Case {
        // Lengths are counted after trimming: the last text is 38 characters with its blanks, yet
        // it is refused for its g and quoted without them. The braces bring the first to 38 and
        // the urn prefix the third to 45.
        std::string text, message;
    } rejected[] = {
        {"{0190c3a2-5b7e-7f01-8a2c-3d4e5f607182}", "expected 32 or 36 chars, got 38"},
        {"", "expected 32 or 36 chars, got 0"},
        {"urn:uuid:0190c3a2-5b7e-7f01-8a2c-3d4e5f607182", "expected 32 or 36 chars, got 45"},
        {"0190c3a25-b7e-7f01-8a2c-3d4e5f607182", "misplaced hyphens in `0190c3a25-b7e-7f01-8a2c-3d4e5f607182`"},
        {"+190c3a25b7e7f018a2c3d4e5f607182", "non-hex characters in `+190c3a25b7e7f018a2c3d4e5f607182`"},
        {" 0190c3a2-5b7e-7f01-8a2c-3d4e5f60718g ", "non-hex characters in `0190c3a2-5b7e-7f01-8a2c-3d4e5f60718g`"},
    };
    for (const Case& c : rejected) {
        auto u = Uuid::parse(c.text);
        ASSERT_FALSE(u.has_value()) << c.text;
        // Must stop the test here, since the lines below read through this pointer.
        ASSERT_NE(u.error().as_parse(), nullptr);
        EXPECT_STREQ(u.error().as_parse()->kind, "uuid");
        // The table holds the English half; the Russian one comes before " / ".
        EXPECT_TRUE(u.error().as_parse()->message.ends_with(" / " + std::string(c.message)))
            << u.error().as_parse()->message;
    }
}

TEST(Uuid, BytesAreMostSignificantFirst) {
    Uuid u(0x0102030405060708ULL, 0x090a0b0c0d0e0f10ULL);
    auto b = u.bytes();
    // Index 0 holds the top byte of the high half, 0x01, and index 15 the lowest byte of the low
    // half, 0x10, whatever the machine's own byte order.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], i + 1);
    EXPECT_EQ(Uuid::from_bytes(b), u);
}

TEST(DocId, HoldsAFreshVersionSevenValue) {
    DocId a = DocId::create(), b = DocId::create();
    EXPECT_LT(a, b);
    // Bits 12 to 15 of the high half hold the version, just above the counter.
    EXPECT_EQ((a.value.high() >> 12) & 0xF, 7u);
}

// CPython hashes bytes with SipHash-1-3; PYTHONHASHSEED=0 makes its key zero.
TEST(SipHash13, MatchesPythonWithZeroKey) {
    std::vector<std::vector<std::uint8_t>> inputs;
    // The lengths lie on both sides of the 8-byte words that SipHash reads, so full words,
    // leftover bytes and both together occur.
    for (std::size_t len : {1, 3, 7, 8, 9, 15, 16, 20, 31, 64}) {
        std::vector<std::uint8_t> v(len);
        // Wraps at 256 and depends on the length: for length 9 the last byte is 8 * 37 + 9 = 305,
        // stored as 49.
        for (std::size_t i = 0; i < len; ++i) v[i] = static_cast<std::uint8_t>(i * 37 + len);
        inputs.push_back(v);
    }
    // Python's hash is signed; the mask turns it into the unsigned 64-bit number that siphash13
    // returns.
    std::string script = "import sys\nfor h in sys.argv[1:]: print(hash(bytes.fromhex(h)) & (2**64-1))\n";
    std::string args;
    for (auto& v : inputs) {
        args += " ";
        for (auto b : v) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", b);
            args += hex;
        }
    }
    std::string out = run("PYTHONHASHSEED=0 /usr/bin/python3 -c \"" + script + "\"" + args);
    std::array<std::uint8_t, 16> zero{};
    std::size_t pos = 0;
    for (auto& v : inputs) {
        std::size_t eol = out.find('\n', pos);
        // Python prints one line per input in the same order. A missing line ends the test with
        // the output shown, before stoull would throw on an empty text.
        ASSERT_NE(eol, std::string::npos) << out;
        std::uint64_t expected = std::stoull(out.substr(pos, eol - pos));
        EXPECT_EQ(tavrinel_core::id::siphash13(zero, v.data(), v.size()), expected) << v.size();
        pos = eol + 1;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
