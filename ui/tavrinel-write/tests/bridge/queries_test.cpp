// The document's queries: the caret's formatting, the outline, comments,
// bookmarks, the laid-out lines joined into paragraphs and what a screen
// reader says of them, checked against the kernel and against pdftotext of
// our own PDF.
#include <gtest/gtest.h>

#include <cstdio>

#include "bridge/support.h"
#include "tavrinel-write/bridge/queries.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace kernel_test;
using kernel::KernelDoc;
using kernel::LaidLine;
using kernel::Story;

// Opens a fixture, or ends the whole test run: with no document there is nothing to return, and
// gtest's ASSERT macros can't be used in a function that returns a value. The failure is recorded
// first, so the reason is printed before the abort.
KernelDoc opened(const std::string& name) {
    EXPECT_TRUE(fonts_ready());
    auto doc = KernelDoc::open(fixture(name));
    if (!doc) {
        ADD_FAILURE() << doc.error().text;
        std::abort();
    }
    // The move is needed because *doc is an lvalue inside the result, which a plain return would
    // try to copy.
    return std::move(*doc);
}

// Makes texts comparable whatever their line breaks: each run of ASCII whitespace becomes one
// space, and none is left at either end. "  a \t b " gives "a b". It works byte by byte, which
// leaves UTF-8 letters whole, and a no-break space is kept as it is.
std::string squeeze(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
            // While nothing has been written yet the flag stays false, which drops leading
            // whitespace.
            space = !out.empty();
            continue;
        }
        // The space is written only when another character follows, so trailing whitespace never
        // reaches the output.
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

TEST(KernelQueries, CaretFormats) {
    KernelDoc doc = opened("formats.docx");
    struct Case {
        std::uint32_t para;
        std::uint32_t alignment;
        bool has_color;
        std::uint32_t color;
        // With nullopt the size is not checked for that paragraph.
        std::optional<std::uint32_t> half_points;
    } cases[] = {
        {0, 3, false, 0, std::nullopt},  // distributed reads as justified
        {1, 3, false, 0, std::nullopt},
        {3, 0, true, 0xFF0000, std::nullopt},
        {4, 0, false, 0, 21},  // 10.5 pt
    };
    for (const Case& c : cases) {
        // Equal offsets make an empty selection, a caret after the paragraph's first character.
        ASSERT_TRUE(doc.select_para(c.para, 1, 1));
        const auto state = doc.caret_state();
        ASSERT_TRUE(state) << c.para;
        EXPECT_EQ(state->alignment, c.alignment) << c.para;
        EXPECT_EQ(state->has_color, c.has_color) << c.para;
        EXPECT_EQ(state->color, c.color) << c.para;
        if (c.half_points) EXPECT_EQ(state->half_points, *c.half_points) << c.para;
        EXPECT_FALSE(state->typeface.empty()) << c.para;
    }
}

TEST(KernelQueries, CaretStateOfTypedText) {
    KernelDoc doc = typed({"Обычный"});
    ASSERT_TRUE(doc.select_all());
    ASSERT_TRUE(doc.set_font(std::string("Caladea"), 21));
    ASSERT_TRUE(doc.toggle(1));
    ASSERT_TRUE(doc.toggle(4));
    // The style comes after the direct formatting on purpose: the typeface and size checked below
    // must survive it.
    ASSERT_TRUE(doc.set_para_style("Heading2"));
    ASSERT_TRUE(doc.select_para(0, 2, 2));
    const auto state = doc.caret_state();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->typeface, "Caladea");
    EXPECT_EQ(state->half_points, 21u);
    EXPECT_TRUE(state->bold);
    // Italic and underline were not toggled, so these two catch a toggle that sets more than its
    // own format.
    EXPECT_FALSE(state->italic);
    EXPECT_FALSE(state->underline);
    EXPECT_TRUE(state->strike);
    EXPECT_EQ(state->style, "Heading2");
}

TEST(KernelQueries, OutlineLevels) {
    struct Case {
        std::int32_t kernel;
        std::uint32_t level;
    } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {5, 5}, {9, 9}, {12, 9}};
    // The level is held to 1..9: -4 and 0 give 1, 5 stays 5, and 12 gives 9.
    for (const Case& c : cases) EXPECT_EQ(kernel::outline_level(c.kernel), c.level) << c.kernel;
    KernelDoc doc = opened("formats.docx");
    const auto outline = doc.outline();
    // Fatal, because back() below needs at least one item.
    ASSERT_FALSE(outline.empty());
    for (const auto& item : outline) {
        EXPECT_GE(item.level, 1u) << item.text;
        EXPECT_LE(item.level, 9u) << item.text;
    }
    EXPECT_EQ(outline.back(), (kernel::OutlineItem{"Обычный заголовок", 0, 2}));
}

TEST(KernelQueries, BookmarkNames) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"Первая\r\n\r\nВторая\n", {"Первая", "Вторая"}},
        {"one\ntwo", {"one", "two"}},
        {"\n\n", {}},
        {"", {}},
        {"solo\r\n", {"solo"}},
        {"twice\r\r\nafter\r\r", {"twice", "after"}},
        {"\r\r", {}},
    };
    // CR and LF each end a name and empty pieces are dropped, so "twice\r\r\nafter\r\r" gives two
    // names and "\r\r" gives none.
    for (const Case& c : cases) EXPECT_EQ(kernel::split_names(c.text), c.names) << c.text;
    KernelDoc doc = typed({"Текст с закладками"});
    ASSERT_TRUE(doc.select_para(0, 0, 5));
    ASSERT_TRUE(doc.insert_bookmark("Вторая"));
    ASSERT_TRUE(doc.select_para(0, 6, 7));
    ASSERT_TRUE(doc.insert_bookmark("Первая"));
    auto names = doc.bookmarks();
    // Sorting frees the check from the order in which the kernel lists bookmarks. The order is by
    // UTF-8 bytes, where "В" comes before "П".
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Вторая", "Первая"}));
}

TEST(KernelQueries, LinesJoinIntoParagraphs) {
    // Each line is 10 points wide and 1 point high, at 12700 units to the point; cases differ only
    // in text, paragraph and height on the page.
    auto line = [](std::string text, std::uint32_t para, std::int64_t y) {
        return LaidLine{std::move(text), para, Story::Body, 12700, y, 127000, 12700, false};
    };
    struct Case {
        const char* shows;
        std::vector<LaidLine> lines;
        std::vector<std::string> texts;
    } cases[] = {
        {"a space where neither side has one", {line("первая", 0, 0), line("вторая", 0, 12700)}, {"первая вторая"}},
        {"no space after a hyphen-minus", {line("пере-", 0, 0), line("нос", 0, 12700)}, {"пере-нос"}},
        {"no space after a soft hyphen", {line("пере\xC2\xAD", 0, 0), line("нос", 0, 12700)}, {"пере\xC2\xADнос"}},
        {"no doubled space", {line("слово", 0, 0), line(" дальше", 0, 12700)}, {"слово дальше"}},
        {"no space after a no-break space", {line("10\xC2\xA0", 0, 0), line("кг", 0, 12700)}, {"10\xC2\xA0кг"}},
        {"other paragraphs stay apart", {line("один", 0, 0), line("два", 1, 12700)}, {"один", "два"}},
        {"blank ones are dropped",
         {line("  ", 0, 0), line("текст", 1, 12700), line("\xE3\x80\x80", 2, 25400)},
         {"текст"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        // Only the texts are compared here; the boxes have their own check below.
        for (const auto& p : kernel::join_lines(c.lines)) texts.push_back(p.text);
        EXPECT_EQ(texts, c.texts) << c.shows;
    }
    // The box holds both lines, in points; the header flag is either line's.
    auto first = line("a", 7, 0);
    // In units, the first line spans 12700 to 139700 across and 0 to 12700 down, this one 25400 to
    // 279400 and 12700 to 38100. Their union is 266700 by 38100 from (12700, 0), which is 21 by 3
    // points at (1, 0).
    auto second = LaidLine{"b", 7, Story::Body, 25400, 12700, 254000, 25400, true};
    const auto joined = kernel::join_lines({first, second});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0], (kernel::PageParagraph{"a b", 7, Story::Body, 1, 0, 21, 3, true}));
    // The same paragraph in another story is another entry.
    auto header = first;
    header.story = Story::Header;
    EXPECT_EQ(kernel::join_lines({first, header}).size(), 2u);
}

TEST(KernelQueries, SpokenTexts) {
    struct Case {
        std::string text;
        Story story;
        std::string spoken;
    } cases[] = {
        {"  Шапка   отчёта  ", Story::Header, "Верхний колонтитул: Шапка отчёта"},
        {"Подвал", Story::Footer, "Нижний колонтитул: Подвал"},
        {"сноска\tодна", Story::Footnote, "Сноска: сноска одна"},
        {"конец", Story::Endnote, "Концевая сноска: конец"},
        {" тело\u00A0 текста ", Story::Body, "тело текста"},
    };
    for (const Case& c : cases) {
        // Text and story alone decide what is spoken; the other fields keep their defaults.
        kernel::PageParagraph p;
        p.text = c.text;
        p.story = c.story;
        // The story's name goes in front, except for the body, and whitespace is collapsed. Unlike
        // squeeze above, this also folds a no-break space together with the space after it.
        EXPECT_EQ(p.spoken(), c.spoken) << c.text;
    }
}

TEST(KernelQueries, PagesOfTheKernel) {
    KernelDoc doc =
        typed({"Первый абзац, достаточно длинный, чтобы занять на странице несколько строк подряд: "
               "слова идут одно за другим, пока строка не кончится и не начнётся следующая, "
               "а потом ещё одна и ещё.",
               "Второй абзац."});
    ASSERT_TRUE(doc.edit_header_footer(0, 0));
    ASSERT_TRUE(doc.insert_text("  Шапка   отчёта  "));
    // Goes back to the body before the next selection; otherwise the paragraph number would be
    // looked up in the header.
    ASSERT_TRUE(doc.set_story(0));
    // "Второй абзац." has 13 characters, so the caret stands at its very end and the page break
    // splits off an empty paragraph.
    ASSERT_TRUE(doc.select_para(1, 13, 13));
    ASSERT_TRUE(doc.key(3, 2));  // a page break: page 1 holds an empty paragraph only
    ASSERT_EQ(doc.page_count(), 2u);
    const auto paragraphs = doc.page_paragraphs(0);
    std::vector<std::string> spoken;
    for (const auto& p : paragraphs) spoken.push_back(p.spoken());
    // Body paragraphs come first and the header last, although the header is at the top of the
    // page. The first paragraph's lines must join back into its own text.
    EXPECT_EQ(spoken, (std::vector<std::string>{squeeze(doc.para_text(0)), "Второй абзац.",
                                                "Верхний колонтитул: Шапка отчёта"}));
    // The first paragraph wraps and the second fits on one line, so its box must be taller.
    EXPECT_GT(paragraphs[0].height, paragraphs[1].height);
    const auto lines = doc.page_lines(0);
    ASSERT_GE(lines.size(), 3u);
    for (const auto& l : lines) {
        EXPECT_FALSE(kernel::blank(l.text));
        EXPECT_EQ(l.lang, doc.para_lang(0));
        EXPECT_GT(l.width, 0);
    }
    EXPECT_TRUE(doc.page_lines(1).empty());
    // The empty paragraph after the break must give no entry; the loop also passes if the page has
    // none at all.
    for (const auto& p : doc.page_paragraphs(1)) EXPECT_EQ(p.story, Story::Header) << p.text;
    // The document has two pages: a page number past the end gives an empty answer from each of
    // these queries, not a failure.
    EXPECT_TRUE(doc.page_paragraphs(7).empty());
    EXPECT_TRUE(doc.page_lines(7).empty());
    EXPECT_TRUE(doc.format_marks(7).empty());
    EXPECT_TRUE(doc.selection(7).empty());
}

TEST(KernelQueries, MarksSelectionAndLinks) {
    KernelDoc doc = typed({"два слова", "ещё"});
    const auto marks = doc.format_marks(0);
    std::vector<std::uint32_t> kinds;
    for (const auto& m : marks) kinds.push_back(m.kind);
    // The text has one space and two paragraph ends, and the marks follow reading order.
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{0, 2, 2}));
    EXPECT_EQ(marks[1].width, 0);
    // A caret alone gives no rectangles.
    EXPECT_TRUE(doc.selection(0).empty());
    ASSERT_TRUE(doc.select_all());
    // One rectangle for each of the two one-line paragraphs.
    EXPECT_EQ(doc.selection(0).size(), 2u);
    // Paragraphs are joined by a newline, with none after the last.
    EXPECT_EQ(doc.selected_text(), "два слова\nещё");
    ASSERT_TRUE(doc.select_para(1, 0, 3));
    ASSERT_TRUE(doc.insert_link("https://example.org/x", std::nullopt));
    const auto rects = doc.selection(0);
    EXPECT_FALSE(doc.link_at(0, 0, 0));
    // The middle of the link's line holds the link.
    ASSERT_TRUE(doc.select_para(1, 0, 3));
    // Selection rectangles and link_at use the same page coordinates, so the box's centre can be
    // passed on without conversion.
    const auto box = doc.selection(0);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(doc.link_at(0, box[0].x + box[0].width / 2, box[0].y + box[0].height / 2), "https://example.org/x");
}

TEST(KernelQueries, Comments) {
    KernelDoc doc = typed({"Один", "Два", "Три"});
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(doc.select_para(i, 0, 2));
        const auto index = doc.add_comment("Примечание " + std::to_string(i + 1), "Анна", "А");
        ASSERT_TRUE(index);
        // Indices count from zero and here follow the paragraphs, since each comment is placed
        // after the one before.
        EXPECT_EQ(*index, static_cast<std::int32_t>(i));
    }
    const auto reply = doc.reply_comment(2, "Ответ", "Борис", "Б");
    ASSERT_TRUE(reply);
    const auto comments = doc.comments();
    ASSERT_EQ(comments.size(), 4u);
    EXPECT_EQ(comments[0].body, "Примечание 1");
    EXPECT_EQ(comments[0].author, "Анна");
    EXPECT_EQ(comments[0].initials, "А");
    EXPECT_FALSE(comments[0].date.empty());
    EXPECT_FALSE(comments[0].parent);
    ASSERT_TRUE(comments[0].anchor);
    EXPECT_EQ(comments[0].anchor->page, 0u);
    EXPECT_LT(comments[0].anchor->y, comments[2].anchor->y);
    // The index returned by reply_comment is also the reply's position in the list, where it is an
    // entry of its own that names its parent by index.
    const auto& answer = comments[static_cast<std::size_t>(*reply)];
    EXPECT_EQ(answer.body, "Ответ");
    EXPECT_EQ(answer.parent, std::optional<std::uint32_t>(2));
    ASSERT_TRUE(answer.anchor);
    ASSERT_TRUE(doc.set_comment_done(0, true));
    EXPECT_TRUE(doc.comments()[0].done);
    // A copy compares equal until the document changes.
    const auto copy = doc.comments();
    EXPECT_EQ(copy, doc.comments());
    ASSERT_TRUE(doc.set_comment_text(1, "Иначе"));
    EXPECT_NE(copy, doc.comments());
}

TEST(KernelQueries, ACommentWithoutAPlaceHasNoAnchor) {
    KernelDoc doc = opened("unplaced-comment.docx");
    const auto comments = doc.comments();
    ASSERT_EQ(comments.size(), 1u);
    // A comment the text never refers to is still listed with its body, author and date; only the
    // anchor is missing, so callers must check it before use.
    EXPECT_FALSE(comments[0].anchor);
    EXPECT_EQ(comments[0].body, "Без места");
    EXPECT_EQ(comments[0].author, "Анна");
    EXPECT_EQ(comments[0].initials, "А");
    EXPECT_FALSE(comments[0].date.empty());
    EXPECT_FALSE(comments[0].parent);
}

TEST(KernelQueries, StylesTabsSetupAndLabels) {
    KernelDoc doc = typed({"Текст"});
    const auto styles = doc.styles();
    ASSERT_FALSE(styles.empty());
    // Sorted by id, which lets a caller search the list by halves.
    EXPECT_TRUE(std::ranges::is_sorted(styles, {}, &kernel::StyleInfo::id));
    EXPECT_TRUE(std::ranges::any_of(styles, [](const auto& s) { return s.is_default && s.kind == 0; }));
    const auto setup = doc.section_props();
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->columns, 1u);
    auto changed = *setup;
    changed.margin_left += 12700;
    ASSERT_TRUE(doc.set_section_props(changed));
    // Compares every property, so the wider margin must be stored and the others must come back
    // unchanged.
    EXPECT_EQ(doc.section_props(), changed);
    EXPECT_FALSE(doc.undo_label().empty());
    // Nothing can be redone until something is undone; the undo below fills this label.
    EXPECT_EQ(doc.redo_label(), "");
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.redo_label().empty());
    EXPECT_EQ(doc.import_warnings(), "");
}

TEST(KernelQueries, PageParagraphsAgreeWithOurPdf) {
    tavrinel_testing::TempDir dir("write-kernel");
    KernelDoc doc = opened("twenty.docx");
    ASSERT_EQ(doc.page_count(), 20u);
    const auto pdf = dir.path() / "twenty.pdf";
    ASSERT_TRUE(doc.export_pdf(pdf));
    for (std::uint32_t page = 0; page < 20; ++page) {
        std::string ours;
        // The added space keeps neighbouring paragraphs' words apart; squeeze removes the extra
        // one at the end.
        for (const auto& p : doc.page_paragraphs(page)) ours += p.text + " ";
        // Pages count from 0 in the kernel and from 1 in pdftotext, so page 0 is asked for as -f 1
        // -l 1. The final "-" sends the text to standard output, and the quotes keep the shell
        // from splitting the path.
        const std::string command = "pdftotext -q -f " + std::to_string(page + 1) + " -l " + std::to_string(page + 1) +
                                    " '" + pdf.string() + "' -";
        std::string theirs;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) theirs.append(buffer, n);
        // A non-zero status also covers a missing pdftotext, which popen itself does not report
        // because the shell still starts.
        ASSERT_EQ(::pclose(pipe), 0);
        // Line breaks fall differently in the two texts, so only the words and their order are
        // compared.
        EXPECT_EQ(squeeze(ours), squeeze(theirs)) << "page " << page + 1;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
