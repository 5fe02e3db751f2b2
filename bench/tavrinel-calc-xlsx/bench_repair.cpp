// The formula-import repair over a package of about 50 MB with 2,000 refused
// formulas: planning, applying the suggestions, and beside them our own open
// of the same package (read and conversion). No other program repairs such a
// file, so there is no peer. Medians of the repetitions.
//
//   bench-calc-xlsx-repair [repetitions]   (default 3)
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/median.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/repair/repair.h"

namespace {

namespace fs = std::filesystem;
namespace repair = tavrinel_calc_xlsx::repair;

// The empty braces stand for the end-of-stream iterator. A file that can't be opened gives an
// empty vector, not an error.
std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// getloadavg returns how many of the three averages it could fill in; anything short of three is
// reported as "unknown".
std::string load() {
    double avg[3] = {0, 0, 0};
    if (getloadavg(avg, 3) != 3) return "unknown";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", avg[0], avg[1], avg[2]);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    fs::path dir = fs::temp_directory_path() / ("bench-calc-xlsx-repair-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "refused.xlsx";
    std::string maker = std::string(TAVRINEL_BENCH_DIR) + "/make_repair_book.py";
    // The script writes the workbook to the path it is given. A non-zero status ends the run here,
    // before anything is timed.
    if (std::system(("/usr/bin/python3 '" + maker + "' '" + file.string() + "'").c_str()) != 0) {
        std::printf("python3-xlsxwriter is needed to make the workbook\n");
        return 1;
    }
    const auto bytes = read_file(file);
    std::printf("repair of %zu bytes, median of %d, load average %s\n", bytes.size(), rounds, load().c_str());

    std::size_t issues = 0;
    // Reading and conversion are timed together as the yardstick for the two repair steps. The
    // issue count is that of the package as made, before any repair.
    double open = bench::median_seconds(rounds, [&] {
        auto parsed = tavrinel_calc_xlsx::read_xlsx(bytes);
        if (!parsed) {
            std::printf("read refused: %s\n", parsed.error().message.c_str());
            std::exit(1);
        }
        issues = tavrinel_calc_xlsx::to_workbook_diagnosed(*parsed).report.issues.size();
    });
    // Declared outside the timed step because the plan of the last round is what the apply step
    // below works on. The bytes are the same in every round, so it doesn't matter which round's
    // plan is kept.
    std::optional<repair::Plan> plan;
    double planning = bench::median_seconds(rounds, [&] {
        auto made = repair::Plan::make(bytes);
        if (!made) {
            std::printf("plan refused: %s\n", made.error().c_str());
            std::exit(1);
        }
        plan = std::move(*made);
    });
    // One text per change, in the order of the plan's changes. Where there is no suggestion the
    // refused formula itself is passed back, so the list keeps the same length as the changes. It
    // is built outside the timing.
    std::vector<std::string> texts;
    for (const auto& c : plan->changes) texts.push_back(c.suggestion.value_or(c.issue.formula));
    std::size_t out = 0;
    // The rounds share one plan and one list of texts; each gets a repaired package of its own, of
    // which just the size is kept.
    double applying = bench::median_seconds(rounds, [&] {
        auto copy = plan->apply(texts);
        if (!copy) {
            std::printf("apply refused: %s\n", copy.error().c_str());
            std::exit(1);
        }
        out = copy->size();
    });
    std::printf("  our open (read, convert)  %8.0f ms  (%zu issues)\n", open * 1e3, issues);
    std::printf("  plan                      %8.0f ms  (%zu changes)\n", planning * 1e3, plan->changes.size());
    std::printf("  apply                     %8.0f ms  (%zu bytes written)\n", applying * 1e3, out);
    std::printf("  load average after        %s\n", load().c_str());
    fs::remove_all(dir);
    return 0;
}
