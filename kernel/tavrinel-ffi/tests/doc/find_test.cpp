// Find and replace in the body: case folding and word characters, the
// matches a scan gives, wrap-around, replacing the selected match, replacing
// every match, and the stories a search never reaches.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "tavrinel-ffi/doc/find.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace edit = tavrinel_ffi::edit;

// Written first in the tests that make a handle, because have_bundle() has to point the font store
// at the bundle before make() lays anything out. The scan tests above them work on a bare
// tm::Document and do without it.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// One paragraph per string, in the order given, so a string's place in the list is the paragraph
// index the tests expect. The same helper fills table cells, headers, footers and notes.
std::vector<tm::Block> paras(std::initializer_list<const char*> texts) {
    std::vector<tm::Block> out;
    for (const char* t : texts) out.push_back(para(t));
    return out;
}

// The lambda fits the C function to the shape read_text() expects: buffer, capacity and a pointer
// for the length.
std::string selected(TavrinelDoc* d) {
    return read_text([&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_selected_text(d, b, c, l); });
}

// Passes the pattern by pointer and length, so no terminating NUL is needed. A null `found` is
// accepted, as the last search of WrapsAroundBothWays shows.
int find(TavrinelDoc* d, std::string_view pattern, std::int32_t flags, std::uint8_t* found) {
    return tavrinel_doc_find(d, pattern.data(), pattern.size(), flags, found);
}

// `count` may be null when a test has no use for the number of replacements.
int replace_all(TavrinelDoc* d, std::string_view pattern, std::string_view with, std::int32_t flags,
                std::int32_t* count) {
    return tavrinel_doc_replace_all(d, pattern.data(), pattern.size(), with.data(), with.size(), flags, count);
}

// Each match as "paragraph:start-end".
std::string matches(const tm::Document& doc, std::string_view pattern, std::int32_t flags) {
    std::string out;
    // Runs the scan on the document itself, without a handle, a selection or a layout, so the
    // results come in document order with no wrap-around.
    for (const edit::Match& m : edit::find_all(doc, pattern, flags)) {
        if (!out.empty()) out += ' ';
        // The index is the paragraph's place within its own container. A match in a table cell
        // would print like one in the body, so the table test reads the container from the match
        // itself.
        out += std::to_string(m.para.index) + ':' + std::to_string(m.start) + '-' + std::to_string(m.end);
    }
    return out;
}

// Folding takes one character to one character, whatever full lowercasing would give. Letters with
// no single lowercase partner here, such as U+00DF, come back unchanged.
TEST(DocFind, Folding) {
    const struct {
        char32_t in, out;
    } cases[] = {
        {U'A', U'a'},
        {U'Z', U'z'},
        {U'a', U'a'},
        {U'@', U'@'},
        {U'[', U'['},
        // Below U+00C0 only ASCII letters fold.
        {U'\u00B5', U'\u00B5'},
        {U'\u00C0', U'\u00E0'},
        {U'\u0401', U'\u0451'},
        {U'\u0416', U'\u0436'},
        {U'\u03A3', U'\u03C3'},
        {U'\u00DF', U'\u00DF'},
        // The dotted capital I lowers to i and a combining dot: the first is kept.
        {U'\u0130', U'i'},
        {U'\u0131', U'\u0131'},
        {U'\u0301', U'\u0301'},
        {U'\u0660', U'\u0660'},
    };
    // The cast makes a failure print the code point as a hexadecimal number, for example 130 for
    // U+0130.
    for (const auto& c : cases) EXPECT_EQ(edit::fold(c.in), c.out) << std::hex << static_cast<std::uint32_t>(c.in);
}

// Letters, the underscore and numbers of several kinds count as word characters, which is what
// decides the edges for WHOLE_WORDS. Combining marks, the no-break space and the object character
// U+FFFC do not, and a value far beyond Unicode must answer false too.
TEST(DocFind, WordCharacters) {
    const struct {
        char32_t c;
        bool word;
    } cases[] = {
        {U'a', true},       {U'Z', true},       {U'7', true},       {U'_', true},        {U'-', false}, {U'.', false},
        {U' ', false},      {U'\u0436', true},  {U'\u00DF', true},  {U'\u0660', true},  // Arabic-Indic digit zero
        {U'\u2167', true},                                                              // Roman numeral eight
        {U'\u00BD', true},                                                              // vulgar fraction one half
        {U'\u0301', false}, {U'\u00A0', false}, {U'\uFFFC', false}, {0xFFFFFFFF, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edit::is_word_char(c.c), c.word) << std::hex << static_cast<std::uint32_t>(c.c);
}

TEST(DocFind, MatchesOfAScan) {
    // Offsets count characters, not bytes: "ёлка" takes 8 bytes in UTF-8 but is matched as 0-4.
    // Matches do not overlap, so "aa" in "aaaa" gives 0-2 and 2-4 but not 1-3. With WHOLE_WORDS
    // the second paragraph loses 0-3, followed by "s", and 6-9, preceded by "_", while the full
    // stop after 10-13 is a proper edge. The tab takes one position like a letter.
    const tm::Document doc = document_of(paras({"ёлка ЁЛКА Ёлка", "cats _cat cat. cat", "aaaa", "x\tx", "cat"}));
    const struct {
        const char* pattern;
        std::int32_t flags;
        const char* want;
    } cases[] = {
        {"Ёлка", 0, "0:0-4 0:5-9 0:10-14"},
        {"Ёлка", edit::MATCH_CASE, "0:10-14"},
        {"ёЛкА", 0, "0:0-4 0:5-9 0:10-14"},
        {"cat", 0, "1:0-3 1:6-9 1:10-13 1:15-18 4:0-3"},
        {"cat", edit::WHOLE_WORDS, "1:10-13 1:15-18 4:0-3"},
        {"aa", 0, "2:0-2 2:2-4"},
        {"aaa", 0, "2:0-3"},
        {"x\tx", 0, "3:0-3"},
        {"", 0, ""},
        {"catz", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(matches(doc, c.pattern, c.flags), c.want) << c.pattern << ' ' << c.flags;
}

TEST(DocFind, TableCellsAreSearchedAndNonTextNeverMatches) {
    std::vector<tm::Block> blocks = paras({"pre"});
    // A table of one cell, placed as the second block, so that its text can be reached only
    // through a path with a container.
    tm::Table table;
    tm::TableRow row;
    tm::TableCell cell;
    cell.blocks = paras({"in cell"});
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    table.grid = {tm::Length{INCH}};
    blocks.emplace_back(std::move(table));
    tm::Paragraph with_field = para("a");
    // The field stands between two text runs and takes one position of the paragraph: "a" is at 0,
    // the field at 1 and "b" at 2.
    with_field.inlines.push_back(tm::Inline::Field{});
    with_field.inlines.push_back(tm::Inline::Text{"b", face()});
    blocks.push_back(std::move(with_field));
    const tm::Document doc = document_of(std::move(blocks));
    const auto found = edit::find_all(doc, "cell", 0);
    ASSERT_EQ(found.size(), 1u);
    // One cell in the container shows that the path leads into the table. The start is 3 because
    // "in " comes before "cell".
    EXPECT_EQ(found[0].para.container.cells.size(), 1u);
    EXPECT_EQ(found[0].start, 3u);
    // A field's position must not be found by searching for the object character, alone or between
    // its neighbours.
    EXPECT_EQ(matches(doc, "\uFFFC", 0), "");
    EXPECT_EQ(matches(doc, "a\uFFFCb", 0), "");
    // Nor may the texts on either side of the field be joined into one match.
    EXPECT_EQ(matches(doc, "ab", 0), "");
    // The paragraph index is 2 because the table counts as block 1, and the start is 2 because the
    // field takes a position of its own.
    EXPECT_EQ(matches(doc, "b", 0), "2:2-3");
}

TEST(DocFind, WrapsAroundBothWays) {
    REQUIRE_FONTS();
    Doc d = make(document_of(paras({"one cat", "two cat", "three"})));
    ASSERT_TRUE(d.get());
    // Starts as neither 0 nor 1, so the check below proves that the call wrote its answer.
    std::uint8_t found = 9;
    // The caret stands in "three", with no match after it, so the forward search has to go on from
    // the start of the document.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 2, 3, 3), 0);
    ASSERT_EQ(find(d.get(), "cat", 0, &found), 0);
    EXPECT_EQ(found, 1);
    // Compares the whole position with offset 4 of the same paragraph. The next line pins down
    // which paragraph that is.
    EXPECT_EQ(d->editor.selection.anchor, d->editor.selection.anchor.para.at(4));
    EXPECT_EQ(d->editor.selection.anchor.para.index, 0u);
    EXPECT_EQ(d->editor.selection.focus.offset, 7u);
    // The match just found is now the selection, and the search goes on past it instead of finding
    // it again.
    ASSERT_EQ(find(d.get(), "cat", 0, &found), 0);
    EXPECT_EQ(d->editor.selection.anchor.para.index, 1u);
    // Backwards from before the first match: the last of the document.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 1, 1), 0);
    // The uppercase pattern also shows that a backward search folds case when MATCH_CASE is not
    // given.
    ASSERT_EQ(find(d.get(), "CAT", edit::BACKWARDS, &found), 0);
    EXPECT_EQ(d->editor.selection.anchor.para.index, 1u);
    ASSERT_EQ(find(d.get(), "cat", edit::BACKWARDS, &found), 0);
    EXPECT_EQ(d->editor.selection.anchor.para.index, 0u);
    EXPECT_EQ(selected(d.get()), "cat");
    // Flags combine. From the match in paragraph 0 there is nothing earlier, so this wraps to the
    // end once more, and a null `found` is no error.
    ASSERT_EQ(find(d.get(), "cat", edit::MATCH_CASE | edit::BACKWARDS, nullptr), 0);
    EXPECT_EQ(d->editor.selection.anchor.para.index, 1u);
}

// An empty pattern and a pattern without matches both succeed with `found` at 0, and the selection
// stays as it was: offsets 1 to 2 of "text", the letter "e".
TEST(DocFind, NothingToFind) {
    REQUIRE_FONTS();
    Doc d = make(document_of(paras({"text"})));
    ASSERT_TRUE(d.get());
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 1, 2), 0);
    std::uint8_t found = 9;
    EXPECT_EQ(find(d.get(), "", 0, &found), 0);
    EXPECT_EQ(found, 0);
    found = 9;
    EXPECT_EQ(find(d.get(), "zzz", 0, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(selected(d.get()), "e");
}

TEST(DocFind, ArgumentsBeforeTheHandle) {
    REQUIRE_FONTS();
    Doc d = make(document_of(paras({"text"})));
    ASSERT_TRUE(d.get());
    std::uint8_t found = 9;
    // `found` is set to 0 even though the call fails, so a caller does not read a stale answer.
    EXPECT_EQ(tavrinel_doc_find(nullptr, "t", 1, 0, &found), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    EXPECT_EQ(found, 0);
    // Both the text and the handle are null here, and the message shows that the text is checked
    // first.
    EXPECT_EQ(tavrinel_doc_find(nullptr, nullptr, 1, 0, &found), -3);
    EXPECT_EQ(last_error(), "текст NULL / null text");
    // 0xD0 opens a two-byte sequence, and with a length of 1 its second byte is missing.
    EXPECT_EQ(tavrinel_doc_find(d.get(), "\xD0", 1, 0, &found), -3);
    EXPECT_EQ(last_error(), "текст не UTF-8 / text is not UTF-8");
    // A null text is accepted when its length is 0, and stands for the empty pattern.
    EXPECT_EQ(tavrinel_doc_find(d.get(), nullptr, 0, 0, nullptr), 0);
    // Both texts are checked; the last failure is the one reported.
    EXPECT_EQ(tavrinel_doc_replace(d.get(), nullptr, 1, "\xFF", 1, 0, &found), -3);
    EXPECT_EQ(last_error(), "текст не UTF-8 / text is not UTF-8");
    // The same rule with the faults swapped: the pattern is not UTF-8, but the null replacement is
    // checked later and gives the message.
    EXPECT_EQ(tavrinel_doc_replace_all(d.get(), "\xFF", 1, nullptr, 1, 0, nullptr), -3);
    EXPECT_EQ(last_error(), "текст NULL / null text");
    EXPECT_EQ(tavrinel_doc_replace_all(d.get(), "t", 1, nullptr, 2, 0, nullptr), -3);
    // Both texts pass here, so the null handle is what remains to be reported.
    EXPECT_EQ(tavrinel_doc_replace_all(nullptr, "t", 1, "u", 1, 0, nullptr), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    // None of the refused calls touched the text.
    EXPECT_EQ(para_text(d.get(), 0), "text");
}

TEST(DocFind, ReplaceOnlyTheSelectedMatch) {
    REQUIRE_FONTS();
    Doc d = make(document_of(paras({"a cat and a cat"})));
    ASSERT_TRUE(d.get());
    std::uint8_t found = 9;
    // Not a match selected: nothing replaced, the next match selected.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 1), 0);
    ASSERT_EQ(tavrinel_doc_replace(d.get(), "cat", 3, "dog", 3, 0, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(para_text(d.get(), 0), "a cat and a cat");
    // range() puts the ends in document order, so `first` is the start of the match whichever way
    // it was selected.
    EXPECT_EQ(d->editor.selection.range().first.offset, 2u);
    // The match at 2 is now selected, so it is replaced. The backward search from there finds
    // nothing earlier and wraps to the last match, which starts at 12 in "a dog and a cat".
    ASSERT_EQ(tavrinel_doc_replace(d.get(), "cat", 3, "dog", 3, edit::BACKWARDS, &found), 0);
    EXPECT_EQ(para_text(d.get(), 0), "a dog and a cat");
    EXPECT_EQ(d->editor.selection.range().first.offset, 12u);
    // An empty replacement deletes the match. No "cat" is left afterwards, so `found` is 0: it
    // tells of the next match, not of whether something was replaced.
    ASSERT_EQ(tavrinel_doc_replace(d.get(), "cat", 3, "", 0, 0, &found), 0);
    EXPECT_EQ(para_text(d.get(), 0), "a dog and a ");
    EXPECT_EQ(found, 0);
}

TEST(DocFind, ReplaceEveryMatch) {
    REQUIRE_FONTS();
    // The last row shows that inserted text is not searched again: "b" becomes "b b" once, with a
    // count of 1. The row with "ель" shows that a replacement goes in as written and does not take
    // over the capital of the match.
    const struct {
        const char* text;
        const char* pattern;
        const char* with;
        std::int32_t flags;
        const char* want;
        std::int32_t count;
    } cases[] = {
        {"banana", "a", "", 0, "bnn", 3},
        {"banana", "A", "o", edit::MATCH_CASE, "banana", 0},
        {"aaaa", "aa", "b", 0, "bb", 2},
        {"cat cats _cat", "cat", "dog", edit::WHOLE_WORDS, "dog cats _cat", 1},
        {"Ёлка ёлка", "ЁЛКА", "ель", 0, "ель ель", 2},
        {"ab", "b", "b b", 0, "ab b", 1},
    };
    for (const auto& c : cases) {
        Doc d = make(document_of(paras({c.text})));
        ASSERT_TRUE(d.get());
        // Starts at -1 so that the expected 0 of the MATCH_CASE row has to be written by the call.
        std::int32_t count = -1;
        ASSERT_EQ(replace_all(d.get(), c.pattern, c.with, c.flags, &count), 0) << last_error();
        EXPECT_EQ(para_text(d.get(), 0), c.want) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(DocFind, ReplaceAllUndoesAsOneStep) {
    REQUIRE_FONTS();
    struct Case {
        const char* name;
        std::string text;
        const char* with;
        std::string undone;  // after one undo
    };
    // Gives 1500 matches in one paragraph, each of which is a replacement of its own.
    const std::string many(1500, 'a');
    const Case cases[] = {
        {"a few", "banana", "o", "banana"},
        {"deleted", "banana", "", "banana"},
        // More replacements than the history keeps steps.
        {"past the step limit", many, "b", many},
    };
    for (const auto& c : cases) {
        // The replacements happen in paragraph 1, while paragraph 0 takes the earlier typing.
        // Neither "x" nor "y" matches the pattern, so the two steps stay apart.
        Doc d = make(document_of(paras({"x", c.text.c_str()})));
        ASSERT_TRUE(d.get());
        // An earlier step of the user's must survive the replace-all.
        ASSERT_EQ(tavrinel_doc_insert_text(d.get(), "y", 1), 0) << last_error();
        ASSERT_EQ(replace_all(d.get(), "a", c.with, 0, nullptr), 0) << c.name;
        // One undo has to bring back every replacement together.
        ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0) << c.name;
        EXPECT_EQ(para_text(d.get(), 1), c.undone) << c.name;
        // The second undo takes back the typed "y". It would have nothing to undo if the
        // replacements had pushed that step out of the history.
        ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0) << c.name;
        EXPECT_EQ(para_text(d.get(), 0), "x") << c.name;
        ASSERT_EQ(tavrinel_doc_redo(d.get(), nullptr), 0) << c.name;
        ASSERT_EQ(tavrinel_doc_redo(d.get(), nullptr), 0) << c.name;
        // None of the replacements contains an "a", so finding none shows that the redo made the
        // whole change again.
        EXPECT_EQ(para_text(d.get(), 1).find('a'), std::string::npos) << c.name;
    }
}

TEST(DocFind, TypingAfterReplaceAllIsAStepOfItsOwn) {
    REQUIRE_FONTS();
    Doc d = make(document_of(paras({"banana"})));
    ASSERT_TRUE(d.get());
    ASSERT_EQ(replace_all(d.get(), "a", "o", 0, nullptr), 0);
    ASSERT_EQ(tavrinel_doc_insert_text(d.get(), "z", 1), 0) << last_error();
    ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
    // One undo removes just the "z". Had the typing been merged into the replace-all, "banana"
    // would be back.
    EXPECT_EQ(para_text(d.get(), 0), "bonono");
}

TEST(DocFind, HeadersFootersAndNotesAreNotSearched) {
    REQUIRE_FONTS();
    tm::Document document = document_of(paras({"body word"}));
    // The word is placed in a header, a footer and a footnote as well, so a search reaching any of
    // them would raise the count above 1.
    document.sections[0].headers.default_page = paras({"header word"});
    document.sections[0].footers.default_page = paras({"footer word"});
    document.footnotes["1"] = paras({"note word"});
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    std::int32_t count = -1;
    ASSERT_EQ(replace_all(d.get(), "word", "x", 0, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(para_text(d.get(), 0), "body x");
    const tm::Document& now = d->editor.doc;
    // Compares whole blocks, so a change of formatting there would show as well as a change of
    // text.
    EXPECT_EQ(now.sections[0].headers.default_page, paras({"header word"}));
    EXPECT_EQ(now.sections[0].footers.default_page, paras({"footer word"}));
    EXPECT_EQ(now.footnotes.at("1"), paras({"note word"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
