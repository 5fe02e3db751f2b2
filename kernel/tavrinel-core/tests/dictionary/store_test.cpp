/*
 * Exercises the custom word list from its bytes up to its files: which words are valid, how a text
 * splits into words, and how reading, locking, adding, removing and committing behave on real
 * temporary folders. The parser is compared with a slow, simple reading of the same text over
 * seeded random lists, so the tests state a rule and need no stored answers. The file tests share
 * one order of calls: take the lock, have a reading of the list or its folder's stamp, then change
 * the list against that reading. A change made by someone else in between must end as a conflict
 * or be carried over, and never be lost. Further tests cover the scan for `.aff` and `.dic` pairs,
 * and one hands the written list to hunspell.
 */
#include "tavrinel-core/dictionary/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fault_platform.h"
#include "support.h"
#include "tavrinel-core/lines.h"
#include "tavrinel-core/trim.h"
#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

namespace store = tavrinel_core::dictionary_store;
using store::ErrorKind;
namespace fs = std::filesystem;

// Truncates and rewrites an existing file in place, so the inode stays the same, unlike a
// replacement by rename. The temporary stream is closed at the end of the statement, so the bytes
// are there when the function returns.
void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, so a test that cares about the difference has to check
// existence itself.
std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(DictionaryStore, WordRules) {
    struct Case {
        std::string word;
        bool ok;
    };
    // The length limit counts bytes: 1024 pass and 1025 do not. A space is fine inside a word but
    // not at either end, and the no-break space counts as white space there too. Control
    // characters are refused anywhere, including DEL and the two-byte C1 range.
    const Case cases[] = {
        {"слово", true},
        {"two words", true},
        {std::string(1024, 'a'), true},
        {std::string(1025, 'a'), false},
        {"", false},
        {" lead", false},
        {"trail ", false},
        {"trail\u00A0", false},
        {"tab\tinside", false},
        {"del\x7F", false},
        {"c1\u0085x", false},
        {"\xFF\xFE", false},
    };
    for (const auto& c : cases) {
        // Cut to 20 bytes so that the thousand-byte words do not flood a failure message.
        SCOPED_TRACE(c.word.substr(0, 20));
        const auto got = store::validate_word(c.word);
        EXPECT_EQ(got.has_value(), c.ok);
        if (!got) EXPECT_EQ(got.error().text, "invalid or oversized dictionary");
    }
}

TEST(DictionaryStore, ParsesLines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> words;
        bool ok = true;
    };
    // White space is trimmed before a line is judged, which is why a tab at the edge passes and a
    // tab inside a word refuses the whole text. Repeats keep the place of their first appearance,
    // so `b a b` gives `b, a`. A carriage return is accepted as part of a line's end and not in
    // its middle, and a byte order mark stays part of the first word.
    const Case cases[] = {
        {"", {}},
        {"\n\n  \n", {}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"  two words  \n", {"two words"}},
        {"b\na\nb\n", {"b", "a"}},
        {"\xEF\xBB\xBFword\n", {"\xEF\xBB\xBFword"}},
        {"a\rb\n", {}, false},
        {"ok\n\x01\n", {}, false},
        {"tab\tinside\n", {}, false},
        {"del\x7Finside\n", {}, false},
        {"c1\u0085inside\n", {}, false},
        // Trimmed white space around a word, and a sign sharing C1's lead byte.
        {"\tend\u0085\n", {"end"}},
        {"\u00A9 sign\n", {"\u00A9 sign"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto got = store::parse(c.bytes);
        // Fatal, because the next line reads the value and a refused text has none.
        ASSERT_EQ(got.has_value(), c.ok);
        if (c.ok) EXPECT_EQ(*got, c.words);
    }
}

// The words found the plain way: each line split and trimmed, blank ones
// skipped, repeats found in a set of owned strings.
std::vector<std::string> plain_words(std::string_view bytes) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    // There is no step in the loop header because `next_line` moves `start` past the line it
    // returns.
    for (std::size_t start = 0; start < bytes.size();) {
        const std::string word(tavrinel_core::trim::trim_white_space(tavrinel_core::lines::next_line(bytes, start)));
        // `insert` reports whether the word was new, so the order of first appearance is kept in
        // `out` while the set does the lookup.
        if (!word.empty() && seen.insert(word).second) out.push_back(word);
    }
    return out;
}

// Seeded lists of short and long words with repeats, and lists whose long
// words agree in length and in their first, middle and last sixteen bytes
// (so the cheap look at a word cannot tell them apart): the same words as
// the plain way.
TEST(DictionaryStore, WordsOfSeededListsAreThePlainWaysWords) {
    const std::string letters[] = {"a", "z", "0", "-", "\u0436", "\u0451", "\u20ac", " "};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::vector<std::string> pool;
        // Every fourth seed, ten of the forty, builds the words that look alike; the others build
        // mixed ones.
        const bool alike = seed % 4 == 0;
        // From 100 to 999 bytes, the same for all words of this seed, so length cannot tell them
        // apart either.
        const std::size_t length = 100 + rng() % 900;
        for (int i = 0; i < 1200; ++i) {
            std::string w;
            if (alike) {
                // Differing only between the sampled runs.
                w = std::string(length, 'x');
                const std::string mark = std::to_string(i);
                // Offset 18 lies just past the first sixteen bytes, and a mark has at most four
                // digits, so it ends by byte 21. In the shortest word, 100 bytes, the middle
                // sixteen start around byte 42 and the last at 84, so none of the sampled runs
                // sees the mark.
                w.replace(18, mark.size(), mark);
            } else {
                // Seven in eight words aim at 1 to 12 bytes and the rest at up to 1000. The last
                // letter may overshoot by two bytes, as the longest one here has three.
                const std::size_t n = 1 + (rng() % 8 == 0 ? rng() % 1000 : rng() % 12);
                while (w.size() < n) w += letters[rng() % std::size(letters)];
                if (w.size() > store::MAX_WORD_BYTES) w.resize(store::MAX_WORD_BYTES - 4);
                while (!w.empty() && w.back() != 'a' && w.back() != 'z') w.pop_back();
                // A word is shortened until it ends in `a` or `z`, which removes trailing blanks
                // but may leave nothing; an empty entry would be skipped by the parser and add no
                // word to the list.
                if (w.empty()) w = "q";
            }
            pool.push_back(w);
        }
        std::string bytes;
        const char* ends[] = {"\n", "\r\n", "  \n", "\n\n"};
        // A line adds little more than 1000 bytes, so stopping 2048 short keeps the text under the
        // size cap. The pool's 1200 words also stay under the word limit, so each of these lists
        // must be accepted.
        for (int i = 0; i < 3000 && bytes.size() < store::MAX_FILE_BYTES - 2048; ++i)
            bytes += (rng() % 9 == 0 ? " " : "") + pool[rng() % pool.size()] + ends[rng() % std::size(ends)];
        const auto got = store::parse(bytes);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, plain_words(bytes));
        // The views are checked against the owned words while `bytes` is still alive, since they
        // do not hold the text themselves.
        const auto views = store::parse_views(bytes);
        ASSERT_TRUE(views.has_value());
        EXPECT_TRUE(std::ranges::equal(*views, *got));
    }
}

// The list read the plain way, refusals included: the whole text's size and
// encoding first, then each trimmed line held to the word rules, repeats
// found in a set, the distinct words counted.
std::expected<std::vector<std::string>, store::Error> plain_parse(std::string_view bytes) {
    if (bytes.size() > store::MAX_FILE_BYTES || !tavrinel_unicode::utf::valid_utf8(bytes))
        return std::unexpected(store::invalid());
    // All refusals return the same error, so it does not matter to a comparison which of several
    // faults is met first.
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::string_view word =
            tavrinel_core::trim::trim_white_space(tavrinel_core::lines::next_line(bytes, start));
        if (word.empty()) continue;
        if (!store::validate_word(word)) return std::unexpected(store::invalid());
        if (seen.insert(std::string(word)).second) out.emplace_back(word);
    }
    // Checked after the loop on the distinct words, so a list with many repeats is not refused for
    // its number of lines.
    if (out.size() > store::MAX_WORDS) return std::unexpected(store::invalid());
    return out;
}

// Checks both parser entry points against the plain reading, and for a refusal the error as well.
// The fatal assertions leave this helper alone, so the caller goes on with its next text.
void expect_read_the_plain_way(const std::string& bytes) {
    const auto want = plain_parse(bytes);
    const auto got = store::parse(bytes);
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
        EXPECT_EQ(*got, *want);
        const auto views = store::parse_views(bytes);
        ASSERT_TRUE(views.has_value());
        EXPECT_TRUE(std::ranges::equal(*views, *want));
    } else {
        EXPECT_EQ(got.error(), store::invalid());
    }
}

// Seeded lists across many 8 KiB stretches, whole or with one fault placed
// anywhere, often right at a stretch's edge: broken UTF-8 of each kind, a
// control character, a word too long, the size or the word count over its
// limit. The words and the refusals are the plain way's.
TEST(DictionaryStore, SeededListsAndTheirFaultsReadThePlainWay) {
    const std::string letters[] = {"a", "z", "0", "-", "\u0436", "\u20ac", "\U0001F600", " ", "\u00a0"};
    const char* ends[] = {"\n", "\r\n", "  \n", "\n\n", "\t\n"};
    const std::string faults[] = {
        "\xC3",                  // a lead byte without its continuation
        "\x80",                  // a stray continuation
        "\xC0\xAF",              // overlong
        "\xE0\x80\xAF",          // overlong
        "\xED\xA0\x80",          // surrogate
        "\xF4\x90\x80\x80",      // past U+10FFFF
        "\xF0\x9F\x98",          // cut short
        "\x01",                  // C0
        "\x7F",                  // DEL
        "\xC2\x85",              // C1
        std::string(1025, 'w'),  // a word too long
    };
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::vector<std::string> pool;
        for (int i = 0; i < 900; ++i) {
            // A word starts with `q` and gets a `z` at its end, so trimming never touches it and
            // blanks from `letters` stay inside.
            std::string w = "q" + std::to_string(rng() % 5000);
            const std::size_t n = rng() % 6 == 0 ? rng() % 900 : rng() % 10;
            while (w.size() < n) w += letters[rng() % std::size(letters)];
            pool.push_back(w + "z");
        }
        std::string bytes;
        // A third of the seeds fill the text to 64 bytes below the cap; the others aim at 20,000
        // to 79,999 bytes, which still spans several stretches.
        const std::size_t target = seed % 3 == 0 ? store::MAX_FILE_BYTES - 64 : 20000 + rng() % 60000;
        while (bytes.size() < target) bytes += pool[rng() % pool.size()] + ends[rng() % std::size(ends)];
        // The loop above runs past the target, so the text is cut back to the last line end within
        // it. That leaves whole lines and at most `target` bytes, so any refusal later comes from
        // the fault that was put in.
        bytes.resize(bytes.rfind('\n', target - 1) + 1);
        expect_read_the_plain_way(bytes);
        // Faults are inserted without regard for what is there, so one may split a character or
        // push a nearly full text over the cap. That is fine, since the expected answer is worked
        // out from the damaged text.
        for (int k = 0; k < 8; ++k) {
            const std::string& fault = faults[rng() % std::size(faults)];
            // Half of the faults land within a few bytes of a stretch's edge.
            std::size_t at = rng() % bytes.size();
            // Picks one of the edges inside the text and a place from 4 bytes before it to 3
            // after. For the first edge that is 8188 to 8195. The smaller of this and the size is
            // taken because `insert` throws for a position past the end.
            if (k % 2 == 0) at = std::min(bytes.size(), (1 + rng() % (bytes.size() / 8192)) * 8192 - 4 + rng() % 8);
            std::string damaged = bytes;
            damaged.insert(at, fault);
            SCOPED_TRACE(testing::PrintToString(fault.substr(0, 4)) + " at " + std::to_string(at));
            expect_read_the_plain_way(damaged);
        }
        // Over the size cap by one byte, and a fault at the very end.
        expect_read_the_plain_way(bytes + std::string(store::MAX_FILE_BYTES + 1 - bytes.size(), 'x'));
        // These are the first two bytes of a three-byte character, so the text ends in the middle
        // of it.
        expect_read_the_plain_way(bytes + "\xE2\x82");
    }
}

// Where a line runs past the 8 KiB stretch, or a character sits on its edge.
TEST(DictionaryStore, ListsAroundTheStretchEdge) {
    const std::string blank(9000, ' ');
    // The run of line feeds sets the exact offset of what follows. After 8191 of them a two-byte
    // character takes offsets 8191 and 8192 and so straddles the edge; after 8190 a three-byte one
    // does. In another case the `\r` is the last byte of one stretch and its `\n` the first of the
    // next. The last case puts a control character just after the second edge, at 16384.
    const std::string cases[] = {
        blank + "\nword\n",
        blank + "\xC3\n",
        blank,
        std::string(8191, '\n') + "\u00e9t\u00e9\n",
        std::string(8190, '\n') + "\u20ac\n",
        std::string(8190, '\n') + "\xE2\x82\n\xAC\n",
        std::string(8191, '\n') + "a",
        std::string(8192, '\n') + "a\r",
        std::string(8191, '\n') + "\r\nb",
        "x" + std::string(8191, ' ') + "\ny",
        std::string(8191, ' ') + "\u00a0\ny",
        std::string(8192, 'x'),
        std::string(16385, '\n') + "\x01",
    };
    for (const auto& bytes : cases) {
        // The cases differ mostly at their ends, so the trace shows the last eight bytes.
        SCOPED_TRACE(testing::PrintToString(bytes.substr(bytes.size() > 8 ? bytes.size() - 8 : 0)));
        expect_read_the_plain_way(bytes);
    }
}

TEST(DictionaryStore, WordCountLimit) {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += "w" + std::to_string(i) + "\n";
    // The text now has 4098 lines but still 4096 distinct words, and it must pass. One more new
    // word makes it 4097, and it must not.
    bytes += "w0\nw1\n";  // repeats do not count
    ASSERT_TRUE(store::parse(bytes).has_value());
    bytes += "w4096\n";
    EXPECT_FALSE(store::parse(bytes).has_value());
}

// A missing folder and a missing file are both ordinary, empty results and not errors. They can
// still be told apart: `source.folder` is unset in the first case, and `source.file` alone in the
// second.
TEST(DictionaryStore, ReadsWhatIsThere) {
    test_support::TempDir dir;
    const std::string folder = dir / "dictionaries";
    auto absent = store::read_custom(folder);
    ASSERT_TRUE(absent.has_value());
    EXPECT_FALSE(absent->source.folder);
    EXPECT_TRUE(absent->words.empty());

    fs::create_directory(folder);
    auto no_file = store::read_custom(folder);
    ASSERT_TRUE(no_file.has_value());
    EXPECT_TRUE(no_file->source.folder);
    EXPECT_FALSE(no_file->source.file);

    write(folder + "/custom.dic", "Квобрикс\nqubit\n");
    auto some = store::read_custom(folder);
    ASSERT_TRUE(some.has_value());
    EXPECT_EQ(some->words, (std::vector<std::string>{"Квобрикс", "qubit"}));
}

// Another program changes the list just before each step of a read: the
// read gives the list before or after the change, whole, or a conflict;
// never a mix, a short read or a stamp of other bytes.
TEST(DictionaryStore, ListChangedAtAnyStepOfAReadIsReadWholeOrAConflict) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> change;
        std::string after;
    };
    const std::string before = "alpha\nbeta\n";
    // The first two cases change the same file in place, the third puts another inode under the
    // name and the last takes the name away, so a reader has to notice each of these. Cutting to 6
    // bytes leaves exactly `alpha` and its line feed.
    const Case cases[] = {
        {"a word appended", [](const std::string& f) { std::ofstream(f + "/custom.dic", std::ios::app) << "gamma\n"; },
         "alpha\nbeta\ngamma\n"},
        {"cut short", [](const std::string& f) { fs::resize_file(f + "/custom.dic", 6); }, "alpha\n"},
        {"replaced by a rename",
         [](const std::string& f) {
             write(f + "/other.dic", "delta\n");
             fs::rename(f + "/other.dic", f + "/custom.dic");
         },
         "delta\n"},
        {"removed", [](const std::string& f) { fs::remove(f + "/custom.dic"); }, ""},
    };
    for (const Case& c : cases) {
        // The change moves one platform call later each time, until the read finishes in fewer
        // calls than `at`. The number of steps in a read is therefore not written down here.
        for (int at = 1;; ++at) {
            SCOPED_TRACE(std::string(c.what) + " before call " + std::to_string(at));
            test_support::TempDir dir;
            const std::string folder = dir.path();
            write(folder + "/custom.dic", before);
            test_support::FaultPlatform platform;
            platform.act_at = at;
            platform.act = [&] { c.change(folder); };
            const auto got = store::read_custom(folder, platform);
            // Taken after the read: when false, the change never ran. That last, undisturbed pass
            // is still checked below before the loop ends.
            const bool acted = platform.calls >= at;
            if (got) {
                const std::string bytes = got->source.bytes;
                EXPECT_TRUE(bytes == before || bytes == c.after);
                EXPECT_EQ(got->words, store::parse(bytes).value());
                // Empty bytes may come from a list that is gone, so a file stamp is demanded just
                // for a reading that has content.
                if (!bytes.empty()) EXPECT_TRUE(got->source.file);
                // The stamp has to describe the bytes that were returned; a size from before the
                // change with bytes from after it would let a later comparison pass wrongly.
                if (got->source.file) EXPECT_EQ(got->source.file->size, bytes.size());
            } else {
                EXPECT_EQ(got.error().kind, ErrorKind::Conflict);
            }
            if (!acted) break;
        }
    }
}

// The words are views into the one copy of the bytes the source keeps, and
// a copy of the list shares it.
TEST(DictionaryStore, WordsShareTheSourcesBytes) {
    test_support::TempDir dir;
    write(dir / "custom.dic", "Квобрикс\nqubit\n");
    // Held in an optional so that the original can be destroyed while its copy lives on.
    std::optional<store::Custom> read(store::read_custom(dir.path()).value());
    const store::Custom copy = *read;
    // If the views pointed at storage owned by the original alone, they would dangle from here on.
    read.reset();
    const std::string_view bytes = copy.source.bytes;
    ASSERT_EQ(copy.words.size(), 2u);
    for (std::string_view w : copy.words) {
        // Compares addresses and not text: a word that had been copied elsewhere would be equal
        // but lie outside this range.
        EXPECT_GE(w.data(), bytes.data());
        EXPECT_LE(w.data() + w.size(), bytes.data() + bytes.size());
    }
    EXPECT_EQ(copy.words, (std::vector<std::string>{"Квобрикс", "qubit"}));
}

TEST(DictionaryStore, RefusesOversizedAndOddEntries) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool ok;
    };
    // Each refusal has a single cause. The text one byte too long is all line feeds and one short
    // word, so its size alone can be at fault; the full one has words of 1023 bytes, within the
    // word limit.
    const Case cases[] = {
        {"exactly the limit",
         [](const std::string& f) {
             // 256 distinct lines of 1024 bytes each.
             std::string out;
             // A line is the number padded with `x` to 1023 bytes plus a line feed, so 256 of them
             // make 262,144 bytes. The number in front keeps the words distinct.
             for (int i = 0; i < 256; ++i) {
                 std::string w = std::to_string(i);
                 out += w + std::string(1023 - w.size(), 'x') + "\n";
             }
             write(f + "/custom.dic", out);
         },
         true},
        {"one byte more",
         [](const std::string& f) { write(f + "/custom.dic", std::string(store::MAX_FILE_BYTES, '\n') + "a"); }, false},
        {"a link", [](const std::string& f) { ::symlink("/etc/hostname", (f + "/custom.dic").c_str()); }, false},
        {"a FIFO", [](const std::string& f) { ::mkfifo((f + "/custom.dic").c_str(), 0600); }, false},
        {"a folder", [](const std::string& f) { fs::create_directory(f + "/custom.dic"); }, false},
        {"a word of 1025 bytes", [](const std::string& f) { write(f + "/custom.dic", std::string(1025, 'a')); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        c.make(dir.path());
        // A FIFO must be refused without the read blocking on it.
        const auto got = store::read_custom(dir.path());
        // A link, a FIFO and a folder get the same refusal as bad content; none of them may pass
        // as an absent list, which would read as success.
        ASSERT_EQ(got.has_value(), c.ok);
        if (!c.ok) EXPECT_EQ(got.error().text, "invalid or oversized dictionary");
    }
}

// The link leads to a perfectly good folder, so what is refused is the link itself. Reading,
// creating and locking must agree on this, or one of them could work on a folder the others turn
// down.
TEST(DictionaryStore, FolderThatIsALinkIsRefused) {
    test_support::TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    const auto read = store::read_custom(dir / "link");
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, ErrorKind::InvalidData);
    EXPECT_FALSE(store::ensure(dir / "link").has_value());
    EXPECT_FALSE(store::lock(dir / "link").has_value());
}

TEST(DictionaryStore, AddsUnderTheLock) {
    test_support::TempDir dir;
    const std::string folder = dir / "a/b/dictionaries";
    ASSERT_TRUE(store::ensure(folder).has_value());
    auto held = store::lock(folder);
    ASSERT_TRUE(held.has_value());
    // One stamp serves all the additions below, so it must identify the folder and still match
    // after entries in it have changed.
    const auto stamp = *store::read_custom(folder)->source.folder;
    // The third word repeats the first. Adding it succeeds and leaves the list as it was, without
    // a second line.
    for (const char* w : {"первое", "second", "первое"}) {
        auto added = store::add_locked(folder, *held, stamp, w);
        ASSERT_TRUE(added.has_value()) << added.error().text;
    }
    EXPECT_EQ(read(folder + "/custom.dic"), "первое\nsecond\n");
    // No payload is left behind.
    int entries = 0;
    // Adds one for each entry that is not the lock file, so the expected 1 is the list alone. A
    // temporary file left by any of the additions would raise it.
    for (const auto& e : fs::directory_iterator(folder)) entries += e.path().filename() != ".custom.dic.lock";
    EXPECT_EQ(entries, 1);
    // Both refused words are stopped before anything is written, which the unchanged file at the
    // end confirms.
    const auto bad = store::add_locked(folder, *held, stamp, std::string(1025, 'x'));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().text, "invalid or oversized dictionary");
    EXPECT_FALSE(store::add_locked(folder, *held, stamp, "trailing ").has_value());
    EXPECT_EQ(read(folder + "/custom.dic"), "первое\nsecond\n");
}

// The path stays the same while the folder behind it is another one. The lock is taken in the new
// folder and is perfectly valid, so the stamp from before is the one thing that can reveal the
// exchange.
TEST(DictionaryStore, ReplacedFolderIsAConflict) {
    test_support::TempDir dir;
    const std::string folder = dir / "d";
    ASSERT_TRUE(store::ensure(folder).has_value());
    const auto stamp = *store::read_custom(folder)->source.folder;
    fs::rename(folder, dir / "old");
    ASSERT_TRUE(store::ensure(folder).has_value());
    auto held = store::lock(folder);
    ASSERT_TRUE(held.has_value());
    const auto added = store::add_locked(folder, *held, stamp, "w");
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().text, "dictionary source changed; refresh before a new action");
}

TEST(DictionaryStore, HeldLockFailsAtOnce) {
    test_support::TempDir dir;
    ASSERT_TRUE(store::ensure(dir.path()).has_value());
    {
        auto first = store::lock(dir.path());
        ASSERT_TRUE(first.has_value());
        // Another process, and another open in this one.
        EXPECT_EQ(test_support::in_child([&] {
                      const auto other = store::lock(dir.path());
                      return other ? 0 : other.error().os_code == EWOULDBLOCK ? 3 : 4;
                  }),
                  3);
        // The same process is refused as well, so the lock belongs to the open and not to the
        // process. Code that already holds it must pass it on and not lock again.
        const auto second = store::lock(dir.path());
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error().kind, ErrorKind::Io);
        EXPECT_EQ(second.error().os_code, EWOULDBLOCK);
    }
    // Leaving the block destroyed `first` and with it the lock. The file stays behind after
    // release, so its mere presence says nothing about whether the lock is held.
    EXPECT_TRUE(store::lock(dir.path()).has_value());
    EXPECT_TRUE(fs::is_regular_file(dir / ".custom.dic.lock"));
}

TEST(DictionaryStore, LockFileThatIsNoPlainFileIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a link",
         [](const std::string& d) {
             write(d + "/elsewhere", "");
             ::symlink((d + "/elsewhere").c_str(), (d + "/.custom.dic.lock").c_str());
         }},
        {"a FIFO", [](const std::string& d) { ::mkfifo((d + "/.custom.dic.lock").c_str(), 0600); }},
        {"a folder", [](const std::string& d) { fs::create_directory(d + "/.custom.dic.lock"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        c.make(dir.path());
        const auto got = store::lock(dir.path());
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().text, "invalid or oversized dictionary");
    }
}

TEST(DictionaryStore, EmptyListRemovesTheFile) {
    test_support::TempDir dir;
    write(dir / "custom.dic", "a\n");
    auto held = store::lock(dir.path());
    ASSERT_TRUE(held.has_value());
    const auto base = store::read_custom(dir.path());
    ASSERT_TRUE(base.has_value());
    // An empty list is stored as no file at all, so readers find the same state as before the
    // first word was ever added.
    ASSERT_TRUE(store::commit(dir.path(), *held, *base, {}).has_value());
    EXPECT_FALSE(fs::exists(dir / "custom.dic"));
}

// Seeded lists a change could hand to the writer, some with a word no list
// may hold (blank, padded, a control or a line break inside, too long) or
// a repeat: taken exactly when every word passes `validate_word` and none
// repeats, and then written as those words.
TEST(DictionaryStore, CommitTakesAListExactlyWhenEachWordIsValidAndNoneRepeats) {
    // One word for each way to fail the rules, the last being one byte over the length limit.
    const std::string bad[] = {"",        " lead", "trail ",   "in\nside", "cr\r",
                               "tab\tin", "\x7f",  "\xC2\x85", "\xff",     std::string(store::MAX_WORD_BYTES + 1, 'w')};
    // The folder is shared by all rounds, so a commit usually replaces what an earlier round
    // wrote.
    test_support::TempDir dir;
    write(dir / "custom.dic", "a\n");
    std::mt19937 rng(5);
    int taken = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> words;
        const std::size_t n = rng() % 12;
        for (std::size_t i = 0; i < n; ++i) {
            // About one word in forty is taken from `bad` and one in forty repeats an earlier word
            // of the list; with no earlier word the latter becomes an ordinary one.
            const unsigned kind = rng() % 40;
            if (kind == 0)
                words.push_back(bad[rng() % std::size(bad)]);
            else if (kind == 1 && !words.empty())
                words.push_back(words[rng() % words.size()]);
            else
                words.push_back("w" + std::to_string(rng() % 1000) + (kind % 3 == 0 ? " \u0436" : ""));
        }
        // Worked out from the finished list and not from the kinds drawn, because two ordinary
        // words out of a thousand numbers can also turn out equal.
        bool expected = true;
        std::set<std::string> seen;
        for (const auto& w : words) expected = expected && store::validate_word(w) && seen.insert(w).second;
        // Taken anew in each round and released at its end; a lock still held from the round
        // before would make this one fail.
        auto held = store::lock(dir.path());
        ASSERT_TRUE(held.has_value());
        const auto base = store::read_custom(dir.path());
        ASSERT_TRUE(base.has_value());
        const auto got = store::commit(dir.path(), *held, *base, words);
        ASSERT_EQ(got.has_value(), expected);
        if (!got) {
            // A bad list must be reported as invalid data and not as a conflict, since refreshing
            // and trying again would not help.
            EXPECT_EQ(got.error().kind, ErrorKind::InvalidData);
            continue;
        }
        ++taken;
        EXPECT_EQ(got->custom.words, words);
        // Read back from disk as well, so the returned list and the stored one are both held to
        // the words asked for.
        EXPECT_EQ(store::read_custom(dir.path())->words, words);
        // Committing an empty list removed the file, so it is put back to let the next round again
        // start from an existing list.
        if (words.empty()) write(dir / "custom.dic", "a\n");
    }
    // Keeps the test from passing on refusals alone should the generator be changed.
    EXPECT_GT(taken, 100);
}

TEST(DictionaryStore, ChangedFileUnderneathIsAConflict) {
    test_support::TempDir dir;
    write(dir / "custom.dic", "a\n");
    auto held = store::lock(dir.path());
    ASSERT_TRUE(held.has_value());
    const auto base = store::read_custom(dir.path());
    ASSERT_TRUE(base.has_value());
    // Written directly, without the lock, as a program that ignores it would. Holding the lock is
    // therefore not enough for `commit`: it must also compare the file with `base`.
    write(dir / "custom.dic", "a\nb\n");
    const auto got = store::commit(dir.path(), *held, *base, {"a", "c"});
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, ErrorKind::Conflict);
    // The other writer's list survives whole; neither the refused words nor a mix of both may
    // appear.
    EXPECT_EQ(read(dir / "custom.dic"), "a\nb\n");
}

namespace store = tavrinel_core::dictionary_store;
using store::ErrorKind;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

TEST(DictionaryScan, ListsPairsOnly) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::vector<std::string> names;
        // Unset means the scan must succeed, and `names` is then compared; otherwise it holds the
        // expected kind of error.
        std::optional<ErrorKind> error = {};
    } cases[] = {
        {"a pair", [](const std::string& f) { write_file(f + "/de.aff", ""), write_file(f + "/de.dic", ""); }, {"de"}},
        {"upper-case extension",
         [](const std::string& f) { write_file(f + "/de.AFF", ""), write_file(f + "/de.dic", ""); },
         {}},
        {"only an extension",
         [](const std::string& f) { write_file(f + "/.aff", ""), write_file(f + "/.dic", ""); },
         {}},
        {"a dot in the stem",
         [](const std::string& f) { write_file(f + "/a.b.aff", ""), write_file(f + "/a.b.dic", ""); },
         {"a.b"}},
        {"no .dic", [](const std::string& f) { write_file(f + "/de.aff", ""); }, {}},
        {"a folder named .aff",
         [](const std::string& f) { fs::create_directory(f + "/x.aff"), write_file(f + "/x.dic", ""); },
         {}},
        {"a folder named .dic",
         [](const std::string& f) { write_file(f + "/x.aff", ""), fs::create_directory(f + "/x.dic"); },
         {}},
        {"a link named .aff",
         [](const std::string& f) { ::symlink("/etc/hostname", (f + "/l.aff").c_str()), write_file(f + "/l.dic", ""); },
         {}},
        {"sorted by bytes",
         [](const std::string& f) {
             // By bytes, capitals sort before small letters, so `Zz` comes first whatever the
             // locale would say.
             for (const char* n : {"ru", "en_US", "de", "Zz"})
                 write_file(f + "/" + n + ".aff", ""), write_file(f + "/" + n + ".dic", "");
         },
         {"Zz", "de", "en_US", "ru"}},
        {"a control character in a name",
         [](const std::string& f) { write_file(f + "/a\x01.aff", ""), write_file(f + "/a\x01.dic", ""); },
         {},
         ErrorKind::InvalidData},
        {"256 pairs",
         [](const std::string& f) {
             // 256 pairs are 512 entries, far below the limit on entries, so the neighbouring case
             // with 257 pairs can fail on the number of pairs alone.
             for (int i = 0; i < 256; ++i)
                 write_file(f + "/" + std::to_string(i) + ".aff", ""),
                     write_file(f + "/" + std::to_string(i) + ".dic", "");
         },
         {}},
        {"a 257th pair",
         [](const std::string& f) {
             for (int i = 0; i < 257; ++i)
                 write_file(f + "/" + std::to_string(i) + ".aff", ""),
                     write_file(f + "/" + std::to_string(i) + ".dic", "");
         },
         {},
         ErrorKind::InvalidData},
        {"8,192 entries",
         [](const std::string& f) {
             // None of these names has an extension, so no pair is formed and the limit on entries
             // is tested by itself: 8192 pass and one more is refused.
             for (int i = 0; i < 8192; ++i) write_file(f + "/e" + std::to_string(i), "");
         },
         {}},
        {"8,193 entries",
         [](const std::string& f) {
             for (int i = 0; i < 8193; ++i) write_file(f + "/e" + std::to_string(i), "");
         },
         {},
         ErrorKind::InvalidData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        c.make(dir.path());
        const auto got = store::scan(dir.path());
        ASSERT_EQ(got.has_value(), !c.error);
        if (!got) {
            EXPECT_EQ(got.error().kind, *c.error);
            continue;
        }
        // Only the count is checked here, as the names would come back in byte order, `0, 1, 10,
        // 100`, and not in the order they were made.
        if (std::string(c.name) == "256 pairs") {
            EXPECT_EQ(got->names.size(), 256u);
        } else {
            EXPECT_EQ(got->names, c.names);
        }
    }
}

// A folder that was never created is an empty scan and not an error, in line with how reading the
// custom list treats it.
TEST(DictionaryScan, MissingFolderHasNoNames) {
    test_support::TempDir dir;
    const auto got = store::scan(dir / "none");
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->custom.source.folder);
    EXPECT_TRUE(got->names.empty());
}

// Builds a reading without touching the disk. A dash stands for a folder without a list, while an
// empty string would give a file of size 0, which is a different state. The size is set from the
// bytes because a reading whose two disagree is refused.
store::Source source_of(const std::string& bytes) {
    store::Source s;
    s.folder = store::FolderStamp{7, 0};
    if (bytes != "-") {
        s.file = store::FileStamp{};
        s.file->size = bytes.size();
        s.bytes = bytes;
    }
    return s;
}

// Checks a request against the list the caller saw, with no files involved. Asking for nothing is
// valid even without a file, while a repeated word refuses the whole request and is not quietly
// merged.
TEST(DictionaryRemoval, WordsMustBeInTheExpectedList) {
    struct Case {
        const char* name;
        store::Source expected;
        std::vector<std::string> words;
        // Compared just for accepted requests; in the refused cases the 0 is a filler.
        std::size_t removed;
        bool ok;
    } cases[] = {
        {"one of them", source_of("a\nb\n"), {"a"}, 1, true},
        {"both", source_of("a\nb\n"), {"b", "a"}, 2, true},
        {"none asked", source_of("a\nb\n"), {}, 0, true},
        {"one the list lacks", source_of("a\nb\n"), {"c"}, 0, false},
        {"a repeat", source_of("a\nb\n"), {"a", "a"}, 0, false},
        {"an invalid word", source_of("a\nb\n"), {" a"}, 0, false},
        {"from no file, nothing", source_of("-"), {}, 0, true},
        {"from no file, a word", source_of("-"), {"a"}, 0, false},
        {"a size that is not the bytes'",
         [] {
             auto s = source_of("a\n");
             // The bytes are 2 long and the stamp now claims 5, so this reading cannot have come
             // from one file.
             s.file->size = 5;
             return s;
         }(),
         {"a"},
         0,
         false},
        {"a file without folder",
         [] {
             auto s = source_of("a\n");
             // A file stamp without a folder stamp is a state no reading can have, as the list
             // lies inside the folder.
             s.folder.reset();
             return s;
         }(),
         {"a"},
         0,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = store::validate_removal(c.expected, c.words);
        ASSERT_EQ(got.has_value(), c.ok);
        if (got) EXPECT_EQ(got->size(), c.removed);
        if (!got) EXPECT_EQ(got.error().kind, ErrorKind::InvalidData);
    }
}

// Gives each test a folder with the list `alpha, beta`. `dir` has to be declared before `folder`,
// whose initial value is built from it.
class DictionaryRemove : public ::testing::Test {
  protected:
    test_support::TempDir dir;
    std::string folder = dir / "dictionaries";
    void SetUp() override {
        fs::create_directory(folder);
        write_file(folder + "/custom.dic", "alpha\nbeta\n");
    }
    // Another process adds a word the way the word processor does.
    void other_process_adds(const std::string& word) {
        // The child takes the lock itself, so this must be called before the test locks the
        // folder, or the child is refused and exits with 1. An exit code of 2 means the addition
        // failed.
        ASSERT_EQ(test_support::in_child([&] {
                      auto held = store::lock(folder);
                      if (!held) return 1;
                      auto current = store::read_custom(folder);
                      return store::add_locked(folder, *held, *current->source.folder, word) ? 0 : 2;
                  }),
                  0);
    }
};

// The same situation with both values of the flag. A fresh removal works on the list as it is now,
// so the other program's `gamma` is kept. A resumed one finds the list changed and `alpha` still
// in it, cannot tell what happened in between, and must stop with a conflict.
TEST_F(DictionaryRemove, ResumeFlagAfterAnotherProcessAdded) {
    struct Case {
        bool resume;
        bool ok;
        std::string after;
    } cases[] = {
        {true, false, "alpha\nbeta\ngamma\n"},
        {false, true, "beta\ngamma\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resume);
        // Written again for each case, since the one before leaves `gamma` in the list.
        write_file(folder + "/custom.dic", "alpha\nbeta\n");
        // Read before the other process adds its word, so `seen` is out of date by the time of the
        // removal.
        const auto seen = store::read_custom(folder);
        other_process_adds("gamma");
        auto held = store::lock(folder);
        ASSERT_TRUE(held.has_value());
        const auto got = store::remove_locked(folder, *held, seen->source, {"alpha"}, c.resume);
        ASSERT_EQ(got.has_value(), c.ok);
        if (!got) EXPECT_EQ(got.error().kind, ErrorKind::Conflict);
        EXPECT_EQ(read_file(folder + "/custom.dic"), c.after);
    }
}

// The counterpart of the conflict above: the list differs from the one seen, but the word to
// remove is already gone. The resumed removal counts as done, and `delta`, which the caller never
// saw, must stay.
TEST_F(DictionaryRemove, ResumeAfterTheWordsAreGoneAppliesToTheCurrentList) {
    const auto seen = store::read_custom(folder);
    write_file(folder + "/custom.dic", "beta\ndelta\n");
    auto held = store::lock(folder);
    const auto got = store::remove_locked(folder, *held, seen->source, {"alpha"}, true);
    ASSERT_TRUE(got.has_value()) << got.error().text;
    EXPECT_EQ(read_file(folder + "/custom.dic"), "beta\ndelta\n");
}

// The request is judged against the list the caller saw and not the present one. `gamma` is in the
// file by now, but the caller cannot have chosen it, so this is invalid data and the file keeps
// all three words.
TEST_F(DictionaryRemove, WordTheExpectedListLacksIsInvalidEvenIfPresentNow) {
    const auto seen = store::read_custom(folder);
    other_process_adds("gamma");
    auto held = store::lock(folder);
    const auto got = store::remove_locked(folder, *held, seen->source, {"gamma"}, false);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text, "invalid or oversized dictionary");
    EXPECT_EQ(read_file(folder + "/custom.dic"), "alpha\nbeta\ngamma\n");
}

TEST_F(DictionaryRemove, LastWordsRemovalDeletesTheFile) {
    const auto seen = store::read_custom(folder);
    auto held = store::lock(folder);
    const auto got = store::remove_locked(folder, *held, seen->source, {"alpha", "beta"}, false);
    ASSERT_TRUE(got.has_value()) << got.error().text;
    EXPECT_TRUE(got->durable);
    // The returned reading must already describe the state after the removal, with no file stamp,
    // so that the caller can use it as the base of a next change.
    EXPECT_FALSE(got->custom.source.file);
    EXPECT_FALSE(fs::exists(folder + "/custom.dic"));
    // A fresh read confirms that the disk agrees with what was returned.
    const auto again = store::read_custom(folder);
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->source.file);
    EXPECT_TRUE(again->words.empty());
}

TEST_F(DictionaryRemove, UnchangedListWritesNothing) {
    const auto seen = store::read_custom(folder);
    auto held = store::lock(folder);
    const auto got = store::add_locked(folder, *held, *seen->source.folder, "beta");
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->durable);
    // Compares the whole source and not just the words, so an unnecessary rewrite with the same
    // content would show up as a changed file stamp.
    EXPECT_EQ(got->custom.source, seen->source);
}

// The spelling engine everyone else uses reads the list we write.
TEST_F(DictionaryRemove, HunspellStopsListingAnAddedWord) {
    // The system dictionary may not be installed, and without it the command could not judge any
    // word.
    if (!fs::exists("/usr/share/hunspell/en_US.aff")) GTEST_SKIP() << "no en_US dictionary";
    const std::string text = dir / "text.txt";
    write_file(text, "zqxwordle\n");
    const std::string command =
        "hunspell -d /usr/share/hunspell/en_US -p " + folder + "/custom.dic -l < " + text + " 2>/dev/null";
    // With `-l` hunspell prints the words it does not know. This first run shows the made-up word
    // is unknown to both lists, so the empty output after the addition can be credited to the line
    // we wrote.
    EXPECT_EQ(test_support::run(command), "zqxwordle\n");
    const auto seen = store::read_custom(folder);
    auto held = store::lock(folder);
    ASSERT_TRUE(store::add_locked(folder, *held, *seen->source.folder, "zqxwordle").has_value());
    EXPECT_EQ(test_support::run(command), "");
}

}  // namespace TAVRINEL_FILE_LOCAL
