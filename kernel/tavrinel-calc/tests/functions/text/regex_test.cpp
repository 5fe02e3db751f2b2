// The regular-expression engine: compilation, matching order, budgets.
#include "tavrinel-calc/functions/text/regex.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tavrinel_calc::regex {
namespace TAVRINEL_FILE_LOCAL {

// "-" when the pattern is refused, "none" for no match, else "start,end" and
// the groups as "start-end" or "_" when absent.
std::string search(std::string_view pattern, std::string_view subject, std::size_t from = 0, bool icase = false) {
    auto re = Regex::compile_utf8(pattern, icase);
    if (!re) return "-";
    Budget b;
    // Two layers come back: the outer one fails when the search was stopped, the inner one is
    // empty when nothing matched. Positions count characters and not bytes, so "щука_1" ends at 6.
    auto m = re->find_at(to_chars(subject), from, b);
    if (!m) return "stopped";
    if (!*m) return "none";
    std::string s = std::to_string((*m)->start) + "," + std::to_string((*m)->end);
    for (std::size_t g = 1; g < (*m)->captures.size(); ++g) {
        const auto& c = (*m)->captures[g];
        s += c ? " " + std::to_string(c->start) + "-" + std::to_string(c->end) : " _";
    }
    return s;
}

TEST(Regex, EdgeCases) {
    struct Case {
        const char* pattern;
        const char* subject;
        const char* want;
    };
    // Some rules behind these rows: a round of a repeat that takes no character does not count, so
    // (a?){2} finds nothing in the empty text. Braces that do not form a quantifier are literal,
    // as in a{,3}, and so is a second pair after a quantifier. A back-reference to a group that is
    // unset or does not exist matches the empty text. The count 18446744073709551616 is 2 to the
    // 64th; if it wrapped to 0, the answer would be "0,0" and not "none". \d takes ASCII digits
    // alone, while \w takes letters of other scripts.
    const Case cases[] = {
        {"a|ab", "ab", "0,1"},
        {"x*", "", "0,0"},
        {"$", "ab", "2,2"},
        {".", "\n", "none"},
        {".", "\r", "0,1"},
        {"A(?i)", "a", "0,1"},
        {"(?i:a)", "a", "-"},
        {"(?=a)", "a", "-"},
        {"(a)|b\\1", "b", "0,1 _"},
        {"(a)(b)|c\\5", "c", "0,1 _ _"},
        {"[]]", "]", "0,1"},
        {"[]", "]", "-"},
        {"[a-]", "-", "0,1"},
        {"[z-a]", "a", "-"},
        {"a{,3}", "a{,3}", "0,5"},
        {"a{ 2 , 3 }", "aaaa", "0,3"},
        {"a{x}", "a{x}", "0,4"},
        {"a{3,2}", "aaa", "-"},
        {"a*+", "aa", "0,2"},
        {"a*?", "aa", "0,0"},
        {"a**", "a", "-"},
        {"a*?+", "a", "-"},
        {"\\x41", "x41", "0,3"},
        {"\\0", "0", "0,1"},
        {"[\\b]", "b", "0,1"},
        {"(a?){2}", "", "none"},
        {"()+", "x", "none"},
        {"(?i)+x", "x", "none"},
        {"(a|b)+", "abb", "0,3 2-3"},
        {"(a)|b", "b", "0,1 _"},
        {"(?:(a)|b)+", "ab", "0,2 0-1"},
        {"^b", "ab", "none"},
        {"\\bfoo\\b", "a foo.", "2,5"},
        {"\\Bo", "foo", "1,2"},
        {"[\\d-z]", "-", "0,1"},
        {"[a-\\d]", "c", "0,1"},
        {"\\d+", "x١٢3", "3,4"},
        {"\\w+", "щука_1", "0,6"},
        {"\\s", "a\u00a0", "1,2"},
        {"(?<year>\\d+)-(?P<m>\\d+)", "2024-05", "0,7 0-4 5-7"},
        {"(?P", "x", "-"},
        {"(?<n", "x", "-"},
        {"(", "x", "-"},
        {")", "x", "-"},
        {"a)", "a", "-"},
        {"\\", "x", "-"},
        {"*a", "a", "-"},
        {"a{2}{3}", "aa{3}", "0,5"},
        {"a{18446744073709551616}", "a", "none"},
        {"x{1,}", "xxx", "0,3"},
        {"(a)\\1", "aA", "none"},
        {"[^]]", "]a", "1,2"},
        {"\\n\\t", "\n\t", "0,2"},
        {"a.c", "a\u00e9c", "0,3"},
        {"{", "{", "0,1"},
        {"a{1", "a{1", "0,3"},
        {"(a*)*b", "aab", "0,3 0-2"},
        {"(a*)+$", "b", "none"},
        {"a{0}b", "ab", "1,2"},
    };
    for (const Case& k : cases) EXPECT_EQ(search(k.pattern, k.subject), k.want) << k.pattern << " on " << k.subject;
}

TEST(Regex, CaseInsensitiveMatching) {
    struct Case {
        const char* pattern;
        const char* subject;
        const char* want;
    };
    // Case is folded one character to one character, so ß does not match SS. A negated class
    // excludes both cases of its letters.
    const Case cases[] = {
        {"[a-c]+", "ABCD", "0,3"},   {"straße", "STRASSE", "none"}, {"Σ", "σ", "0,1"},
        {"(x)\\1", "xX", "0,2 0-1"}, {"[^a]", "A", "none"},         {"ǅ", "ǆ", "0,1"},
    };
    for (const Case& k : cases) EXPECT_EQ(search(k.pattern, k.subject, 0, true), k.want) << k.pattern;
    // ^ means the start of the text, not the position where the search begins.
    EXPECT_EQ(search("^b", "ab", 1), "none");
    EXPECT_EQ(search("b", "abab", 2), "3,4");
    // A start beyond the end of the text is no match rather than an error.
    EXPECT_EQ(search("b", "ab", 3), "none");
}

TEST(Regex, FindAllStepsPastEmptyMatches) {
    auto re = Regex::compile_utf8("a*", false);
    ASSERT_TRUE(re);
    Budget b;
    auto all = re->find_all(to_chars("baa"), b);
    ASSERT_TRUE(all);
    std::vector<std::pair<int, int>> got;
    for (const Match& m : *all) got.emplace_back(m.start, m.end);
    // The empty match at 0 is followed by a try at 1; without that step the search would find it
    // again without end. After "aa" an empty match at the very end still counts.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {1, 3}, {3, 3}}));
}

// Exponential patterns stop at the step budget, quickly; long subjects use
// heap, not stack, and stop at the live-entry bound.
TEST(Regex, RunawayPatternsStopWithinTheBudget) {
    struct Case {
        const char* pattern;
        std::string subject;
    };
    // None of these subjects can match, and the nested or overlapping repeats offer exponentially
    // many ways to split them.
    const Case cases[] = {
        {"(a*)*b", std::string(30, 'a')},   {"(a|aa)+b", std::string(40, 'a')},
        {"(a|a)*c", std::string(40, 'a')},  {"(\\w+\\s?)+$", std::string(40, 'x') + "!"},
        {"(x+x+)+y", std::string(40, 'x')},
    };
    for (const Case& k : cases) {
        auto re = Regex::compile_utf8(k.pattern, false);
        ASSERT_TRUE(re);
        Budget b;
        auto t0 = std::chrono::steady_clock::now();
        auto m = re->find_at(to_chars(k.subject), 0, b);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_FALSE(m) << k.pattern;
        // The reason is checked too, since a cancelled search also comes back without a result.
        EXPECT_EQ(m.error(), Stop::Budget) << k.pattern;
        EXPECT_LT(secs, 10.0) << k.pattern;  // sanitizers slow it; unbounded would take hours
    }
    // Three hundred thousand characters matched greedily: deep continuations on the heap.
    auto re = Regex::compile_utf8("(a)*b", false);
    std::u32string big(300'000, U'a');
    big += U'b';
    Budget b;
    auto m = re->find_at(big, 0, b);
    // Both layers must hold: the search was not stopped, and it found a match.
    ASSERT_TRUE(m && *m);
    EXPECT_EQ((*m)->end, 300'001u);
    Budget small;
    // The same search succeeds above with the default bound, so the stop here comes from live
    // alone.
    small.live = 1000;
    auto stopped = re->find_at(big, 0, small);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), Stop::Budget);
}

// A cell's text can nest 16,000 groups; compiling it must not run out of stack.
TEST(Regex, DeepNestingIsRefused) {
    // Both depths must be refused by compile_utf8 itself, before any search starts.
    for (std::size_t depth : {16'000u, 100'000u}) {
        std::string pattern = std::string(depth, '(') + "a" + std::string(depth, ')');
        EXPECT_FALSE(Regex::compile_utf8(pattern, false)) << depth;
    }
    // The limit is inclusive: exactly MAX_NESTING groups still compile and match.
    std::string shallow = std::string(MAX_NESTING, '(') + "a" + std::string(MAX_NESTING, ')');
    // Each group adds its own " 1-2" to the text, so just the position of the whole match is
    // compared.
    EXPECT_EQ(search(shallow, "xa").substr(0, 3), "1,2");
}

TEST(Regex, CancelFlagStopsTheSearch) {
    auto re = Regex::compile_utf8("(a*)*b", false);
    // Set before the search starts, so no second thread is needed. The budget keeps a pointer to
    // the flag, which therefore has to outlive the search.
    std::atomic<bool> cancel{true};
    Budget b;
    b.cancel = &cancel;
    auto m = re->find_at(to_chars(std::string(30, 'a')), 0, b);
    ASSERT_FALSE(m);
    // This pattern would also run out of steps, so the answer Cancelled shows that the flag was
    // seen first.
    EXPECT_EQ(m.error(), Stop::Cancelled);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::regex
