// Print areas a user can paste that the sheet can hardly print: the whole
// sheet, or ten thousand areas.
#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>

#include "app/dialog_clicks.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using Clock = std::chrono::steady_clock;

constexpr char TOO_MANY_PAGES[] = "Слишком много страниц печати; задайте меньшую область / print page limit exceeded";

constexpr char INVALID[] = "Не удалось разобрать диапазоны печати / invalid print ranges";

constexpr char NOT_LOCAL[] =
    "Печать требует явных диапазонов этого листа; исправьте имя с #REF!, внешней ссылкой или формулой / explicit "
    "local print references required";

std::string ten_thousand_areas() {
    std::string out;
    for (int i = 0; i < 10'000; ++i) out += (i ? "," : "") + std::string("A") + std::to_string(2 * i + 1);
    return out;
}

TEST(PrintRangesHostile, TheWholeSheetIsTakenAndItsPagesRefused) {
    struct Case {
        const char* name;
        std::string areas;
        std::optional<std::size_t> pages;  // none: the page limit's refusal
    };
    const Case cases[] = {
        {"the whole sheet", "A1:XFD1048576", std::nullopt},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        for (std::uint32_t r = 0; r < 40; ++r) ASSERT_TRUE(a.book.set_input(0, r, 0, "r" + std::to_string(r + 1)));
        a.reset_view();
        Window w(std::move(a), 1400, 1400);
        w.app.open_print_ranges_dialog();
        w.frame();
        w.paste(c.areas);
        auto began = Clock::now();
        w.frame();
        w.key(key::Enter);
        w.frame();
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(5)) << c.name;
        ASSERT_FALSE(w.app.print_ranges) << c.name << ": "
                                         << (w.app.print_ranges && w.app.print_ranges->error
                                                 ? *w.app.print_ranges->error
                                                 : "");
        ASSERT_TRUE(w.app.notice) << c.name;
        EXPECT_EQ(w.app.notice->text, tavrinel_vizaza::print_ranges::SAVED_TEXT) << c.name;
        EXPECT_EQ(w.app.undo.size(), 1u) << c.name;
        // The print view counts the pages or says why it cannot.
        began = Clock::now();
        app::Requests r;
        w.app.run(app::cmd::Print{}, r);
        w.frame();
        w.frame();
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(20)) << c.name;
        ASSERT_TRUE(w.app.print_view) << c.name;
        const std::string count = c.pages ? std::to_string(*c.pages) : "0";
        std::string shown;
        for (const auto& n : w.ia.access_nodes())
            if (n.name.starts_with("В PDF") || n.name.starts_with("Страница") || n.name.starts_with("Слишком"))
                shown += n.name + " | ";
        EXPECT_TRUE(node_named(w, "В PDF страниц: " + count)) << c.name << ": " << shown;
        const print::Pages pages = w.app.paginate(w.app.scoped_setup(w.app.sheet_setup()));
        if (c.pages) {
            ASSERT_TRUE(pages.job) << c.name << ": " << pages.job.error();
            EXPECT_EQ(pages.pages().size(), *c.pages) << c.name;
        } else {
            ASSERT_FALSE(pages.job) << c.name;
            EXPECT_EQ(pages.job.error(), TOO_MANY_PAGES) << c.name;
        }
        // One undo takes the areas back.
        w.app.print_view.reset();
        ASSERT_TRUE(w.app.undo_step()) << c.name;
        EXPECT_EQ(w.app.book.print_ranges(0)->first, "") << c.name;
    }
}

// Past the sheet, or more areas than a formula holds: the kernel's text in
// the dialog, and nothing changed.
TEST(PrintRangesHostile, AreasPastTheSheetOrTooManyAreRefusedInTheDialog) {
    struct Case {
        std::string areas;
        const char* error;
    };
    const Case cases[] = {
        // Past the last column or row it reads as a name, not a reference.
        {"A1:XFE1", NOT_LOCAL},
        {"A1:A1048577", NOT_LOCAL},
        {ten_thousand_areas(), INVALID},
    };
    for (const auto& [areas, error] : cases) {
        Window w(blank_app(), 1200, 800);
        w.app.open_print_ranges_dialog();
        w.frame();
        w.paste(areas);
        w.frame();
        w.key(key::Enter);
        w.frame();
        ASSERT_TRUE(w.app.print_ranges) << areas.substr(0, 40);
        ASSERT_TRUE(w.app.print_ranges->error) << areas.substr(0, 40);
        EXPECT_EQ(*w.app.print_ranges->error, error) << areas.substr(0, 40);
        // The window goes on drawing the dialog with the text.
        w.frame();
        EXPECT_TRUE(w.app.print_ranges->error);
        EXPECT_EQ(w.app.book.print_ranges(0)->first, "");
        EXPECT_TRUE(w.app.undo.empty());
    }
}

// Another program's file with ten thousand areas: its print area is a
// formula past the format's 8,192 characters, and the open says so.
TEST(PrintRangesHostile, AFileWithTenThousandAreasIsRefusedWithTheFormulaLimit) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    Folder f;
    const fs::path file = f / "areas.xlsx";
    const std::string make =
        "/usr/bin/python3 -c \"import openpyxl,sys\n"
        "wb=openpyxl.Workbook(); ws=wb.active\n"
        "ws['A1']='r1'\n"
        "ws.print_area=['A%d'%(2*i+1) for i in range(10000)]\n"
        "wb.save(sys.argv[1])\" '" +
        file.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const std::string before = read_all(file);
    const auto began = Clock::now();
    auto opened = book::Book::open(file.string());
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(10));
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("formula longer than 8,192 characters"), std::string::npos) << opened.error();
    EXPECT_EQ(read_all(file), before) << "the file is left as it was";
}

}  // namespace TAVRINEL_FILE_LOCAL
