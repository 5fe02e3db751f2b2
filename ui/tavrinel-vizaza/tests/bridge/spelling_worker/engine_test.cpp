// The spelling worker's engine in this process: loading, the words it checks
// and skips, its limits, replacing and adding words.
#include "tavrinel-vizaza/bridge/spelling_worker/engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "tavrinel-core/dictionary/store.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace sw = tavrinel_vizaza::spelling_worker;
namespace store = tavrinel_core::dictionary_store;
using sw::Failure;

// SET names the encoding, and TRY lists the letters Hunspell puts into a misspelt word when it
// looks for suggestions. There are no affix rules, so apart from letter case a word is known only
// as the .dic file lists it.
constexpr const char* TINY_AFF = "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ\n";
constexpr const char* RU_AFF = "SET UTF-8\nTRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё\n";

void write(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A Hunspell word list starts with its number of entries. For example, dic({"cat", "dog"}) gives
// "2\ncat\ndog\n".
std::string dic(std::initializer_list<const char*> words) {
    std::string out = std::to_string(words.size()) + "\n";
    for (const char* w : words) out += std::string(w) + "\n";
    return out;
}

// The installed folder lies beside the user folder, not inside it, so a load of user does not come
// upon it. A test has to hand it to the engine explicitly, which Loaded does when with_installed
// is true.
struct Folder {
    fs::path root =
        fs::temp_directory_path() / ("spell-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::path user = root / "dictionaries";
    fs::path installed = root / "installed";
    Folder() {
        fs::create_directories(user);
        fs::create_directories(installed);
        ::unsetenv("TAVRINEL_DICTIONARIES");
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The directory is a parameter because pairs are also written to root, outside both dictionary
    // folders, to serve as targets of links.
    void pair(const fs::path& at, const std::string& name, std::string_view aff, std::string_view words) const {
        write(at / (name + ".aff"), aff);
        write(at / (name + ".dic"), words);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// This works for a folder that has no custom.dic yet, as the tests that add a first word rely on.
// When the store gives no source the result is a default Source.
sw::Source source_of(const fs::path& folder) {
    auto custom = store::read_custom(folder);
    return custom && custom->source.folder ? *custom->source.folder : sw::Source{};
}

// The engine after a load of the folder, installed pairs from `installed` only.
struct Loaded {
    // The engine must be declared before loaded: members are initialised in this order, and the
    // initialiser of loaded already runs a request on the engine.
    sw::Engine engine;
    sw::Outcome loaded;
    // The outcome of the load is stored and not asserted, so the same helper serves tests that
    // expect a failure and read loaded.error().
    Loaded(const Folder& f, bool with_installed = false)
        : engine(with_installed ? std::vector<fs::path>{f.installed} : std::vector<fs::path>{}),
          loaded(engine.run(sw::request::Load{f.user})) {}
    // ASSERT macros work only in functions returning void, so a failed check is recorded with
    // EXPECT and an empty reply is returned. The calling test goes on and sees a reply with no
    // miss.
    sw::reply::Checked check(std::vector<sw::Cell> cells, std::vector<std::string> ignored = {}) {
        auto r = engine.run(sw::request::Check{std::move(cells), std::move(ignored)});
        EXPECT_TRUE(r) << (r ? 0 : static_cast<int>(r.error()));
        return r ? std::get<sw::reply::Checked>(*r) : sw::reply::Checked{};
    }
    // The first misspelt word of one text, or "".
    std::string first_miss(std::string text, std::uint32_t start = 0) {
        // The offsets count bytes within the cell's text and the end is exclusive. For "cat qzx"
        // the miss is 4 to 7, and substr(4, 3) gives "qzx".
        auto got = check({{std::move(text), 1, start}});
        return got.miss ? got.miss->cell.text.substr(got.miss->start, got.miss->end - got.miss->start) : "";
    }
};

TEST(SpellingEngine, CheckingNeedsLoadedDictionaries) {
    Folder f;
    sw::Engine fresh(std::vector<fs::path>{});
    EXPECT_EQ(fresh.run(sw::request::Check{{{"cat", 1}}, {}}).error(), Failure::NotLoaded) << "before a load";
    Loaded empty(f);
    ASSERT_TRUE(empty.loaded);
    // Finding no pair is no error: the load succeeds with a count of 0. The engine still has
    // nothing to check with, so the next request gets NotLoaded, just as before any load.
    EXPECT_EQ(std::get<sw::reply::Loaded>(*empty.loaded).dictionaries, 0u);
    EXPECT_EQ(empty.engine.run(sw::request::Check{{{"cat", 1}}, {}}).error(), Failure::NotLoaded)
        << "after a load that found none";
}

TEST(SpellingEngine, WhichWordsAreChecked) {
    Folder f;
    f.pair(f.user, "tiny", TINY_AFF, dic({"cat", "dog", "catalog", "word", "write", "to", "see"}));
    Loaded l(f);
    ASSERT_TRUE(l.loaded);
    struct Row {
        const char* text;
        const char* miss;  // "" for none
    } rows[] = {
        {"cat dog", ""},
        {"NASA cat", ""},
        {"ÀÉ cat", ""},
        {"x86 cat", ""},
        {"IDs cat", "IDs"},
        {"Q cat", "Q"},
        {"cat qzx", "qzx"},
        {"write to qq@zz.yy", ""},
        {"see http://qq.zz/xx", ""},
        {"see WWW.qq.zz", ""},
        {"see wwwx", "wwwx"},
        {"=qzx()", ""},
        {"", ""},
        {"Cat DOG", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(l.first_miss(row.text), row.miss) << row.text;
}

TEST(SpellingEngine, CellsAreCountedAndStartIsHonoured) {
    Folder f;
    f.pair(f.user, "tiny", TINY_AFF, dic({"cat", "dog"}));
    Loaded l(f);
    // A cell beginning with "=" is not spell-checked but still counts as examined, so the two
    // cells here give 2.
    auto formula = l.check({{"=qzx", 1}, {"dog", 2}});
    EXPECT_EQ(formula.examined, 2u);
    EXPECT_FALSE(formula.miss);
    // Checking stops at the first miss. It lies in the second cell, so examined is 2 and the "zzq"
    // in the third is not reached. In "dog qzx" the word takes bytes 4 to 7.
    auto second = l.check({{"dog", 1}, {"dog qzx", 2}, {"zzq", 3}});
    ASSERT_TRUE(second.miss);
    EXPECT_EQ(second.examined, 2u) << "up to the cell of the miss";
    EXPECT_EQ(second.miss->start, 4u);
    EXPECT_EQ(second.miss->end, 7u);
    // In "qzx dog zzq" the words begin at 0, 4 and 8. A start of 1 falls inside "qzx", which is
    // then passed over whole, while a start of 8 still includes "zzq". A start of 11 is the length
    // of the text, so no word is left.
    EXPECT_EQ(l.first_miss("qzx dog zzq", 1), "zzq") << "a word begun before start";
    EXPECT_EQ(l.first_miss("qzx dog zzq", 8), "zzq") << "a word begun at start";
    EXPECT_EQ(l.first_miss("qzx dog zzq", 11), "");
}

TEST(SpellingEngine, IgnoredAndUserWordsInAnyCase) {
    Folder f;
    // The ordinary pair is needed even though the test is about user words, because a check
    // without any loaded dictionary answers NotLoaded.
    f.pair(f.user, "tiny", TINY_AFF, dic({"cat"}));
    write(f.user / "custom.dic", "Qzx\n");
    Loaded l(f);
    ASSERT_TRUE(l.loaded);
    // The reply lists the user word as it is spelt in the file, though it is matched without
    // regard to case: "Qzx" makes "qzx" known. The ignored words of a request behave alike, so
    // "ZZQ" covers "zzq".
    EXPECT_EQ(std::get<sw::reply::Loaded>(*l.loaded).custom, std::vector<std::string>{"Qzx"});
    EXPECT_EQ(l.first_miss("qzx QZX zzq"), "zzq");
    EXPECT_FALSE(l.check({{"zzq", 1}}, {"ZZQ"}).miss);
}

TEST(SpellingEngine, AWordOver1024BytesFailsTheCheck) {
    Folder f;
    f.pair(f.user, "tiny", TINY_AFF, dic({"cat"}));
    Loaded l(f);
    // The limit is inclusive. A word of 1,024 bytes is looked up and reported as a normal miss,
    // while one byte more fails the whole request, and the sound "cat" before it does not help.
    const std::string long_word(1025, 'c');
    EXPECT_EQ(l.engine.run(sw::request::Check{{{"cat " + long_word, 1}}, {}}).error(), Failure::Limit);
    EXPECT_EQ(l.first_miss(std::string(1024, 'c')), std::string(1024, 'c'));
}

TEST(SpellingEngine, SuggestionsAreDistinctAndAtMostTen) {
    Folder f;
    // All twelve words differ from "xbt" in one letter, and both dictionaries hold all of them.
    // There are thus more candidates than the ten the reply may carry, and each is available
    // twice.
    const auto words = dic({"bbt", "cbt", "dbt", "fbt", "gbt", "hbt", "jbt", "kbt", "lbt", "mbt", "nbt", "pbt"});
    f.pair(f.user, "one", TINY_AFF, words);
    f.pair(f.user, "two", TINY_AFF, words);
    Loaded l(f);
    auto got = l.check({{"xbt", 1}});
    ASSERT_TRUE(got.miss);
    EXPECT_EQ(got.miss->suggestions.size(), 10u);
    std::set<std::string> distinct(got.miss->suggestions.begin(), got.miss->suggestions.end());
    EXPECT_EQ(distinct.size(), got.miss->suggestions.size());
    // The same rule is checked away from the cap: two dictionaries that both offer "cat" for "cta"
    // must give it once.
    Folder g;
    g.pair(g.user, "one", TINY_AFF, dic({"cat"}));
    g.pair(g.user, "two", TINY_AFF, dic({"cat"}));
    Loaded both(g);
    auto once = both.check({{"cta", 1}});
    ASSERT_TRUE(once.miss);
    EXPECT_EQ(once.miss->suggestions, std::vector<std::string>{"cat"});
}

TEST(SpellingEngine, HowManyPairsAreLoaded) {
    Folder many;
    // A user folder with more pairs than the limit is refused as a whole instead of being loaded
    // in part. The names run from d100 to d132.
    for (int i = 0; i < 33; ++i) many.pair(many.user, "d" + std::to_string(100 + i), TINY_AFF, dic({"cat"}));
    EXPECT_EQ(Loaded(many).loaded.error(), Failure::Limit) << "33 pairs";
    Folder full;
    // Here the user's pairs fill the limit exactly. The load succeeds and leaves out the installed
    // pair without an error, which shows only in the count and in "дом" being unknown.
    for (int i = 0; i < 32; ++i) full.pair(full.user, "d" + std::to_string(100 + i), TINY_AFF, dic({"cat"}));
    full.pair(full.installed, "ru", RU_AFF, dic({"дом"}));
    Loaded l(full, true);
    ASSERT_TRUE(l.loaded);
    EXPECT_EQ(std::get<sw::reply::Loaded>(*l.loaded).dictionaries, 32u);
    EXPECT_EQ(l.first_miss("дом"), "дом") << "no installed pair past 32";
}

TEST(SpellingEngine, AUserPairHidesTheInstalledPairOfItsName) {
    Folder f;
    f.pair(f.user, "en_US", TINY_AFF, dic({"cat"}));
    f.pair(f.installed, "en_US", TINY_AFF, dic({"dog"}));
    f.pair(f.installed, "ru_RU", RU_AFF, dic({"дом"}));
    Loaded l(f, true);
    ASSERT_TRUE(l.loaded);
    EXPECT_EQ(std::get<sw::reply::Loaded>(*l.loaded).dictionaries, 2u);
    // Three pairs are on disk and two are loaded. "cat" comes from the user's en_US and "дом" from
    // the installed ru_RU, while "dog" is only in the installed en_US that the user's pair hides.
    EXPECT_EQ(l.first_miss("cat дом dog"), "dog");
}

// The installed folder is read as the system lays it out: one dictionary
// under several names by links, each pair read once.
TEST(SpellingEngine, InstalledPairsNamedByLinksAreFollowedAndReadOnce) {
    // Each row sets either dictionaries or failure. The loop looks at failure first and reads
    // dictionaries only when it is empty, so a row with neither would dereference an empty
    // optional.
    struct Row {
        const char* what;
        std::function<void(const Folder&)> make;  // beside a plain "en_US" in the installed folder
        std::optional<std::uint32_t> dictionaries;
        std::optional<Failure> failure;
    } rows[] = {
        {"an alias of links to another pair",
         [](const Folder& f) {
             f.pair(f.installed, "ru_RU", RU_AFF, dic({"дом"}));
             // A relative link target is resolved from the directory holding the link, so it finds
             // ru_RU.aff next to it. Both links of ru_UA lead to files already read, so the count
             // stays at 2, for en_US and ru_RU, and does not become 3.
             fs::create_symlink("ru_RU.aff", f.installed / "ru_UA.aff");
             fs::create_symlink("ru_RU.dic", f.installed / "ru_UA.dic");
         },
         2u, std::nullopt},
        {"links to files outside the folder",
         [](const Folder& f) {
             // The files lie in root, outside the installed folder, and are reached by absolute
             // links. Such links are followed for installed pairs, unlike those in the user
             // folder, where a linked .dic makes no pair.
             f.pair(f.root, "ru", RU_AFF, dic({"дом"}));
             fs::create_symlink(f.root / "ru.aff", f.installed / "ru_RU.aff");
             fs::create_symlink(f.root / "ru.dic", f.installed / "ru_RU.dic");
         },
         2u, std::nullopt},
        {"an affix file's link to nothing",
         [](const Folder& f) {
             write(f.installed / "ru_RU.dic", dic({"дом"}));
             // The .dic is a real file and only the .aff leads nowhere. The pair is not silently
             // skipped: the whole load fails with Io, although en_US beside it is sound.
             fs::create_symlink(f.root / "gone.aff", f.installed / "ru_RU.aff");
         },
         std::nullopt, Failure::Io},
    };
    for (const Row& row : rows) {
        // Adds the row's name to every failure reported inside this iteration, including those
        // raised within Loaded::check, which does not know the row.
        SCOPED_TRACE(row.what);
        Folder f;
        f.pair(f.installed, "en_US", TINY_AFF, dic({"cat"}));
        row.make(f);
        Loaded l(f, true);
        if (row.failure) {
            ASSERT_FALSE(l.loaded);
            EXPECT_EQ(l.loaded.error(), *row.failure);
            continue;
        }
        ASSERT_TRUE(l.loaded) << static_cast<int>(l.loaded.error());
        EXPECT_EQ(std::get<sw::reply::Loaded>(*l.loaded).dictionaries, *row.dictionaries);
        EXPECT_EQ(l.first_miss("cat дом qzx"), "qzx");
    }
}

TEST(SpellingEngine, DictionaryFilesThatAreNotPlainFiles) {
    Folder f;
    write(f.root / "real.dic", dic({"cat"}));
    // For the large file the comma expression first writes two bytes and then passes the path on
    // to resize_file. That extends it to 67,108,865 bytes, which is 64 times 1,048,576 plus one,
    // without the test writing them all out.
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;  // the .dic entry
        Failure failure;
    } rows[] = {
        {"a word list that does not parse", [](const fs::path& p) { write(p, "\xff\xfe\x00garbage"); },
         Failure::InvalidData},
        {"64 MiB and one byte", [](const fs::path& p) { fs::resize_file((write(p, "1\n"), p), 67'108'865); },
         Failure::Limit},
    };
    for (const Row& row : rows) {
        Folder g;
        write(g.user / "x.aff", TINY_AFF);
        row.make(g.user / "x.dic");
        auto got = Loaded(g).loaded;
        ASSERT_FALSE(got) << row.what;
        EXPECT_EQ(got.error(), row.failure) << row.what;
    }
}

TEST(SpellingEngine, ALinkOrAFifoIsNoDictionaryFile) {
    Folder f;
    write(f.root / "real.dic", dic({"cat"}));
    // Two layers are tested. The search for pairs ignores such an entry, so the load succeeds with
    // 0 dictionaries, and bounded_file refuses the same path when it is called on it directly.
    for (const char* what : {"link", "fifo"}) {
        Folder g;
        write(g.user / "x.aff", TINY_AFF);
        if (std::string_view(what) == "link")
            fs::create_symlink(f.root / "real.dic", g.user / "x.dic");
        else
            ::mkfifo((g.user / "x.dic").c_str(), 0600);
        // Not a pair: never opened, so a FIFO cannot hang the load.
        auto got = Loaded(g).loaded;
        ASSERT_TRUE(got) << what;
        EXPECT_EQ(std::get<sw::reply::Loaded>(*got).dictionaries, 0u) << what;
        // The budget has to be a variable because bounded_file takes what it reads off the value
        // passed in.
        std::uint64_t budget = sw::LOAD_BUDGET;
        EXPECT_EQ(sw::bounded_file(g.user / "x.dic", budget).error(), Failure::InvalidData) << what;
    }
}

TEST(SpellingEngine, ABoundedReadTakesItsBytesFromTheBudget) {
    Folder f;
    write(f.root / "a", std::string(100, 'a'));
    // The first read takes 100 bytes and leaves 150 - 100 = 50. The same file no longer fits into
    // 50, so the second read fails with Limit. A missing file is told apart from that by Io.
    std::uint64_t budget = 150;
    auto first = sw::bounded_file(f.root / "a", budget);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes.size(), 100u);
    EXPECT_EQ(budget, 50u);
    EXPECT_EQ(sw::bounded_file(f.root / "a", budget).error(), Failure::Limit) << "past the budget";
    EXPECT_EQ(sw::bounded_file(f.root / "missing", budget).error(), Failure::Io);
}

TEST(SpellingEngine, ReplaceAllChangesWholeWordsInTheirCase) {
    // Each cell covers one rule: "catalog" contains the word but is not the whole word, "Cat"
    // differs in case, and "=cat" is a formula. Only the first cell changes, and the reply leaves
    // out the cells that stay as they are.
    const sw::Cell a{"cat catalog cat", 1}, b{"Cat dog", 2}, c{"=cat", 3};
    auto got = sw::replace_all(sw::request::ReplaceAll{{a, b, c}, "cat", "dog"});
    ASSERT_TRUE(got);
    const auto& replaced = std::get<sw::reply::Replaced>(*got);
    ASSERT_EQ(replaced.cells.size(), 1u);
    EXPECT_EQ(replaced.cells[0].cell, a);
    EXPECT_EQ(replaced.cells[0].text, "dog catalog dog");
    // The new texts together are bounded.
    std::vector<sw::Cell> big;
    // Replacing the final "a" by 1,024 letters makes each text 87,000 + 1 + 1,024 = 88,025 bytes
    // long. The six cells hold 522,012 bytes before the change and 528,150 after it, and the
    // latter has to be refused.
    for (int i = 0; i < 6; ++i) big.push_back({std::string(87'000, 'x') + " a", static_cast<std::uint64_t>(i)});
    EXPECT_EQ(sw::replace_all(sw::request::ReplaceAll{big, "a", std::string(1024, 'b')}).error(), Failure::Limit);
}

TEST(SpellingEngine, AddWordWritesTheUserDictionaryOfTheLoadedFolder) {
    Folder f;
    f.pair(f.user, "tiny", TINY_AFF, dic({"cat"}));
    Loaded l(f);
    const sw::Source src = source_of(f.user);
    auto added = l.engine.run(sw::request::AddWord{f.user, src, "qzx"});
    ASSERT_TRUE(added);
    EXPECT_EQ(std::get<sw::reply::WordAdded>(*added).words, std::vector<std::string>{"qzx"});
    // This uses the same engine without another load, so the addition has to reach the words held
    // in memory as well as the file.
    EXPECT_EQ(l.first_miss("qzx zzq"), "zzq") << "the added word is known at once";
    std::ifstream in(f.user / "custom.dic");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "qzx\n");
    // The prepare functions run one by one in the loop, not while the table is built. The last row
    // deletes and remakes the user folder, so rows that need the original folder have to come
    // before it.
    struct Row {
        const char* what;
        std::function<sw::Source()> prepare;
        std::string word;
        Failure failure;
    } rows[] = {
        {"a bad word", [&] { return source_of(f.user); }, " qzx", Failure::InvalidData},
        {"another source",
         [&] {
             // The path is right but the source is not, since created is one higher than the
             // folder's own value. The request must then fail with Changed.
             return sw::Source{source_of(f.user).created + 1, 0};
         },
         "zzq", Failure::Changed},
        {"the folder deleted and made again",
         [&] {
             // The old source is read before the deletion and returned as the expected one. The
             // path exists again when the request runs, but it names a new folder, and a word
             // meant for the old one must not land there.
             const sw::Source before = source_of(f.user);
             fs::remove_all(f.user);
             fs::create_directories(f.root / "other");
             fs::create_directories(f.user);
             return before;
         },
         "zzq", Failure::Changed},
    };
    for (const Row& row : rows) {
        const sw::Source expected = row.prepare();
        auto got = l.engine.run(sw::request::AddWord{f.user, expected, row.word});
        ASSERT_FALSE(got) << row.what;
        EXPECT_EQ(got.error(), row.failure) << row.what;
    }
    // With the folder gone altogether the answer is again Changed and not Io.
    fs::remove_all(f.user);
    EXPECT_EQ(l.engine.run(sw::request::AddWord{f.user, src, "zzq"}).error(), Failure::Changed) << "no folder";
}

TEST(SpellingEngine, ABusyLockIsWaitedOutBriefly) {
    Folder f;
    const sw::Source src = source_of(f.user);
    // The test itself holds the lock, and held stays alive to the end of the function, so the
    // engine cannot obtain it during the request. No load comes first, as AddWord does not need
    // one.
    auto held = store::lock(f.user);
    ASSERT_TRUE(held);
    sw::Engine engine(std::vector<fs::path>{});
    const auto began = std::chrono::steady_clock::now();
    auto got = engine.run(sw::request::AddWord{f.user, src, "qzx"});
    const auto waited = std::chrono::steady_clock::now() - began;
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), Failure::Busy);
    // The lower bound shows that the engine keeps trying for a while instead of giving up at once,
    // the upper one that it does not wait without end. A steady clock is used because changes of
    // the system time do not affect it.
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST(SpellingEngine, AUserDictionaryOverItsLimitsIsRefused) {
    struct Row {
        const char* what;
        std::size_t words;
        Failure failure;
    } rows[] = {
        // Sound, but more than the Loaded reply carries.
        {"4,097 words", 4097, Failure::Limit},
        // Over the store's 262,144 bytes: "invalid or oversized dictionary".
        {"a million words", 1'000'000, Failure::InvalidData},
        {"4,097 words, one of them with a control character", 4097, Failure::InvalidData},
    };
    for (const Row& row : rows) {
        Folder f;
        std::string text;
        // The lengths decide which limit is met. The words w0 to w4096 with their newlines take
        // 23,472 bytes, well below the store's 262,144, so only their number is too high. A
        // million words take 7,888,890 bytes and fail on size.
        for (std::size_t i = 0; i < row.words; ++i) text += "w" + std::to_string(i) + "\n";
        // The condition picks out the third row alone, as the second also expects InvalidData but
        // has far more words. The list is over the word count too, yet the invalid word decides
        // the error.
        if (row.failure == Failure::InvalidData && row.words < 5000) text += "w\x01x\n";
        write(f.user / "custom.dic", text);
        auto got = Loaded(f).loaded;
        ASSERT_FALSE(got) << row.what;
        EXPECT_EQ(got.error(), row.failure) << row.what;
    }
}

// Debian's pairs copied into a user folder, against the reference checker
// over the same texts, every misspelling of each cell in order.
TEST(SpellingEngine, MisspellingsAreTheReferenceCheckersOverMixedText) {
    const fs::path debian = "/usr/share/hunspell";
    const bool present =
        fs::exists("/usr/bin/hunspell") && fs::exists(debian / "ru_RU.dic") && fs::exists(debian / "en_US.dic");
    TAVRINEL_REQUIRE_REFERENCE(present, "hunspell, hunspell-ru, hunspell-en-us");
    Folder f;
    // copy_file follows links by default and so creates plain files, even where the system's
    // dictionaries are links. That matters because a link in a user folder is not accepted as a
    // dictionary file.
    for (const char* name : {"ru_RU", "en_US"})
        for (const char* ext : {".aff", ".dic"})
            fs::copy_file(debian / (std::string(name) + ext), f.user / (std::string(name) + ext));
    const char* vocabulary[] = {"дом",     "кот",    "молоко",  "книга",   "окно",   "стол",   "работа", "город",
                                "человек", "вода",   "малоко",  "книгаа",  "акно",   "рабата", "горад",  "чиловек",
                                "house",   "window", "table",   "quick",   "brown",  "jumps",  "over",   "lazy",
                                "hous",    "windw",  "tabel",   "quik",    "brwn",   "jumsp",  "Москва", "London",
                                "сабака",  "Лондон", "speling", "летучий", "облоко", "green"};
    std::vector<std::string> texts;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int w = 0; w < 5; ++w) {
            // The generator starts from a fixed seed and unsigned arithmetic wraps, so each run
            // builds the same 300 texts. The first step gives 3,554,416,254; shifted by 16 that is
            // 54,236, and modulo the 38 words it is 10, which picks "малоко". The upper bits are
            // used because the low bits of such a generator repeat after short cycles.
            seed = seed * 1103515245u + 12345u;
            if (w) text += (seed >> 20) % 4 == 0 ? ", " : " ";
            text += vocabulary[(seed >> 16) % std::size(vocabulary)];
        }
        texts.push_back(text);
    }
    Loaded l(f);
    ASSERT_TRUE(l.loaded);
    std::vector<std::string> ours;
    for (const auto& text : texts) {
        // A check returns only the first miss, so the loop continues from the end of each one
        // until none is left. The end lies past the start of the word, so every round moves
        // forward. Repeated misspellings are kept, as the reference lists them too.
        for (std::uint32_t start = 0;;) {
            auto got = l.check({{text, 1, start}});
            if (!got.miss) break;
            ours.push_back(text.substr(got.miss->start, got.miss->end - got.miss->start));
            start = got.miss->end;
        }
    }
    const fs::path input = f.root / "texts.txt";
    {
        std::ofstream out(input);
        for (const auto& t : texts) out << t << "\n";
    }
    // With -l hunspell prints only the misspelt words, one to a line, and -d takes several
    // dictionaries separated by a comma. A word known to either of them is accepted, the same rule
    // the engine follows for its loaded pairs.
    const std::string command = "/usr/bin/hunspell -i UTF-8 -d " + (f.user / "ru_RU").string() + "," +
                                (f.user / "en_US").string() + " -l < " + input.string();
    std::vector<std::string> theirs;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, p)) {
            std::string w(line);
            while (!w.empty() && (w.back() == '\n' || w.back() == '\r')) w.pop_back();
            theirs.push_back(w);
        }
        ::pclose(p);
    }
    // An empty list would mean that the command did not run or printed nothing, and comparing with
    // it would prove little. The vocabulary contains misspelt words on purpose.
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);
}

}  // namespace TAVRINEL_FILE_LOCAL
