/*
 * Checks the settings store on the side of reading: the limits on a map of entries, the running
 * tally of such a map, the parsing of tab-separated bytes and the reading of a path on disk. Small
 * builders make maps and files that sit on a limit or just past it, and tables pair inputs with
 * expected results. The tally tests instead make seeded random changes and compare the running
 * tally with a fresh count after every step. The disk tests get a temporary folder from their
 * fixture, and one of them puts a different kind of entry at the same path for each case.
 */
#include "tavrinel-core/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "support.h"

namespace TAVRINEL_FILE_LOCAL {

namespace store = tavrinel_core::settings_store;
using store::ErrorKind;
using store::Values;

// The key is the prefix, 48 pad characters and `n` as 16 hex digits, 64 digits in all. The pad
// lies inside the digit field, so 'A' gives upper-case digits and 'g' gives a malformed key.
std::string favourite(std::size_t n, char pad = '0') {
    // Sixteen digits and the closing NUL.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016zx", n);
    return std::string(store::FAVOURITE_PREFIX) + std::string(48, pad) + digits;
}

// None of these keys has the favourite prefix, so they fill the quota of other entries alone.
Values others(std::size_t n) {
    Values values;
    for (std::size_t i = 0; i < n; ++i) values.emplace("key" + std::to_string(i), "v");
    return values;
}

// Adds to the map passed in, so both quotas can be filled together: favourites(512, others(256))
// has 768 entries.
Values favourites(std::size_t n, Values values = {}) {
    for (std::size_t i = 0; i < n; ++i) values.emplace(favourite(i), "1");
    return values;
}

// Four entries whose serialised size is 0x40000 plus `extra`.
Values serialised(std::size_t extra) {
    Values values;
    for (const char* key : {"a", "b", "c"}) values.emplace(key, std::string(store::MAX_VALUE_BYTES, 'x'));
    // An entry costs its key, its value, a tab and a line feed: 1 + 65536 + 2 = 65539 bytes, or
    // 196617 for the three.
    std::size_t used = 3 * (1 + store::MAX_VALUE_BYTES + 2);
    // With `extra` 0 this value has 262144 - 196617 - 3 = 65524 bytes. One byte more is still
    // within the 65536 allowed to a value, so only the total goes past its limit.
    values.emplace("d", std::string(store::MAX_SERIALISED_BYTES - used - 3 + extra, 'x'));
    return values;
}

// The quotas of 512 favourites and 256 others add up to 768, so a map of 769 entries must break
// one of them too. In the 63-digit case the cut at 81 keeps 18 bytes of prefix and all digits but
// the last.
TEST(SettingsValidate, LimitsAtTheirBoundAndOnePast) {
    struct Case {
        const char* name;
        Values values;
        bool ok;
    } cases[] = {
        {"empty map", {}, true},
        {"768 entries", favourites(512, others(256)), true},
        {"769 entries", favourites(513, others(256)), false},
        {"512 favourites", favourites(512), true},
        {"513 favourites", favourites(513), false},
        {"256 others", others(256), true},
        {"257 others below 768 entries", others(257), false},
        {"key of 256 bytes", {{std::string(256, 'k'), "v"}}, true},
        {"key of 257 bytes", {{std::string(257, 'k'), "v"}}, false},
        {"empty key", {{"", "v"}}, false},
        {"value of 65536 bytes", {{"k", std::string(65536, 'v')}}, true},
        {"value of 65537 bytes", {{"k", std::string(65537, 'v')}}, false},
        {"empty value", {{"k", ""}}, true},
        {"serialised size 0x40000", serialised(0), true},
        {"serialised size 0x40001", serialised(1), false},
        {"favourite 0", {{favourite(1), "0"}}, true},
        {"favourite 2", {{favourite(1), "2"}}, false},
        {"favourite empty", {{favourite(1), ""}}, false},
        {"favourite upper-case digits", {{favourite(1, 'A'), "1"}}, true},
        {"favourite 63 digits", {{favourite(1).substr(0, 81), "1"}}, false},
        {"favourite 65 digits", {{favourite(1) + "0", "1"}}, false},
        {"favourite not hex", {{favourite(1, 'g'), "1"}}, false},
        {"prefix alone", {{std::string(store::FAVOURITE_PREFIX), "1"}}, false},
        {"key with a tab", {{"a\tb", "v"}}, false},
        {"key with a line feed", {{"a\nb", "v"}}, false},
        {"value with a carriage return", {{"k", "a\rb"}}, false},
        {"value with a tab", {{"k", "a\tb"}}, false},
    };
    for (const auto& c : cases) {
        auto result = store::validate(c.values);
        EXPECT_EQ(result.has_value(), c.ok) << c.name;
        // A broken limit of any sort gives the same kind and English text, so a caller can't tell
        // from them which entry was at fault.
        if (!result) {
            EXPECT_EQ(result.error().kind, ErrorKind::InvalidData) << c.name;
            EXPECT_EQ(result.error().english, "invalid or oversized settings") << c.name;
            EXPECT_FALSE(result.error().russian.empty()) << c.name;
        }
    }
}

// Keys are compared byte by byte. favourite(10) ends in 63 zeros and "a", the other key in 63
// zeros and "A", so one number in two spellings makes two entries, and both are accepted.
TEST(SettingsValidate, CaseOfDigitsMakesTwoFavourites) {
    Values values{{favourite(10), "1"}, {std::string(store::FAVOURITE_PREFIX) + std::string(63, '0') + "A", "1"}};
    EXPECT_EQ(values.size(), 2u);
    EXPECT_TRUE(store::validate(values));
}

// A tally kept through seeded changes, each taking the old entry out and
// putting the new one in, stays the tally of the map it follows; entries of
// every kind, broken ones included, come and go.
TEST(SettingsTally, KeptThroughChangesEqualsTheMapsOwn) {
    // A key stem ("*" for a favourite key) and a value.
    const std::string kinds[][2] = {
        {"", "v"},
        {"key", "v"},
        {"key\t", "v"},
        {"key", "a\nb"},
        {"*", "1"},
        {"*", "0"},
        {"*", "2"},
        {"template.favorite.x", "1"},
        {"k", std::string(store::MAX_VALUE_BYTES + 1, 'v')},
        {std::string(store::MAX_KEY_BYTES, 'k'), "v"},
    };
    // The fixed seed repeats the same changes on each run, so the step number printed on failure
    // leads back to the same state.
    std::mt19937 rng(11);
    Values map;
    store::Tally kept;
    for (int i = 0; i < 4000; ++i) {
        const auto& kind = kinds[rng() % std::size(kinds)];
        // Only forty numbers per stem, so keys come up again and again. "key7" can hold "v" in one
        // round and the broken "a\nb" in a later one.
        const std::size_t n = rng() % 40;
        const std::string key = kind[0] == "*" ? favourite(n) : kind[0] + std::to_string(n);
        // The tally must be given the old value before the erase, which invalidates `old` and
        // destroys the entry it refers to.
        if (auto old = map.find(key); old != map.end()) {
            kept.remove(old->first, old->second);
            map.erase(old);
        }
        // In about a third of the rounds nothing is put back, so the counts fall as well as rise.
        if (rng() % 3 != 0) {
            kept.add(key, kind[1]);
            map.emplace(key, kind[1]);
        }
        ASSERT_EQ(kept, store::Tally::of(map)) << i;
    }
}

// A tally moved on by `change` before each seeded `apply_change` stays the
// tally of the map: replaced, new and removed favourites, broken entries.
TEST(SettingsTally, ChangedBeforeEachApplyEqualsTheMapsOwn) {
    const std::string kinds[][2] = {
        {"key", "v"}, {"key", "a\nb"}, {"*", "1"},
        {"*", "0"},   {"*", "2"},      {"k", std::string(store::MAX_VALUE_BYTES + 1, 'v')},
    };
    std::mt19937 rng(23);
    Values map;
    store::Tally kept;
    for (int i = 0; i < 4000; ++i) {
        const auto& kind = kinds[rng() % std::size(kinds)];
        const std::size_t n = rng() % 40;
        const std::string key = kind[0] == "*" ? favourite(n) : kind[0] + std::to_string(n);
        // `change` gets the map while it still holds the old entry. After `apply_change` a
        // favourite going from "1" to "0" has left the map, and its old value can no longer be
        // taken off the tally.
        kept.change(map, key, kind[1]);
        store::apply_change(map, key, kind[1]);
        ASSERT_EQ(kept, store::Tally::of(map)) << i;
    }
}

// A CR is dropped only right before a line feed, and blank lines are skipped. One bad line refuses
// the whole input: "a\t1\nplain\n" doesn't yield its good first entry. The binary case passes its
// length because the NUL would otherwise end the string early.
TEST(SettingsParse, Lines) {
    struct Case {
        const char* name;
        std::string bytes;
        // No value means the bytes must be refused; an empty map is a successful parse without
        // entries.
        std::optional<Values> values;
    } cases[] = {
        {"empty file", "", Values{}},
        {"empty lines only", "\n\n\r\n", Values{}},
        {"one entry", "theme\tdark\n", Values{{"theme", "dark"}}},
        {"last line without line feed", "a\t1\nb\t2", Values{{"a", "1"}, {"b", "2"}}},
        {"empty value", "k\t\n", Values{{"k", ""}}},
        {"CR LF", "a\t1\r\nb\t2\r\n", Values{{"a", "1"}, {"b", "2"}}},
        {"byte-order mark joins the key", "\xEF\xBB\xBFk\tv\n", Values{{"\xEF\xBB\xBFk", "v"}}},
        {"Cyrillic", "имя\tзначение\n", Values{{"имя", "значение"}}},
        {"line without a tab", "a\t1\nplain\n", std::nullopt},
        {"empty key", "\tv\n", std::nullopt},
        {"two tabs", "k\ta\tb\n", std::nullopt},
        {"duplicate key", "k\t1\nk\t1\n", std::nullopt},
        {"lone CR inside a line", "k\ta\rb\n", std::nullopt},
        {"CR at the end without a line feed", "k\tv\r", std::nullopt},
        {"invalid UTF-8", "k\t\xC3\x28\n", std::nullopt},
        {"surrogate in UTF-8", "k\t\xED\xA0\x80\n", std::nullopt},
        {"binary", std::string("k\t\0\xFF", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        auto result = store::parse(c.bytes);
        ASSERT_EQ(result.has_value(), c.values.has_value()) << c.name;
        if (result)
            EXPECT_EQ(*result, *c.values) << c.name;
        else
            EXPECT_EQ(result.error(), store::invalid_settings()) << c.name;
    }
}

// A file of `size` bytes of valid entries: one long value padded to the size.
std::string file_of(std::size_t size) {
    std::string bytes;
    // Gives each filler entry its own key, since a repeated key would be refused.
    std::size_t i = 0;
    while (bytes.size() + 70000 < size) bytes += "k" + std::to_string(i++) + "\t" + std::string(60000, 'v') + "\n";
    std::string key = "last";
    // The right side is built before the append, so bytes.size() is still the size of the filler.
    // Key, tab and line feed take 6 bytes; a `size` below 6 would make the unsigned subtraction
    // wrap.
    bytes += key + "\t" + std::string(size - bytes.size() - key.size() - 2, 'v') + "\n";
    return bytes;
}

TEST(SettingsParse, ByteCap) {
    // Shows that the builder meets the size exactly, without which the two checks below would not
    // be at the cap.
    ASSERT_EQ(file_of(store::MAX_FILE_BYTES).size(), store::MAX_FILE_BYTES);
    EXPECT_TRUE(store::parse(file_of(store::MAX_FILE_BYTES)));
    EXPECT_FALSE(store::parse(file_of(store::MAX_FILE_BYTES + 1)));
}

class SettingsRead : public ::testing::Test {
  protected:
    // Declared before `path`, which is built from it; members are initialised in order of
    // declaration.
    test_support::TempDir dir;
    std::string path = dir / "settings.tsv";
};

TEST_F(SettingsRead, EntryKinds) {
    // The target holds a valid entry, so the link to it is refused for being a link and not for
    // its contents.
    std::string target = dir / "target.tsv";
    test_support::write_file(target, "a\t1\n");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::optional<ErrorKind> error;  // none: read succeeds
        std::size_t entries;
    } cases[] = {
        {"absent", [](const std::string&) {}, std::nullopt, 0},
        {"regular", [](const std::string& p) { test_support::write_file(p, "a\t1\nb\t2\n"); }, std::nullopt, 2},
        {"directory", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, ErrorKind::InvalidInput, 0},
        {"link to a file", [&](const std::string& p) { ASSERT_EQ(::symlink(target.c_str(), p.c_str()), 0); },
         ErrorKind::InvalidInput, 0},
        {"dangling link", [](const std::string& p) { ASSERT_EQ(::symlink("/nonexistent/x", p.c_str()), 0); },
         ErrorKind::InvalidInput, 0},
        {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         ErrorKind::InvalidInput, 0},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, ErrorKind::InvalidInput, 0},
        {"oversized", [](const std::string& p) { test_support::write_file(p, std::string(1 << 20, 'x')); },
         ErrorKind::InvalidData, 0},
    };
    for (const auto& c : cases) {
        // Removes a link itself and not what it points to, so the target outlives the link cases.
        std::filesystem::remove_all(path);
        c.make(path);
        auto started = std::chrono::steady_clock::now();
        auto result = store::read_values(path);
        // Opening a FIFO for reading can wait for a writer, and /dev/zero has no end, so the kind
        // of entry has to be settled without a plain blocking read.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
        ASSERT_EQ(result.has_value(), !c.error.has_value()) << c.name;
        if (result)
            EXPECT_EQ(result->size(), c.entries) << c.name;
        else
            EXPECT_EQ(result.error().kind, *c.error) << c.name;
    }
}

// A file that is there but can't be opened must not pass for an absent one, which reads as an
// empty map. The system's error number is kept in `os_code`.
TEST_F(SettingsRead, UnreadableFileIsAnIoError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    test_support::write_file(path, "a\t1\n");
    ::chmod(path.c_str(), 0);
    auto result = store::read_values(path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    EXPECT_EQ(result.error().os_code, EACCES);
}

}  // namespace TAVRINEL_FILE_LOCAL
