// The document handle: creating and opening (the password outcome, templates
// with and without their digest, damaged files), the editing commands as a
// saved DOCX reads back, rendering, and the lock a broken call poisons.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "bridge/support.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-ffi/doc/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace kernel_test;
using kernel::Error;
using kernel::KernelDoc;

// The kernel's own test data, used here beside the files that fixture() finds.
const std::filesystem::path KERNEL_FIXTURES =
    std::filesystem::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-ffi/tests/data";
// It has to match the password the encrypted fixture was made with, or PasswordOutcome cannot open
// it. The same text later encrypts secret.docx, so non-ASCII letters are covered on writing as
// well as on reading.
const std::string PASSWORD = "пароль-secret";

// Collects what the command prints until the pipe ends. A pipe that cannot be opened gives an
// empty string, and the exit status is not passed on, so callers judge by the text alone.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The script prints one fact per line with fields parted by bars, such as "size|28|", and the
// tests search this text. Error output is merged in, so a Python failure shows up in the message
// of the failed check. The path stands in single quotes and must not contain one.
std::string docx_facts(const std::filesystem::path& file) {
    return run("/usr/bin/python3 " + std::string(TAVRINEL_WRITE_TESTS_DIR) + "/bridge/docx_read.py '" + file.string() +
               "' 2>&1");
}

// Binary mode keeps the bytes as they are, which the digest depends on. A file that cannot be read
// gives an empty vector.
std::vector<std::uint8_t> bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A missing password and a wrong one have the same outcome, NeedsPassword and not Failed, so a
// caller can simply ask again.
TEST(KernelOpen, PasswordOutcome) {
    ASSERT_TRUE(fonts_ready());
    const auto file = KERNEL_FIXTURES / "open/agile-officecrypto.docx";
    EXPECT_TRUE(std::holds_alternative<kernel::NeedsPassword>(KernelDoc::open_checked(file, std::nullopt)));
    EXPECT_TRUE(std::holds_alternative<kernel::NeedsPassword>(KernelDoc::open_checked(file, "wrong")));
    auto opened = KernelDoc::open_checked(file, PASSWORD);
    ASSERT_TRUE(std::holds_alternative<kernel::Opened>(opened));
    // Refers into the variant, so it is valid while the variant keeps this alternative. The
    // assertion before it matters: std::get throws when another alternative is held.
    KernelDoc& doc = std::get<kernel::Opened>(opened).doc;
    EXPECT_EQ(doc.para_text(0), "Заголовок документа");
    // LibreOffice's DOCX of the ODT fixture reads as the ODT does.
    auto office = KernelDoc::open_checked(fixture("office.docx"), std::nullopt);
    auto odt = KernelDoc::open_checked(fixture("plain.odt"), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<kernel::Opened>(office));
    ASSERT_TRUE(std::holds_alternative<kernel::Opened>(odt));
    for (std::uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::get<kernel::Opened>(office).doc.para_text(i), std::get<kernel::Opened>(odt).doc.para_text(i));
    EXPECT_EQ(std::get<kernel::Opened>(odt).doc.para_text(1), "Второй абзац.");
    // A plain file opens with or without a password.
    EXPECT_TRUE(std::holds_alternative<kernel::Opened>(
        KernelDoc::open_checked(KERNEL_FIXTURES / "open/python.docx", std::nullopt)));
}

TEST(KernelOpen, DamagedFilesGiveTheKernelsText) {
    ASSERT_TRUE(fonts_ready());
    // Truncated files, an empty one, hostile archives and a missing file all have to end as
    // Failed. The missing one has a valid UTF-8 path, so it too gets as far as the kernel and its
    // error is of the kernel's kind, not the path kind.
    const std::filesystem::path files[] = {
        fixture("twenty-cut.docx"),
        fixture("twenty-head.docx"),
        fixture("empty.docx"),
        fixture("plain-cut.odt"),
        fixture("plain-head.odt"),
        KERNEL_FIXTURES / "hostile/cut.kzx",
        KERNEL_FIXTURES / "hostile/bomb.docx",
        KERNEL_FIXTURES / "hostile/bomb.odt",
        fixture("no-such-file.docx"),
    };
    for (const auto& file : files) {
        auto outcome = KernelDoc::open_checked(file, std::nullopt);
        ASSERT_TRUE(std::holds_alternative<kernel::Failed>(outcome)) << file;
        const Error& error = std::get<kernel::Failed>(outcome).error;
        EXPECT_EQ(error.kind, Error::Kind::Kernel) << file;
        EXPECT_FALSE(error.text.empty()) << file;
        // Compared before the next file is opened, because the next failure replaces the thread's
        // stored text.
        EXPECT_EQ(error.text, kernel::last_error()) << file;
    }
}

TEST(KernelOpen, TemplatesAndTheirDigest) {
    ASSERT_TRUE(fonts_ready());
    const auto file = std::filesystem::path(TAVRINEL_WRITE_TESTS_DIR) / "../model/templates/00.docx";
    const auto digest = tavrinel_cipher::sha256::sha256(bytes_of(file));
    std::array<std::uint8_t, 32> wrong = digest;
    // One flipped bit in the first byte is enough for a digest that cannot match.
    wrong[0] ^= 1;
    auto mismatch = KernelDoc::open_template_checked(file, wrong);
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().kind, Error::Kind::Kernel);
    EXPECT_EQ(mismatch.error().text, kernel::last_error());
    EXPECT_FALSE(mismatch.error().text.empty());
    // An absent digest means that no comparison is asked for, so the template opens both without
    // one and with the right one.
    for (const auto& given : {std::optional<std::array<std::uint8_t, 32>>(), std::optional(digest)}) {
        auto opened = KernelDoc::open_template_checked(file, given);
        ASSERT_TRUE(opened) << opened.error().text;
        EXPECT_GT(opened->para_count(), 0u);
    }
}

TEST(KernelOpen, NewLocaleAndUnknownPath) {
    ASSERT_TRUE(fonts_ready());
    auto doc = KernelDoc::new_locale("ru-RU");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->page_count(), 1u);
    // The plain open reports through a result and not through the variant of outcomes, with the
    // same kind of error for a path that does not exist.
    auto missing = KernelDoc::open("/nonexistent-folder/none.docx");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Error::Kind::Kernel);
    EXPECT_FALSE(missing.error().text.empty());
}

// Black has the value 0, so "no colour" must be carried by the empty optional and not by a zero.
// Each case applies its steps in order to a fresh document and judges the saved file: yellow
// followed by none has to read back as unhighlighted, and clearing where nothing was set still
// succeeds.
TEST(KernelCommands, HighlightNoneClearsAndBlackIsAColour) {
    tavrinel_testing::TempDir dir("write-kernel");
    struct Case {
        const char* shows;
        std::vector<std::optional<std::uint32_t>> steps;
        bool highlighted;
    } cases[] = {
        {"black highlight", {0x000000}, true},
        {"yellow then none", {0xFFFF00, std::nullopt}, false},
        {"none alone", {std::nullopt}, false},
    };
    for (const Case& c : cases) {
        KernelDoc doc = typed({"Выделенный текст"});
        ASSERT_TRUE(doc.select_all());
        for (const auto& step : c.steps) ASSERT_TRUE(doc.set_highlight(step)) << c.shows;
        const auto file = dir.path() / "highlight.docx";
        ASSERT_TRUE(doc.save_docx(file));
        const std::string facts = docx_facts(file);
        // A highlight counts only if some run has one and no run reads as "none", because the file
        // may state the absence of a highlight explicitly.
        const bool coloured =
            facts.find("highlight|") != std::string::npos && facts.find("highlight|none|") == std::string::npos;
        EXPECT_EQ(coloured, c.highlighted) << c.shows << "\n" << facts;
        // An optional holding 0 differs from an empty one, so this check applies to the black case
        // and skips the one that starts with none.
        if (c.steps.front() == std::optional<std::uint32_t>(0))
            EXPECT_NE(facts.find("highlight|black|"), std::string::npos) << facts;
    }
}

TEST(KernelCommands, LinkWithoutTextAndTrackingWithoutAuthor) {
    KernelDoc doc = typed({"Ссылка: "});
    ASSERT_TRUE(doc.insert_link("https://example.org/a", std::nullopt));
    ASSERT_TRUE(doc.move(1, false));
    // Argument 0 asks for the link's target and 1 for its shown text. No text was given on
    // insertion, so both calls return the address.
    EXPECT_EQ(doc.link_at_caret(0), "https://example.org/a");
    // With nothing selected the link shows its target.
    EXPECT_EQ(doc.link_at_caret(1), "https://example.org/a");

    // The cases run in order on one document. A blank author switches tracking off just as an
    // absent one does: "  \t" comes right after an author who had switched it on, so the change is
    // visible.
    struct Case {
        std::optional<std::string> author;
        bool tracking;
    } cases[] = {{"Анна", true}, {std::nullopt, false}, {"Борис", true}, {"  \t", false}, {"", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(doc.set_tracking(c.author));
        EXPECT_EQ(doc.tracking(), c.tracking) << c.author.value_or("(none)");
    }
}

TEST(KernelCommands, RenderFailuresLeaveTheDocument) {
    KernelDoc doc = typed({"Страница"});
    const std::uint64_t revision = doc.revision();
    // The fields are listed as page, width, height, zoom, while render takes the zoom second. The
    // cases cover a zero width, a zero height, zoom at 0 and at 101, and page 5 of a short
    // document.
    struct Case {
        std::uint32_t page, width, height;
        float zoom;
    } cases[] = {{0, 0, 100, 1}, {0, 100, 0, 1}, {0, 100, 100, 0}, {0, 100, 100, 101}, {5, 100, 100, 1}};
    for (const Case& c : cases) {
        auto got = doc.render(c.page, c.zoom, c.width, c.height);
        ASSERT_FALSE(got) << c.width << "x" << c.height;
        EXPECT_EQ(got.error().text, kernel::last_error());
        EXPECT_EQ(doc.revision(), revision);
    }
    EXPECT_EQ(doc.render(0, 1, 0, 10).error().text, "буфер: NULL, нулевой размер или stride < w×4 / bad buffer");
    // A good call after all the refused ones shows that the document can still be drawn. The
    // picture has the size asked for.
    auto page = doc.render(0, 0.5f, 300, 420);
    ASSERT_TRUE(page) << page.error().text;
    EXPECT_EQ(page->width(), 300u);
    EXPECT_EQ(page->height(), 420u);
    // Something was drawn: the page is not all zeros.
    EXPECT_TRUE(std::ranges::any_of(page->data(), [](std::uint8_t b) { return b != 0; }));
}

// One document goes through all the commands, is saved once, and the file is then searched for a
// trace of each. The order matters: most commands act on the selection or caret left by the step
// before, so a step moved or dropped can make later ones act elsewhere.
TEST(KernelCommands, EveryCommandReadsBackInTheSavedFile) {
    tavrinel_testing::TempDir dir("write-kernel");
    KernelDoc doc = typed({"Заголовок", "Первый абзац текста.", "Второй абзац: кот и кот.", "Пункт списка"});
    // The arguments are the paragraph and a start and end within it: 0 to 9 covers the nine
    // letters of the heading.
    ASSERT_TRUE(doc.select_para(0, 0, 9));
    ASSERT_TRUE(doc.set_para_style("Heading1"));
    ASSERT_TRUE(doc.select_para(1, 0, 6));
    // The size is in half-points, so 28 means 14 pt. It reads back from the file as the same
    // number.
    ASSERT_TRUE(doc.set_font(std::string("Caladea"), 28));
    ASSERT_TRUE(doc.set_highlight(0xFFFF00));
    ASSERT_TRUE(doc.insert_bookmark("Начало"));
    ASSERT_TRUE(doc.insert_bookmark("temp"));
    ASSERT_TRUE(doc.remove_bookmark("temp"));
    ASSERT_TRUE(doc.goto_bookmark("Начало"));
    // The third paragraph holds the word twice, so the count is 2 and the file has to show both
    // replaced.
    const auto count = doc.replace_all("кот", "пёс", 1);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 2);
    ASSERT_TRUE(doc.select_para(3, 0, 5));
    ASSERT_TRUE(doc.set_list(1));
    ASSERT_TRUE(doc.list_level(1));
    // Given out of order on purpose of the check below: the stops come back sorted by position.
    // Positions are in EMU and reach the file in twentieths of a point, 635 EMU each, so 457200
    // becomes 720 and 914400 becomes 1440. Alignment 0 reads back as left and 2 as right, leader 1
    // as dots.
    const kernel::TabInfo tabs[] = {{914400, 2, 1}, {457200, 0, 0}};
    ASSERT_TRUE(doc.select_para(2, 0, 0));
    ASSERT_TRUE(doc.set_tabs(tabs));
    EXPECT_EQ(doc.tabs(), (std::vector<kernel::TabInfo>{{457200, 0, 0}, {914400, 2, 1}}));
    ASSERT_TRUE(doc.select_para(2, 0, 6));
    ASSERT_TRUE(doc.add_comment("Проверить", "Анна Петрова", "АП"));
    // The index 0 names the comment just added, the first in the document. The reply is saved as a
    // comment with its own author and initials.
    ASSERT_TRUE(doc.reply_comment(0, "Проверено", "Борис", "Б"));
    ASSERT_TRUE(doc.select_para(1, 0, 0));
    ASSERT_TRUE(doc.insert_link("https://example.org/", std::string("пример")));
    ASSERT_TRUE(doc.move(1, false));
    // Makes sure that the caret is on the link before it is edited, since edit_link is given no
    // position. The edit changes target and text together.
    ASSERT_EQ(doc.link_at_caret(0), "https://example.org/");
    ASSERT_TRUE(doc.edit_link("https://example.org/b", std::string("пример два")));
    auto setup = doc.section_props();
    ASSERT_TRUE(setup);
    // The landscape flag and the swapped sides are set together, so that the stated orientation
    // agrees with the page's width and height. The rest of the setup is kept as it was read.
    setup->landscape = true;
    std::swap(setup->page_width, setup->page_height);
    setup->columns = 2;
    ASSERT_TRUE(doc.set_section_props(*setup));
    ASSERT_TRUE(doc.set_page_number(0, 2));
    // Typing goes to the header from here until set_story(0) returns to the body. Without that
    // return the following edits would not land in the body text.
    ASSERT_TRUE(doc.edit_header_footer(0, 0));
    ASSERT_TRUE(doc.insert_text("Шапка отчёта"));
    ASSERT_TRUE(doc.set_story(0));
    ASSERT_TRUE(doc.select_para(3, 0, 0));
    ASSERT_TRUE(doc.key(3, 0));
    ASSERT_TRUE(doc.paste_text("Вставка"));
    ASSERT_TRUE(doc.key(1, 0));
    // The picture is made in memory, so the test needs no image file. Its size on the page is
    // given apart from its pixels: 914400 EMU is one inch a side for a 4 by 4 image.
    auto square = tavrinel_raster::pixmap::Pixmap::create(4, 4);
    ASSERT_TRUE(square);
    square->fill({200, 30, 30, 255});
    const auto png = square->encode_png();
    ASSERT_TRUE(doc.insert_picture(png, "image/png", 914400, 914400, "Значок"));
    // Tracking is on for a single insertion, so that the file has a tracked change with this
    // author, and is switched off before the document is saved.
    ASSERT_TRUE(doc.set_tracking(std::string("Рецензент")));
    ASSERT_TRUE(doc.insert_text("Правка"));
    ASSERT_TRUE(doc.set_tracking(std::nullopt));
    ASSERT_TRUE(doc.select_all());
    EXPECT_FALSE(doc.selected_text().empty());

    const auto file = dir.path() / "edited.docx";
    ASSERT_TRUE(doc.save_docx(file));
    const std::string facts = docx_facts(file);
    const std::string expected[] = {
        "para|Heading1||Заголовок",
        "size|28|",
        "highlight|yellow|",
        "bookmark|Начало",
        "пёс и пёс",
        "list|",
        "tab|720|left|",
        "tab|1440|right|dot",
        "comment|Анна Петрова|АП|Проверить",
        "comment|Борис|Б|Проверено",
        "link|https://example.org/b|",
        "|LANDSCAPE (1)|2",
        "header|Шапка отчёта",
        "insertion|Рецензент|Правка",
        "Вставк",
    };
    // Each fact may stand anywhere in the output and many are only the start of a line, so the
    // order of facts is not checked. On failure the whole output is printed.
    for (const std::string& fact : expected) EXPECT_NE(facts.find(fact), std::string::npos) << fact << "\n" << facts;
    EXPECT_EQ(facts.find("bookmark|temp"), std::string::npos) << facts;
    EXPECT_NE(facts.find("picture"), std::string::npos) << facts;

    const auto pdf = dir.path() / "edited.pdf";
    ASSERT_TRUE(doc.export_pdf(pdf));
    // The status is also nonzero when qpdf itself cannot be run, so the tool has to be installed
    // for this test.
    EXPECT_EQ(std::system(("qpdf --check '" + pdf.string() + "' > /dev/null").c_str()), 0);
    for (const char* name : {"edited.odt", "edited.ott", "edited.kzx", "secret.docx", "recovery.kzx"}) {
        const auto out = dir.path() / name;
        // A default result counts as success. A name added to the list without a branch below
        // would pass the assertion, and only file_size, which throws for a missing file, would
        // stop it.
        kernel::Result<void> saved;
        if (std::string(name) == "edited.odt") saved = doc.export_odt(out);
        if (std::string(name) == "edited.ott") saved = doc.export_ott(out);
        if (std::string(name) == "edited.kzx") saved = doc.save_kzx(out, std::nullopt);
        if (std::string(name) == "secret.docx") saved = doc.save_docx_with_password(out, PASSWORD);
        if (std::string(name) == "recovery.kzx") saved = doc.save_recovery_kzx(out, std::nullopt);
        ASSERT_TRUE(saved) << name << ": " << saved.error().text;
        EXPECT_GT(std::filesystem::file_size(out), 0u) << name;
    }
    // Shows that the file was really encrypted: without the password it asks for one, and with it
    // the heading comes back.
    EXPECT_TRUE(std::holds_alternative<kernel::NeedsPassword>(
        KernelDoc::open_checked(dir.path() / "secret.docx", std::nullopt)));
    auto reopened = KernelDoc::open_checked(dir.path() / "secret.docx", PASSWORD);
    ASSERT_TRUE(std::holds_alternative<kernel::Opened>(reopened));
    EXPECT_EQ(std::get<kernel::Opened>(reopened).doc.para_text(0), "Заголовок");
}

// Each command is refused with an exact text in two languages, and the paragraph is unchanged
// afterwards. A size of 3277 half-points is 1638.5 pt, the first value above the limit of 1638. A
// default page setup, a negative stop and a list of 65 stops are refused as well.
TEST(KernelCommands, FailuresCarryTheKernelsText) {
    KernelDoc doc = typed({"Текст"});
    struct Case {
        const char* command;
        std::function<kernel::Result<void>()> run;
        std::string text;
    } cases[] = {
        {"set_font", [&] { return doc.set_font(std::nullopt, 3277); }, "кегль до 1638 пт / size up to 1638 pt"},
        {"set_list", [&] { return doc.set_list(3); }, "неверный вид списка / invalid list kind"},
        {"edit_header_footer", [&] { return doc.edit_header_footer(9, 0); }, "нет страницы 9 / no page 9"},
        {"set_section_props", [&] { return doc.set_section_props(kernel::SectionSetup{}); },
         "неверные параметры страницы / invalid page setup"},
        {"set_tabs",
         [&] {
             // The array lives in the lambda until the call returns, which is as long as the
             // argument needs it.
             const kernel::TabInfo bad[] = {{-1, 0, 0}};
             return doc.set_tabs(bad);
         },
         "неверная позиция табуляции / invalid tab stop"},
        {"set_tabs too many",
         [&] {
             std::vector<kernel::TabInfo> many(65, kernel::TabInfo{100, 0, 0});
             return doc.set_tabs(many);
         },
         "неверный список позиций / invalid tab list"},
    };
    for (const Case& c : cases) {
        const auto got = c.run();
        ASSERT_FALSE(got) << c.command;
        EXPECT_EQ(got.error(), (Error{Error::Kind::Kernel, c.text})) << c.command;
    }
    EXPECT_EQ(doc.para_text(0), "Текст");
    // An empty list takes every stop away.
    const kernel::TabInfo one[] = {{100000, 1, 0}};
    ASSERT_TRUE(doc.set_tabs(one));
    ASSERT_EQ(doc.tabs().size(), 1u);
    ASSERT_TRUE(doc.set_tabs({}));
    EXPECT_TRUE(doc.tabs().empty());
}

TEST(KernelLock, BrokenCallPoisonsOnlyItsTab) {
    auto first = kernel::LockedDoc::make(typed({"Первая вкладка"}));
    auto second = kernel::LockedDoc::make(typed({"Вторая вкладка"}));
    // The hook throws at the point named "step", which puts an exception inside a kernel call. It
    // is not tied to one document.
    tavrinel_ffi::doc::testing::set_panic_hook([](std::string_view where) {
        if (where == "step") throw std::runtime_error("broken invariant");
    });
    // Two results are nested here: the outer one says that the holder ran, the inner one is the
    // command's own. The outer succeeds because the exception was turned into an error inside the
    // call, yet the document is poisoned all the same.
    auto broke = first->with([](KernelDoc& doc) { return doc.insert_text("x"); });
    // Removed before anything else runs, since the second document's insertion below would
    // otherwise meet the same hook.
    tavrinel_ffi::doc::testing::set_panic_hook({});
    ASSERT_TRUE(broke);
    ASSERT_FALSE(*broke);
    EXPECT_EQ(broke->error().text, "внутренняя ошибка ядра / kernel panic");
    EXPECT_TRUE(first->poisoned());
    auto later = first->lock();
    // The next attempt to lock fails at once with the poisoned kind and gives out no document, so
    // nobody works on a state left half changed.
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error(), (Error{Error::Kind::Poisoned, "poisoned lock: another task failed inside"}));
    EXPECT_FALSE(second->poisoned());
    auto text = second->with([](KernelDoc& doc) {
        EXPECT_TRUE(doc.insert_text("!"));
        return doc.para_text(0);
    });
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Вторая вкладка!");
}

TEST(KernelLock, ExceptionInsideAHolderPoisons) {
    auto doc = kernel::LockedDoc::make(typed({"Текст"}));
    // The body only throws, so the return type has to be written out for the result to carry an
    // int. The first failure brings the exception's own text; later callers get the general
    // poisoned message.
    auto thrown = doc->with([](KernelDoc&) -> int { throw std::runtime_error("worker failed"); });
    ASSERT_FALSE(thrown);
    EXPECT_EQ(thrown.error(), (Error{Error::Kind::Poisoned, "worker failed"}));
    EXPECT_EQ(doc->with([](KernelDoc&) { return 1; }).error().text, "poisoned lock: another task failed inside");
    // A guard dropped while an exception unwinds does the same.
    auto other = kernel::LockedDoc::make(typed({"Текст"}));
    try {
        // The guard lives inside the try block, so it is destroyed during unwinding and before the
        // handler runs. That is what marks the lock as poisoned.
        auto guard = other->lock();
        ASSERT_TRUE(guard);
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {}
    EXPECT_TRUE(other->poisoned());
    // An ordinary failure does not.
    auto fine = kernel::LockedDoc::make(typed({"Текст"}));
    // The assertion looks at the outer result only: the holder finished normally, while the
    // invalid list kind failed inside it.
    ASSERT_TRUE(fine->with([](KernelDoc& d) { return d.set_list(9); }));
    EXPECT_FALSE(fine->poisoned());
}

TEST(KernelLock, OtherThreadsWaitTheirTurn) {
    auto doc = kernel::LockedDoc::make(typed({""}));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Every insertion takes the lock for itself, so threads may interleave between letters
            // but not within a call. A failed assertion leaves this lambda and ends just the one
            // thread.
            for (int i = 0; i < 25; ++i) ASSERT_TRUE(doc->with([](KernelDoc& d) { return d.insert_text("a"); }));
        });
    for (auto& t : threads) t.join();
    // Read after all joins: 4 threads with 25 insertions each make 100 letters. As the letters are
    // the same, the order of the threads does not matter, and a lost insertion would shorten the
    // text.
    EXPECT_EQ(*doc->with([](KernelDoc& d) { return d.para_text(0); }), std::string(100, 'a'));
}

}  // namespace TAVRINEL_FILE_LOCAL
