// Filtering one 1,000,000-row column by top 10, top 5 % and above average,
// one threshold per pass and a test per row, side by side with numpy making
// the same selection with partition and mean; and a new sheet password hash
// with its verification (100,001 SHA-512 digests each) beside the same chain
// over OpenSSL's SHA-512. Medians of the repetitions.
//
//   bench-calc-xlsx-filter [repetitions]   (default 7)
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-calc-xlsx/sheet/filter.h"
#include "tavrinel-calc-xlsx/sheet/protect.h"

namespace {

namespace filter = tavrinel_calc_xlsx::filter;
namespace protect = tavrinel_calc_xlsx::protect;

constexpr std::size_t ROWS = 1'000'000;

// One threshold, then one mark per row.
std::size_t pass(const filter::ColumnCond& cond, const std::vector<double>& column, std::vector<std::uint8_t>& marks) {
    // The threshold is worked out once from the whole column, then applied to every row. The sum
    // below equals the number of kept rows only as long as each mark is 0 or 1.
    filter::ColumnThreshold::of(cond, column).mark(column, marks);
    std::size_t kept = 0;
    for (auto m : marks) kept += m;
    return kept;
}

// Hashes salt and password, then rehashes the digest with a counter, giving spins + 1 digests:
// 100,001 for 100,000 spins.
std::vector<std::uint8_t> openssl_chain(std::string_view password, std::span<const std::uint8_t> salt,
                                        std::uint32_t spins) {
    std::vector<std::uint8_t> first(salt.begin(), salt.end());
    // A zero after each byte gives UTF-16LE, which holds for ASCII passwords only. "Password1"
    // becomes 18 bytes, 34 with the 16-byte salt in front.
    for (unsigned char c : password) {
        first.push_back(c);
        first.push_back(0);
    }
    // The low-level calls, not the one-shot one, which looks the digest up
    // again on every call.
    std::array<std::uint8_t, 68> buf{};
    SHA512_CTX ctx;
    SHA512_Init(&ctx);
    SHA512_Update(&ctx, first.data(), first.size());
    // Fills the first 64 bytes of buf; the last 4 are left for the counter.
    SHA512_Final(buf.data(), &ctx);
    for (std::uint32_t i = 0; i < spins; ++i) {
        // The counter is stored low byte first: i = 258 gives 2, 1, 0, 0.
        buf[64] = std::uint8_t(i);
        buf[65] = std::uint8_t(i >> 8);
        buf[66] = std::uint8_t(i >> 16);
        buf[67] = std::uint8_t(i >> 24);
        SHA512_Init(&ctx);
        SHA512_Update(&ctx, buf.data(), buf.size());
        // Writing over the input is fine, because Update has already consumed it; the digest lands
        // where the next round expects it.
        SHA512_Final(buf.data(), &ctx);
    }
    // Drops the counter bytes and returns the digest alone.
    return {buf.begin(), buf.begin() + 64};
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    // A fixed seed, so repeated runs of the same build filter the same column.
    std::mt19937_64 rng(11);
    std::normal_distribution<double> dist(100, 30);
    std::vector<double> column(ROWS);
    for (auto& x : column) x = dist(rng);
    {
        // Raw doubles are what fromfile reads by default, so numpy works on exactly these values.
        // The path is repeated in the script below and has to match.
        FILE* f = std::fopen("/tmp/bench-calc-xlsx-filter.f64", "wb");
        std::fwrite(column.data(), sizeof(double), column.size(), f);
        std::fclose(f);
    }
    struct Case {
        const char* name;
        // The second flag of Top10Cond makes the number a percentage: 5 then means 50,000 of the
        // 1,000,000 rows.
        filter::ColumnCond cond;
    } cases[] = {
        {"top 10", filter::ColumnCond{filter::Top10Cond{true, false, 10}}},
        {"top 5 %", filter::ColumnCond{filter::Top10Cond{true, true, 5}}},
        {"above average", filter::ColumnCond{filter::DynamicCond{filter::ABOVE_AVERAGE}}},
    };
    std::printf("filter pass over %zu rows, median of %d\n", ROWS, rounds);
    for (const auto& c : cases) {
        std::size_t kept = 0;
        // Allocated outside the timed call, which covers the threshold, the marking and the count.
        std::vector<std::uint8_t> marks(column.size());
        double t = bench::median_seconds(rounds, [&] { kept = pass(c.cond, column, marks); });
        std::printf("  %-14s ours  %8.2f ms  (%zu rows kept)\n", c.name, t * 1e3, kept);
    }
    // For the top n, partition puts the nth largest value at index len - n (999,990 for n = 10)
    // and counts everything not below it, ties included. The Python text sits inside shell double
    // quotes, so it must contain no double quote, dollar sign or backtick.
    std::string script =
        "/usr/bin/python3 -c \"import numpy as np, time\n"
        "a = np.fromfile('/tmp/bench-calc-xlsx-filter.f64')\n"
        "def med(f):\n"
        "    t = []\n"
        "    for _ in range(" +
        std::to_string(rounds) +
        "):\n"
        "        s = time.perf_counter(); k = f(); t.append(time.perf_counter() - s)\n"
        "    return sorted(t)[len(t) // 2], k\n"
        "top = lambda n: int((a >= np.partition(a, len(a) - n)[len(a) - n]).sum())\n"
        "for name, f in (('top 10', lambda: top(10)), ('top 5 %', lambda: top(max(1, len(a) * 5 // 100))),"
        " ('above average', lambda: int((a > a.mean()).sum()))):\n"
        "    t, k = med(f)\n"
        "    print('  %-14s numpy %8.2f ms  (%d rows kept)' % (name, t * 1e3, k))\n\"";
    // The child writes to the same output directly; without the flush, lines still buffered here
    // could appear after its own.
    std::fflush(stdout);
    if (std::system(script.c_str()) != 0) std::printf("  numpy not available\n");

    const std::uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The three chains take turns in every repetition, so a busy machine
    // slows them alike and the ratios to OpenSSL stay comparable.
    int hash_rounds = std::max(9, rounds);
    protect::PasswordHash made = protect::PasswordHash::with_salt("Password1", salt, protect::NEW_SPIN_COUNT);
    bool ok = true;
    std::vector<std::uint8_t> theirs;
    std::vector<double> t_new, t_verify, t_openssl;
    for (int r = 0; r < hash_rounds; ++r) {
        t_new.push_back(bench::median_seconds(
            1, [&] { made = protect::PasswordHash::with_salt("Password1", salt, protect::NEW_SPIN_COUNT); }));
        // verify stands before ok so that it runs in every repetition; the other way round, one
        // failure would skip the later calls and leave nothing to time.
        t_verify.push_back(bench::median_seconds(1, [&] { ok = made.verify("Password1") && ok; }));
        t_openssl.push_back(bench::median_seconds(1, [&] { theirs = openssl_chain("Password1", salt, 100'000); }));
    }
    // Takes a copy, so sorting leaves the measurements in order. The list must not be empty, which
    // the minimum of 9 rounds ensures.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    double ours_new = median(t_new), ours_verify = median(t_verify), openssl = median(t_openssl);
    // An untimed check that both chains give the same bytes; it needs the same salt and spin count
    // as openssl_chain above. A mismatch is only printed and leaves the exit status at 0.
    auto ours = protect::iterate("SHA-512", "Password1", salt, 100'000);
    std::printf("password hash, 100,001 SHA-512 digests, median of %d%s\n", hash_rounds,
                ok && ours == theirs ? "" : "  (RESULTS DIFFER)");
    // The ratio is our time over OpenSSL's, so above 1 means slower.
    std::printf("  new hash      ours    %8.2f ms  (%.2f x OpenSSL)\n", ours_new * 1e3, ours_new / openssl);
    std::printf("  verification  ours    %8.2f ms  (%.2f x OpenSSL)\n", ours_verify * 1e3, ours_verify / openssl);
    std::printf("  same chain    OpenSSL %8.2f ms\n", openssl * 1e3);
    return 0;
}
