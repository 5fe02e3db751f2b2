// Agreement with libhunspell (Debian's binding, under /usr/bin/python3) on
// Debian's dictionaries. The reference runs once per word set; its answers
// are compared here. Every disagreement must fall in a class the engine's
// subset explains:
//   digit      the word has an ASCII digit or no letter (ours true)
//   dots       a trailing ".." or "-"
//   caps       the all-caps form of a mixed-case stem
//   yo         е/ё in Russian: ours true where folding makes a word, and
//              ours false for unmunch artefacts such as мытьёу, where an
//              affix condition sees the ё the word list folded away
//   subset     ICONV beyond U+2019, compounding, circumfixes, continuation
//              on prefixes (not in the engine's subset)
// Counts last seen, seed 20261219 (forms, title, upper, edits):
//   ru_RU: yo 13, caps 1; en_US: caps 65, digit 1; uk_UA: caps 25.
// Suggestions (1,000 misspellings each): the source word among our ten for
//   ru_RU 99.8%, en_US 99.8%, uk_UA 99.7%; the reference's first suggestion
//   among our ten: ru_RU 100.0%, en_US 99.7%, uk_UA 99.3%; offered words the
//   reference refuses: ru_RU yo 6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../testing/reference.h"
#include "debian.h"
#include "tavrinel-spell/bundle.h"
#include "tavrinel-spell/text.h"
#include "tavrinel-unicode/props.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace tavrinel_spell;
using spell_test::load_installed;

bool have_binding() {
    return std::system("/usr/bin/python3 -c 'import hunspell' 2>/dev/null") == 0;
}

struct Row {
    std::string kind, word;
    bool theirs = false;
    std::string source, first;
};

std::vector<Row> read_rows(const fs::path& file) {
    std::vector<Row> rows;
    std::ifstream f(file);
    std::string line;
    while (std::getline(f, line)) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) cells.push_back(cell);
        if (line.ends_with('\t')) cells.emplace_back();
        if (cells.size() < 3) continue;
        Row r{cells[0], cells[1], cells[2] == "1", cells.size() > 3 ? cells[3] : "", cells.size() > 4 ? cells[4] : ""};
        rows.push_back(std::move(r));
    }
    return rows;
}

fs::path script() {
    return fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-spell/tests/agreement.py";
}

// The sample depends only on the installed files and the fixed seed, so one
// run of the reference serves later test runs too. It takes minutes for the
// large dictionaries, so the tests of one language, run side by side, wait
// for one run rather than each making it.
std::vector<Row> sample(const std::string& name) {
    fs::path dic = fs::path(spell_test::DEBIAN_DICTIONARIES) / (name + ".dic");
    struct stat st {};
    if (::stat(dic.c_str(), &st) != 0) return {};
    auto stamp = std::to_string(st.st_size) + "-" + std::to_string(st.st_mtime);
    fs::path out = fs::current_path() / ("spell-agreement-" + name + "-" + stamp + ".tsv");
    const int lock = ::open((out.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    struct Unlock {
        int fd;
        ~Unlock() {
            if (fd >= 0) ::close(fd);
        }
    } unlock{lock};
    if (!fs::exists(out)) {
        fs::path part = out.string() + "." + std::to_string(::getpid());
        std::string cmd = "/usr/bin/python3 " + script().string() + " sample " + spell_test::DEBIAN_DICTIONARIES + " " +
                          name + " " + part.string();
        if (std::system(cmd.c_str()) != 0) return {};
        fs::rename(part, out);
    }
    return read_rows(out);
}

std::map<std::string, bool> reference_spell(const std::string& name, const std::vector<std::string>& words) {
    fs::path in = fs::path(::testing::TempDir()) / ("spell-words-" + name + ".txt");
    fs::path out = fs::path(::testing::TempDir()) / ("spell-answers-" + name + ".txt");
    {
        std::ofstream f(in);
        for (const auto& w : words) f << w << "\n";
    }
    std::string cmd = "/usr/bin/python3 " + script().string() + " spell " + spell_test::DEBIAN_DICTIONARIES + " " +
                      name + " " + in.string() + " " + out.string();
    std::map<std::string, bool> answers;
    if (std::system(cmd.c_str()) != 0) return answers;
    for (const auto& r : read_rows(out)) answers[r.word] = r.theirs;
    return answers;
}

// ICONV sources other than U+2019 (which the engine folds itself).
std::u32string iconv_sources(const std::string& name) {
    std::string aff = spell_test::read_file(fs::path(spell_test::DEBIAN_DICTIONARIES) / (name + ".aff"));
    std::u32string out;
    std::stringstream ss(aff);
    std::string line;
    while (std::getline(ss, line)) {
        std::stringstream ls(line);
        std::string tag, from, to;
        ls >> tag >> from >> to;
        if (tag != "ICONV" || to.empty()) continue;
        for (char32_t c : text::chars(from))
            if (c != U'\u2019') out += c;
    }
    return out;
}

// The class that explains a disagreement, or nothing.
std::string classify(const Dictionary& d, const std::u32string& iconv, const Row& r, const std::string& original,
                     bool ours) {
    std::u32string w = text::chars(r.word);
    bool digit = std::any_of(w.begin(), w.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
    bool letter = std::any_of(w.begin(), w.end(), [](char32_t c) { return tavrinel_unicode::props::is_alphabetic(c); });
    if (ours && (digit || !letter)) return "digit";
    if (r.word.ends_with("..") || r.word.ends_with("-")) return "dots";
    if (!ours && case_of(w) == CaseKind::Upper && case_of(std::string_view(original)) == CaseKind::Mixed) return "caps";
    if (d.russian() && (r.word.find("ё") != std::string::npos || r.word.find("Ё") != std::string::npos)) return "yo";
    if (std::any_of(w.begin(), w.end(), [&](char32_t c) { return iconv.find(c) != std::u32string::npos; }))
        return "subset";
    return "";
}

// The dictionary, the reference's answers and the ICONV sources of one pair.
class Agreement : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!have_binding() || !spell_test::have_debian(name)) return;
        d = load_installed(name);
        rows = sample(name);
        iconv = iconv_sources(name);
    }

    const std::string name = GetParam();
    std::optional<Dictionary> d;
    std::vector<Row> rows;
    std::u32string iconv;
};

TEST_P(Agreement, CheckingAgreesOutsideTheListedClasses) {
    TAVRINEL_REQUIRE_REFERENCE(have_binding() && spell_test::have_debian(name),
                               "python3-hunspell and hunspell-" + name);
    ASSERT_TRUE(d.has_value());
    ASSERT_FALSE(rows.empty());
    std::vector<std::string> forms;
    for (const auto& r : rows)
        if (r.kind == "form") forms.push_back(r.word);
    std::map<std::string, int> classes;
    std::vector<std::string> unexplained;
    std::map<std::string, std::size_t> seen;
    for (const auto& r : rows) {
        if (r.kind == "near") continue;
        std::size_t i = seen[r.kind]++;
        std::string original = r.kind == "form" || r.kind == "title" || r.kind == "upper" ? forms[i] : r.word;
        bool ours = d->check(r.word);
        if (ours == r.theirs) continue;
        std::string c = classify(*d, iconv, r, original, ours);
        if (c.empty())
            unexplained.push_back(r.kind + " " + r.word + (ours ? " ours true" : " ours false"));
        else
            ++classes[c];
    }
    std::string summary;
    for (const auto& [c, n] : classes) summary += " " + c + " " + std::to_string(n);
    std::printf("%s: %zu words, disagreements by class:%s\n", name.c_str(), rows.size(), summary.c_str());
    for (std::size_t i = 0; i < std::min<std::size_t>(unexplained.size(), 40); ++i)
        ADD_FAILURE() << name << " unexplained: " << unexplained[i];
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained";
}

TEST_P(Agreement, SuggestionsAreWordsAndFindTheSource) {
    TAVRINEL_REQUIRE_REFERENCE(have_binding() && spell_test::have_debian(name),
                               "python3-hunspell and hunspell-" + name);
    ASSERT_TRUE(d.has_value());
    ASSERT_FALSE(rows.empty());
    std::size_t asked = 0, found = 0, reference_first = 0, with_first = 0, ours_correct = 0;
    std::vector<std::string> offered;
    auto suggestible = d->suggestible();
    for (const auto& r : rows) {
        if (r.kind != "near") continue;
        if (d->check(r.word)) {
            ++ours_correct;  // е/ё folding makes some non-words words
            continue;
        }
        ++asked;
        auto ours = d->suggest(r.word);
        EXPECT_LE(ours.size(), 10u);
        if (std::find(ours.begin(), ours.end(), r.source) != ours.end()) ++found;
        if (!r.first.empty()) {
            ++with_first;
            if (std::find(ours.begin(), ours.end(), r.first) != ours.end()) ++reference_first;
        }
        for (const auto& s : ours) {
            std::u32string chars = text::chars(s);
            std::size_t start = 0;
            while (start <= chars.size()) {
                std::size_t space = chars.find(U' ', start);
                if (space == std::u32string::npos) space = chars.size();
                std::string piece = text::utf8(std::u32string_view(chars).substr(start, space - start));
                EXPECT_TRUE(d->check_with(piece, suggestible)) << r.word << " -> " << s;
                offered.push_back(piece);
                start = space + 1;
            }
        }
    }
    std::sort(offered.begin(), offered.end());
    offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
    auto theirs = reference_spell(name, offered);
    ASSERT_EQ(theirs.size(), offered.size());
    std::map<std::string, int> classes;
    for (const auto& w : offered) {
        if (theirs[w]) continue;
        Row r{"offered", w, false};
        std::string c = classify(*d, iconv, r, w, true);
        if (c.empty())
            ADD_FAILURE() << name << ": offered " << w << ", which the reference refuses";
        else
            ++classes[c];
    }
    double rate = asked ? 100.0 * found / asked : 0;
    double first = with_first ? 100.0 * reference_first / with_first : 0;
    std::string summary;
    for (const auto& [c, n] : classes) summary += " " + c + " " + std::to_string(n);
    std::printf(
        "%s: %zu misspellings (%zu correct by ours), source among our ten %.1f%%, reference's first %.1f%%; "
        "offered words the reference refuses, by class:%s\n",
        name.c_str(), asked, ours_correct, rate, first, summary.c_str());
    EXPECT_GE(rate, 95.0);
}

INSTANTIATE_TEST_SUITE_P(Debian, Agreement, ::testing::Values("ru_RU", "en_US", "uk_UA"));

}  // namespace TAVRINEL_FILE_LOCAL
