/*
 * Samples the installed Russian dictionary, records the answers of one thread, then has eight
 * threads ask the same questions of the same Dictionary at once and compares. The dictionary is
 * shared by const reference without a lock, so the test holds only while check and suggest can run
 * concurrently.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "../../testing/reference.h"
#include "debian.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_spell;

// The defaulted comparison covers both lists element by element, so suggestions in another order
// count as a difference.
struct Answers {
    std::vector<bool> checks;
    std::vector<std::vector<std::string>> suggestions;
    bool operator==(const Answers&) const = default;
};

Answers answer(const Dictionary& d, const std::vector<std::string>& words, const std::vector<std::string>& typos) {
    Answers a;
    for (const auto& w : words) a.checks.push_back(d.check(w));
    for (const auto& t : typos) a.suggestions.push_back(d.suggest(t));
    return a;
}

// One dictionary, eight threads, no locks: every thread gets the answers a
// single thread gets.
TEST(Threads, EightThreadsShareOneDictionary) {
    TAVRINEL_REQUIRE_REFERENCE(spell_test::have_debian("ru_RU"), "hunspell-ru");
    auto d = spell_test::load_installed("ru_RU");
    ASSERT_TRUE(d.has_value());
    std::string dic = spell_test::read_file(std::string(spell_test::DEBIAN_DICTIONARIES) + "/ru_RU.dic");
    std::vector<std::string> words, typos;
    std::stringstream ss(dic);
    std::string line;
    std::getline(ss, line);
    for (int i = 0; std::getline(ss, line); ++i) {
        // Every 97th line spans the whole list cheaply. Each sample adds three words, so passing
        // the 3000 mark below takes at least 1001 samples.
        if (i % 97 != 0) continue;
        std::string w = line.substr(0, line.find('/'));
        words.push_back(w);
        words.push_back(w + "ть");
        words.push_back(title(w));
        // Where a letter takes two bytes, as Cyrillic does in UTF-8, this drops the second letter:
        // москва becomes мсква.
        if (typos.size() < 8 && w.size() > 6) typos.push_back(w.substr(0, 2) + w.substr(4));
    }
    ASSERT_GT(words.size(), 3000u);
    const Answers one = answer(*d, words, typos);
    // Sized before the threads start and not resized after, so each thread's pointer to its own
    // element stays valid.
    std::vector<Answers> got(8);
    std::vector<std::thread> threads;
    for (auto& g : got) threads.emplace_back([&, out = &g] { *out = answer(*d, words, typos); });
    for (auto& t : threads) t.join();
    for (const auto& g : got) EXPECT_TRUE(g == one);
}

}  // namespace TAVRINEL_FILE_LOCAL
