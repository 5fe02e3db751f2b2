// Pagination of a 100,000-row sheet as the print view asks for it every
// frame: with a cold job cache and with a warm one, beside LibreOffice
// Calc's getRendererCount of the same sheet (print_peers.py).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "book_fixture.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-vizaza/bridge/pagination.h"

namespace {

using tavrinel_vizaza::book::Book;
namespace print = tavrinel_vizaza::print;
namespace fs = std::filesystem;

constexpr int ROUNDS = 5;
constexpr int WARM_CALLS = 1000;

}  // namespace

// The optional first argument sets the peer's round count. The font folder is set with overwrite
// off, so a value already in the environment wins.
int main(int argc, char** argv) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    const auto fixture = bench::book_fixture();
    if (!fixture) return 1;
    const fs::path& big = fixture->big;
    const std::string bench_dir = BENCH_DIR;
    std::printf("load average: %s", (bench::load_average() + "\n").c_str());
    auto b = Book::open(big.string());
    if (!b) {
        std::fprintf(stderr, "%s\n", b.error().c_str());
        return 1;
    }
    // Read once, outside the timing, and shared by the cold and warm runs.
    const print::SheetSetup setup = print::read_setup(*b, 0);
    std::size_t pages = 0;
    const double cold = bench::median_seconds(ROUNDS, [&] {
        // Dropping the cache inside the timed body makes each round cold; the cost of dropping it
        // is included in the figure.
        b->invalidate();
        pages = print::paginate(*b, 0, setup, {}).pages().size();
    });
    std::printf("paginate of 100,000 x 10, cold cache: %.0f ms (%zu pages)\n", cold * 1e3, pages);
    // Must follow the cold rounds: their last pagination leaves the cache filled, and nothing here
    // drops it.
    const double warm = bench::median_seconds(ROUNDS, [&] {
        // From here on pages is a running checksum, no longer a page count, which is why the count
        // is printed above.
        for (int i = 0; i < WARM_CALLS; ++i) pages += print::paginate(*b, 0, setup, {}).row_starts.size();
    });
    // The median covers 1000 calls, so a round of 0.2 s comes out as 0.200 ms a call.
    std::printf("paginate, warm cache: %.3f ms a call (line: under 1 ms)\n", warm * 1e3 / WARM_CALLS);

    const int peer_rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::printf("%s", bench::shell("/usr/bin/python3 " + bench_dir + "/print_peers.py '" + big.string() + "' " +
                                   std::to_string(peer_rounds))
                          .c_str());
    std::printf("load average after: %s(checksum %zu)\n", (bench::load_average() + "\n").c_str(), pages);
    return 0;
}
