// Character formatting through the C functions: the argument checks in their
// order, what each setter leaves in the runs, toggles that undo themselves,
// and removing a property from typing properties or from whole paragraphs.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;

// Needed before the first make() or blank() of a test, since both give a handle that is laid out
// with the bundle's fonts.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// Block i must be a paragraph, as the result of paragraph() is dereferenced unchecked. The
// reference points into the handle's live document, so a test that compares across a command takes
// a copy first.
const tm::Paragraph& body_para(TavrinelDoc* d, std::size_t i) {
    return *d->editor.doc.sections[0].blocks.at(i).paragraph();
}

// The inline at `run` must be text, or the pointer from as<>() is null. The reference is tied to
// the live document like that of body_para().
const tm::CharProps& run_props(TavrinelDoc* d, std::size_t para, std::size_t run = 0) {
    return body_para(d, para).inlines.at(run).as<tm::Inline::Text>()->props;
}

// One paragraph "hello world", all of it selected.
Doc selected_hello() {
    Doc d = make(document_of({tm::Block(para("hello world"))}));
    // The range 0 to 11 is the full length of "hello world", so a setter changes the run as a
    // whole and does not split it. Selecting is not an edit: the revision stays 0 and there is
    // nothing to undo.
    tavrinel_doc_select_para(d.get(), 0, 0, 11);
    return d;
}

TEST(DocFormat, ChecksComeInTheirOrder) {
    REQUIRE_FONTS();
    // The calls run with a null handle, so the message tells which check came first. An argument's
    // message means that it is checked before the handle, and "null document" means that the
    // arguments had passed or were not yet looked at.
    struct Case {
        const char* what;
        std::function<int(TavrinelDoc*)> call;
        const char* message;  // with a NULL handle
    };
    // Values on both sides of a limit are tried: 3277 is refused and 3276 passes, as size is given
    // in half-points and 3276 / 2 = 1638. Likewise case 4 passes and 5 does not, and property 3
    // passes while 0 and 4 do not.
    const Case cases[] = {
        {"font not UTF-8", [](TavrinelDoc* d) { return tavrinel_doc_set_font(d, "\xff", 0); },
         "путь не UTF-8 / path is not UTF-8"},
        {"size 3277", [](TavrinelDoc* d) { return tavrinel_doc_set_font(d, "Arial", 3277); },
         "кегль до 1638 пт / size up to 1638 pt"},
        {"font ok", [](TavrinelDoc* d) { return tavrinel_doc_set_font(d, nullptr, 3276); },
         "документ NULL / null document"},
        {"case 5", [](TavrinelDoc* d) { return tavrinel_doc_set_case(d, 5); }, "неверный регистр / invalid case"},
        {"case 4", [](TavrinelDoc* d) { return tavrinel_doc_set_case(d, 4); }, "документ NULL / null document"},
        // The handle comes first for a toggle.
        {"toggle 0", [](TavrinelDoc* d) { return tavrinel_doc_toggle(d, 0); }, "документ NULL / null document"},
        {"property 0", [](TavrinelDoc* d) { return tavrinel_doc_clear_char_prop(d, 0); },
         "свойство 1–3 / property 1–3: 0"},
        {"property 4", [](TavrinelDoc* d) { return tavrinel_doc_clear_char_prop(d, 4); },
         "свойство 1–3 / property 1–3: 4"},
        {"property 3", [](TavrinelDoc* d) { return tavrinel_doc_clear_char_prop(d, 3); },
         "документ NULL / null document"},
        {"colour", [](TavrinelDoc* d) { return tavrinel_doc_set_color(d, 0); }, "документ NULL / null document"},
        {"highlight", [](TavrinelDoc* d) { return tavrinel_doc_set_highlight(d, 0, 1); },
         "документ NULL / null document"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(nullptr), -3) << c.what;
        EXPECT_EQ(last_error(), c.message) << c.what;
    }
    // With a real handle the toggle's code is checked at last: 0 and 8 lie just outside the valid
    // 1 to 7.
    Doc d = selected_hello();
    for (const std::uint32_t code : {0u, 8u}) {
        EXPECT_EQ(tavrinel_doc_toggle(d.get(), code), -3);
        EXPECT_EQ(last_error(), "неизвестный переключатель / unknown toggle " + std::to_string(code));
    }
    EXPECT_EQ(tavrinel_doc_set_font(d.get(), "Arial", 3277), -3);
    // Refused calls leave no trace: no new revision and no step to undo.
    EXPECT_EQ(tavrinel_doc_revision(d.get()), 0u);
    EXPECT_FALSE(tavrinel_doc_can_undo(d.get()));
}

TEST(DocFormat, FontAndSize) {
    REQUIRE_FONTS();
    Doc d = selected_hello();
    // Spaces and tabs around the name are trimmed before it is stored.
    ASSERT_EQ(tavrinel_doc_set_font(d.get(), "  Liberation Sans \t", 3276), 0);
    const tm::CharProps& p = run_props(d.get(), 0);
    ASSERT_TRUE(p.size);
    // 3276 half-points are 1638 pt, and 1638 × 12700 EMU = 20,802,600.
    EXPECT_EQ(p.size->emu, 20'802'600);
    ASSERT_TRUE(p.fonts);
    // The one name fills the four font slots of the set, and the last member stays empty.
    EXPECT_EQ(*p.fonts,
              (tm::styles::FontSet{"Liberation Sans", "Liberation Sans", "Liberation Sans", "Liberation Sans", {}}));
    EXPECT_EQ(undo_label(d.get()), "оформление");

    // Only spaces and size 0: nothing set, yet the command runs.
    const tm::CharProps before = run_props(d.get(), 0);
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    ASSERT_EQ(tavrinel_doc_set_font(d.get(), "   ", 0), 0);
    EXPECT_EQ(run_props(d.get(), 0), before);
    // An unchanged revision shows that the successful call recorded no step.
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
}

TEST(DocFormat, ColourAndHighlight) {
    REQUIRE_FONTS();
    Doc d = selected_hello();
    ASSERT_EQ(tavrinel_doc_set_color(d.get(), 0xAB123456u), 0);
    EXPECT_EQ(run_props(d.get(), 0).color, 0x123456u);  // the high byte is ignored
    ASSERT_EQ(tavrinel_doc_set_highlight(d.get(), 0xFF00FF00u, 0), 0);
    // The outer optional says whether the property is set on the run, the inner one whether there
    // is a colour.
    EXPECT_EQ(run_props(d.get(), 0).highlight, std::optional<std::optional<std::uint32_t>>(0x00FF00u));
    ASSERT_EQ(tavrinel_doc_set_highlight(d.get(), 0x123456u, 1), 0);
    // With the last argument 1 the given colour is ignored and "no highlight" is written as a set
    // property with an empty inner value, which is not the same as a run without the property.
    EXPECT_EQ(run_props(d.get(), 0).highlight, std::make_optional(std::optional<std::uint32_t>()));
}

TEST(DocFormat, EveryToggleTwiceRestores) {
    REQUIRE_FONTS();
    for (std::uint32_t code = 1; code <= 7; ++code) {
        Doc d = selected_hello();
        // A copy of the whole paragraph, so that the undos at the end are checked for properties
        // left behind and not just for the value toggled.
        const tm::Paragraph before = body_para(d.get(), 0);
        ASSERT_EQ(tavrinel_doc_toggle(d.get(), code), 0) << code;
        EXPECT_TRUE(tavrinel_doc_is_on(d.get(), code)) << code;
        EXPECT_NE(body_para(d.get(), 0), before) << code;
        ASSERT_EQ(tavrinel_doc_toggle(d.get(), code), 0) << code;
        EXPECT_FALSE(tavrinel_doc_is_on(d.get(), code)) << code;
        // Off is written as off (or baseline), not as the property taken away.
        const tm::CharProps& p = run_props(d.get(), 0);
        // Codes 6 and 7 share vert_align, whose off value is Baseline. The others are optional
        // booleans, and an empty optional does not equal false, so the comparison holds only when
        // false was really written.
        if (code >= 6)
            EXPECT_EQ(p.vert_align, tm::styles::VertAlign::Baseline) << code;
        else
            EXPECT_TRUE(p.bold == false || p.italic == false || p.underline == false || p.strike == false ||
                        p.caps == false)
                << code;
        // The two toggles are two steps although they cancel out, so two undos are needed to reach
        // the start.
        ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
        ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
        EXPECT_EQ(body_para(d.get(), 0), before) << code;
    }
    // Turning subscript on over superscript replaces it.
    Doc d = selected_hello();
    ASSERT_EQ(tavrinel_doc_toggle(d.get(), 6), 0);
    ASSERT_EQ(tavrinel_doc_toggle(d.get(), 7), 0);
    EXPECT_EQ(run_props(d.get(), 0).vert_align, tm::styles::VertAlign::Subscript);
}

TEST(DocFormat, CaseCodes) {
    REQUIRE_FONTS();
    struct Case {
        std::uint32_t code;
        const char* want;
    };
    // For code 0 a capital goes to the start and after the full stop, for code 3 to the start of
    // each word. Code 4 swaps the case of each letter.
    const Case cases[] = {{0, "Hello world. Again"},
                          {1, "hello world. again"},
                          {2, "HELLO WORLD. AGAIN"},
                          {3, "Hello World. Again"},
                          {4, "HEllO WORLD. AGAIN"}};
    for (const Case& c : cases) {
        // Code 4 gets a text of its own because swapping "hELLO wORLD. aGAIN" would give "Hello
        // World. Again", the same as code 3, and the two could not be told apart. Both texts are
        // 18 characters long, which the selection below relies on.
        Doc d = make(document_of({tm::Block(para(c.code == 4 ? "heLLo world. again" : "hELLO wORLD. aGAIN"))}));
        ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 18), 0);
        ASSERT_EQ(tavrinel_doc_set_case(d.get(), c.code), 0) << c.code;
        EXPECT_EQ(para_text(d.get(), 0), c.want) << c.code;
    }
}

TEST(DocFormat, ClearingAtACollapsedCaretOnlyChangesTyping) {
    REQUIRE_FONTS();
    Doc d = blank();
    // Without a selection the colour goes into the typing properties, and the text typed next
    // takes it on.
    ASSERT_EQ(tavrinel_doc_set_color(d.get(), 0xFF0000), 0);
    ASSERT_EQ(type(d.get(), "red"), 0);
    ASSERT_EQ(run_props(d.get(), 0).color, 0xFF0000u);
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    const std::string label = undo_label(d.get());
    // Property 1 is the colour. With a collapsed caret it is taken from the typing properties, so
    // the revision, the undo label and the "red" already typed stay as they are.
    ASSERT_EQ(tavrinel_doc_clear_char_prop(d.get(), 1), 0);
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
    EXPECT_EQ(undo_label(d.get()), label);
    EXPECT_EQ(run_props(d.get(), 0).color, 0xFF0000u);
    ASSERT_EQ(type(d.get(), " plain"), 0);
    const auto& inlines = body_para(d.get(), 0).inlines;
    // " plain" has other properties than "red", so it becomes a second run instead of growing the
    // first.
    ASSERT_EQ(inlines.size(), 2u);
    EXPECT_FALSE(inlines[1].as<tm::Inline::Text>()->props.color);
}

TEST(DocFormat, ClearingOverTwoParagraphsIsOneStep) {
    REQUIRE_FONTS();
    tm::CharProps coloured = face();
    coloured.color = 0x00FF00;
    coloured.size = tm::Length{14 * PT};
    tm::Paragraph first = para("one", coloured), second = para("two", coloured);
    // The paragraph marks get the same properties, so that the test can see which of the marks a
    // clear reaches.
    first.mark = second.mark = coloured;
    Doc d = make(document_of({tm::Block(first), tm::Block(second)}));
    ASSERT_EQ(tavrinel_doc_select_all(d.get()), 0);
    // A copy of the whole document, against which each pass checks its undo.
    const tm::Document before = d->editor.doc;
    struct Case {
        std::uint32_t code;
        std::function<bool(const tm::CharProps&)> gone;
    };
    // Codes 1, 2 and 3 stand for colour, size and fonts. The predicates also ask for a property
    // that must stay, so a clear that takes away too much fails.
    const Case cases[] = {
        {1, [](const tm::CharProps& p) { return !p.color && p.size; }},
        {2, [](const tm::CharProps& p) { return p.color && !p.size; }},
        {3, [](const tm::CharProps& p) { return !p.fonts && p.size; }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(tavrinel_doc_clear_char_prop(d.get(), c.code), 0) << c.code;
        EXPECT_TRUE(c.gone(run_props(d.get(), 0))) << c.code;
        EXPECT_TRUE(c.gone(run_props(d.get(), 1))) << c.code;
        EXPECT_TRUE(c.gone(body_para(d.get(), 0).mark)) << c.code;
        // The last paragraph's mark is not selected.
        EXPECT_EQ(body_para(d.get(), 1).mark, coloured) << c.code;
        EXPECT_EQ(undo_label(d.get()), "оформление");
        const std::uint64_t revision = tavrinel_doc_revision(d.get());
        // Again: nothing left to take away, no step.
        ASSERT_EQ(tavrinel_doc_clear_char_prop(d.get(), c.code), 0);
        EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
        // One undo is enough for both paragraphs and the mark, and the repeated clear added no
        // step. The next pass starts from this restored document and relies on the selection still
        // covering both paragraphs.
        ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
        EXPECT_EQ(d->editor.doc, before) << c.code;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
