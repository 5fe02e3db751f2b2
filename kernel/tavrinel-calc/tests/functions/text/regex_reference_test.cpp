// The regular-expression engine against python3's re and pcre2test on a
// generated corpus of the syntax all three read alike: literals, dot, classes
// and ranges, shorthands on ASCII subjects, anchors, word boundaries, groups,
// alternation, greedy and lazy quantifiers, a leading (?i) and back-references
// to groups that always take part. Repeated parts never match the empty text
// (the engines differ there by design).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "tavrinel-calc/functions/text/regex.h"
#include "testing/reference.h"

namespace tavrinel_calc::regex {
namespace TAVRINEL_FILE_LOCAL {

// Builds random patterns by recursive descent: pattern calls alt, which calls concat, item and
// atom, and atom calls alt again for a group. The nullable flag travels back up through these
// calls and says whether the piece can match the empty text, which lets item keep quantifiers off
// such pieces. Every choice draws from one generator, so adding, dropping or reordering a draw
// changes all the cases after it.
class Gen {
  public:
    explicit Gen(std::uint32_t seed) : rng_(seed) {}

    std::string pattern() {
        std::string p = pick(5) == 0 ? "(?i)" : "";
        if (pick(4) == 0) {
            // A group that always takes part, referred back to later.
            std::string inner;
            // Starts true so that the loop runs at least once; it draws again until the group must
            // take at least one character.
            bool nullable = true;
            while (nullable) inner = concat(2, nullable);
            bool rest_nullable;
            // The outer parenthesis opens first, so \1 means this group even when inner holds
            // groups of its own.
            p += "(" + inner + ")" + concat(2, rest_nullable) + "\\1";
            return p;
        }
        bool nullable;
        return p + alt(3, nullable);
    }

    std::string subject() {
        static const char alphabet[] = "abcAB01_ -";
        std::string s;
        // Lengths run from 0 to 12; the - 1 keeps the string's closing zero byte out of the
        // choice.
        for (int n = pick(13); n > 0; --n) s += alphabet[pick(sizeof alphabet - 1)];
        return s;
    }

  private:
    std::mt19937 rng_;
    // Needs n > 0 and gives 0 to n - 1. The output of mt19937 is fixed by the standard while that
    // of the library distributions is not, so the plain remainder gives the same corpus with each
    // standard library.
    int pick(int n) { return int(rng_() % std::uint32_t(n)); }

    std::string alt(int depth, bool& nullable) {
        // One branch two times in three, otherwise two or three.
        int n = 1 + (pick(3) == 0 ? 1 + pick(2) : 0);
        std::string out;
        // One nullable branch is enough here, so the flag starts false and is or-ed; concat starts
        // it true and needs each of its items to be nullable.
        nullable = false;
        for (int i = 0; i < n; ++i) {
            bool b;
            out += (i ? "|" : "") + concat(depth, b);
            nullable = nullable || b;
        }
        return out;
    }

    std::string concat(int depth, bool& nullable) {
        nullable = true;
        std::string out;
        for (int n = 1 + pick(4); n > 0; --n) {
            bool b;
            out += item(depth, b);
            nullable = nullable && b;
        }
        return out;
    }

    std::string item(int depth, bool& nullable) {
        bool quantifiable = true;
        std::string a = atom(depth, nullable, quantifiable);
        // The tests run in this order, so a random number is drawn just for atoms that may be
        // repeated. On this return nullable stays as atom set it.
        if (!quantifiable || nullable || pick(3) != 0) return a;
        static const char* quants[] = {"*", "+", "?", "{2}", "{1,}", "{0,2}", "{1,3}"};
        int q = pick(7);
        a += quants[q];
        // The indexes of *, ? and {0,2}, the quantifiers that allow zero rounds; they must follow
        // the order of quants.
        nullable = q == 0 || q == 2 || q == 5;
        if (pick(3) == 0) a += "?";
        return a;
    }

    std::string atom(int depth, bool& nullable, bool& quantifiable) {
        nullable = false;
        quantifiable = true;
        // Groups are choices 9 and 10, out of reach at depth 0, and each group lowers the depth by
        // one, so the recursion ends.
        switch (pick(depth > 0 ? 11 : 9)) {
            case 0:
            case 1:
            case 2:
                return std::string(1, "abcAB01_-"[pick(9)]);
            case 3:
                return ".";
            case 4:
                return std::string("\\") + "dwsDWS"[pick(6)];
            case 5:
                return klass();
            case 6: {
                // An anchor takes no character, so repeating it would repeat an empty match.
                quantifiable = false;
                nullable = true;
                static const char* anchors[] = {"^", "$", "\\b", "\\B"};
                return anchors[pick(4)];
            }
            case 7:
            case 8:
                return std::string(1, "ab"[pick(2)]);
            default: {
                // The flag of the inner alternation becomes that of the group, so a group such as
                // (a*) gets no quantifier.
                std::string inner = alt(depth - 1, nullable);
                return (pick(3) == 0 ? "(?:" : "(") + inner + ")";
            }
        }
    }

    std::string klass() {
        std::string k = pick(3) == 0 ? "[^" : "[";
        // At least one member is added, so the class is never empty, and none of the members is a
        // bracket or a caret that could change its meaning.
        for (int n = 1 + pick(3); n > 0; --n) {
            switch (pick(4)) {
                case 0:
                    k += "a-c";
                    break;
                case 1:
                    k += std::string("\\") + "dws"[pick(3)];
                    break;
                case 2:
                    k += "0-1";
                    break;
                default:
                    k += "abAB_ "[pick(6)];
                    break;
            }
        }
        return k + "]";
    }
};

// Two digits per byte, which keeps leading and trailing spaces of a subject intact in a line-based
// file.
std::string hex(std::string_view s) {
    std::string out;
    char buf[3];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

// Gives the command's output line by line, blank lines included. A command that cannot be started
// gives an empty list, which the callers notice when they compare the number of answers with the
// number of cases.
std::vector<std::string> run(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[8192];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        out.push_back(s);
    }
    pclose(p);
    return out;
}

// As regex_re.py prints it.
std::string ours(const std::string& pattern, const std::string& subject) {
    // The flag is false since a leading (?i) in the pattern itself asks for matching without case.
    auto re = Regex::compile_utf8(pattern, false);
    if (!re) return "-";
    Budget b;
    std::u32string s = to_chars(subject);
    auto first = re->find_at(s, 0, b);
    auto all = re->find_all(s, b);
    // The outer result is empty when the search was stopped; the optional inside it, tested next,
    // is empty when there is no match.
    if (!first || !all) return "stopped";
    // For (a|b)+ on "abb" the text becomes "0,3 2-3|0,3": the first match, its groups, then every
    // match. Without a match it is "none|".
    std::string out = "none";
    if (*first) {
        const Match& m = **first;
        out = std::to_string(m.start) + "," + std::to_string(m.end);
        // Capture 0 is the whole match, already written as start and end.
        for (std::size_t g = 1; g < m.captures.size(); ++g)
            out += m.captures[g] ? " " + std::to_string(m.captures[g]->start) + "-" + std::to_string(m.captures[g]->end)
                                 : " _";
    }
    out += "|";
    for (std::size_t i = 0; i < all->size(); ++i)
        out += (i ? " " : "") + std::to_string((*all)[i].start) + "," + std::to_string((*all)[i].end);
    return out;
}

struct Case {
    std::string pattern;
    std::string subject;
};

std::vector<Case> corpus(std::size_t n) {
    // The fixed seed makes a failure repeatable, and a shorter corpus is the beginning of a longer
    // one.
    Gen g(20261218);
    std::vector<Case> cases;
    for (std::size_t i = 0; i < n; ++i) {
        std::string p = g.pattern();
        // Four subjects for each pattern, so 1500 patterns make 6000 cases.
        for (int k = 0; k < 4; ++k) cases.push_back({p, g.subject()});
    }
    return cases;
}

TEST(RegexReference, AgreesWithPythonRe) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import re' > /dev/null 2>&1") == 0, "python3");
    auto cases = corpus(1500);
    std::string path = testing::TempDir() + "regex_cases.txt";
    {
        // The block closes the stream, so the file is completely written before the command reads
        // it.
        std::ofstream f(path);
        for (const Case& c : cases) f << c.pattern << "\t" << hex(c.subject) << "\n";
    }
    auto theirs = run("/usr/bin/python3 '" + std::string(TAVRINEL_TEST_DATA) + "/regex_re.py' < '" + path + "'");
    // Answers are paired with cases by index below, so a missing line would shift the rest.
    ASSERT_EQ(theirs.size(), cases.size());
    int compiled = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // python3's \B never matches in the empty text; here (as in PCRE) it does.
        if (cases[i].subject.empty() && cases[i].pattern.find("\\B") != std::string::npos) continue;
        std::string mine = ours(cases[i].pattern, cases[i].subject);
        compiled += mine != "-";
        EXPECT_EQ(mine, theirs[i]) << "pattern " << cases[i].pattern << " subject \"" << cases[i].subject << "\"";
    }
    // Both sides answer "-" for a refused pattern, so without this bound an engine and a corpus
    // that refuse a lot could still agree.
    EXPECT_GT(compiled, 5000);
}

// The first match's text and groups as pcre2test prints them, trailing unset
// groups left out.
std::string ours_texts(const std::string& pattern, const std::string& subject) {
    auto re = Regex::compile_utf8(pattern, false);
    if (!re) return "-";
    Budget b;
    std::u32string s = to_chars(subject);
    auto m = re->find_at(s, 0, b);
    if (!m) return "stopped";
    if (!*m) return "No match";
    std::vector<std::string> groups;
    // Starts with capture 0, unlike the position form above; (a)b on "ab" gives "0:ab;1:a;".
    for (const auto& c : (*m)->captures)
        groups.push_back(c ? to_utf8(s.substr(c->start, c->end - c->start)) : "<unset>");
    while (groups.size() > 1 && groups.back() == "<unset>") groups.pop_back();
    std::string out;
    for (std::size_t g = 0; g < groups.size(); ++g) out += std::to_string(g) + ":" + groups[g] + ";";
    return out;
}

TEST(RegexReference, AgreesWithPcre2test) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("pcre2test -version > /dev/null 2>&1") == 0, "pcre2test (pcre2-utils)");
    auto cases = corpus(800);
    for (Case& c : cases)
        if (c.subject.empty()) c.subject = "a";  // a blank data line ends pcre2test's subjects
    std::string path = testing::TempDir() + "regex_pcre2.txt";
    {
        std::ofstream f(path);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // The generator does not produce a slash, so the delimiters need no escaping.
            f << "/" << cases[i].pattern << "/\n    ";
            for (unsigned char c : cases[i].subject) {
                char buf[16];
                // Escaped bytes are needed because pcre2test strips spaces at the ends of a data
                // line and reads backslashes in it.
                std::snprintf(buf, sizeof buf, "\\x{%02x}", c);
                f << buf;
            }
            f << "\n\n";
        }
    }
    // The -q keeps the version banner out of the output.
    auto lines = run("pcre2test -q '" + path + "'");
    std::vector<std::string> theirs;
    std::regex capture(R"(^ *(\d+): (.*)$)");
    std::smatch sm;
    for (const std::string& l : lines) {
        // The echoed pattern line opens a new answer, and the lines after it fill that answer. The
        // echoed subject begins with spaces and a backslash, so it fits none of the branches and
        // is dropped.
        if (!l.empty() && l[0] == '/') {
            theirs.emplace_back();
        } else if (theirs.empty()) {
            continue;
        } else if (l == "No match") {
            theirs.back() = "No match";
        } else if (l.rfind("Failed", 0) == 0) {
            // Written as "-" to equal the answer of ours_texts for a refused pattern.
            theirs.back() = "-";
        } else if (std::regex_match(l, sm, capture)) {
            theirs.back() += sm[1].str() + ":" + sm[2].str() + ";";
        }
    }
    ASSERT_EQ(theirs.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ours_texts(cases[i].pattern, cases[i].subject), theirs[i])
            << "pattern " << cases[i].pattern << " subject \"" << cases[i].subject << "\"";
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::regex
