/*
 * Checks the spelling code without a window: how a text becomes a list of misses, how the panel's
 * list changes when words are ignored or corrected, and which menu items are offered. Most tests
 * feed text_misses or a hand-made SpellPanel and compare the outcome with a table of cases. Two
 * tests compare whole results instead: the words marked in a mixed file against hunspell's own
 * list, and page marks worked out through a kept LineMisses against marks worked out afresh. The
 * latter fills the memo before the edit, since a memo first filled afterwards would prove nothing.
 */
#include "tavrinel-write/app/spelling/misses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "support.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/spelling/menu.h"
#include "tavrinel-write/app/spelling/panel.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace spell_test;

// Makes a speller whose one dictionary, en_US, knows just these words, so a test decides exactly
// what is a miss. The list is filled before it is handed over to the speller.
spell::Speller with_words(const std::vector<std::string>& words) {
    spell::Speller s;
    auto dicts = std::make_shared<spell::Dicts>();
    dicts->list.push_back(spell::Named{"en_US", tiny(words)});
    s.dicts = std::move(dicts);
    return s;
}

TEST(Misses, ContextKeepsSixtyCharactersEachSide) {
    const auto s = with_words({"ok"});
    struct Case {
        std::size_t before, after;
        std::string want_start, want_end;
        std::size_t want_chars;  // of the context, "…" counted as one
    };
    // Up to 60 characters are kept on each side, and "…" stands for what was cut. With 10 before
    // and 190 after, the context is 10 + 4 + 60 + 1 = 75 characters. Exactly 60 is kept whole
    // without a mark; 61 is cut to 60 and gets one.
    const Case cases[] = {
        {10, 190, "", "…", 10 + 4 + 60 + 1},      {60, 10, "", "", 60 + 4 + 10},
        {61, 10, "…", "", 1 + 60 + 4 + 10},       {100, 60, "…", "", 1 + 60 + 4 + 60},
        {100, 61, "…", "…", 1 + 60 + 4 + 60 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + "/" + std::to_string(c.after));
        // Spaces are used as filler because they hold no words: "wrng" stays the one miss.
        std::string text(c.before, ' ');
        text += "wrng";
        text += std::string(c.after, ' ');
        const auto got = spell::text_misses(s, text, "en-US", 7);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].word, "wrng");
        EXPECT_EQ(got[0].paragraph, 7u);
        EXPECT_EQ(got[0].start, c.before);
        // The end is one past the last character, and "wrng" has four.
        EXPECT_EQ(got[0].end, c.before + 4);
        EXPECT_EQ(got[0].context.starts_with("…"), c.want_start == "…");
        EXPECT_EQ(got[0].context.ends_with("…"), c.want_end == "…");
        // Counts characters, not bytes: "…" alone takes three bytes in UTF-8. next_utf8 moves pos
        // on to the next character.
        std::size_t chars = 0;
        for (std::size_t pos = 0; pos < got[0].context.size(); ++chars)
            tavrinel_unicode::utf::next_utf8(got[0].context, pos);
        EXPECT_EQ(chars, c.want_chars);
    }
}

TEST(Misses, CharacterIndicesAndSpacesInContext) {
    const auto s = loaded_speller();
    // Holds a tab, an object replacement character (U+FFFC) and a line separator (U+2028). Counted
    // in characters, "Привет" takes 0 to 5, the tab 6, "мир" 7 to 9, U+FFFC 10 and the space 11,
    // so "превет" runs from 12 to 18. Counted in bytes it would start at 23.
    const std::string text = "Привет\tмир\xEF\xBF\xBC превет\xE2\x80\xA8ok";
    const auto got = spell::text_misses(s, text, "ru-RU", 0);
    ASSERT_EQ(got.size(), 2u);  // "превет" and "ok"
    EXPECT_EQ(got[0].word, "превет");
    EXPECT_EQ(got[0].start, 12u);
    EXPECT_EQ(got[0].end, 18u);
    // Each of the three special characters becomes one space, so the context keeps its length in
    // characters. The two spaces after "мир" are the replaced U+FFFC and the space that was there
    // already.
    EXPECT_EQ(got[0].context, "Привет мир  превет ok");
    // A text of blanks alone, here with an em space (U+2003), gives no misses.
    EXPECT_TRUE(spell::text_misses(s, " \t \xE2\x80\x83 ", "ru-RU", 0).empty());
}

// Each miss names the dictionary that judged it, not its paragraph's language.
TEST(Misses, EachNamesTheDictionaryItWasCheckedIn) {
    const auto s = loaded_speller();
    struct Case {
        const char* text;
        const char* lang;
        std::vector<std::pair<std::string, std::string>> misses;  // word, language shown
    };
    // "helo" is reported as English in a Russian paragraph, "превет" as Russian in an English one,
    // and both keep their dictionary when the paragraph has no language at all.
    const Case cases[] = {
        {"Привет превет helo", "ru-RU", {{"превет", "Русский"}, {"helo", "English"}}},
        {"helo превет", "en-US", {{"helo", "English"}, {"превет", "Русский"}}},
        {"превет helo", "", {{"превет", "Русский"}, {"helo", "English"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& m : spell::text_misses(s, c.text, c.lang, 0))
            got.emplace_back(m.word, spell::lang_name(m.dictionary));
        EXPECT_EQ(got, c.misses) << c.text;
    }
}

TEST(Misses, LanguageNames) {
    // The name depends on the part before the first "-" or "_", so "en_GB" and "ru-RU" both work.
    // If that part is empty, as in "-x", the language counts as not set. A language without a name
    // of its own shows its code in capitals: "pl-PL" gives "PL".
    const std::pair<const char*, const char*> cases[] = {
        {"", "Язык не задан"}, {"-x", "Язык не задан"}, {"_x", "Язык не задан"}, {"ru", "Русский"},
        {"ru-RU", "Русский"},  {"en_GB", "English"},    {"fr-CA", "Français"},   {"uk-UA", "Українська"},
        {"de", "Deutsch"},     {"pl-PL", "PL"},         {"tlh", "TLH"},
    };
    for (const auto& [tag, want] : cases) EXPECT_EQ(spell::lang_name(tag), want) << tag;
}

TEST(Misses, ControlIdentities) {
    // FNV-1a over "spell" and the key, as one text.
    EXPECT_EQ(spell::id("recheck"), tavrinel_ui::ui::Id::of("spellrecheck"));
    EXPECT_EQ(spell::id("suggestion3"), tavrinel_ui::ui::Id::of("spellsuggestion3"));
    // One key is the beginning of the other, yet the two controls must not share an identity.
    EXPECT_NE(spell::id("change"), spell::id("change-all"));
}

// A miss for the list tests, which look at the word, the paragraph and the start. The two texts
// stay empty, and the end is always three past the start, whatever the word's length.
spell::Miss miss(std::string word, std::uint32_t paragraph, std::uint32_t start) {
    return spell::Miss{std::move(word), "", "", paragraph, start, start + 3};
}

TEST(Misses, IgnoreAllKeepsTheFollowingItem) {
    struct Case {
        std::vector<std::string> words;
        std::size_t current;
        std::size_t want_current;
        std::size_t want_left;
    };
    // The current index goes down by the number of dropped entries before it. In the first case
    // "Xx" and "xx" go from before "bb", so 3 becomes 1. If the current entry is itself dropped,
    // the index stays and points to what followed. In the third case nothing follows: one entry is
    // left and the index is 1, so after drop_word it can equal the list's size and needs a check
    // before use.
    const Case cases[] = {
        // Five of one word spread out; the current item is the fourth entry.
        {{"Xx", "aa", "xx", "bb", "XX", "xx", "cc", "xx"}, 3, 1, 3},
        {{"xx", "aa"}, 0, 0, 1},
        {{"aa", "xx"}, 1, 1, 1},
        {{"xx"}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        spell::SpellPanel p;
        for (std::uint32_t i = 0; i < c.words.size(); ++i) p.misses.push_back(miss(c.words[i], i, 0));
        p.current = c.current;
        p.drop_word("xx");
        EXPECT_EQ(p.misses.size(), c.want_left);
        EXPECT_EQ(p.current, c.want_current);
        // The comparison ignores case: "xx" has to take "Xx" and "XX" with it.
        for (const auto& m : p.misses) EXPECT_NE(spell::lower(m.word), "xx");
    }
}

TEST(Misses, ChangedParagraphKeepsOnlyLaterMisses) {
    spell::SpellPanel p;
    // Paragraph 1 has misses before, at and after the place of the change; those in paragraphs 0
    // and 2 must come through untouched.
    p.misses = {miss("a0", 0, 0), miss("b1", 1, 0), miss("c1", 1, 10), miss("d1", 1, 20), miss("e2", 2, 0)};
    p.current = 2;  // "c1", now corrected
    // The paragraph read again: one miss before the change, one after.
    p.replace_paragraph(1, 10, {miss("b1", 1, 0), miss("d1", 1, 22)});
    std::vector<std::string> words;
    for (const auto& m : p.misses) words.push_back(m.word);
    // The old entries of paragraph 1 are all gone, and of the fresh ones only "d1" at 22, after
    // the change at 10, is taken. "b1" at 0 was already passed and does not come back. The current
    // index 1 is now "d1", the next miss to look at.
    EXPECT_EQ(words, (std::vector<std::string>{"a0", "d1", "e2"}));
    EXPECT_EQ(p.current, 1u);
    p.misses = {miss("only", 0, 0)};
    p.current = 0;
    p.replace_paragraph(0, 0, {});
    EXPECT_TRUE(p.misses.empty());
    // With nothing left the index rests at 0 instead of going below it.
    EXPECT_EQ(p.current, 0u);
}

TEST(Misses, MenuItems) {
    // The second argument turns on cut and copy, and the first adds the item for restarting a
    // list's numbers at the end.
    const auto plain = spell::doc_items(false, false);
    ASSERT_EQ(plain.size(), 7u);
    EXPECT_FALSE(plain[0].enabled);  // cut
    EXPECT_FALSE(plain[1].enabled);  // copy
    EXPECT_TRUE(plain[2].enabled);
    EXPECT_TRUE(plain[4].enabled);
    EXPECT_TRUE(spell::doc_items(false, true)[0].enabled);
    EXPECT_EQ(spell::doc_items(true, true).back().label, "Начать заново с 1");

    const auto none = spell::spell_menu_items({"(нет вариантов)"}, false, false, false);
    // Seven spelling entries and then the seven plain ones. The line "(нет вариантов)" takes a
    // place of its own but cannot be chosen.
    ASSERT_EQ(none.size(), 7u + 7u);
    EXPECT_FALSE(none[0].enabled);
    EXPECT_TRUE(none[1].separator);
    EXPECT_EQ(none[2].label, "Пропустить все");
    EXPECT_EQ(none[3].label, "Добавить в словарь");
    EXPECT_EQ(none[5].label, "Орфография…");
    EXPECT_EQ(none[5].shortcut, "F7");
    EXPECT_EQ(none[7].label, "Вырезать");
    const auto three = spell::spell_menu_items({"a", "b", "c"}, true, true, false);
    EXPECT_TRUE(three[2].enabled);
    // Fixed items move with the number of suggestions: three suggestions and a separator fill 0 to
    // 3, so this one is at 4 instead of 2.
    EXPECT_EQ(three[4].label, "Пропустить все");
    EXPECT_EQ(three.back().label, "Начать заново с 1");
}

TEST(Misses, SelectionBeginsWithTheWord) {
    // The selection may have blanks after the word, as a double click selects them too. Any other
    // character after it, a shortened word or an empty selection does not match.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"превет", "превет", true},   {"превет ", "превет", true}, {"превет\t ", "превет", true},
        {"превет!", "превет", false}, {"преве", "превет", false},  {"", "превет", false},
    };
    for (const auto& [selected, word, want] : cases)
        EXPECT_EQ(spell::begins_with_word(selected, word), want) << selected;
}

// The words of each line that hunspell lists, less what the checker leaves
// alone on purpose: abbreviations, words with digits, and the words of
// links and addresses.
std::set<std::string> hunspell_list(const fs::path& text_file, const std::vector<std::string>& lines) {
    std::set<std::string> out;
    // With -l hunspell prints just the words it does not know, one on a line, which the reading
    // below relies on. Both dictionaries are given at once, so a word known to either is not
    // listed.
    const std::string cmd = "hunspell -i utf-8 -l -d '" + (data_dir() / "ru_RU").string() + "," +
                            (data_dir() / "en_US").string() + "' '" + text_file.string() + "'";
    // pclose runs on every way out of the function, and not at all if popen gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
    // An empty set is not taken for agreement: the caller asserts that the list has words.
    if (!pipe) return out;
    // Gathered whole before it is split, since a read may end in the middle of a word or even of a
    // character.
    std::string all;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) all.append(buf, n);
    // These are words, not places: a word found in an address is left out of hunspell's list
    // everywhere. The test file therefore must not have the same misspelt word in plain text as
    // well.
    std::set<std::string> in_addresses;
    for (const auto& line : lines) {
        std::istringstream tokens(line);
        for (std::string t; tokens >> t;)
            if (t.find("://") != std::string::npos || t.find('@') != std::string::npos ||
                spell::lower(t).starts_with("www."))
                for (const auto& [a, b] : tavrinel_spell::words(t)) in_addresses.insert(t.substr(a, b - a));
    }
    std::istringstream words(all);
    for (std::string w; std::getline(words, w);) {
        if (w.empty() || spell::skipped_word(w) || in_addresses.contains(w)) continue;
        out.insert(w);
    }
    return out;
}

TEST(Misses, MarkedWordsEqualHunspellsList) {
    // Without the hunspell program there is nothing to compare with, so the test is skipped, not
    // failed.
    if (std::system("command -v hunspell >/dev/null 2>&1") != 0) GTEST_SKIP() << "no hunspell";
    const fs::path file = data_dir() / "mixed.txt";
    std::vector<std::string> lines;
    {
        std::istringstream in(read_file(file));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    // Guards against an unreadable or cut-off file, with which the comparison would say little.
    ASSERT_GE(lines.size(), 30u);
    const auto s = loaded_speller();
    std::set<std::string> ours;
    // The paragraph's language alternates from line to line, although hunspell is told of none. It
    // must not change which words are marked.
    for (std::uint32_t i = 0; i < lines.size(); ++i)
        for (const auto& m : spell::text_misses(s, lines[i], i % 2 ? "en-US" : "ru-RU", i)) ours.insert(m.word);
    const auto theirs = hunspell_list(file, lines);
    ASSERT_FALSE(theirs.empty());
    // The differences are gathered as text, so that a failure prints the words themselves. As both
    // sides are sets, order and repeats play no part.
    std::string only_ours, only_theirs;
    for (const auto& w : ours)
        if (!theirs.contains(w)) only_ours += w + " ";
    for (const auto& w : theirs)
        if (!ours.contains(w)) only_theirs += w + " ";
    EXPECT_EQ(only_ours, "");
    EXPECT_EQ(only_theirs, "");
}

// Page marks worked out with the kept line misses, after each edit, equal the
// marks worked out afresh.
TEST(Misses, KeptLineMissesGiveTheFreshMarks) {
    using tavrinel_write::kernel::KernelDoc;
    using Edit = std::function<bool(KernelDoc&, spell::Speller&)>;
    struct Case {
        const char* name;
        Edit edit;
        std::vector<std::string> page0, page1;  // the words marked after the edit
    };
    // Makes an edit that selects a range and types over it; with start equal to end it only
    // inserts. The arguments are captured by copy, because the returned function runs long after
    // this call has ended.
    const auto replace = [](std::uint32_t para, std::uint32_t start, std::uint32_t end, std::string text) {
        return [=](KernelDoc& d, spell::Speller&) {
            return d.select_para(para, start, end).has_value() && d.insert_text(text).has_value();
        };
    };
    const Case cases[] = {
        {"nothing",
         [](KernelDoc&, spell::Speller&) { return true; },
         {"Превет", "helo", "ошибко"},
         {"ашибкой", "helo"}},
        {"the marked word mended", replace(0, 0, 6, "Привет"), {"helo", "ошибко"}, {"ашибкой", "helo"}},
        {"the marked word made another miss",
         replace(0, 0, 6, "Прывет"),
         {"Прывет", "helo", "ошибко"},
         {"ашибкой", "helo"}},
        {"a word added before the mark",
         replace(0, 0, 0, "Большой "),
         {"Превет", "helo", "ошибко"},
         {"ашибкой", "helo"}},
        {"another line", replace(1, 0, 0, "Ошипка "), {"Превет", "helo", "Ошипка", "ошибко"}, {"ашибкой", "helo"}},
        {"another page",
         [](KernelDoc& d, spell::Speller&) {
             // The last paragraph is the one on the second page. "Нет" is a known word, so the
             // marks there move but stay the same words.
             const std::uint32_t last = d.para_count() - 1;
             return d.select_para(last, 0, 0).has_value() && d.insert_text("Нет ").has_value();
         },
         {"Превет", "helo", "ошибко"},
         {"ашибкой", "helo"}},
        {"a word added to the dictionary",
         [](KernelDoc&, spell::Speller& s) {
             // The text does not change here, only the speller, so misses kept for the lines must
             // not be used again just because the lines are the same.
             s.add_word("helo");
             return true;
         },
         {"Превет", "ошибко"},
         {"ашибкой"}},
        {"a word ignored",
         [](KernelDoc&, spell::Speller& s) {
             s.ignore_all("ашибкой");
             return true;
         },
         {"Превет", "helo", "ошибко"},
         {"helo"}},
    };
    const auto words = [](const std::vector<spell::Squiggle>& marks) {
        std::vector<std::string> out;
        for (const auto& m : marks) out.push_back(m.word);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = KernelDoc::new_locale("ru-RU");
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->insert_text("Превет мир, helo world"));
        ASSERT_TRUE(doc->key(3, 0));
        ASSERT_TRUE(doc->insert_text("Текст с ошибко"));
        ASSERT_TRUE(doc->key(3, 2));  // a page break
        ASSERT_TRUE(doc->insert_text("Страница с ашибкой, helo"));
        // The cases list their words by page, so the layout has to give exactly two.
        ASSERT_EQ(doc->page_count(), 2u);
        auto s = loaded_speller();
        // Filled for both pages before the edit, so that afterwards there are outdated entries to
        // be caught.
        spell::LineMisses memo;
        for (std::uint32_t page = 0; page < 2; ++page) spell::page_squiggles(s, *doc, page, &memo);
        ASSERT_TRUE(c.edit(*doc, s));
        for (std::uint32_t page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            const auto kept = spell::page_squiggles(s, *doc, page, &memo);
            EXPECT_EQ(kept, spell::page_squiggles(s, *doc, page));
            // Equal results alone could both be wrong, so the words are also checked against the
            // case.
            EXPECT_EQ(words(kept), page == 0 ? c.page0 : c.page1);
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
