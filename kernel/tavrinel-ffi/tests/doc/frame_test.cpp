// The call frame of the text-document functions: the handle's own functions,
// the output-text rule, the undo labels of every kind of step, the guard
// around a command, and the layout that is replaced only whole.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <stdexcept>

#include "doc/documents.h"
#include "tavrinel-ffi/doc/frame.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace doc = tavrinel_ffi::doc;

// Kept at the head of the tests that lay out a document. Tests on null handles and fixed fields
// need no fonts.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// Counts the layouts a handle builds.
struct LayoutCount {
    // Adds 1 when the hook is called from the point named "layout" and 0 for other points. The
    // hook holds `this`, so the destructor must take it out before the counter is gone.
    int layouts = 0;
    LayoutCount() {
        doc::testing::set_panic_hook([this](std::string_view where) { layouts += where == "layout"; });
    }
    ~LayoutCount() { doc::testing::set_panic_hook({}); }
};

// Makes the named point throw for as long as the object lives. The name is copied into the hook,
// which outlives the string_view argument. Both this and LayoutCount leave no hook behind when
// destroyed, so the two are not to be nested.
struct Throws {
    explicit Throws(std::string_view at) {
        doc::testing::set_panic_hook([at = std::string(at)](std::string_view where) {
            if (where == at) throw std::runtime_error("hook");
        });
    }
    ~Throws() { doc::testing::set_panic_hook({}); }
};

TEST(DocFrame, NullHandleAnswers) {
    // Freeing null is allowed, and Doc relies on it: a Doc that was moved from frees a null
    // handle.
    tavrinel_doc_free(nullptr);
    EXPECT_EQ(tavrinel_doc_revision(nullptr), 0u);
    EXPECT_FALSE(tavrinel_doc_can_undo(nullptr));
    EXPECT_FALSE(tavrinel_doc_can_redo(nullptr));
    // Starts at 7 so that the 0 below must come from the call, which clears the flag even when it
    // fails.
    std::uint8_t changed = 7;
    EXPECT_EQ(tavrinel_doc_undo(nullptr, &changed), -3);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    changed = 7;
    EXPECT_EQ(tavrinel_doc_redo(nullptr, &changed), -3);
    EXPECT_EQ(changed, 0);
    std::size_t length = 0;
    EXPECT_EQ(tavrinel_doc_undo_label(nullptr, nullptr, 0, &length), -3);
    EXPECT_EQ(tavrinel_doc_new(nullptr), -3);
    EXPECT_EQ(last_error(), "out NULL / null out");
}

TEST(DocFrame, UndoOnANewDocumentDoesNothing) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_TRUE(d.get()) << last_error();
    std::uint8_t changed = 7;
    // An empty history is no error: the status is 0 and `changed` tells that nothing happened.
    EXPECT_EQ(tavrinel_doc_undo(d.get(), &changed), 0);
    EXPECT_EQ(changed, 0);
    std::size_t length = 99;
    // The label is empty, so it fits a capacity of 0 and a null buffer is accepted. The length is
    // still written, over the 99.
    EXPECT_EQ(tavrinel_doc_undo_label(d.get(), nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
}

// The output-text rule, on a label of 16 bytes ("удаление").
TEST(DocFrame, OutputTextRule) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "ab"), 0);
    // Key 1 deletes the "b" and so leaves a deletion as the last step. Its label has 8 Cyrillic
    // letters of 2 bytes each in UTF-8, which makes the 16 bytes.
    ASSERT_EQ(tavrinel_doc_key(d.get(), 1, 0), 0);
    struct Case {
        const char* name;
        bool buffer;
        std::size_t capacity;
        bool length_pointer;
        int status;
        std::size_t length;
        const char* message;
    };
    // When the buffer is too small the length needed is still reported, so a caller can ask with
    // no buffer and capacity 0 first and then allocate. A null buffer with a capacity above 0 is a
    // wrong pointer instead, and no length is given.
    const Case cases[] = {
        {"fits exactly", true, 16, true, 0, 16, nullptr},
        {"larger buffer", true, 40, true, 0, 16, nullptr},
        {"too small", true, 8, true, -3, 16, "буфер 8 байт, нужно 16 / buffer too small"},
        {"no buffer, no room", false, 0, true, -3, 16, "буфер 0 байт, нужно 16 / buffer too small"},
        {"no length pointer", true, 40, false, -3, 0, "указатель NULL / null pointer"},
        {"no buffer but room", false, 40, true, -3, 0, "указатель NULL / null pointer"},
    };
    for (const Case& c : cases) {
        // One byte more than the largest capacity used, filled with a marker so that a stray write
        // shows.
        char buffer[41];
        std::memset(buffer, '#', sizeof buffer);
        std::size_t length = 0;
        const int status = tavrinel_doc_undo_label(d.get(), c.buffer ? buffer : nullptr, c.capacity,
                                                   c.length_pointer ? &length : nullptr);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        if (c.message) EXPECT_EQ(last_error(), c.message) << c.name;
        if (status == 0) {
            EXPECT_EQ(std::string(buffer, 16), "удаление") << c.name;
            // No NUL is added after the text, so a caller has to go by the length.
            EXPECT_EQ(buffer[16], '#') << c.name << ": nothing after the text";
        } else {
            EXPECT_EQ(buffer[0], '#') << c.name << ": nothing copied";
        }
    }
}

TEST(DocFrame, FixedFieldsCutAtACharacter) {
    struct Case {
        std::string text;
        std::size_t size;
        std::string kept;
    };
    // A field of n bytes keeps at most n - 1 bytes of text, cut back to a whole character. In the
    // row with the four-byte character, "a" would be followed by bytes 1 to 4, but only 3 bytes
    // are usable, so "a" alone is kept.
    const Case cases[] = {
        {"abc", 8, "abc"},
        {"abcdefgh", 8, "abcdefg"},
        {"абвг", 8, "абв"},  // 8 bytes: three letters and the NUL
        {"абвг", 6, "аб"},   // the third letter would end past byte 5
        {"a\xF0\x9F\x98\x80", 4, "a"},
        {"", 4, ""},
    };
    for (const Case& c : cases) {
        char field[16];
        std::memset(field, '#', sizeof field);
        doc::fixed_text(field, c.size, c.text);
        EXPECT_EQ(std::string(field), c.kept) << c.text;
        // The rest of the field is filled with zeros, not just ended by one, so no old bytes
        // remain in it.
        for (std::size_t i = c.kept.size(); i < c.size; ++i) EXPECT_EQ(field[i], 0) << c.text << " byte " << i;
        // The byte just past the field keeps its marker, which shows that the size is respected.
        EXPECT_EQ(field[c.size], '#') << c.text;
    }
}

// Each kind of step, made by the command that records it, and its label.
TEST(DocFrame, EveryKindOfStepHasItsLabel) {
    REQUIRE_FONTS();
    Doc d = blank();
    auto& ed = d->editor;
    using Run = std::function<void()>;
    // Runs an editor command that is called here directly instead of through a C function: note
    // where the history stands, run the command, then lay out with what was recorded since. A
    // failed ASSERT leaves just this lambda, so the loop below has to look for fatal failures
    // itself.
    auto editor_step = [&](auto command) {
        const doc::StepMark before = doc::mark(*d);
        ASSERT_TRUE(command()) << "the command failed";
        ASSERT_TRUE(d->relayout(doc::recorded_since(*d, before)));
    };
    // The order matters, as the steps work on one document and build on each other: the new
    // paragraph made by key 3 is the paragraph 1 selected later, and the table must exist before
    // its header can be set.
    const std::pair<Run, const char*> steps[] = {
        {[&] {
             auto props = ed.doc.properties;
             // The values are held by a shared pointer, so they are copied before the title is
             // changed. The document keeps its old values until the command replaces them.
             auto values = std::make_shared<tm::properties::PropertyValues>(*props.values);
             values->title = "A title";
             props.values = std::move(values);
             editor_step([&] { return ed.set_document_properties(props); });
         },
         "свойства документа"},
        {[&] { ASSERT_EQ(type(d.get(), "words here"), 0); }, "ввод"},
        {[&] { ASSERT_EQ(tavrinel_doc_key(d.get(), 1, 0), 0); }, "удаление"},
        {[&] {
             // The caret stands at the end of the text after the step before, so it is moved to
             // where key 2, which deletes forwards, has something to delete.
             ASSERT_EQ(tavrinel_doc_move(d.get(), 11, 0), 0);
             ASSERT_EQ(tavrinel_doc_key(d.get(), 2, 0), 0);
         },
         "удаление"},
        {[&] { ASSERT_EQ(tavrinel_doc_paste_text(d.get(), "x", 1), 0); }, "вставку"},
        {[&] { ASSERT_EQ(tavrinel_doc_key(d.get(), 3, 0), 0); }, "новый абзац"},
        {[&] {
             // Deleting a selection is a kind of its own, though it has the same label as deleting
             // one character either way.
             ASSERT_EQ(tavrinel_doc_select_para(d.get(), 1, 0, 2), 0);
             ASSERT_EQ(tavrinel_doc_key(d.get(), 1, 0), 0);
         },
         "удаление"},
        {[&] {
             ASSERT_EQ(tavrinel_doc_select_para(d.get(), 1, 0, 2), 0);
             editor_step([&] { return ed.toggle(tavrinel_edit::editor::Toggle::Bold); });
         },
         "оформление"},
        {[&] { editor_step([&] { return ed.set_alignment(tm::styles::Alignment::Center); }); }, "формат абзаца"},
        {[&] {
             ASSERT_EQ(tavrinel_doc_select_para(d.get(), 1, 0, 2), 0);
             editor_step([&] { return ed.insert_link({tm::LinkTarget::Kind::Url, "http://a"}, ""); });
         },
         "гиперссылку"},
        {[&] {
             ASSERT_EQ(tavrinel_doc_select_para(d.get(), 1, 0, 1), 0);
             editor_step([&] { return ed.insert_bookmark("mark"); });
         },
         "закладку"},
        {[&] {
             ASSERT_EQ(tavrinel_doc_select_para(d.get(), 1, 0, 1), 0);
             // add_comment() gives an id rather than a bool, so its result is turned into the kind
             // that editor_step can test.
             editor_step([&]() -> tavrinel_edit::Result<bool> {
                 auto id = ed.add_comment({"ann", "A", "note", std::nullopt});
                 if (!id) return std::unexpected(id.error());
                 return true;
             });
         },
         "примечание"},
        {[&] {
             ASSERT_EQ(tavrinel_doc_move(d.get(), 12, 0), 0);
             editor_step([&] { return ed.insert_table(2, 2); });
         },
         "вставку объекта"},
        {[&] { editor_step([&] { return ed.set_table_header(true); }); }, "свойства таблицы"},
    };
    // Labels repeat, with "удаление" standing for three kinds, so the kinds themselves are
    // collected. The 14 steps must give 14 different ones.
    std::set<int> kinds;
    for (const auto& [step, label] : steps) {
        step();
        // Stops at the step that failed, since those after it would start from the wrong document.
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << label;
        EXPECT_EQ(undo_label(d.get()), label);
        kinds.insert(static_cast<int>(ed.history.undo.back().kind));
    }
    EXPECT_EQ(kinds.size(), 14u) << "every kind of step was made";
    // Undone, the step's label is the redo stack's.
    std::uint8_t changed = 0;
    ASSERT_EQ(tavrinel_doc_undo(d.get(), &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(redo_label(d.get()), "свойства таблицы");
    EXPECT_EQ(undo_label(d.get()), "вставку объекта");
}

TEST(DocFrame, RelayoutWithoutAnEditLaysOutOnce) {
    REQUIRE_FONTS();
    Doc d = blank();
    // Set up after blank(), so that the layout of the new document is not counted.
    LayoutCount count;
    ASSERT_EQ(type(d.get(), "one"), 0);
    EXPECT_EQ(count.layouts, 1);
    // With no edit since the last layout, relayout() succeeds without building another one.
    // Selecting and moving the caret below cost no layout either.
    EXPECT_TRUE(d->relayout());
    EXPECT_TRUE(d->relayout());
    EXPECT_EQ(tavrinel_doc_select_all(d.get()), 0);
    EXPECT_EQ(tavrinel_doc_move(d.get(), 1, 0), 0);
    EXPECT_EQ(count.layouts, 1);
}

TEST(DocFrame, APanicInACommandIsCaught) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "kept"), 0);
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    {
        // The exception is thrown inside the command and must come out as status -5 and a message,
        // not pass through the C function. The block ends the hook's life, so the calls after it
        // run normally.
        Throws hook("step");
        std::uint8_t changed = 7;
        EXPECT_EQ(tavrinel_doc_undo(d.get(), &changed), -5);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(last_error(), "внутренняя ошибка ядра / kernel panic");
        EXPECT_EQ(type(d.get(), "more"), -5);
    }
    // The document is the one from before the failed commands: same revision, same text, still one
    // page.
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
    EXPECT_EQ(para_text(d.get(), 0), "kept");
    EXPECT_EQ(tavrinel_doc_page_count(d.get()), 1u);
    // The handle stays usable after a caught exception.
    EXPECT_EQ(type(d.get(), "!"), 0);
    EXPECT_EQ(para_text(d.get(), 0), "kept!");
}

// A layout that panics leaves the earlier one whole, and what that earlier
// layout gives is checked against the document as it is now.
TEST(DocFrame, APanickingLayoutKeepsTheEarlierOne) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_EQ(type(d.get(), "first"), 0);
    ASSERT_EQ(tavrinel_doc_key(d.get(), 3, 0), 0);
    ASSERT_EQ(type(d.get(), "second"), 0);
    // The pages, their lines and the outline, without the paragraphs' keys:
    // those are checked against the document as it is now.
    auto laid_out = [&] {
        // The dump is cut before its first "key" line, and the paragraph named in each " of ..."
        // is replaced by "?". What remains is what the layout itself holds, so it can be compared
        // before and after the document changes.
        const std::string all = dump(*d);
        static const std::regex key(R"( of (unkeyed|root\S+( cell\S+)* #\d+))");
        return std::regex_replace(all.substr(0, all.find("\nkey ") + 1), key, " of ?");
    };
    const std::string before = laid_out();
    std::int32_t page = 0;
    std::int64_t x = 0, y = 0, height = 0;
    // Takes the caret's place at the end of "second" while the layout still fits the document. The
    // click below aims at this spot.
    ASSERT_EQ(tavrinel_doc_caret_rect(d.get(), &page, &x, &y, &height), 0);
    {
        Throws hook("layout");
        // Joins the two paragraphs: the earlier layout shows one the document no longer has.
        ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 5, 5), 0);
        // Key 2 at offset 5, the end of "first", pulls up the next paragraph. The edit is done
        // before the layout throws, so -5 here does not mean that nothing changed, unlike with the
        // "step" hook above.
        EXPECT_EQ(tavrinel_doc_key(d.get(), 2, 0), -5);
    }
    EXPECT_EQ(tavrinel_doc_para_count(d.get()), 1u) << "the edit itself stands";
    EXPECT_EQ(laid_out(), before) << "the layout is the earlier one";
    // A click on the line of the paragraph that is gone finds nothing to go to.
    EXPECT_EQ(tavrinel_doc_click(d.get(), 0, x, y + height / 2, 1, 0), 0);
    auto& focus = d->editor.selection.focus;
    // The focus must name a paragraph that exists in the joined document, even though the click
    // was answered from the earlier layout.
    EXPECT_TRUE(tavrinel_edit::path::paragraph(d->editor.doc, focus.para).has_value()) << pos_text(focus);
    // The next edit lays out the document as it is.
    ASSERT_EQ(type(d.get(), "."), 0);
    // A fresh handle of the same document serves as the reference. Equal dumps, with keys this
    // time, show that nothing of the outdated layout has remained.
    Doc fresh = make(d->editor.doc);
    EXPECT_EQ(difference(dump(*d), dump(*fresh)), "");
}

}  // namespace TAVRINEL_FILE_LOCAL
