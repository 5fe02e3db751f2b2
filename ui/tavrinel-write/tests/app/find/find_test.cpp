// Find and replace: the seed a selection gives, each step's message and
// selection, and the find card's keys, typing and buttons through frames.
#include <gtest/gtest.h>

#include "app/files.h"
#include "tavrinel-write/app/find/card.h"
#include "tavrinel-write/app/find/find.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace edit = tavrinel_write::app::edit;
namespace fc = tavrinel_write::app::find_card;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Id;
namespace key = tavrinel_platform::key;

// Runs find and replace at two levels. Doc writes the query and replacement into the find bar and
// calls find_run directly, while Card sends keys, typed text and clicks through frames. Both first
// move the caret to the start of the document, because a search goes on from the current selection
// and the expected matches depend on it. Results are read from the bar's message, the selected
// text and the document's joined text. The card's geometry and text helpers are tested as plain
// functions, and the last test compares a replace-all with the same replacement done in Python.
std::string selection(App& app) {
    return app.selected_text().value_or("");
}

void select_all(App& app) {
    app.apply([](kernel::KernelDoc& d) { return d.select_all(); }, app.now);
}

// The second argument separates a plain move from one that extends the selection: the calls below
// that pass true go on to use the selected text.
void to_start(App& app) {
    app.apply([](kernel::KernelDoc& d) { return d.move(11, false); }, app.now);
}

std::string repeat(std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

// The limit counts characters, not bytes: 79 letters "я" take 158 bytes and still give a seed,
// while 80 letters "a" take only 80 bytes and give none.
TEST(Find, SeedFromSelection) {
    const struct {
        std::string text;
        bool seeds;
    } cases[] = {
        {repeat("я", 79), true},
        {repeat("я", 80), false},
        {repeat("a", 79), true},
        {repeat("a", 80), false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The empty row is passed as nullopt, so it stands for no selection at all and not for an
        // empty selected text.
        const auto seed = edit::seed_of(c.text.empty() ? std::nullopt : std::optional<std::string>(c.text));
        EXPECT_EQ(seed.has_value(), c.seeds) << c.text.size();
    }
    // A line feed rules out a seed however short the text is.
    EXPECT_FALSE(edit::seed_of("две\nстроки"));
}

TEST(Find, OpeningKeepsOrReplacesTheQuery) {
    Window w;
    w.app.new_doc();
    type_into(w.app, "первая");
    // This key starts a second paragraph. The steps below need it: the whole selection then holds
    // a line feed, while the first paragraph can still be selected alone.
    w.app.apply([](kernel::KernelDoc& d) { return d.key(3, 0); }, 1);
    type_into(w.app, "вторая");
    select_all(w.app);
    // Two paragraphs selected hold a line feed: no seed.
    w.app.open_find(false);
    ASSERT_TRUE(w.app.find_bar);
    EXPECT_EQ(w.app.find_bar->query, "");
    EXPECT_TRUE(w.app.find_bar->focused);
    EXPECT_FALSE(w.app.find_bar->replace_active);
    // Query and message are planted by hand, so that the next open_find can be seen to keep both
    // when nothing is selected.
    w.app.find_bar->query = "старый";
    w.app.find_bar->message = "Не найдено";
    to_start(w.app);
    w.app.open_find(true);
    EXPECT_EQ(w.app.find_bar->query, "старый");
    EXPECT_EQ(w.app.find_bar->message, "Не найдено");
    EXPECT_TRUE(w.app.find_bar->replace_active);
    // Selects the text of the first paragraph, which is a usable seed, so opening the bar again
    // replaces the old query with it.
    w.app.apply([](kernel::KernelDoc& d) { return d.move(4, true); }, 1);
    w.app.open_find(false);
    EXPECT_EQ(w.app.find_bar->query, "первая");
}

TEST(Find, ReplaceOpensInTheFindFieldUntilThereIsAQuery) {
    struct Case {
        const char* query;
        bool in_replacement;
    };
    for (const Case c : {Case{"", false}, Case{"кот", true}}) {
        Window w;
        w.app.new_doc();
        w.app.open_find(false);
        w.app.find_bar->query = c.query;
        // The bar is already open, so this call only moves the focus within it. With nothing to
        // search for yet, the focus stays in the find field.
        w.app.open_find(true);
        EXPECT_EQ(w.app.find_bar->replace_active, c.in_replacement) << c.query;
        EXPECT_TRUE(w.app.find_bar->focused) << c.query;
    }
}

// A window with one typed document, the caret at its start and the find bar open with no seed,
// since nothing is selected.
struct Doc {
    Window w;
    explicit Doc(const std::string& text) {
        w.app.new_doc();
        type_into(w.app, text);
        to_start(w.app);
        w.app.open_find(false);
    }
    // Overwrites both fields and runs one step; a call without a replacement sets an empty one.
    // The selection left by one run is where the next begins, so the order of calls matters.
    void run(const std::string& query, edit::FindMode mode, std::string replacement = "") {
        w.app.find_bar->query = query;
        w.app.find_bar->replacement = std::move(replacement);
        w.app.find_run(mode, 5);
    }
};

TEST(Find, Steps) {
    {
        Doc d("Кот и КОТ, cat и CAT");
        d.run("кот", edit::FIND_NEXT);
        EXPECT_EQ(selection(d.w.app), "Кот");
        EXPECT_EQ(d.w.app.find_bar->message, "");
        d.run("кот", edit::FIND_NEXT);
        EXPECT_EQ(selection(d.w.app), "КОТ");
        // Case is ignored for Latin as for Cyrillic: "Cat" finds "cat" and then "CAT".
        d.run("Cat", edit::FIND_NEXT);
        EXPECT_EQ(selection(d.w.app), "cat");
        d.run("Cat", edit::FIND_NEXT);
        EXPECT_EQ(selection(d.w.app), "CAT");
        d.run("собака", edit::FIND_NEXT);
        EXPECT_EQ(d.w.app.find_bar->message, "Не найдено");
    }
    {
        // The only match found again stays selected; previous from the first wraps to the last.
        Doc d("один раз");
        d.run("раз", edit::FIND_NEXT);
        d.run("раз", edit::FIND_NEXT);
        EXPECT_EQ(selection(d.w.app), "раз");
        EXPECT_EQ(d.w.app.find_bar->message, "");
        Doc e("ab1 ab2 ab3");
        e.run("ab", edit::FIND_NEXT);
        e.run("ab", edit::FIND_PREVIOUS);
        // All three matches read "ab", so the selection is extended by one character; the digit
        // taken in shows that the last match was reached.
        e.w.app.apply([](kernel::KernelDoc& k) { return k.move(2, true); }, 1);
        EXPECT_EQ(selection(e.w.app), "ab3");
    }
    {
        // Replace when the selection is no match replaces nothing and selects the next.
        Doc d("лес и лес");
        d.run("лес", edit::REPLACE, "дом");
        EXPECT_EQ(d.w.app.find_bar->message, "Заменено, найдено следующее");
        EXPECT_EQ(joined(d.w.app, 0), "лес и лес");
        EXPECT_EQ(selection(d.w.app), "лес");
        // The first match is selected by now, so this call replaces it and selects the second.
        d.run("лес", edit::REPLACE, "дом");
        EXPECT_EQ(joined(d.w.app, 0), "дом и лес");
        // Replaces the last match. With none left to select, the message changes.
        d.run("лес", edit::REPLACE, "дом");
        EXPECT_EQ(joined(d.w.app, 0), "дом и дом");
        EXPECT_EQ(d.w.app.find_bar->message, "Больше совпадений нет");
    }
    {
        Doc d("ёж Ёж ЁЖ");
        // No match is not an error for replace-all: it reports a count of zero.
        d.run("нет", edit::REPLACE_ALL, "x");
        EXPECT_EQ(d.w.app.find_bar->message, "Заменено: 0");
        // The three spellings all match, and the replacement goes in as given, without taking over
        // their capitals.
        d.run("ёж", edit::REPLACE_ALL, "кот");
        EXPECT_EQ(d.w.app.find_bar->message, "Заменено: 3");
        EXPECT_EQ(joined(d.w.app, 0), "кот кот кот");
        EXPECT_TRUE(d.w.app.docs[0].modified);
    }
}

TEST(Find, IgnoredSteps) {
    Doc d("текст");
    // A marker: any message written by an ignored step would overwrite it.
    d.w.app.find_bar->message = "прежнее";
    const auto revision = d.w.app.docs[0].revision;
    d.run("", edit::FIND_NEXT);
    d.run("", edit::REPLACE_ALL, "x");
    EXPECT_EQ(d.w.app.find_bar->message, "прежнее");
    EXPECT_EQ(d.w.app.docs[0].revision, revision);
    Window none;
    // With no document and no bar the step has to return without creating a bar.
    none.app.find_run(edit::FIND_NEXT, 1);
    EXPECT_FALSE(none.app.find_bar);
}

TEST(Find, HostileQueries) {
    Doc d("обычный текст документа");
    const std::string before = joined(d.w.app, 0);
    // A megabyte of text, two bytes that are not UTF-8, the first half of a two-byte letter, and a
    // text with a zero byte inside. The explicit length 3 keeps that last one whole, as a C string
    // would end at the zero.
    const std::string queries[] = {std::string(1 << 20, 'x'), "\xff\xfe", "\xd0", std::string("a\0b", 3)};
    for (const auto& q : queries) {
        d.run(q, edit::FIND_NEXT);
        // Each of these has to end in a message, and neither the search nor the replace-all may
        // change the document.
        EXPECT_FALSE(d.w.app.find_bar->message.empty());
        d.run(q, edit::REPLACE_ALL, "y");
    }
    EXPECT_EQ(joined(d.w.app, 0), before);
}

// The card is 360 wide, 12 below the canvas's top and 16 from its right edge, but starts no less
// than 8 from the left. At a width of 384 that just fits: 384 - 360 - 16 = 8. At 383 the left
// stays at 8 and the card narrows to 383 - 8 - 16 = 359.
TEST(FindCard, Geometry) {
    const struct {
        Rect canvas, card;
    } cases[] = {
        {{240, 183, 740, 493}, {240 + 740 - 360 - 16, 195, 360, 116}},
        {{0, 183, 384, 493}, {8, 195, 360, 116}},
        {{0, 183, 383, 493}, {8, 195, 359, 116}},
        {{100, 50, 300, 400}, {108, 62, 276, 116}},
    };
    for (const auto& c : cases) EXPECT_EQ(fc::card_rect(c.canvas), c.card);
}

TEST(FindCard, TextHelpers) {
    const struct {
        std::string in, out;
    } typed[] = {
        {"a\tb\nc\rd", "abcd"},
        {"x\x7f\u0085y", "xy"},
        {"ёж 🦔", "ёж 🦔"},
    };
    // Tab, line breaks, DEL and the C1 control U+0085 are dropped, while a four-byte emoji passes
    // unchanged.
    for (const auto& c : typed) EXPECT_EQ(fc::without_controls(c.in), c.out);
    edit::FindBar bar;
    // Filled to one byte under the limit: "yz" would overshoot by one and changes nothing, while
    // the single "y" after it fits exactly.
    fc::insert(bar, std::string(fc::FIELD_LIMIT - 1, 'x'));
    fc::insert(bar, "yz");
    EXPECT_EQ(bar.query.size(), fc::FIELD_LIMIT - 1) << "past the limit the text is dropped whole";
    fc::insert(bar, "y");
    EXPECT_EQ(bar.query.size(), fc::FIELD_LIMIT);
}

struct Card {
    Window w{1000, 700};
    // The caret goes to the start before Ctrl+F, so that the search begins there and no selected
    // text seeds the query.
    Card() {
        w.app.new_doc();
        type_into(w.app, "раз два раз два");
        to_start(w.app);
        w.app.edit.doc_focus = true;
        w.frame();
        w.h.key('f', ui_test::ctrl);
        w.frame();
    }
    std::string field(std::string_view label) {
        for (const auto& n : w.h.nodes())
            if (n.id == Id::of("find").with(label).with("field")) return n.value;
        return "<none>";
    }
};

TEST(FindCard, TypingKeysAndButtons) {
    Card c;
    ASSERT_TRUE(c.w.app.find_bar);
    EXPECT_TRUE(c.w.app.find_bar->focused);
    EXPECT_EQ(c.field("Найти"), "");
    // Typed text loses its tab and line break, so the pieces join into "раз" and the line feed
    // does not act as Enter.
    c.w.h.type("ра\tз\n");
    c.w.frame();
    EXPECT_EQ(c.field("Найти"), "раз");
    // The document got none of it.
    EXPECT_EQ(joined(c.w.app, 0), "раз два раз два");
    // Tab moves the focus from the query to the replacement.
    c.w.h.key(key::Tab);
    c.w.frame();
    c.w.h.type("три🦔");
    c.w.frame();
    // Takes the emoji as one character, all four of its bytes.
    c.w.h.key(key::Backspace);
    c.w.frame();
    EXPECT_EQ(c.field("Заменить на"), "три");
    // Shift+Enter in the replacement field replaces, it does not search back.
    c.w.h.key(key::Enter, ui_test::shift);
    c.w.frame();
    EXPECT_EQ(c.w.app.find_bar->message, "Заменено, найдено следующее");
    // The step before replaced nothing, since no match was selected yet, so both "раз" are still
    // there and the count is 2.
    c.w.h.key(key::Enter, tavrinel_platform::Mods{true, true, false, false});
    c.w.frame();
    EXPECT_EQ(c.w.app.find_bar->message, "Заменено: 2");
    EXPECT_EQ(joined(c.w.app, 0), "три два три два");
    // Tab goes back to the find field, where the three Backspaces remove the three letters of
    // "раз".
    c.w.h.key(key::Tab);
    c.w.h.key(key::Backspace);
    c.w.h.key(key::Backspace);
    c.w.h.key(key::Backspace);
    c.w.frame();
    EXPECT_EQ(c.field("Найти"), "");
    // Enter on an empty query keeps the message.
    c.w.h.key(key::Enter);
    c.w.frame();
    EXPECT_EQ(c.w.app.find_bar->message, "Заменено: 2");
    c.w.h.key(key::Escape);
    c.w.frame();
    EXPECT_FALSE(c.w.app.find_bar);
    // Closing the bar hands the focus back to the document.
    EXPECT_TRUE(c.w.app.edit.doc_focus);
}

// The fields are the toolkit's one-line field: the editing keys are theirs,
// the rest stays for the route after them.
TEST(FindCard, TheFieldsTakeTheEditingKeys) {
    Card c;
    using Press = tavrinel_ui::ui::KeyPress;
    // U'ф' is what the A key gives on a Russian layout, so Ctrl+A has to work there too. F1 and
    // Ctrl+Q do no editing and must be reported as not taken.
    const struct {
        Press press;
        bool taken;
    } keys[] = {
        {{key::Delete}, true},
        {{key::Left}, true},
        {{key::Home}, true},
        {{key::Backspace}, true},
        {{key::Tab}, true},
        {Press{.key = U'a', .ctrl = true}, true},
        {Press{.key = U'ф', .ctrl = true}, true},
        {{key::function_key(1)}, false},
        {Press{.key = U'q', .ctrl = true}, false},
    };
    for (const auto& k : keys) EXPECT_EQ(c.w.app.find_key(k.press), k.taken) << k.press.key;
}

// Ctrl+A then typing replaces the query; the caret moves and Delete takes the
// character after it, as in every field; Ctrl+V's text goes in at the caret.
TEST(FindCard, SelectAllCaretAndPaste) {
    Card c;
    // The steps share one card, and each begins with the text and caret the one before left, so
    // their order is fixed.
    const struct {
        const char* name;
        std::function<void()> act;
        std::string query;
    } steps[] = {
        {"typed", [&] { c.w.h.type("Kvobrixal"); }, "Kvobrixal"},
        {"Ctrl+A, typed over it",
         [&] {
             c.w.h.key('a', ui_test::ctrl);
             c.w.h.type("раз");
         },
         "раз"},
        {"Home, Delete",
         [&] {
             c.w.h.key(key::Home);
             c.w.h.key(key::Delete);
         },
         "аз"},
        {"End, Left, typed",
         [&] {
             c.w.h.key(key::End);
             c.w.h.key(key::Left);
             c.w.h.type("б");
         },
         "абз"},
        {"pasted with its line break dropped",
         [&] {
             // The caret still stands after the "б" just typed, so "в" lands between "б" and "з".
             c.w.h.key('v', ui_test::ctrl);
             c.w.h.paste("в\n");
         },
         "абвз"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        st.act();
        c.w.frame();
        EXPECT_EQ(c.w.app.find_bar->query, st.query);
        EXPECT_EQ(c.field("Найти"), st.query);
    }
    EXPECT_EQ(joined(c.w.app, 0), "раз два раз два") << "the document got none of it";
}

TEST(FindCard, ButtonsAndFocus) {
    Card c;
    c.w.h.type("два");
    c.w.frame();
    // Taken after a frame, because the buttons have a place only once the card is laid out; 5 in
    // from the corner is inside the button.
    const Rect next = *c.w.node("Далее");
    c.w.h.click(next.x + 5, next.y + 5);
    c.w.frame();
    EXPECT_EQ(selection(c.w.app), "два");
    // A press on the page takes the focus away; the card stays.
    const Rect page = *c.w.node("Страница 1");
    c.w.h.click(page.x + 100, page.y + 100);
    c.w.frame();
    ASSERT_TRUE(c.w.app.find_bar);
    EXPECT_FALSE(c.w.app.find_bar->focused);
    const Rect all = *c.w.node("Заменить все");
    // The button works although the card has lost the focus. The replacement is empty, so both
    // "два" are deleted and still counted.
    c.w.h.click(all.x + 5, all.y + 5);
    c.w.frame();
    EXPECT_EQ(c.w.app.find_bar->message, "Заменено: 2");
    const Rect field = *c.w.node("Заменить на");
    c.w.h.click(field.x + 5, field.y + 5);
    c.w.frame();
    EXPECT_TRUE(c.w.app.find_bar->focused);
    EXPECT_TRUE(c.w.app.find_bar->replace_active);
    const Rect close = *c.w.node("Закрыть поиск");
    c.w.h.click(close.x + 5, close.y + 5);
    c.w.frame();
    EXPECT_FALSE(c.w.app.find_bar);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// Replace-all over a long document gives the count and the text that a plain
// replacement over the body's paragraphs gives.
TEST(Find, ReplaceAllMatchesAPlainReplacement) {
    const fs::path dir = test_dir();
    const fs::path made = dir / "long.docx", saved = dir / "saved.docx";
    const std::string make =
        "/usr/bin/python3 -c \"import sys; sys.path.insert(0, sys.argv[1]); import long_docx; "
        "long_docx.main(sys.argv[2], 12)\" '" TAVRINEL_SOURCE_DIR "/bench/tavrinel-write' '" +
        made.string() + "'";
    // A failure stops the test here, since there would be no document to open.
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    Window w;
    ASSERT_TRUE(w.app.open_path(made).has_value());
    settle_scans(w.app);
    w.app.open_find(false);
    // In capitals, while the pattern given to Python is in small letters; both searches ignore
    // case.
    w.app.find_bar->query = "ДАННЫЕ";
    w.app.find_bar->replacement = "сведения";
    w.app.find_run(edit::REPLACE_ALL, 1);
    {
        // The guard holds the document's lock while it is saved and lets it go at the end of the
        // block, before Python reads the file.
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->save_docx(saved));
    }
    // The first printed line is the number of matches before the replacement, the second whether
    // the paragraphs afterwards equal Python's own result. python-docx lists only the body's own
    // paragraphs here, not those inside tables.
    const auto lines = python_lines(R"(import sys, re, docx
before = [p.text for p in docx.Document(sys.argv[1]).paragraphs]
after = [p.text for p in docx.Document(sys.argv[2]).paragraphs]
count = sum(len(re.findall('данные', t, re.I)) for t in before)
want = [re.sub('данные', 'сведения', t, flags=re.I) for t in before]
print(count)
print(want == after)
)",
                                    {made, saved}, dir);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(w.app.find_bar->message, "Заменено: " + lines[0]);
    // With no match at all the other two checks would pass without anything having been replaced.
    EXPECT_NE(lines[0], "0");
    EXPECT_EQ(lines[1], "True");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
