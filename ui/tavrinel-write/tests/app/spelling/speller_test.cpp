/*
 * Tests the spell checker at three levels: which dictionaries answer for a word, what the Speller
 * says about words and texts, and how dictionaries and user words travel to and from disk. The
 * in-memory tests assign a ready set to the Speller's dicts pointer, so nothing has to be loaded.
 * The disk tests call spell::load directly, or go through configure and add_word and then poll
 * with settle, because results arrive only through polling. The last test forks a second process
 * that writes to the same user folder, so there the order of steps before and after the fork
 * matters.
 */
#include "tavrinel-write/app/spelling/speller.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "support.h"
#include "tavrinel-core/dictionary/journal.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace spell_test;
using spell::Outcome;

// Which of the named dictionaries serve the word.
std::vector<std::string> serving(const spell::Dicts& dicts, std::string_view word, std::string_view lang) {
    // The pointers from for_word are matched by address with the members of dicts.list, so two
    // dictionaries with equal content still count as different. The names come out in the order
    // for_word chose, and the callers compare that order too.
    std::vector<std::string> out;
    for (const auto* d : dicts.for_word(word, lang))
        for (const auto& n : dicts.list)
            if (&n.dictionary == d) out.push_back(n.name);
    return out;
}

// The dictionaries all hold the same single word, even those with a Cyrillic name. They differ in
// name alone, so a difference in who serves a word can come only from the names, the word's
// letters and the language.
spell::Dicts named(const std::vector<std::string>& names) {
    spell::Dicts d;
    for (const auto& n : names) d.list.push_back(spell::Named{n, tiny({"word"})});
    return d;
}

TEST(Speller, DictionaryScriptsAndLanguagePreference) {
    struct Case {
        std::vector<std::string> loaded;
        std::string word, lang;
        std::vector<std::string> want;
    };
    // The language part of a name must match exactly: ru-RU and ru_RU serve Cyrillic words, while
    // rus_RU and RU_ru are taken as Latin ones. The script decides first, so "word" under ru-RU
    // still goes to en_US. Among dictionaries of the right script the text's language narrows the
    // choice, but its region does not: en-GB keeps both en_US and en_GB, in loaded order, while
    // de-DE leaves out en_US.
    const Case cases[] = {
        {{"rus_RU", "ru-RU", "ru_RU", "RU_ru"}, "слово", "", {"ru-RU", "ru_RU"}},
        {{"rus_RU", "ru-RU", "ru_RU", "RU_ru"}, "word", "", {"rus_RU", "RU_ru"}},
        {{"ru_RU", "en_US"}, "word", "ru-RU", {"en_US"}},
        {{"ru_RU", "en_US"}, "слово", "en-US", {"ru_RU"}},
        {{"en_US", "en_GB"}, "word", "en-GB", {"en_US", "en_GB"}},
        {{"de_DE", "en_US"}, "word", "de-DE", {"de_DE"}},
        {{"de_DE", "en_US"}, "word", "", {"de_DE", "en_US"}},
        {{"en_US"}, "слово", "ru-RU", {}},
        {{"ru_RU"}, "word", "en-US", {}},
        {{"uk_UA", "bg", "kk_KZ", "mn"}, "слово", "", {"uk_UA", "bg", "kk_KZ", "mn"}},
        // Latin letters beyond ASCII, a Cyrillic letter anywhere, no letters at all.
        {{"ru_RU", "fr_FR"}, "été", "", {"fr_FR"}},
        {{"ru_RU", "fr_FR"}, "abcд", "", {"ru_RU"}},
        {{"ru_RU", "en_US"}, "1234", "", {}},
        {{"ru_RU", "en_US"}, "日本", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + " " + c.lang);
        EXPECT_EQ(serving(named(c.loaded), c.word, c.lang), c.want);
    }
}

TEST(Speller, CheckOutcomes) {
    spell::Speller s;
    EXPECT_EQ(s.check("слово", "ru-RU"), Outcome::Undecided);  // nothing loaded
    auto dicts = std::make_shared<spell::Dicts>();
    dicts->list.push_back(spell::Named{"ru_RU", tiny({"слово"})});
    dicts->list.push_back(spell::Named{"en_US", tiny({"word"})});
    s.dicts = dicts;
    struct Case {
        std::string word;
        Outcome want;
    };
    // Misspelt needs a dictionary that serves the word's script. "wrod" is Misspelt although the
    // text is ru-RU, because en_US answers for Latin letters, whereas "日本" has nobody to answer
    // for it and stays Undecided.
    const Case cases[] = {
        {"слово", Outcome::Correct},
        {"слава", Outcome::Misspelt},
        {"word", Outcome::Correct},
        {"wrod", Outcome::Misspelt},
        // Abbreviations and words with digits are never looked up.
        {"НДС", Outcome::Correct},
        {"PDF", Outcome::Correct},
        {"A4", Outcome::Correct},
        {"x86", Outcome::Correct},
        // One capital letter is looked up.
        {"Я", Outcome::Misspelt},
        {"I", Outcome::Misspelt},
        {"日本", Outcome::Undecided},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(s.check(c.word, "ru-RU"), c.want);
    }
    // With a single dictionary, a word in the other script must be Undecided. If it came back
    // Misspelt, a user without that language installed would see all text in it marked.
    spell::Speller english;
    auto only_en = std::make_shared<spell::Dicts>();
    only_en->list.push_back(spell::Named{"en_US", tiny({"word"})});
    english.dicts = only_en;
    EXPECT_EQ(english.check("слово", ""), Outcome::Undecided);
    spell::Speller russian;
    auto only_ru = std::make_shared<spell::Dicts>();
    only_ru->list.push_back(spell::Named{"ru_RU", tiny({"слово"})});
    russian.dicts = only_ru;
    EXPECT_EQ(russian.check("word", ""), Outcome::Undecided);
}

TEST(Speller, IgnoredAndUserWordsIgnoreCase) {
    spell::Speller s;
    auto dicts = std::make_shared<spell::Dicts>();
    dicts->list.push_back(spell::Named{"ru_RU", tiny({"слово"})});
    s.dicts = dicts;
    // The starting value is not fixed by the test, so the counter is compared with this one. A
    // changed answer has to move generation, by one for ignore_all and by one more for add_word.
    const auto before = s.generation;
    s.ignore_all("Квобрикс");
    EXPECT_EQ(s.generation, before + 1);
    EXPECT_EQ(s.check("КВОБРИКС", ""), Outcome::Correct);
    EXPECT_EQ(s.check("квобрикс", ""), Outcome::Correct);
    s.add_word("Превет");  // no user folder: memory only
    EXPECT_EQ(s.generation, before + 2);
    EXPECT_TRUE(s.add_rx.empty());
    EXPECT_EQ(s.check("превет", ""), Outcome::Correct);
}

TEST(Speller, SuggestionsMergeWithoutRepeatsAndStopAtSix) {
    spell::Dicts d;
    d.list.push_back(spell::Named{"en_US", tiny({"hello", "help", "held", "hell", "helm", "hero"})});
    d.list.push_back(spell::Named{"en_GB", tiny({"hello", "halo", "helot", "hells", "heal", "hole"})});
    // Makes sure the limit is really reached. "hello" is the only word in both lists, so eight
    // suggestions leave at least seven different ones, and the six counted below can come only
    // from the cut. If the tiny lists change, this line fails before the test turns meaningless.
    EXPECT_GE(d.list[0].dictionary.suggest("helo").size() + d.list[1].dictionary.suggest("helo").size(), 8u);
    const auto got = spell::suggest_in(d, "helo", "en-US");
    std::string all;
    for (const auto& g : got) all += g + " ";
    EXPECT_EQ(got.size(), 6u) << all;
    // Sorting puts equal strings side by side, so adjacent_find reaches the end only when nothing
    // repeats. It works on a copy because the order of got is itself checked next.
    auto sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // The first dictionary's come first.
    EXPECT_EQ(got.front(), d.list[0].dictionary.suggest("helo").front());
    // No dictionary serves these letters, so there is nobody to ask and the list is empty.
    EXPECT_TRUE(spell::suggest_in(d, "日本", "").empty());
}

TEST(Speller, LoadsFoldersInOrder) {
    Folder first, second;
    // The first folder's en_US holds one made-up word that the committed pair in the second folder
    // lacks. Finding zzfirst at the end therefore shows which of the two pairs was kept.
    write_file(first / "en_US.aff", "SET UTF-8\n");
    write_file(first / "en_US.dic", "1\nzzfirst\n");
    copy_pair(second.path, "en_US");
    copy_pair(second.path, "ru_RU");
    // A pair without its word list, and one whose affix file is noise.
    write_file(second / "de_DE.aff", "SET UTF-8\n");
    std::string noise;
    // The noise is the same in each run, so a failure can be repeated. As 7919 is odd, any 256
    // bytes in a row contain each byte value once, zero and line ends included. The largest
    // product is about 32 million, well inside an int.
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    write_file(second / "fr_FR.aff", noise);
    write_file(second / "fr_FR.dic", "1\nmot\n");
    // A word list in another encoding than its affix file says, flags past
    // their range, and a ZIP archive named as a word list.
    write_file(second / "uk_UA.aff", "SET UTF-8\nFLAG num\n");
    // 0xEF opens a three-byte sequence in UTF-8 but 0xF0 cannot continue one, so the first word is
    // invalid from its second byte. Of the flags, 99999999999 does not fit in 32 bits and 70000
    // does not fit in 16.
    write_file(second / "uk_UA.dic", "2\n\xEF\xF0\xE8\xE2\xB3\xF2/99999999999\n\xF1\xEB\xEE\xE2\xEE/70000\n");
    write_file(second / "be_BY.aff", "SET UTF-8\n");
    // The length 10 is needed because the literal contains zero bytes. Without it the string would
    // end at the first of them, after five bytes.
    write_file(second / "be_BY.dic", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + std::string(65536, '\0'));
    const auto loaded = spell::load({first.path, second.path}, std::nullopt, false);
    std::vector<std::string> names;
    for (const auto& n : loaded.list) names.push_back(n.name);
    // en_US once, from the first folder; ru_RU still loads beside the broken ones.
    ASSERT_EQ(std::count(names.begin(), names.end(), "en_US"), 1);
    EXPECT_NE(std::find(names.begin(), names.end(), "ru_RU"), names.end());
    // Only de_DE is required to be absent. Nothing is asserted about fr_FR, uk_UA and be_BY; they
    // must just not stop the load or push out ru_RU.
    EXPECT_EQ(std::find(names.begin(), names.end(), "de_DE"), names.end());
    // The dereference relies on the ASSERT above: with exactly one en_US in the list, find_if
    // cannot return the end. The reference points into loaded, which has to stay alive while it is
    // used.
    const auto& en = *std::find_if(loaded.list.begin(), loaded.list.end(), [](auto& n) { return n.name == "en_US"; });
    EXPECT_TRUE(en.dictionary.check("zzfirst"));
}

// With nothing of ours installed, Debian's hunspell-ru and hunspell-en-us
// serve; the machine's German and French lists stay on disk.
TEST(Speller, SystemDictionariesServeAfterOurs) {
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists("/usr/share/hunspell/ru_RU.aff") &&
                                   std::filesystem::exists("/usr/share/hunspell/en_US.aff"),
                               "hunspell-ru and hunspell-en-us");
    const char* old = std::getenv("TAVRINEL_DICTIONARIES");
    // The value is copied before unsetenv, since the pointer from getenv may no longer be valid
    // after the environment changes. The optional also keeps a variable that was unset apart from
    // one set to an empty string.
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    ::unsetenv("TAVRINEL_DICTIONARIES");
    Folder ours;
    write_file(ours / "en_US.aff", "SET UTF-8\n");
    write_file(ours / "en_US.dic", "1\nzzours\n");
    struct Case {
        const char* what;
        std::vector<std::filesystem::path> folders;
        bool installed;
        std::vector<std::string> want;
    };
    // The middle case has en_US in both places: our folder must win, and the system adds only
    // ru_RU. The exact list of names also shows that no further language on the machine is picked
    // up.
    for (const auto& c : std::initializer_list<Case>{
             {"the system's alone", {}, true, {"en_US", "ru_RU"}},
             {"ours first, the system's other language after", {ours.path}, true, {"en_US", "ru_RU"}},
             {"the system's not asked for", {}, false, {}},
         }) {
        const auto loaded = spell::load(c.folders, std::nullopt, c.installed);
        std::vector<std::string> names;
        for (const auto& n : loaded.list) names.push_back(n.name);
        // Sorted because this test checks which dictionaries are there, not the order in which
        // they load.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.want) << c.what;
        // zzours exists only in our own list, so it must be known exactly when our folder was
        // passed. In the first case en_US comes from the system and has to reject it.
        for (const auto& n : loaded.list)
            if (n.name == "en_US")
                EXPECT_EQ(n.dictionary.check("zzours"), !c.folders.empty()) << c.what;
            else if (n.name == "ru_RU")
                EXPECT_TRUE(n.dictionary.check("словарь")) << c.what;
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the variable is put back
    // even after one has failed. Later tests in this process would otherwise run without it.
    if (kept) ::setenv("TAVRINEL_DICTIONARIES", kept->c_str(), 1);
}

TEST(Speller, SkipsLinkedFoldersFifosAndHugeLists) {
    Folder real, links;
    copy_pair(real / "dicts", "en_US");
    // The link leads to a complete, loadable pair, so an empty result can only mean that the link
    // was refused.
    fs::create_directory_symlink(real / "dicts", links / "linked");
    EXPECT_TRUE(spell::load({links / "linked"}, std::nullopt, false).list.empty());

    Folder odd;
    copy_pair(odd.path, "en_US");
    // The affix file is a good one, which leaves the FIFO as the only reason to skip ru_RU. A
    // plain blocking open of a FIFO for reading waits until a writer appears, and here none ever
    // does, so the load would hang.
    write_file(odd / "ru_RU.aff", read_file(data_dir() / "ru_RU.aff"));
    ASSERT_EQ(::mkfifo((odd / "ru_RU.dic").c_str(), 0600), 0);
    // en_GB starts as a copy of a valid pair and only its word list is then blown up, so nothing
    // but the size sets it apart from en_US.
    copy_pair(odd.path, "en_US", "en_GB");
    {
        // 200 MiB without a byte written: refused by its size alone.
        const int fd = ::open((odd / "en_GB.dic").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{200} << 20), 0);
        ::close(fd);
    }
    // The steady clock does not jump when the system time is changed, so the limit measures the
    // load alone.
    const auto began = std::chrono::steady_clock::now();
    const auto loaded = spell::load({odd.path}, std::nullopt, false);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    ASSERT_EQ(loaded.list.size(), 1u);
    EXPECT_EQ(loaded.list[0].name, "en_US");
}

TEST(Speller, ThreadLoadsAndConfigureDropsARunningLoad) {
    Folder a, b;
    copy_pair(a.path, "ru_RU");
    copy_pair(b.path, "en_US");
    write_file(b / "custom.dic", "Квобрикс\n");
    spell::Speller s;
    // This load is left unfinished on purpose: the next configure has to arrive while it is
    // outstanding.
    s.configure({a.path}, std::nullopt, false);
    EXPECT_TRUE(s.loading());
    const auto g = s.generation;
    s.configure({b.path}, b.path, false);
    EXPECT_EQ(s.generation, g + 1);
    ASSERT_TRUE(settle(s));
    EXPECT_EQ(s.names(), std::vector<std::string>{"en_US"});
    // The counter goes g, g+1 at the second configure, g+2 when the load of b arrives. Had the
    // dropped load of a been delivered as well, there would be another step and ru_RU among the
    // names.
    EXPECT_EQ(s.generation, g + 2);
    EXPECT_TRUE(s.user_words.contains("квобрикс"));
    // Loaded counts as loaded: ensure does not start again.
    s.ensure();
    EXPECT_FALSE(s.loading());
}

TEST(Speller, AddedWordsReachTheUserFile) {
    Folder profile;
    // Folder creates only the profile, not this subfolder. Configuring with a missing folder must
    // work, and the first added word has to bring the folder into being.
    const fs::path user = profile / "dictionaries";
    spell::Speller s;
    s.configure({user}, user, false);
    ASSERT_TRUE(settle(s));
    // The second word is added without waiting for the first, so a write may still be outstanding
    // when it comes. Both must reach the file.
    s.add_word("Квобрикс");
    s.add_word("qubit");
    ASSERT_TRUE(settle(s));
    const auto error = s.take_error();
    EXPECT_FALSE(error) << error.value_or("");
    const std::string file = read_file(user / "custom.dic");
    // The file keeps the capital letter as typed, although lookups ignore case. The line end in
    // the search shows that the next word was not glued on.
    EXPECT_NE(file.find("Квобрикс\n"), std::string::npos);
    EXPECT_NE(file.find("qubit\n"), std::string::npos);
}

TEST(Speller, FailedAddsReportOnceAndKeepTheWord) {
    struct Case {
        const char* what;
        std::string word;
        std::function<void(const fs::path&)> make;
        std::string want;  // the text after the prefix; empty: any system text
    };
    // Declared before the cases because the last one stores its descriptor here by reference. The
    // lock has to outlast the make call and stay held until settle has returned.
    std::optional<int> held;
    const Case cases[] = {
        {"too long", std::string(1025, 'a'), [](const fs::path&) {}, "invalid or oversized dictionary"},
        {"leading space", " word", [](const fs::path&) {}, "invalid or oversized dictionary"},
        {"a linked folder", "word",
         [](const fs::path& user) {
             // The target of the link is a real folder, so the add fails because of the link
             // itself and not because the path leads nowhere.
             fs::create_directories(user.parent_path() / "elsewhere");
             fs::create_directory_symlink(user.parent_path() / "elsewhere", user);
         },
         "invalid or oversized dictionary"},
        {"a FIFO for the file", "word",
         [](const fs::path& user) {
             fs::create_directories(user);
             ::mkfifo((user / "custom.dic").c_str(), 0600);
         },
         "invalid or oversized dictionary"},
        {"a lock held elsewhere", "word",
         [&](const fs::path& user) {
             fs::create_directories(user);
             // flock belongs to the open file and not to the process, so a second open of the same
             // file conflicts with it even here. That lets one process play both sides.
             held = ::open((user / ".custom.dic.lock").c_str(), O_RDWR | O_CREAT, 0600);
             ::flock(*held, LOCK_EX);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder profile;
        const fs::path user = profile / "dictionaries";
        c.make(user);
        spell::Speller s;
        // The folder is set directly instead of through configure, so no load runs and the only
        // outstanding work is the add.
        s.user_folder = user;
        s.add_word(c.word);
        ASSERT_TRUE(settle(s));
        const auto error = s.take_error();
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->starts_with("Не удалось записать слово в словарь пользователя: ")) << *error;
        if (!c.want.empty()) EXPECT_TRUE(error->ends_with(c.want)) << *error;
        // Taking the error also clears it, so the user is told once per failure.
        EXPECT_FALSE(s.take_error());
        EXPECT_TRUE(s.user_words.contains(c.word));  // unmarked until the program ends
        // The exchange empties held before the next case, so the descriptor is not closed a second
        // time. Closing it releases the lock.
        if (held) ::close(*std::exchange(held, std::nullopt));
    }
}

TEST(Speller, MissesSkipAddressesAndLinks) {
    spell::Speller s;
    auto dicts = std::make_shared<spell::Dicts>();
    dicts->list.push_back(spell::Named{"en_US", tiny({"see", "the", "page"})});
    s.dicts = dicts;
    struct Case {
        std::string text;
        std::vector<std::string> want;
    };
    // The addresses are misspelt on purpose, so a piece of one that got checked would show up as a
    // miss. "and" is not in the tiny list: reporting it shows that checking resumes after the
    // address.
    const Case cases[] = {
        {"see https://exmaple.org/wrnog page", {}},
        {"see mail@exmaple.org", {}},
        {"see WWW.Exmaple.org and", {"and"}},
        {"see www.exmaple.org", {}},
        {"wrnog https://x.y", {"wrnog"}},
        {"the pgae", {"pgae"}},
        {"   \t  ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        // A miss is a pair of start and end, with the end not included, while substr wants a
        // length, hence b - a.
        for (const auto& [a, b] : s.misses(c.text, "en-US")) got.push_back(c.text.substr(a, b - a));
        EXPECT_EQ(got, c.want);
    }
    // Without dictionaries the words are Undecided, and that does not count as a miss.
    spell::Speller empty;
    EXPECT_TRUE(empty.misses("pgae", "").empty());
}

TEST(Speller, LongTextsStayQuick) {
    auto s = loaded_speller();
    // One word of a megabyte, words of ten thousand letters, mixed scripts.
    const std::string huge(1 << 20, 'a');
    std::string long_words;
    for (int i = 0; i < 8; ++i) long_words += std::string(10000, 'b') + " " + "слово" + std::string(5000, 'x') + " ";
    // The clock starts after the dictionaries are loaded and the texts built, so the two seconds
    // cover only the two calls to misses.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(s.misses(huge, "en-US").size(), 1u);
    // Eight rounds of two words give 16: the run of b's, and "слово" joined to its x's. The change
    // of script inside the second must not split it, or there would be 24.
    EXPECT_EQ(s.misses(long_words, "").size(), 16u);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
}

// This window's add path and a journaled writer in another process share one
// folder: the lock keeps them apart and neither loses a word.
TEST(SpellerUserWords, InterleavedWithAJournaledWriterKeepEveryWordOnce) {
    namespace store = tavrinel_core::dictionary_store;
    namespace journal = store::journal;
    constexpr int EACH = 500;
    // In memory: the test is about the lock, not about flushes to a shared disk.
    char pattern[] = "/dev/shm/tavrinel-write-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern must be a writable array,
    // and the folder path may be built only after this call.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = std::filesystem::path(pattern) / "dictionaries";
    ASSERT_TRUE(store::ensure(folder).has_value());
    // auto copies the stamp out, which is needed because the result of read_custom is gone at the
    // end of this line. It is taken after ensure and before the fork, while the folder exists and
    // nobody writes to it yet.
    const auto stamp = *store::read_custom(folder)->source.folder;
    const pid_t other = fork();
    if (other == 0) {
        // Busy is answered at once; the journal's caller tries again at the
        // window's pace, and pauses between words as a person would, so the
        // window's own bounded retries get their turns.
        const auto retry = [](auto step) {
            // Only EWOULDBLOCK is tried again, without limit; success or any other error goes
            // straight back to the caller.
            for (;;) {
                auto got = step();
                if (got || got.error().os_code != EWOULDBLOCK) return got;
                ::usleep(spell::LOCK_RETRY_MS * 1000);
            }
        };
        // A word goes through three steps: prepare the intent, apply it, dismiss it. They can each
        // meet a busy lock, so the window's writes may fall between them. The exit codes 1 to 3
        // tell the parent which step failed.
        for (int i = 0; i < EACH; ++i) {
            const std::string id = "9-9-" + std::to_string(i);
            auto intent =
                retry([&] { return journal::prepare_add_id(folder, stamp, id, "journal" + std::to_string(i)); });
            if (!intent) _exit(1);
            if (!retry([&] { return intent->apply_inner(folder, std::nullopt); })) _exit(2);
            if (!retry([&] { return journal::Recovery{*intent}.dismiss_matching(folder, intent->snapshot()); }))
                _exit(3);
            ::usleep(5000);
        }
        // The child must leave through _exit. Returning would let it carry on as a second copy of
        // the test program, running the parent's checks and deleting the shared folder.
        _exit(0);
    }
    int failed = 0;
    for (int i = 0; i < EACH; ++i)
        if (auto error = spell::add_to_user(folder, "window" + std::to_string(i))) {
            ++failed;
            ADD_FAILURE() << *error;
        }
    int status = 0;
    // The file is read only once the child has ended, otherwise its last words could be missing.
    // The exit code means something only after a normal exit, so WIFEXITED is asked first.
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto custom = store::read_custom(folder);
    ASSERT_TRUE(custom.has_value());
    std::set<std::string> words(custom->words.begin(), custom->words.end());
    // The set drops repeats, so equal sizes mean that no word was written twice. The loop below
    // covers the opposite fault, a word that was lost.
    EXPECT_EQ(words.size(), custom->words.size());
    for (int i = 0; i < EACH; ++i) {
        EXPECT_TRUE(words.contains("window" + std::to_string(i))) << i;
        EXPECT_TRUE(words.contains("journal" + std::to_string(i))) << i;
    }
    std::filesystem::remove_all(pattern);
}

}  // namespace TAVRINEL_FILE_LOCAL
