// Body paragraphs by number and text input: keys with their modifiers,
// typing that merges into one step, pasting that never does, and the
// argument checks that come before anything changes.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "tavrinel-ffi/doc/frame.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace doc = tavrinel_ffi::doc;

// Each test starts with this check, because the pages are laid out with the fonts of that bundle.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

TEST(DocInput, ANewDocumentHasOneParagraph) {
    REQUIRE_FONTS();
    Doc d = blank();
    EXPECT_EQ(tavrinel_doc_para_count(d.get()), 1u);
    EXPECT_EQ(para_text(d.get(), 0), "");
    // A null handle has no paragraphs. The function returns the count itself, so it has no status
    // to report the null with.
    EXPECT_EQ(tavrinel_doc_para_count(nullptr), 0u);
    std::size_t length = 0;
    // Index 1 is one past the single paragraph 0. The index is refused even though no buffer is
    // passed.
    EXPECT_EQ(tavrinel_doc_para_text(d.get(), 1, nullptr, 0, &length), -3);
    EXPECT_EQ(last_error(), "нет абзаца 1 / no paragraph 1");
}

TEST(DocInput, APictureIsOnePlaceholder) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "left "), 0);
    // The picture goes in through the editor and not through a C function, so the test does the
    // follow-up itself: it marks the history, inserts, and lays out again from what was recorded
    // since the mark. Without that the layout would lag behind the text when typing goes on.
    const doc::StepMark before = doc::mark(*d);
    ASSERT_TRUE(d->editor.insert_picture(png(4, 4, 0), "image/png", INCH, INCH, ""));
    ASSERT_TRUE(d->relayout(doc::recorded_since(*d, before)));
    ASSERT_EQ(type(d.get(), " right"), 0);
    // The picture takes one place in the text, U+FFFC, between the space typed before it and the
    // one typed after it.
    EXPECT_EQ(para_text(d.get(), 0), "left \uFFFC right");
}

TEST(DocInput, SelectingInAParagraph) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "abcdef"), 0);
    // The text has 6 characters. 3..2 runs backwards and 0..7 ends one past the text, so both are
    // refused, as is a paragraph that does not exist.
    EXPECT_EQ(tavrinel_doc_select_para(d.get(), 0, 3, 2), -3);
    EXPECT_EQ(last_error(), "диапазон 3..2 вне абзаца из 6 / range outside the paragraph");
    EXPECT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 7), -3);
    EXPECT_EQ(tavrinel_doc_select_para(d.get(), 1, 0, 0), -3);
    EXPECT_EQ(last_error(), "нет абзаца 1 / no paragraph 1");
    // An offset equal to the length is valid: 6..6 is a caret behind the last character.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 6, 6), 0);
    EXPECT_TRUE(d->editor.selection.is_collapsed());
    EXPECT_EQ(d->editor.selection.focus.offset, 6u);
    // The end is exclusive: 1..4 of "abcdef" takes the characters at 1, 2 and 3, which are "bcd".
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 1, 4), 0);
    EXPECT_EQ(
        read_text([&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_selected_text(d.get(), b, c, l); }),
        "bcd");
}

TEST(DocInput, EnterAndItsModifiers) {
    REQUIRE_FONTS();
    // In the flags, bit 1 is Shift and bit 2 is Ctrl. The other two fields hold the paragraph
    // count and the text of paragraph 0 after "ab", Enter and "cd".
    struct Case {
        std::int32_t flags;
        std::uint32_t paragraphs;
        const char* first;
    };
    const Case cases[] = {
        {0, 2, "ab"},     {1, 1, "ab\u2028cd"},  // a line break
        {2, 1, "ab\fcd"},                        // a page break
        {3, 1, "ab\fcd"},                        // Ctrl wins over Shift
        {4, 2, "ab"},                            // other bits are ignored
    };
    for (const Case& c : cases) {
        Doc d = blank();
        ASSERT_EQ(type(d.get(), "ab"), 0);
        // Key 3 is Enter. A split leaves "cd" in a second paragraph, while a break keeps it in the
        // first, behind the break character.
        ASSERT_EQ(tavrinel_doc_key(d.get(), 3, c.flags), 0);
        ASSERT_EQ(type(d.get(), "cd"), 0);
        EXPECT_EQ(tavrinel_doc_para_count(d.get()), c.paragraphs) << c.flags;
        EXPECT_EQ(para_text(d.get(), 0), c.first) << c.flags;
        const auto& inlines = d->editor.doc.sections[0].blocks[0].paragraph()->inlines;
        // The break stands at index 1, behind the run "ab". After a split the first paragraph has
        // no second inline, and the pointer stays null.
        const auto* br = inlines.size() > 1 ? inlines[1].as<tm::Inline::Break>() : nullptr;
        if (c.flags == 1) EXPECT_TRUE(br && br->kind == tm::BreakType::Line);
        if (c.flags == 2 || c.flags == 3) EXPECT_TRUE(br && br->kind == tm::BreakType::Page);
    }
    Doc d = blank();
    // Keys 1 to 4 are the ones these tests press, so 5 and 0 try the numbers on either side of
    // them.
    EXPECT_EQ(tavrinel_doc_key(d.get(), 5, 0), -3);
    EXPECT_EQ(last_error(), "неизвестная клавиша / unknown key 5");
    EXPECT_EQ(tavrinel_doc_key(d.get(), 0, 0), -3);
    EXPECT_EQ(tavrinel_doc_key(nullptr, 1, 0), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
}

TEST(DocInput, BackspaceDeleteAndTab) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "one two three"), 0);
    // Key 1 is Backspace. With Ctrl it takes the word before the caret, "three", and leaves the
    // space in front of it, which the plain Backspace below then removes.
    ASSERT_EQ(tavrinel_doc_key(d.get(), 1, 2), 0);
    EXPECT_EQ(para_text(d.get(), 0), "one two ");
    ASSERT_EQ(tavrinel_doc_key(d.get(), 1, 0), 0);
    EXPECT_EQ(para_text(d.get(), 0), "one two");
    // This move puts the caret at the start of the text, as the next Delete shows by taking the
    // "o" of "one".
    ASSERT_EQ(tavrinel_doc_move(d.get(), 11, 0), 0);
    ASSERT_EQ(tavrinel_doc_key(d.get(), 2, 0), 0);
    EXPECT_EQ(para_text(d.get(), 0), "ne two");
    // Key 2 is Delete. With Ctrl it takes the rest of the word together with the space behind it:
    // "ne two" becomes "two".
    ASSERT_EQ(tavrinel_doc_key(d.get(), 2, 2), 0);
    EXPECT_EQ(para_text(d.get(), 0), "two");
    ASSERT_EQ(tavrinel_doc_key(d.get(), 4, 0), 0);
    EXPECT_EQ(para_text(d.get(), 0), "\ttwo");
}

TEST(DocInput, TypingMergesAndPastingDoesNot) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "ty"), 0);
    ASSERT_EQ(type(d.get(), "ped"), 0);
    EXPECT_EQ(d->editor.history.undo.size(), 1u) << "typing on where it ended is one step";
    EXPECT_EQ(undo_label(d.get()), "ввод");
    ASSERT_EQ(tavrinel_doc_paste_text(d.get(), " pasted", 7), 0);
    EXPECT_EQ(d->editor.history.undo.size(), 2u);
    EXPECT_EQ(undo_label(d.get()), "вставку");
    ASSERT_EQ(type(d.get(), "x"), 0);
    EXPECT_EQ(d->editor.history.undo.size(), 3u) << "a paste ends the typing run";
    std::uint8_t changed = 0;
    // Two undos take back the "x" and then the paste. The third removes "typed" as a whole,
    // because both typing calls went into one step.
    ASSERT_EQ(tavrinel_doc_undo(d.get(), &changed), 0);
    ASSERT_EQ(tavrinel_doc_undo(d.get(), &changed), 0);
    EXPECT_EQ(para_text(d.get(), 0), "typed");
    ASSERT_EQ(tavrinel_doc_undo(d.get(), &changed), 0);
    EXPECT_EQ(para_text(d.get(), 0), "");
}

TEST(DocInput, TextArgumentsAreCheckedFirst) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "kept"), 0);
    // Compared after all the refused calls, to show that none of them touched the document.
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    struct Case {
        const char* name;
        const char* text;
        std::size_t length;
        const char* message;
    };
    // 0xD0 opens a two-byte character, and the given length of 3 ends before its second byte.
    const char broken[] = "ok\xD0";
    // The length of 6 takes in the four 0xFF bytes, which occur in no UTF-8 text.
    const char guarded[] = "ok\xFF\xFF\xFF\xFF";
    const Case cases[] = {
        {"NULL with a length", nullptr, 3, "текст NULL / null text"},
        {"a cut character", broken, 3, "текст не UTF-8 / text is not UTF-8"},
        {"a length past the text", guarded, 6, "текст не UTF-8 / text is not UTF-8"},
        {"a lone continuation byte", "\x80", 1, "текст не UTF-8 / text is not UTF-8"},
        {"a surrogate", "\xED\xA0\x80", 3, "текст не UTF-8 / text is not UTF-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tavrinel_doc_insert_text(d.get(), c.text, c.length), -3) << c.name;
        EXPECT_EQ(last_error(), c.message) << c.name;
        // The handle is null here as well, yet the message is about the text, so the text is
        // checked before the handle.
        EXPECT_EQ(tavrinel_doc_paste_text(nullptr, c.text, c.length), -3) << c.name << ": before the handle";
        EXPECT_EQ(last_error(), c.message) << c.name;
    }
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
    EXPECT_EQ(para_text(d.get(), 0), "kept");
    // NULL is refused when it comes with a length, but NULL with length 0 is the empty text. On a
    // null handle the same text passes its check, and the handle is then what gets reported.
    EXPECT_EQ(tavrinel_doc_insert_text(d.get(), nullptr, 0), 0) << "the empty text goes to the editor";
    EXPECT_EQ(tavrinel_doc_insert_text(nullptr, nullptr, 0), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
}

TEST(DocInput, LanguageOfAParagraph) {
    REQUIRE_FONTS();
    tm::CharProps ru = face();
    ru.lang = std::string("ru-RU");
    tm::Paragraph p;
    // This run holds spaces alone and is given no Russian tag, so taking simply the first run
    // would miss "ru-RU".
    p.inlines.push_back(tm::Inline::Text{"   ", face()});
    p.inlines.push_back(tm::Inline::Text{"слово", ru});
    tm::Paragraph empty;
    empty.mark.lang = std::string("de-DE");
    Doc d = make(document_of({tm::Block(std::move(p)), tm::Block(std::move(empty)), tm::Block(para("plain"))}));
    auto lang = [&](std::uint32_t i) {
        return read_text(
            [&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_para_lang(d.get(), i, b, c, l); });
    };
    EXPECT_EQ(lang(0), "ru-RU") << "the first run with more than white space";
    EXPECT_EQ(lang(1), "de-DE") << "the paragraph mark when no run has text";
    // The third paragraph is given no language by this test, so the expected value is what the
    // document's styles resolve to, or an empty string if they name none.
    EXPECT_EQ(lang(2), d->editor.doc.styles.resolve_char(std::nullopt, face()).lang.value_or(""));
}

}  // namespace TAVRINEL_FILE_LOCAL
