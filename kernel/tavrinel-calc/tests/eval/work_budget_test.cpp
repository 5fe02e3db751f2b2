// Work that grows with its input stays bounded: wildcard searches in linear
// time, one work budget per recalculation (calls and loop steps, #CALC! past
// it), and every long loop stopping soon after the cancel flag is set.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine_fixture.h"
#include "tavrinel-base/sanitizers.h"
#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/functions/criteria.h"
#include "tavrinel-calc/functions/wildcard.h"

using namespace engine_test;
using tavrinel_calc::functions::wildcard::Matcher;

namespace TAVRINEL_FILE_LOCAL {

std::u32string u32(std::string_view s) {
    return std::u32string(s.begin(), s.end());
}

TEST(Wildcard, WholeMatchTable) {
    struct Case {
        const char* pattern;
        const char* text;
        bool want;
    };
    const Case cases[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"*", "abc", true},
        {"**", "", true},
        {"?", "", false},
        {"?", "a", true},
        {"??", "a", false},
        {"a*", "a", true},
        {"*a", "a", true},
        {"a*a", "a", false},
        {"a*a", "aa", true},
        {"*a*", "bab", true},
        {"*a*", "bbb", false},
        {"a*b*c", "abc", true},
        {"a*b*c", "acb", false},
        {"a*b*c", "aXbYbZc", true},
        {"*ab*ab", "abab", true},
        {"*ab*ab", "aba", false},
        {"*aab", "aaab", true},
        {"*aab", "aabaab", true},
        {"*?b", "b", false},
        {"*?b", "ab", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*a?a*", "xaya", true},
        {"*a?a*", "xaay", false},
        {"~*", "*", true},
        {"~*", "a", false},
        {"~?", "?", true},
        {"~?", "a", false},
        {"~~", "~", true},
        {"a~", "a~", true},
        {"a~", "a", false},
        {"*~", "x~", true},
        {"~a", "a", true},
        {"*~**", "x*y", true},
        {"*~**", "xy", false},
        {"ab*", "a", false},
        {"*ab", "b", false},
        // The first piece is anchored at the start, the last at the end, and
        // the two may not overlap.
        {"ab*ba", "aba", false},
        {"ab*ba", "abba", true},
        {"a*?*a", "aa", false},
        {"a*?*a", "aba", true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Matcher(u32(k.pattern)).matches(u32(k.text)), k.want) << k.pattern << " / " << k.text;
        EXPECT_EQ(tavrinel_calc::functions::criteria::wildcard(u32(k.pattern), u32(k.text)), k.want) << k.pattern;
    }
}

// The first place from which the pattern matches what follows.
TEST(Wildcard, FindTable) {
    struct Case {
        const char* pattern;
        const char* text;
        int want;  // -1: none
    };
    const Case cases[] = {
        {"", "abc", 0},        {"*", "abc", 0},    {"b", "abc", 1},    {"c", "abc", 2},       {"d", "abc", -1},
        {"*b", "aaab", 0},     {"*b", "aaaa", -1}, {"b*", "aab", 2},   {"b*c", "abxbc", 1},   {"b*c", "abxb", -1},
        {"?b", "ab", 0},       {"?b", "b", -1},    {"a?a", "aaba", 1}, {"ab*ab", "xabab", 1}, {"aab", "aaab", 1},
        {"abab", "ababab", 0}, {"a~*", "a*", 0},   {"a~", "xa~", 1},
    };
    for (const Case& k : cases) {
        auto at = Matcher(u32(k.pattern)).find(u32(k.text));
        EXPECT_EQ(at ? int(*at) : -1, k.want) << k.pattern << " / " << k.text;
    }
}

// The searches of the reports: a pattern with a long literal piece over the
// longest text a cell holds, in SEARCH, COUNTIF and MATCH.
TEST(Wildcard, LongTextsInOnePass) {
    struct Case {
        const char* formula;
        const char* want;
    };
    const Case cases[] = {
        {"=SEARCH(\"*\"&REPT(\"a\",250)&\"b\",REPT(\"a\",32767))", "#VALUE!"},
        {"=SEARCH(\"*\"&REPT(\"a\",250)&\"b\",REPT(\"a\",32766)&\"b\")", "1"},
        {"=SEARCH(REPT(\"a\",250)&\"b\",REPT(\"a\",32766)&\"b\")", "32517"},
        {"=SEARCH(\"*b\",REPT(\"a\",32767))", "#VALUE!"},
        {"=FIND(REPT(\"a\",250)&\"b\",REPT(\"a\",32766)&\"b\")", "32517"},
        {"=SEARCH(\"a?\"&REPT(\"a\",200)&\"b\",REPT(\"a\",32766)&\"b\")", "32565"},
        {"=COUNTIF(B1:B20,\"*\"&REPT(\"a\",250)&\"b\")", "10"},
        {"=COUNTIF(B1:B20,\"*a?a\"&REPT(\"a\",250)&\"b*\")", "10"},
        {"=MATCH(\"*\"&REPT(\"a\",250)&\"b\",B1:B20,0)", "2"},
        {"=XMATCH(\"*\"&REPT(\"a\",250)&\"b\",B1:B20,2)", "2"},
    };
    for (const Case& k : cases) {
        Book b;
        for (int r = 1; r <= 20; ++r)
            b.set("B" + std::to_string(r), r % 2 ? "=REPT(\"a\",32767)" : "=REPT(\"a\",32766)&\"b\"");
        b.set("A1", k.formula);
        b.recalc();
        EXPECT_EQ(b.get("A1"), k.want) << k.formula;
    }
}

// Inside a surrogate pair a place reads as U+FFFD followed by the rest.
TEST(Wildcard, PlacesInsideSurrogatePairs) {
    struct Case {
        const char* formula;
        const char* want;
    };
    const Case cases[] = {
        {"=SEARCH(\"?b\",\"😀b\")", "1"},
        {"=SEARCH(UNICHAR(65533)&\"b*\",\"😀b\")", "2"},
        {"=SEARCH(UNICHAR(65533)&\"b\",\"😀b\")", "#VALUE!"},  // no wildcard: units compare as they are
        {"=SEARCH(UNICHAR(65533)&\"*\",\"a😀\")", "3"},
        {"=SEARCH(\"?\",\"😀\",2)", "2"},
        {"=SEARCH(\"*b\",\"😀b\",2)", "2"},
        {"=SEARCH(UNICHAR(65533)&\"?c\",\"x😀😀c\")", "3"},
    };
    for (const Case& k : cases) {
        Book b;
        b.set("A1", k.formula);
        b.recalc();
        EXPECT_EQ(b.get("A1"), k.want) << k.formula;
    }
}

// =LET(g_0,LAMBDA(x,x+1),g_1,LAMBDA(x,g_0(g_0(x))),…,g_n(0)): 2^n calls.
std::string doubling_let(int n) {
    std::string f = "=LET(g_0,LAMBDA(x,x+1)";
    for (int i = 1; i <= n; ++i)
        f += ",g_" + std::to_string(i) + ",LAMBDA(x,g_" + std::to_string(i - 1) + "(g_" + std::to_string(i - 1) +
             "(x)))";
    return f + ",g_" + std::to_string(n) + "(0))";
}

const char* const FIBONACCI = "=LET(f,LAMBDA(f,n,IF(n<2,n,f(f,n-1)+f(f,n-2))),f(f,40))";

// Calls past the budget answer #CALC!, with or without a cancel flag; what
// stays within it answers its value.
TEST(WorkBudget, CallsAreBounded) {
    struct Case {
        std::string formula;
        const char* want;
    };
    const Case cases[] = {
        {doubling_let(59), "#CALC!"},
        {doubling_let(10), "1024"},
        {FIBONACCI, "#CALC!"},
        {"=LET(f,LAMBDA(f,n,IF(n<2,n,f(f,n-1)+f(f,n-2))),f(f,15))", "610"},
        {"=SUM(MAKEARRAY(300,300,LAMBDA(r,c,1)))", "90000"},
        {"=SUM(MAKEARRAY(1000,1000,LAMBDA(r,c,r+c)))", "1001000000"},
        // A linear recursion as deep as calls may nest.
        {"=LET(f,LAMBDA(f,n,IF(n=0,0,1+f(f,n-1))),f(f,200))", "200"},
    };
    for (const Case& k : cases) {
        Book b;
        b.set("A1", k.formula);
        b.recalc();
        EXPECT_EQ(b.get("A1"), k.want) << k.formula.substr(0, 80);
    }
}

// A small budget shows where each kind of loop draws on it.
TEST(WorkBudget, LoopsAnswerCalcPastTheBudget) {
    struct Case {
        const char* formula;
        std::uint64_t calls;
        std::uint64_t steps;
        const char* want;
    };
    const std::uint64_t big = 1'000'000'000;
    const Case cases[] = {
        {"=SUM(MAP(SEQUENCE(100),LAMBDA(x,x)))", 99, big, "#CALC!"},
        {"=SUM(MAP(SEQUENCE(100),LAMBDA(x,x)))", 100, big, "5050"},  // a unit per call made by the formula
        {"=LET(a,1,b,LET(c,2,c),a+b)", 4, big, "#CALC!"},
        {"=LET(a,1,b,LET(c,2,c),a+b)", 5, big, "3"},  // a unit per LET and one per name
        // The LET 4, g 1, f inside g 2, h inside f 3: a call costs one unit
        // more for each call open around it.
        {"=LET(h,LAMBDA(x,x),f,LAMBDA(x,h(x)),g,LAMBDA(x,f(x)),g(7))", 9, big, "#CALC!"},
        {"=LET(h,LAMBDA(x,x),f,LAMBDA(x,h(x)),g,LAMBDA(x,f(x)),g(7))", 10, big, "7"},
        {"=SUM(MAKEARRAY(10,10,LAMBDA(r,c,LAMBDA(x,x)(r))))", 299, big, "#CALC!"},
        {"=SUM(MAKEARRAY(10,10,LAMBDA(r,c,LAMBDA(x,x)(r))))", 300, big, "550"},
        {"=SEARCH(\"*b\",REPT(\"a\",30000))", big, 10'000, "#CALC!"},
        {"=SEARCH(\"*b\",REPT(\"a\",3000))", big, 10'000, "#VALUE!"},
        {"=IFERROR(SEARCH(\"b\",REPT(\"a\",30000)),0)", big, 10'000, "#CALC!"},
        {"=COUNTIF(B1:B100,\"*b\")", big, 10'000, "#CALC!"},
        {"=COUNTIF(B1:B100,\"*b\")", big, 1'000'000, "0"},
        {"=MATCH(\"*b\",B1:B100,0)", big, 10'000, "#CALC!"},
        {"=DCOUNTA(B1:B100,1,B1:B2)", big, 10'000, "#CALC!"},
        {"=REGEXTEST(REPT(\"a\",30),\"(a*)*b\")", big, 100'000, "#CALC!"},
        {"=ROWS(SORT(SEQUENCE(200000,1,200000,-1)))", big, 10'000, "#CALC!"},
        {"=ROWS(UNIQUE(SEQUENCE(200000)))", big, 10'000, "#CALC!"},
        {"=IRR(IF(SEQUENCE(100000)=1,-100000,1.1))", big, 10'000, "#CALC!"},
        {"=BETA.DIST(0.5,1000,1000,TRUE)", big, 5, "#CALC!"},
    };
    for (const Case& k : cases) {
        Book b;
        for (int r = 1; r <= 100; ++r) b.set("B" + std::to_string(r), "=REPT(\"a\",300)");
        b.wb.work_calls = k.calls;
        b.wb.work_steps = k.steps;
        b.set("A1", k.formula);
        b.recalc();
        EXPECT_EQ(b.get("A1"), k.want) << k.formula;
    }
}

// CPU time of the whole process: while the main thread only waits, it is
// the time the recalculation thread works, whatever else the machine runs.
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The slowest formulas of the tests and benchmarks: 50 ms into each the flag
// is set, and the recalculation returns within 100 ms of work. Measured in
// CPU time, and tried again on a miss, so that a loaded machine cannot make
// it fail. The array formulas hold millions of elements, as in the
// benchmarks; under the address sanitizer, which runs the same loops several
// times slower and frees each element slower still, a third of them still
// runs well past the flag.
constexpr int ELEMENTS_SCALE = tavrinel_base::sanitizers::ADDRESS ? 3 : 1;
constexpr double CANCEL_BOUND = 0.1;

// `text` with each "{n}" replaced by the number n / ELEMENTS_SCALE.
std::string scaled(std::string text) {
    for (std::size_t at; (at = text.find('{')) != std::string::npos;) {
        std::size_t end = text.find('}', at);
        long n = std::stol(text.substr(at + 1, end - at - 1)) / ELEMENTS_SCALE;
        text.replace(at, end - at + 1, std::to_string(n));
    }
    return text;
}

TEST(WorkBudget, CancelStopsTheSlowestFormulasPromptly) {
    struct Case {
        std::string formula;
        std::function<void(Book&)> setup;
    };
    auto long_texts = [](Book& b) {
        for (int r = 1; r <= 300; ++r) b.set("B" + std::to_string(r), "=REPT(\"a\",32767)");
    };
    const Case cases[] = {
        {doubling_let(59), {}},
        {FIBONACCI, {}},
        {"=SUM(--REGEXTEST(REPT(\"a\",ROW(1:200)),\"(a*)*b\"))", {}},
        {"=COUNTIF(B1:B300,\"*\"&REPT(\"?a\",200)&\"b*\")", long_texts},
        {"=SUMPRODUCT(--ISNUMBER(SEARCH(\"*\"&REPT(\"?a\",200)&\"b\",B1:B300)))", long_texts},
        {scaled("=ROWS(SORT(RANDARRAY({3000000})))"), {}},
        {scaled("=ROWS(UNIQUE(RANDARRAY({3000000})))"), {}},
        {scaled("=IRR(IF(SEQUENCE({2000000})=1,-{2000000},1.1))"), {}},
        {scaled("=SUM(BETA.DIST(SEQUENCE({2000000})/{2000001},900,900,TRUE))"), {}},
        {scaled("=MATCH(\"*z\",SEQUENCE({3000000})&\"\",0)"), {}},
    };
    for (const Case& k : cases) {
        double best = 1e9;
        for (int attempt = 0; attempt < 5 && best > CANCEL_BOUND; ++attempt) {
            Book b;
            if (k.setup) k.setup(b);
            b.wb.recalc();
            b.set("A1", k.formula);
            auto flag = std::make_shared<std::atomic<bool>>(false);
            std::atomic<bool> done{false};
            std::thread t([&] {
                b.wb.recalc_cancellable(flag);
                done = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            bool finished_early = done.load();
            double cpu0 = cpu_seconds();
            flag->store(true);
            t.join();
            double spent = cpu_seconds() - cpu0;
            ASSERT_FALSE(finished_early) << "not a slow formula: " << k.formula.substr(0, 80);
            best = std::min(best, spent);
        }
        EXPECT_LE(best, CANCEL_BOUND) << k.formula.substr(0, 80);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
