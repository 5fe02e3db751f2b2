// Parses and prints a corpus of formulas shaped like those of real workbooks
// (references, ranges, nested calls, strings) and times each direction on one
// core; then runs openpyxl's tokenizer over the same corpus for comparison.

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-calc/formula/lexer.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace {

// Time on this thread's core: the figure per core, whatever else the machine runs.
struct Clock {
    using time_point = double;
    static double now() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
};

std::string col(std::mt19937_64& rng) {
    static const char* cols[] = {"A", "B", "C", "D", "E", "F", "G", "H", "K", "AA", "AB"};
    return cols[rng() % std::size(cols)];
}
std::string row(std::mt19937_64& rng) {
    return std::to_string(1 + rng() % 5000);
}
std::string cell(std::mt19937_64& rng) {
    std::string c = col(rng);
    if (rng() % 8 == 0) c = "$" + c;
    return c + (rng() % 8 == 0 ? "$" : "") + row(rng);
}
std::string area(std::mt19937_64& rng) {
    std::string c = col(rng);
    unsigned r = 1 + rng() % 2000;
    return c + std::to_string(r) + ":" + c + std::to_string(r + 1 + rng() % 500);
}

// One formula of a typical workbook mix.
std::string formula(std::mt19937_64& rng) {
    switch (rng() % 12) {
        case 0:
            return "SUM(" + area(rng) + ")";
        case 1:
            return cell(rng) + "*" + cell(rng) + "+" + cell(rng);
        case 2:
            return "IF(" + cell(rng) + ">0,\"yes\",\"no\")";
        case 3:
            return "VLOOKUP($A" + row(rng) + ",Sheet2!$A$1:$D$500," + std::to_string(2 + rng() % 3) + ",FALSE)";
        case 4:
            return "ROUND(SUM(" + area(rng) + ")/COUNT(" + area(rng) + "),2)";
        case 5:
            return "IFERROR(INDEX(Data!$B:$B,MATCH(" + cell(rng) + ",Data!$A:$A,0)),\"\")";
        case 6:
            return cell(rng) + "-" + cell(rng);
        case 7:
            return "'Monthly report'!" + cell(rng) + "/12";
        case 8:
            return "SUMIFS(" + area(rng) + "," + area(rng) + ",\">=\"&" + cell(rng) + ")";
        case 9:
            return "CONCATENATE(" + cell(rng) + ",\" \"," + cell(rng) + ")";
        case 10:
            return "AND(" + cell(rng) + "<>\"\"," + cell(rng) + ">=DATE(2024,1,1))";
        default:
            return "(" + cell(rng) + "+" + cell(rng) + ")*1.2%";
    }
}

double seconds(double a, double b) {
    return b - a;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavrinel_calc;
    static constexpr size_t corpus_size = 1'000'000;
    std::mt19937_64 rng(42);
    std::vector<std::string> corpus;
    corpus.reserve(corpus_size);
    size_t bytes = 0;
    for (size_t i = 0; i < corpus_size; ++i) {
        corpus.push_back(formula(rng));
        bytes += corpus.back().size();
    }
    std::printf("corpus: %zu formulas, %.1f bytes on average\n", corpus.size(), double(bytes) / corpus.size());

    // Each phase runs `passes` times over the whole corpus; the median pass is
    // the figure, the fastest and slowest show how much the machine's other
    // work disturbed it.
    static constexpr int passes = 5;
    auto report = [&](const char* what, std::vector<double> times, const std::string& extra) {
        std::sort(times.begin(), times.end());
        double n = double(corpus.size());
        std::printf("%-34s %9.0f formulas/s median (%.0f .. %.0f)%s\n", what, n / times[passes / 2], n / times.back(),
                    n / times.front(), extra.c_str());
    };
    auto timed = [&](auto&& pass) {
        std::vector<double> times;
        for (int p = 0; p < passes; ++p) {
            auto t0 = Clock::now();
            if (!pass()) std::exit(1);
            times.push_back(seconds(t0, Clock::now()));
        }
        return times;
    };

    size_t token_count = 0;
    std::vector<lexer::Lexeme> lexemes;
    auto lex_times = timed([&] {
        token_count = 0;
        for (auto& f : corpus) {
            if (!lexer::lex_into(f, lexemes)) return false;
            token_count += lexemes.size();
        }
        return true;
    });
    report("tokenize (offsets, as parsed):", lex_times, ", " + std::to_string(token_count) + " tokens");

    std::vector<lexer::Tok> tokens;
    auto tok_times = timed([&] {
        for (auto& f : corpus) {
            tokens.clear();
            if (!lexer::tokenize_into(f, tokens)) return false;
        }
        return true;
    });
    report("tokenize (tokens with texts):", tok_times, "");

    // Trees dropped at once: the parser's own cost, without a million trees'
    // worth of fresh memory.
    auto dropped_times = timed([&] {
        for (auto& f : corpus)
            if (!parser::parse(f)) return false;
        return true;
    });
    report("parse, trees dropped:", dropped_times, "");

    // Trees kept: every node stays allocated. The roots go into a vector sized
    // and touched beforehand, since its pages are the caller's storage, not
    // the parser's. Two states of the allocator bracket what a program sees:
    // "memory reused" frees the previous pass's trees into an allocator told
    // to keep its pages, as in a program that has parsed and freed before;
    // "fresh memory" hands the heap back to the system before each pass, as a
    // program opening its first workbook finds it, so each node page is
    // faulted in anew (on a virtual machine that can cost more than parsing).
    // The trees of the last fresh pass lie in memory in the order they were
    // parsed, as after loading a workbook, and are the ones printed.
    std::vector<ast::Expr> trees(corpus.size());
    auto parse_kept = [&] {
        for (auto& t : trees) t = ast::Expr();
        auto t0 = Clock::now();
        for (size_t i = 0; i < corpus.size(); ++i) {
            auto e = parser::parse(corpus[i]);
            if (!e) std::exit(1);
            trees[i] = std::move(*e);
        }
        return seconds(t0, Clock::now());
    };
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    parse_kept();  // the allocator's pages, faulted in once
    std::vector<double> reused_times;
    for (int p = 0; p < passes; ++p) reused_times.push_back(parse_kept());
    report("parse, trees kept, memory reused:", reused_times, "");
    std::vector<double> fresh_times;
    for (int p = 0; p < passes; ++p) {
        for (auto& t : trees) t = ast::Expr();
        malloc_trim(0);
        fresh_times.push_back(parse_kept());
    }
    report("parse, trees kept, fresh memory:", fresh_times, "");

    std::string out;
    size_t printed = 0;
    auto print_times = timed([&] {
        printed = 0;
        for (auto& e : trees) {
            out.clear();
            print::write_expr(out, e);
            printed += out.size();
        }
        return true;
    });
    report("print:", print_times, ", " + std::to_string(printed) + " bytes");

    for (size_t i = 0; i < corpus.size(); i += 997) {
        if (print::print(trees[i]) != corpus[i]) {
            std::printf("print differs: %s\n", corpus[i].c_str());
            return 1;
        }
    }

    if (argc > 1 && std::string(argv[1]) == "--no-reference") return 0;
    std::string path = "/tmp/tavrinel-formula-corpus.txt";
    {
        std::ofstream f(path);
        for (auto& s : corpus) f << '=' << s << '\n';
    }
    std::string cmd = "/usr/bin/python3 " OPENPYXL_SCRIPT " " + path;
    std::fflush(stdout);  // our lines before the reference's
    int rc = std::system(cmd.c_str());
    std::remove(path.c_str());
    return rc == 0 ? 0 : 1;
}
