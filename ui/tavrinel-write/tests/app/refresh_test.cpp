// The page texts kept after an edit: read again from the edited page on, as
// far as the change reaches, and always equal to reading every page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tavrinel-write/app/review/stats.h"
#include "tavrinel-write/bridge/bridge.h"
#include "window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::kernel::KernelDoc;
using Pages = std::vector<std::vector<kernel::PageParagraph>>;
namespace stats = tavrinel_write::app::stats;

constexpr std::uint32_t PARAGRAPHS = 400;

// A tab of one-line paragraphs "строка N" over several pages, its texts read.
void long_doc(Window& w) {
    w.app.new_doc();
    std::string text;
    for (std::uint32_t i = 0; i < PARAGRAPHS; ++i)
        text += "строка " + std::to_string(i) + (i + 1 < PARAGRAPHS ? "\n" : "");
    w.app.apply([&](KernelDoc& k) { return k.paste_text(text); }, 1);
}

// Eight pages of ten paragraphs, each page ended by a page break (Ctrl+Enter).
void broken_doc(Window& w) {
    w.app.new_doc();
    for (std::uint32_t page = 0; page < 8; ++page) {
        std::string text;
        for (std::uint32_t i = 0; i < 10; ++i) text += "строка " + std::to_string(page * 10 + i) + (i < 9 ? "\n" : "");
        w.app.apply([&](KernelDoc& k) { return k.paste_text(text); }, 1);
        if (page < 7) w.app.apply([](KernelDoc& k) { return k.key(3, 2); }, 1);
    }
}

Pages read_all(App& app) {
    auto guard = app.docs[0].document->lock();
    Pages out;
    for (std::uint32_t p = 0; p < (*guard)->page_count(); ++p) out.push_back((*guard)->page_paragraphs(p));
    return out;
}

// The calls that reading pages [from, to) makes.
std::uint64_t read_calls(App& app, std::uint32_t from, std::uint32_t to) {
    auto guard = app.docs[0].document->lock();
    const std::uint64_t before = kernel::kernel_calls();
    for (std::uint32_t p = from; p < to; ++p) (void)(*guard)->page_paragraphs(p);
    return kernel::kernel_calls() - before;
}

// The body paragraph shown in the middle of a page, by its text.
std::uint32_t middle_of(App& app, std::uint32_t page) {
    const auto& paras = app.docs[0].page_paragraphs.at(page);
    return static_cast<std::uint32_t>(
        std::stoul(paras.at(paras.size() / 2).text.substr(std::string("строка ").size())));
}

std::uint32_t first_on(App& app, std::uint32_t page) {
    return static_cast<std::uint32_t>(
        std::stoul(app.docs[0].page_paragraphs.at(page).front().text.substr(std::string("строка ").size())));
}

void caret_to(App& app, std::uint32_t para, std::uint32_t start, std::uint32_t end) {
    auto guard = app.docs[0].document->lock();
    ASSERT_TRUE((*guard)->select_para(para, start, end));
}

TEST(AfterEditRefresh, EqualsReadingEveryPage) {
    struct Case {
        const char* name;
        std::function<void(App&)> place;  // the caret or selection before the edit
        std::function<void(App&)> edit;
    };
    const auto type = [](std::string text) {
        return [text](App& a) { a.apply_local([&](KernelDoc& k) { return k.insert_text(text); }, 2); };
    };
    const auto key = [](std::uint32_t kind) {
        return [kind](App& a) { a.apply_local([&](KernelDoc& k) { return k.key(kind, 0); }, 2); };
    };
    const Case cases[] = {
        {"one letter mid page 4", [](App& a) { caret_to(a, middle_of(a, 4), 3, 3); }, type("ж")},
        // Every later page moves by one line; the numbers after it by one.
        {"Enter mid page 4", [](App& a) { caret_to(a, middle_of(a, 4), 3, 3); }, key(3)},
        // The first paragraph of page 4 joins the last of page 3.
        {"Backspace at the top of page 4", [](App& a) { caret_to(a, first_on(a, 4), 0, 0); }, key(1)},
        {"Delete at the end of page 3",
         [](App& a) {
             caret_to(a, first_on(a, 4) - 1, 0, 0);
             auto guard = a.docs[0].document->lock();
             ASSERT_TRUE((*guard)->move(8, false));
         },
         key(2)},
        {"paste of three paragraphs on page 2", [](App& a) { caret_to(a, middle_of(a, 2), 2, 2); },
         [](App& a) { a.apply_local([](KernelDoc& k) { return k.paste_text("а\nб\nв"); }, 2); }},
        // A page more at the end.
        {"a page of text at the end",
         [](App& a) {
             auto guard = a.docs[0].document->lock();
             ASSERT_TRUE((*guard)->move(12, false));
         },
         [](App& a) {
             std::string many;
             for (int i = 0; i < 60; ++i) many += "\nновая";
             a.apply_local([&](KernelDoc& k) { return k.paste_text(many); }, 2);
         }},
        // A selection from page 1 to page 5 typed over: read in full.
        {"typing over a selection across pages",
         [](App& a) {
             auto guard = a.docs[0].document->lock();
             ASSERT_TRUE((*guard)->select_para(middle_of(a, 1), 0, 0));
             for (int i = 0; i < 200; ++i) ASSERT_TRUE((*guard)->move(6, true));
         },
         type("з")},
        // Undo goes through the full refresh: it may undo anything.
        {"undo after typing", [](App& a) { caret_to(a, middle_of(a, 4), 3, 3); },
         [&](App& a) {
             type("ж")(a);
             a.apply([](KernelDoc& k) { return k.undo(); }, 3);
         }},
    };
    for (const auto& c : cases) {
        Window w;
        long_doc(w);
        ASSERT_GE(w.app.docs[0].page_count, 7u);
        c.place(w.app);
        // Counted before the edit: the count after it keeps the pages that did not change.
        ASSERT_TRUE(w.app.stats());
        c.edit(w.app);
        const Pages all = read_all(w.app);
        EXPECT_EQ(w.app.docs[0].page_count, all.size()) << c.name;
        EXPECT_TRUE(w.app.docs[0].page_paragraphs == all) << c.name;
        const auto counted = w.app.stats();
        ASSERT_TRUE(counted) << c.name;
        EXPECT_EQ(*counted, stats::count(all, static_cast<std::uint32_t>(all.size()))) << c.name;
    }
}

// A new paragraph on a page with room to spare: the pages after it keep
// their lines, their paragraphs numbered one further.
TEST(AfterEditRefresh, ANewParagraphRenumbersThePagesAfterIt) {
    Window w;
    broken_doc(w);
    ASSERT_EQ(w.app.docs[0].page_count, 8u);
    caret_to(w.app, middle_of(w.app, 2), 3, 3);
    const std::uint64_t before = kernel::kernel_calls();
    w.app.apply_local([](KernelDoc& k) { return k.key(3, 0); }, 2);
    const std::uint64_t used = kernel::kernel_calls() - before;
    EXPECT_LE(used, read_calls(w.app, 2, 4) + 64);
    EXPECT_TRUE(w.app.docs[0].page_paragraphs == read_all(w.app));
    // Typing mid page 2 and back: nothing renumbered.
    w.app.apply_local([](KernelDoc& k) { return k.key(1, 0); }, 3);
    EXPECT_TRUE(w.app.docs[0].page_paragraphs == read_all(w.app));
}

TEST(AfterEditRefresh, TypingOnAPageReadsNoPageBeforeIt) {
    for (const std::uint32_t page : {3u, 5u}) {
        Window w;
        long_doc(w);
        caret_to(w.app, middle_of(w.app, page), 3, 3);
        const std::uint64_t before = kernel::kernel_calls();
        w.app.apply_local([](KernelDoc& k) { return k.insert_text("ж"); }, 2);
        const std::uint64_t used = kernel::kernel_calls() - before;
        // The edit, its page and the next one, compared with the old texts.
        EXPECT_LE(used, read_calls(w.app, page, page + 2) + 64) << page;
        EXPECT_TRUE(w.app.docs[0].page_paragraphs == read_all(w.app)) << page;
    }
}

TEST(AfterEditRefresh, TypedTextThroughTheFrameReadsLocally) {
    Window w;
    long_doc(w);
    w.frame();
    caret_to(w.app, middle_of(w.app, 5), 3, 3);
    // The pages before page 5 as marked: a full refresh would replace them.
    auto& pages = w.app.docs[0].page_paragraphs;
    for (std::uint32_t p = 0; p < 5; ++p) pages[p].front().x = -1;
    w.h.type("ж");
    w.frame();
    for (std::uint32_t p = 0; p < 5; ++p) EXPECT_EQ(pages[p].front().x, -1) << p;
    EXPECT_TRUE(pages[5] == read_all(w.app)[5]) << "page 5 is read again";
}

// One-line paragraphs "строка N" with paragraph `LONG` a run of words
// wrapped over many lines, its last word at the end.
constexpr std::uint32_t LONG = 70;
constexpr std::uint32_t LONG_WORDS = 1200;

void wrapped_doc(Window& w) {
    w.app.new_doc();
    std::string text;
    for (std::uint32_t i = 0; i < PARAGRAPHS; ++i) {
        if (i == LONG)
            for (std::uint32_t k = 0; k < LONG_WORDS; ++k) text += k + 1 < LONG_WORDS ? "word " : "last";
        else
            text += "строка " + std::to_string(i);
        if (i + 1 < PARAGRAPHS) text += "\n";
    }
    w.app.apply([&](KernelDoc& k) { return k.paste_text(text); }, 1);
}

// The pages paragraph `para` is on, by the cached texts.
std::vector<std::uint32_t> pages_of(App& app, std::uint32_t para) {
    std::vector<std::uint32_t> out;
    const auto& pages = app.docs[0].page_paragraphs;
    for (std::uint32_t p = 0; p < pages.size(); ++p)
        for (const auto& q : pages[p])
            if (q.story == kernel::Story::Body && q.paragraph == para) {
                out.push_back(p);
                break;
            }
    return out;
}

TEST(AfterEditRefresh, FormatEqualsReadingEveryPage) {
    struct Case {
        const char* name;
        std::function<void(App&)> place;
        std::function<void(App&)> edit;
        bool pages_move;  // whether the edit must change the pages after it
    };
    const auto format = [](std::function<tavrinel_write::kernel::Result<void>(KernelDoc&)> call) {
        return [call](App& a) { a.apply_format([&](KernelDoc& k) { return call(k); }, 2); };
    };
    const auto word = [](std::function<std::uint32_t(App&)> para) {
        return [para](App& a) { caret_to(a, para(a), 0, 6); };
    };
    const Case cases[] = {
        {"bold on page 3", word([](App& a) { return middle_of(a, 3); }),
         format([](KernelDoc& k) { return k.toggle(1); }), false},
        {"bold on page 1", word([](App& a) { return middle_of(a, 0); }),
         format([](KernelDoc& k) { return k.toggle(1); }), false},
        // A taller line pushes a line onto every later page.
        {"large type on page 3", word([](App& a) { return middle_of(a, 3); }),
         format([](KernelDoc& k) { return k.set_font(std::nullopt, 96); }), true},
        {"large type on page 1", word([](App& a) { return first_on(a, 0); }),
         format([](KernelDoc& k) { return k.set_font(std::nullopt, 96); }), true},
        {"colour on page 5", word([](App& a) { return middle_of(a, 5); }),
         format([](KernelDoc& k) { return k.set_color(0xC00000); }), false},
        // Over several paragraphs: read in full.
        {"large type over three paragraphs",
         [](App& a) {
             caret_to(a, middle_of(a, 3), 0, 0);
             auto guard = a.docs[0].document->lock();
             for (int i = 0; i < 3; ++i) ASSERT_TRUE((*guard)->move(6, true));
         },
         format([](KernelDoc& k) { return k.set_font(std::nullopt, 96); }), true},
    };
    for (const auto& c : cases) {
        Window w;
        long_doc(w);
        c.place(w.app);
        const Pages before = read_all(w.app);
        const std::uint32_t page_count = w.app.docs[0].page_count;
        c.edit(w.app);
        const Pages all = read_all(w.app);
        ASSERT_EQ(all.size(), page_count) << c.name << ": the edit keeps the page count";
        if (c.pages_move) EXPECT_NE(all.back(), before.back()) << c.name << ": the last page moves";
        EXPECT_TRUE(w.app.docs[0].page_paragraphs == all) << c.name;
    }
}

// A paragraph over several pages formatted from a word on its last page:
// an alignment changes its first page too, with the last page's start kept.
TEST(AfterEditRefresh, FormatReachesTheWholeParagraph) {
    struct Case {
        const char* name;
        std::function<tavrinel_write::kernel::Result<void>(KernelDoc&)> call;
        bool first_page_changes;  // a character format leaves the lines before it
    };
    const Case cases[] = {
        {"centred", [](KernelDoc& k) { return k.set_alignment(1); }, true},
        {"right", [](KernelDoc& k) { return k.set_alignment(2); }, true},
        {"large type", [](KernelDoc& k) { return k.set_font(std::nullopt, 96); }, false},
        {"bold", [](KernelDoc& k) { return k.toggle(1); }, false},
    };
    for (const auto& c : cases) {
        Window w;
        wrapped_doc(w);
        const auto on = pages_of(w.app, LONG);
        ASSERT_GE(on.size(), 2u);
        const std::uint32_t length = (LONG_WORDS - 1) * 5 + 4;
        caret_to(w.app, LONG, length - 4, length);
        {
            auto guard = w.app.docs[0].document->lock();
            ASSERT_EQ((*guard)->caret_rect()->page, static_cast<std::int32_t>(on.back())) << c.name;
        }
        const Pages before = read_all(w.app);
        w.app.apply_format(c.call, 2);
        const Pages all = read_all(w.app);
        if (c.first_page_changes)
            EXPECT_NE(all[on.front()], before[on.front()]) << c.name << ": the paragraph's first page changes";
        EXPECT_TRUE(w.app.docs[0].page_paragraphs == all) << c.name;
    }
}

// A bold word reads its page and the next, not the pages before it.
TEST(AfterEditRefresh, BoldOnAWordReadsNoPageBeforeIt) {
    Window w;
    long_doc(w);
    caret_to(w.app, middle_of(w.app, 5), 0, 6);
    auto& pages = w.app.docs[0].page_paragraphs;
    for (std::uint32_t p = 0; p < 5; ++p) pages[p].front().x = -1;
    w.app.apply_format([](KernelDoc& k) { return k.toggle(1); }, 2);
    for (std::uint32_t p = 0; p < 5; ++p) EXPECT_EQ(pages[p].front().x, -1) << p;
    EXPECT_TRUE(pages[5] == read_all(w.app)[5]);
}

// A format edit that adds pages reads every page: a page-count field on a
// page before the edit shows the new count.
TEST(AfterEditRefresh, ANewPageCountReadsEveryPage) {
    Window w;
    wrapped_doc(w);
    ASSERT_GT(pages_of(w.app, LONG).front(), 0u);
    auto& pages = w.app.docs[0].page_paragraphs;
    const std::size_t count = pages.size();
    // Marked at the end, where the walk back from a moved page start looks not.
    for (auto& page : pages) page.back().x = -1;
    caret_to(w.app, LONG, 0, (LONG_WORDS - 1) * 5 + 4);
    w.app.apply_format([](KernelDoc& k) { return k.set_font(std::nullopt, 96); }, 2);
    ASSERT_GT(pages.size(), count);
    EXPECT_TRUE(pages == read_all(w.app));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
