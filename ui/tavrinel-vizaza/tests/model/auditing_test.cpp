// Formula references as the auditing tools read them, the sheet before each,
// the next piece of a formula to compute and the cells on a cycle.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tavrinel-vizaza/model/auditing.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza;

grid::Range rng(std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
    return {r0, c0, r1, c1};
}

TEST(FormulaRefs, ReferencesWithTheirPrefixFlag) {
    struct Case {
        std::string text;
        std::vector<trace::RefItem> want;
    };
    const std::vector<Case> cases = {
        {"=A1+Лист2!B2", {{rng(0, 0, 0, 0), false}, {rng(1, 1, 1, 1), true}}},
        {"='Мой ''лист'''!C3", {{rng(2, 2, 2, 2), true}}},
        {"=SUM(A1:B3)*$C$4", {{rng(0, 0, 2, 1), false}, {rng(3, 2, 3, 2), false}}},
        {"=A:A", {{rng(0, 0, grid::ROWS - 1, 0), false}}},
        {"=2:3", {{rng(1, 0, 2, grid::COLS - 1), false}}},
        // Text without "=" is never a formula, however it reads.
        {"A1+B1", {}},
        {"", {}},
        // Defined names, function names and literals are not references.
        {"=Итого*2", {}},
        {"=LOG10(100)", {}},
        {"=\"A1\"&B2", {{rng(1, 1, 1, 1), false}}},
        // The current sheet written out is qualified too.
        {"=Лист1!A1", {{rng(0, 0, 0, 0), true}}},
    };
    for (const Case& c : cases) EXPECT_EQ(trace::formula_refs(c.text), c.want) << c.text;
}

TEST(FormulaRefs, SheetWrittenBeforeEachReference) {
    struct Case {
        std::string text;
        std::vector<circular::SheetRef> want;
    };
    const std::vector<Case> cases = {
        {"=A1+Лист2!B2", {{std::nullopt, rng(0, 0, 0, 0)}, {"Лист2", rng(1, 1, 1, 1)}}},
        {"='Мой ''лист'''!C3", {{"Мой 'лист'", rng(2, 2, 2, 2)}}},
        {"=Данные_2026.q1!A1", {{"Данные_2026.q1", rng(0, 0, 0, 0)}}},
        {"=հաշիվ!A1+表1!B1", {{"հաշիվ", rng(0, 0, 0, 0)}, {"表1", rng(0, 1, 0, 1)}}},
        // Unquoted with a space: only the part after the space is the name.
        {"=Мой лист!A1", {{"лист", rng(0, 0, 0, 0)}}},
        {"=SUM(Лист2!A1:A3)", {{"Лист2", rng(0, 0, 2, 0)}}},
    };
    for (const Case& c : cases) EXPECT_EQ(circular::refs_with_sheets(c.text), c.want) << c.text;
}

TEST(FormulaRefs, SheetPrefixOfAPiece) {
    struct Case {
        std::string piece;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {"=Лист2!", "Лист2"},
        {"='a''b'!", "a'b"},
        {"=''''!", "'"},
        {"!", std::nullopt},      // too short
        {"=A1+", std::nullopt},   // no "!"
        {"=(!", std::nullopt},    // no name character before it
        {"=b'!", std::nullopt},   // a closing apostrophe with no opening one
        {"=''!", ""},             // an empty quoted name
        {"''a'!", std::nullopt},  // the pair reaches the start
        {"x+'Q 1'!", "Q 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(circular::sheet_prefix(c.piece), c.want) << c.piece;
}

TEST(NextStep, PiecesInTheirOrder) {
    struct Case {
        std::string text;
        std::optional<std::string> want;  // the piece's text
    };
    const std::vector<Case> cases = {
        {"A1+F(B1:B3)*2", "A1"},
        {"5+F(B1:B3)*2", "F(B1:B3)"},
        {"5+7*2", "5+7*2"},
        {"Лист2!A1*2", "Лист2!A1"},
        {"'Мой ''лист'''!C3+1", "'Мой ''лист'''!C3"},
        {"1+(2*3)", "(2*3)"},
        {"F(\")\")", "F(\")\")"},
        {"SUM(1,MAX(2,3))", "MAX(2,3)"},
        {"1)+(2", std::nullopt},  // a closing bracket before any opening one
        // Finished results.
        {"12,5", std::nullopt},
        {" 12,5 ", std::nullopt},
        {"ИСТИНА", std::nullopt},
        {"ЛОЖЬ", std::nullopt},
        {"#ДЕЛ/0!", std::nullopt},
        {"\"он сказал \"\"да\"\"\"", std::nullopt},
        {"\"a\"&\"b\"", "\"a\"&\"b\""},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto step = eval_formula::next_step(c.text);
        if (!c.want) {
            EXPECT_FALSE(step) << c.text;
            continue;
        }
        ASSERT_TRUE(step) << c.text;
        EXPECT_EQ(c.text.substr(step->first, step->second - step->first), *c.want) << c.text;
    }
}

TEST(NextStep, WalksAFormulaToItsResult) {
    // Each step's piece replaced by a stand-in value, as the dialog does.
    std::string text = "A1+F(B1:B3)*2";
    std::vector<std::string> pieces;
    while (const auto step = eval_formula::next_step(text)) {
        pieces.push_back(text.substr(step->first, step->second - step->first));
        text.replace(step->first, step->second - step->first, "3");
        ASSERT_LT(pieces.size(), 10u);
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"A1", "F(B1:B3)", "3+3*2"}));
}

TEST(CyclicNodes, ComponentsAndSelfLoops) {
    struct Case {
        std::string name;
        std::vector<std::vector<std::uint32_t>> edges;
        std::vector<std::uint32_t> want;
    };
    const std::vector<Case> cases = {
        {"pair", {{1}, {0}}, {0, 1}},
        {"self loop", {{0}}, {0}},
        {"chain", {{1}, {2}, {}}, {}},
        {"two components and a tail", {{1}, {0}, {3}, {4}, {2}, {0}}, {0, 1, 2, 3, 4}},
        {"repeated edges", {{1, 1}, {0, 0}}, {0, 1}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(circular::cyclic_nodes(c.edges), c.want) << c.name;
}

TEST(CyclicNodes, LongChainNeedsNoCallStack) {
    constexpr std::uint32_t N = 1'000'000;
    std::vector<std::vector<std::uint32_t>> edges(N);
    for (std::uint32_t i = 0; i < N; ++i) edges[i] = {(i + 1) % N};
    EXPECT_EQ(circular::cyclic_nodes(edges).size(), N);
    edges[N - 1].clear();  // the ring cut: a chain, nothing circular
    EXPECT_TRUE(circular::cyclic_nodes(edges).empty());
}

// Against a plain quadratic reference: a node is circular when it reaches
// itself along one or more edges.
TEST(CyclicNodes, RandomGraphsAgainstReachability) {
    std::mt19937 gen(7);
    for (int round = 0; round < 200; ++round) {
        const std::uint32_t n = 1 + gen() % 30;
        std::vector<std::vector<std::uint32_t>> edges(n);
        for (auto& e : edges)
            for (std::uint32_t k = gen() % 3; k > 0; --k) e.push_back(gen() % n);
        std::vector<std::uint32_t> want;
        for (std::uint32_t s = 0; s < n; ++s) {
            std::vector<bool> seen(n, false);
            std::vector<std::uint32_t> todo(edges[s].begin(), edges[s].end());
            bool back = false;
            while (!todo.empty() && !back) {
                const std::uint32_t v = todo.back();
                todo.pop_back();
                if (v == s) back = true;
                if (seen[v]) continue;
                seen[v] = true;
                todo.insert(todo.end(), edges[v].begin(), edges[v].end());
            }
            if (back) want.push_back(s);
        }
        EXPECT_EQ(circular::cyclic_nodes(edges), want) << "round " << round;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
