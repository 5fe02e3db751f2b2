// Parses and prints a corpus of formulas shaped like those of real workbooks
// (references, ranges, nested calls, strings) and times each direction on one
// core; then runs openpyxl's tokenizer over the same corpus for comparison.

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-calc/lexer.h"
#include "tavrinel-calc/parser.h"
#include "tavrinel-calc/print.h"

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
std::string row(std::mt19937_64& rng) { return std::to_string(1 + rng() % 5000); }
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
        case 0: return "SUM(" + area(rng) + ")";
        case 1: return cell(rng) + "*" + cell(rng) + "+" + cell(rng);
        case 2: return "IF(" + cell(rng) + ">0,\"yes\",\"no\")";
        case 3: return "VLOOKUP($A" + row(rng) + ",Sheet2!$A$1:$D$500," + std::to_string(2 + rng() % 3) + ",FALSE)";
        case 4: return "ROUND(SUM(" + area(rng) + ")/COUNT(" + area(rng) + "),2)";
        case 5: return "IFERROR(INDEX(Data!$B:$B,MATCH(" + cell(rng) + ",Data!$A:$A,0)),\"\")";
        case 6: return cell(rng) + "-" + cell(rng);
        case 7: return "'Monthly report'!" + cell(rng) + "/12";
        case 8: return "SUMIFS(" + area(rng) + "," + area(rng) + ",\">=\"&" + cell(rng) + ")";
        case 9: return "CONCATENATE(" + cell(rng) + ",\" \"," + cell(rng) + ")";
        case 10: return "AND(" + cell(rng) + "<>\"\"," + cell(rng) + ">=DATE(2024,1,1))";
        default: return "(" + cell(rng) + "+" + cell(rng) + ")*1.2%";
    }
}

double seconds(double a, double b) { return b - a; }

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

    std::vector<lexer::Tok> tokens;
    size_t token_count = 0;
    auto t0 = Clock::now();
    for (auto& f : corpus) {
        tokens.clear();
        if (!lexer::tokenize_into(f, tokens)) return 1;
        token_count += tokens.size();
    }
    auto t1 = Clock::now();
    std::printf("tokenize: %zu tokens, %.2f s CPU, %.0f formulas/s\n", token_count, seconds(t0, t1),
                corpus.size() / seconds(t0, t1));

    // Trees dropped at once: the parser's own cost, without a million trees'
    // worth of fresh memory.
    t0 = Clock::now();
    for (auto& f : corpus) {
        auto e = parser::parse(f);
        if (!e) return 1;
    }
    t1 = Clock::now();
    std::printf("parse, trees dropped: %.2f s CPU, %.0f formulas/s\n", seconds(t0, t1),
                corpus.size() / seconds(t0, t1));

    std::vector<ast::Expr> trees;
    trees.reserve(corpus.size());
    t0 = Clock::now();
    for (auto& f : corpus) {
        auto e = parser::parse(f);
        if (!e) return 1;
        trees.push_back(std::move(*e));
    }
    t1 = Clock::now();
    std::printf("parse, all trees kept: %.2f s CPU, %.0f formulas/s\n", seconds(t0, t1),
                corpus.size() / seconds(t0, t1));

    std::string out;
    size_t printed = 0;
    t0 = Clock::now();
    for (auto& e : trees) {
        out.clear();
        print::write_expr(out, e);
        printed += out.size();
    }
    t1 = Clock::now();
    std::printf("print: %zu bytes, %.2f s CPU, %.0f formulas/s\n", printed, seconds(t0, t1),
                corpus.size() / seconds(t0, t1));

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
    int rc = std::system(cmd.c_str());
    std::remove(path.c_str());
    return rc == 0 ? 0 : 1;
}
